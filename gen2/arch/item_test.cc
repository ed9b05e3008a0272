/*
 * Pins down the binary and text forms of the item messages. It covers exact encodings of empty,
 * negative and boundary values, and text form in field-number order set against declaration order
 * in the descriptor. It also covers durations read packed or one by one, and undeclared fields
 * kept through a round trip. Finally it checks that Clear empties a whole UtteranceP, and that
 * required fields inside tokens and words make an utterance, or a list holding it, incomplete.
 */
#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/item.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(ItemTest, Encodings) {
  Syllable pause;
  pause.set_parent(0);
  pause.set_stress(-1);
  Syllable empty_range;
  empty_range.set_first_daughter(0);
  // 4294967295 is 2^32 − 1; both it and the explicit 0 are written, because a set optional field
  // is emitted whatever its value.
  empty_range.set_last_daughter(4294967295u);
  Specification spec;
  spec.add_durations(1);
  spec.add_durations(2);

  const struct {
    const char* what;
    std::string actual;
    std::string expected;
  } cases[] = {
      {"empty utterance", UtteranceP().SerializeAsString(), ""},
      {"pause syllable", pause.SerializeAsString(),
       std::string("\x08\x00\x50\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 13)},
      {"empty range at stream start", empty_range.SerializeAsString(),
       std::string("\x10\x00\x18\xFF\xFF\xFF\xFF\x0F", 8)},
      {"packed durations", spec.SerializeAsString(),
       WireBytes().PackedFloats(30, {1, 2}).str()},
  };
  // Expected literals that contain a zero byte pass an explicit length, since the char-pointer
  // constructor would stop at the first NUL. The durations case expects a single packed record on
  // field 30.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

  Syllable parsed;
  ASSERT_TRUE(parsed.ParseFromString(pause.SerializeAsString()));
  // The negative stress survives the round trip, and tone, never set, stays absent.
  EXPECT_EQ(parsed.stress(), -1);
  EXPECT_FALSE(parsed.has_tone());
}

TEST(ItemTest, TextFormIsInNumberOrder) {
  Specification spec;
  spec.set_filename("a.wav");
  spec.set_previous_unit(3);
  spec.set_name("a_1");
  spec.mutable_f()->add_int_features(2);
  // Text form sorts by field number, not by setter order, so f comes before name and filename
  // before previous_unit. That is the reverse of their declaration order checked in the next test.
  EXPECT_EQ(spec.ShortDebugString(),
            "f { int_features: 2 } name: \"a_1\" filename: \"a.wav\" previous_unit: 3");
}

TEST(ItemTest, SpecificationFieldsFollowDeclarationOrder) {
  const auto* spec = Specification::descriptor();
  // field(i) indexes declaration order, which here differs from number order.
  EXPECT_EQ(spec->field(3)->name(), "name");
  EXPECT_EQ(spec->field(4)->name(), "f");
  EXPECT_EQ(spec->field(15)->name(), "previous_unit");
  EXPECT_EQ(spec->field(16)->name(), "filename");
}

TEST(ItemTest, DurationsAreReadPackedOrOneByOne) {
  Specification spec;
  // One record, a packed run and one more record on field 30 are appended in wire order, giving 1,
  // 2, 3, 4.
  ASSERT_TRUE(spec.ParseFromString(
      WireBytes().Fixed32(30, 1).PackedFloats(30, {2, 3}).Fixed32(30, 4).str()));
  ASSERT_EQ(spec.durations_size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(spec.durations(i), i + 1);
}

TEST(ItemTest, FieldsInAndAroundTheExtensionRangeAreKept) {
  // None of these three field numbers is declared for Phoneme or Specification, so parsing keeps
  // each as an unknown field instead of failing.
  const std::string unknown =
      WireBytes().Varint(1500, 1).Delimited(2001, "x").Fixed32(999, 2).str();
  Phoneme phoneme;
  ASSERT_TRUE(phoneme.ParseFromString(WireBytes().Delimited(10, "a").str() + unknown));
  EXPECT_EQ(phoneme.name(), "a");
  EXPECT_EQ(phoneme.unknown_fields().field_count(), 3);
  // The known field already comes first in the input, so the bytes come back unchanged.
  EXPECT_EQ(phoneme.SerializeAsString(), WireBytes().Delimited(10, "a").str() + unknown);

  Specification spec;
  ASSERT_TRUE(spec.ParseFromString(unknown + WireBytes().Varint(1, 4).str()));
  EXPECT_EQ(spec.parent(), 4u);
  // Here the unknown records precede parent in the input but follow it in the output: known fields
  // are written first, then unknown ones in the order they arrived.
  EXPECT_EQ(spec.SerializeAsString(), WireBytes().Varint(1, 4).str() + unknown);
}

TEST(ItemTest, ClearEmptiesEveryStreamAndField) {
  UtteranceP utt;
  utt.set_id(7);
  utt.add_tokens()->set_name("a");
  utt.add_words()->set_id("a_1");
  utt.add_syllables()->set_stress(1);
  utt.add_phonemes()->set_name("a");
  utt.add_specifications()->set_name("a");
  utt.add_frames()->add_pdfs();
  utt.mutable_lattice()->add_column();
  utt.set_filename("u");
  utt.mutable_stats()->set_sent_score(1);
  utt.Clear();
  // A size of 0 shows that Clear also dropped id, filename and the presence of lattice and stats,
  // not only the repeated streams.
  EXPECT_EQ(utt.ByteSizeLong(), 0u);
  EXPECT_FALSE(utt.has_lattice());
  EXPECT_FALSE(utt.has_stats());
  EXPECT_EQ(utt.tokens_size() + utt.words_size() + utt.syllables_size() +
                utt.phonemes_size() + utt.specifications_size() + utt.frames_size(),
            0);
}

TEST(ItemTest, CompletenessReachesTokensAndWords) {
  UtteranceP utt;
  utt.add_syllables();
  utt.add_phonemes();
  utt.add_specifications();
  // The test expects empty syllables, phonemes, specifications and a frame with empty
  // vocoder_inputs to leave the utterance complete.
  utt.add_frames()->mutable_vocoder_inputs();
  EXPECT_TRUE(utt.IsInitialized());
  UtteranceP with_token = utt;
  // An empty cardinal inside a token is enough to fail the whole utterance, so the check descends
  // into repeated submessages.
  with_token.add_tokens()->mutable_cardinal();
  EXPECT_FALSE(with_token.IsInitialized());
  UtteranceP with_word = utt;
  // The same happens through a word's voice_mod holding an empty f0_target.
  with_word.add_words()->mutable_voice_mod()->add_f0_target();
  EXPECT_FALSE(with_word.IsInitialized());
  UtteranceList list;
  *list.add_utts() = with_word;
  EXPECT_FALSE(list.IsInitialized());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
