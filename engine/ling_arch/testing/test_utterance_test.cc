/*
 * Checks the test-utterance parser end to end. One text exercises every level, and other cases
 * cover words without pronunciations, blank text, and texts that are each malformed in one way.
 */
#include "engine/ling_arch/testing/test_utterance.h"

#include "engine/common/core/testing/log_capture.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(TestUtteranceTest, BuildsEveryLevel) {
  auto utt = MakeTestUtterance(
      "sil | (emphasis \"x\" ;) the=dh-ax:_ twenty=t-w-eh-n:1(k 1 ;).t-iy+one=w-ah-n "
      "cat(question true ;)=k-ae(voicing_type \"v\" ;)-t:2 | sil");
  ASSERT_NE(utt, nullptr);
  EXPECT_EQ(StreamNames(*utt->phrase_stream()), "sil phrase sil");
  // There are five tokens, but "twenty+one" is a single token named "twenty one", so the names
  // read like the word stream's six.
  EXPECT_EQ(StreamNames(*utt->token_stream()), "sil the twenty one cat sil");
  EXPECT_EQ(StreamNames(*utt->word_stream()), "sil the twenty one cat sil");
  // Counting syllables: sil 1, the 1, twenty 2, one 1, cat 1, sil 1 gives 7.
  EXPECT_EQ(utt->syllable_stream()->Size(), 7);
  EXPECT_EQ(StreamNames(*utt->phoneme_stream()),
            "sil dh ax t w eh n t iy w ah n k ae t sil");
  EXPECT_EQ(StreamNames(*utt->specification_stream()),
            StreamNames(*utt->phoneme_stream()));
  EXPECT_TRUE(utt->Validate());

  const LinguisticStream& syllables = *utt->syllable_stream();
  EXPECT_EQ(syllables.ItemAt(0)->features().ToString(), "stress \"sil\" ; ");
  // The stress "_" leaves the syllable with no features at all.
  EXPECT_EQ(syllables.ItemAt(1)->features().ToString(), "");
  EXPECT_EQ(syllables.ItemAt(2)->features().ToString(), "k 1 ; stress \"1\" ; ");
  EXPECT_EQ(syllables.ItemAt(3)->features().ToString(), "stress \"0\" ; ");
  const LinguisticItem* phrase = utt->phrase_stream()->ItemAt(1);
  EXPECT_EQ(phrase->features().ToString(), "emphasis \"x\" ; name \"phrase\" ; ");
  EXPECT_TRUE(utt->word_stream()->ItemAt(4)->features().IsTrue("question"));
  EXPECT_EQ(utt->word_stream()->ItemAt(3)->parent(),
            utt->word_stream()->ItemAt(2)->parent());
  // Counting from the initial sil at 0, phoneme 13 is ae, the one carrying voicing_type.
  EXPECT_EQ(utt->phoneme_stream()->ItemAt(13)->features().ToString(),
            "name \"ae\" ; voicing_type \"v\" ; ");
}

TEST(TestUtteranceTest, WordsWithoutPronunciation) {
  auto utt = MakeTestUtterance("a b(variant \"1\" ;)", false);
  ASSERT_NE(utt, nullptr);
  EXPECT_EQ(utt->syllable_stream()->Size(), 0);
  EXPECT_EQ(utt->word_stream()->tail()->features().ToString(),
            "name \"b\" ; variant \"1\" ; ");
  auto empty = MakeTestUtterance("  ");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->phrase_stream()->Size(), 0);
}

TEST(TestUtteranceTest, MalformedTexts) {
  ScopedLogCapture log;
  // Each text fails at one point: a missing name after '=' or '-', a phrase after a trailing '|',
  // an unclosed '(', definitions "x 1" rejected when applied, and a missing stress after ':'.
  for (const char* text : {"a=", "a=b-", "a | ", "a(x 1 ;", "a(x 1)", "a=b:"}) {
    EXPECT_EQ(MakeTestUtterance(text), nullptr) << text;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
