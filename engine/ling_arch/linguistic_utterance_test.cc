/*
 * Exercises LinguisticUtterance through its public calls, mostly on utterances built by the
 * test-utterance helpers. Clear empties every stream and the name but leaves the runtime id and
 * the features in place. SetFeatures copies the given map rather than sharing it. Stream lookups
 * walk a fixed hierarchy from phrase down to specification, and only unknown stream names log an
 * error. SetEndTimes and CopyDaughterEndTimes write float "end" features onto phonemes from their
 * specification daughters, and a missing "mid" feature aborts the process.
 */
#include "engine/ling_arch/linguistic_utterance.h"

#include <cstdio>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Assumes the item already has an "end" feature, because the result of Get is dereferenced without
// a check.
float End(const LinguisticItem* item) {
  return item->features().Get("end")->GetFloat();
}

TEST(LinguisticUtteranceTest, NewAndCleared) {
  LinguisticUtterance utt;
  EXPECT_TRUE(utt.empty());
  EXPECT_EQ(utt.name(), "");
  EXPECT_EQ(utt.runtime_id(), 0);
  ASSERT_TRUE(BuildTestUtterance("a=b", true, &utt));
  utt.set_name("u1");
  utt.set_runtime_id(7);
  utt.features().SetInt("k", 1);
  utt.line_stream()->AppendNew();
  utt.Clear();
  EXPECT_TRUE(utt.empty());
  EXPECT_EQ(utt.name(), "");
  // Clear resets the name but keeps the runtime id set before it, as well as the utterance-level
  // features.
  EXPECT_EQ(utt.runtime_id(), 7);
  EXPECT_TRUE(utt.features().Contains("k"));
  for (const LinguisticStream* s :
       {utt.line_stream(), utt.token_stream(), utt.word_stream(),
        utt.syllable_stream(), utt.phoneme_stream(),
        utt.specification_stream(), utt.phrase_stream()}) {
    EXPECT_EQ(s->head(), nullptr);
  }
}

TEST(LinguisticUtteranceTest, SetFeaturesReplacesWithACopy) {
  LinguisticUtterance utt;
  utt.features().SetInt("old", 1);
  TreeMap features;
  features.AddFeats("m")->SetString("s", "x");
  utt.SetFeatures(features);
  features.Clear();
  EXPECT_FALSE(utt.features().Contains("old"));
  EXPECT_EQ(utt.features().ToString(), "m.s \"x\" ; ");
}

TEST(LinguisticUtteranceTest, StreamLookups) {
  LinguisticUtterance utt;
  ScopedLogCapture log;
  // The lookups follow the hierarchy phrase > token > … > phoneme > specification, so each
  // stream's daughter is the next one down and its parent the next one up.
  EXPECT_EQ(utt.DaughterStream("phoneme"), utt.specification_stream());
  EXPECT_EQ(utt.DaughterStream("phrase"), utt.token_stream());
  EXPECT_EQ(utt.ParentStream("token"), utt.phrase_stream());
  EXPECT_EQ(utt.ParentStream("specification"), utt.phoneme_stream());
  // The two ends of the hierarchy give nullptr without logging; the empty log check just below
  // relies on this.
  EXPECT_EQ(utt.DaughterStream("specification"), nullptr);
  EXPECT_EQ(utt.ParentStream("phrase"), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_EQ(utt.DaughterStream("sentence"), nullptr);
  EXPECT_EQ(utt.ParentStream(""), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] Invalid stream!"),
                          EndsWith("] Invalid stream!")));
}

TEST(LinguisticUtteranceTest, CompiledEndTimesAreRunningFloatSums) {
  auto utt = MakeTestUtterance("w=a-b-c-d-e-f-g-h-i-j");
  ASSERT_NE(utt, nullptr);
  // With "compiled" set to 0, each end is a running float sum of per-phoneme durations, 0.1 each
  // here, so rounding builds up: seven additions give 0.70000005f rather than 0.7f.
  utt->specification_stream()->head()->features().SetInt("compiled", 0);
  utt->SetEndTimes();
  const LinguisticStream& p = *utt->phoneme_stream();
  EXPECT_EQ(End(p.ItemAt(0)), 0.1f);
  EXPECT_EQ(End(p.ItemAt(3)), 0.1f + 0.1f + 0.1f + 0.1f);
  EXPECT_EQ(End(p.ItemAt(6)), 0.70000005f);
  EXPECT_EQ(End(p.ItemAt(9)), 1.0000001f);
}

TEST(LinguisticUtteranceTest, EndTimesFromMidsOfTheNextPhoneme) {
  auto utt = MakeTestUtterance("w=a-b-c-d");
  ASSERT_NE(utt, nullptr);
  LinguisticStream& p = *utt->phoneme_stream();
  LinguisticStream& s = *utt->specification_stream();
  for (int i = 0; i < 4; ++i) {
    // Specification i gets mid 1+i and an integer end of 10+i, so the expected values show their
    // source. Phoneme 0 ends at 2.0, the mid of phoneme 1's specification. The last phoneme ends
    // at 13.0, its own specification's end converted to float.
    s.ItemAt(i)->features().SetFloat("mid", 1.0f + i);
    s.ItemAt(i)->features().SetInt("end", 10 + i);
  }
  // c has no specification item: b keeps its old end.
  p.ItemAt(1)->features().SetFloat("end", -1.0f);
  // With no daughter, c gives no mid to b, so b keeps -1. c still gets 4.0 from d's specification.
  p.ItemAt(2)->ClearDaughters();
  utt->SetEndTimes();
  EXPECT_EQ(End(p.ItemAt(0)), 2.0f);
  EXPECT_EQ(End(p.ItemAt(1)), -1.0f);
  EXPECT_EQ(End(p.ItemAt(2)), 4.0f);
  EXPECT_EQ(End(p.ItemAt(3)), 13.0f);
  EXPECT_EQ(p.ItemAt(3)->features().Get("end")->type(), Val::FLOAT);
}

TEST(LinguisticUtteranceTest, EndTimesWithoutSpecificationDoNothing) {
  // The false argument yields an utterance without specification items, so there is nothing to
  // derive ends from and no "end" is written.
  auto utt = MakeTestUtterance("w=a", false);
  ASSERT_NE(utt, nullptr);
  utt->SetEndTimes();
  EXPECT_FALSE(utt->phoneme_stream()->head()->features().Contains("end"));
}

TEST(LinguisticUtteranceTest, CopyDaughterEndTimes) {
  auto utt = MakeTestUtterance("w=a-b");
  ASSERT_NE(utt, nullptr);
  utt->specification_stream()->head()->features().SetInt("end", 2);
  // The head's integer end of 2 is copied as float 2.0, and the tail, stripped of daughters, gets
  // no end at all.
  utt->phoneme_stream()->tail()->ClearDaughters();
  utt->CopyDaughterEndTimes();
  const Val* end = utt->phoneme_stream()->head()->features().Get("end");
  EXPECT_EQ(end->type(), Val::FLOAT);
  EXPECT_EQ(end->GetFloat(), 2.0f);
  EXPECT_FALSE(utt->phoneme_stream()->tail()->features().Contains("end"));
}

// Writes log text to stderr, where EXPECT_DEATH matches its pattern.
void UtteranceStderrSink(int level, const char* /*tag*/, const char* text) {
  fprintf(stderr, "%d %s\n", level, text);
}

TEST(LinguisticUtteranceDeathTest, MissingMidEndsTheProcess) {
  auto utt = MakeTestUtterance("w=a-b");
  ASSERT_NE(utt, nullptr);
  EXPECT_DEATH(
      {
        Logger::GetInstance().SetSink(UtteranceStderrSink);
        utt->SetEndTimes();
      },
      "Feature 'mid' not defined!");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
