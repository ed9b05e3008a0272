/*
 * Tests the glossway markup messages through their descriptors, a binary round trip and their
 * completeness checks. FullSentence builds the complete sentence that each test starts from,
 * always as a fresh copy. The completeness cases break that sentence at fixed say indexes, so the
 * build order and those cases must change together.
 */
#include <string>

#include <gtest/gtest.h>

#include "speech/lyrra2/public/glossway_markup.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(GlosswayMarkupTest, SayFieldsFollowDeclarationOrder) {
  // Field indexes follow declaration order, not field numbers: digit sits at index 6 but carries
  // number 15, and numbers 14 of Say and 3 of Sentence are unused.
  const auto* say = Say::descriptor();
  EXPECT_EQ(say->field(5)->name(), "fraction");
  EXPECT_EQ(say->field(6)->name(), "digit");
  EXPECT_EQ(say->field(6)->number(), 15);
  EXPECT_EQ(say->field(7)->name(), "time");
  EXPECT_EQ(say->FindFieldByNumber(14), nullptr);
  EXPECT_EQ(Sentence::descriptor()->FindFieldByNumber(3), nullptr);
}

// A sentence that uses every message of the markup and is complete.
Sentence FullSentence() {
  Sentence sentence;
  Say* text = sentence.add_say();
  text->set_text("Hello 12");
  text->set_morphosyntactic_features("__FEM");
  VoiceModPair* pair = text->mutable_voicemod()->add_f0_target();
  pair->set_t(0.5f);
  pair->set_v(1.2f);
  // The say items are reached by index later: 0 holds the text and voice modification, 1 the
  // cardinal, 2 the address and 3 the word sequence.
  sentence.add_say()->mutable_cardinal()->set_integer("12");
  sentence.add_say()->mutable_address()->set_locality("Bern");
  sentence.add_say()->add_word_sequence()->set_id("hello_1");
  LexiconProto::Entry* entry = sentence.add_entry();
  entry->set_id("hello_1");
  entry->set_c("hello");
  sentence.mutable_style()->set_time(2);
  sentence.mutable_exclude()->add_exclude()->set_filename("a.wav");
  return sentence;
}

TEST(GlosswayMarkupTest, RoundTripsThroughBinary) {
  const Sentence sentence = FullSentence();
  ASSERT_TRUE(sentence.IsInitialized());
  Sentence parsed;
  ASSERT_TRUE(parsed.ParseFromString(sentence.SerializeAsString()));
  // Equal bytes after reparsing show that nothing set was lost or changed.
  EXPECT_EQ(parsed.SerializeAsString(), sentence.SerializeAsString());
  // deviation was never set, so the 1 read here is its declared default.
  EXPECT_EQ(parsed.say(0).voicemod().f0_target(0).deviation(), 1);
  EXPECT_EQ(parsed.exclude().exclude(0).filename(), "a.wav");
}

TEST(GlosswayMarkupTest, CompletenessReachesWordsEntriesClassesAndVoiceMod) {
  const struct {
    const char* what;
    void (*breaker)(Sentence*);
  } cases[] = {
      {"markup word without id",
       [](Sentence* s) { s->mutable_say(3)->mutable_word_sequence(0)->clear_id(); }},
      {"entry without c", [](Sentence* s) { s->mutable_entry(0)->clear_c(); }},
      {"entry without id", [](Sentence* s) { s->mutable_entry(0)->clear_id(); }},
      {"cardinal without integer",
       [](Sentence* s) { s->mutable_say(1)->mutable_cardinal()->clear_integer(); }},
      {"money without currency",
       [](Sentence* s) { s->mutable_say(2)->mutable_money()->mutable_amount(); }},
      {"pitch target without v",
       [](Sentence* s) {
         s->mutable_say(0)->mutable_voicemod()->mutable_f0_target(0)->clear_v();
       }},
  };
  // Each case starts from a fresh complete sentence, so the one field it breaks is the only thing
  // missing.
  for (const auto& c : cases) {
    Sentence sentence = FullSentence();
    c.breaker(&sentence);
    EXPECT_FALSE(sentence.IsInitialized()) << c.what;
    Sentence parsed;
    // SerializePartialAsString writes the message despite the missing field, and ParseFromString
    // rejects those bytes for the same reason.
    EXPECT_FALSE(parsed.ParseFromString(sentence.SerializePartialAsString())) << c.what;
  }
  // Nothing in style or exclude is required.
  Sentence sentence = FullSentence();
  sentence.mutable_exclude()->add_exclude();
  sentence.mutable_style()->set_date(1);
  EXPECT_TRUE(sentence.IsInitialized());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
