/*
 * Tests OutputInfoBuilder on three inputs: an empty utterance, a built test utterance whose
 * offsets and end times are set by hand, and a word with no parent. Each test checks both the
 * filled message and the captured warnings.
 */
#include "engine/synthesizer/output_info_builder.h"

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

TEST(OutputInfoBuilderTest, EmptyUtteranceLeavesMessageUnchanged) {
  SynthesisOutput output;
  output.utterance.reset(new LinguisticUtterance);
  output_info::Utterance info;
  EXPECT_TRUE(OutputInfoBuilder::Build(output, &info));
  EXPECT_EQ(info.token_size(), 0);
  EXPECT_EQ(info.word_size(), 0);
}

TEST(OutputInfoBuilderTest, FillsTokensWordsAndPhonemeEnds) {
  SynthesisOutput output;
  output.utterance = MakeTestUtterance("sil | pat tip=t-i.p-e | sil");
  ASSERT_NE(output.utterance, nullptr);
  LinguisticUtterance& utt = *output.utterance;
  // Tokens: sil (a phrase break), pat, tip, sil (no offsets).
  utt.token_stream()->ItemAt(0)->features().Set("phrase_break",
                                               Val::NewBool(true));
  utt.token_stream()->ItemAt(1)->features().SetInt("start_char", 0);
  utt.token_stream()->ItemAt(1)->features().SetInt("end_char", 3);
  utt.token_stream()->ItemAt(2)->features().SetInt("start_char", 4);
  utt.token_stream()->ItemAt(2)->features().SetInt("end_char", 7);
  // A "phrase_break" that is not true counts as absent.
  utt.token_stream()->ItemAt(3)->features().SetString("phrase_break", "yes");
  // Ends: an integer on the first unit, floats after; none on the last.
  float end = 0.0f;
  // The loop stops before the tail, so the last unit gets no end. The first unit gets the integer
  // 2 and the next ones 0.25, 0.5, 0.75 and 1.0 in turn; hence tip's i ends at 0.5 and its e at
  // 1.0.
  for (LinguisticItem* unit = utt.specification_stream()->head();
       unit != utt.specification_stream()->tail(); unit = unit->next()) {
    if (end == 0.0f) {
      unit->features().SetInt("end", 2);
    } else {
      unit->features().SetFloat("end", end);
    }
    end += 0.25f;
  }
  // The first phoneme of "tip" loses its unit, as in diphone utterances.
  utt.phoneme_stream()->ItemAt(1)->ClearDaughters();

  output_info::Utterance info;
  ScopedLogCapture log;
  EXPECT_TRUE(OutputInfoBuilder::Build(output, &info));
  // Only token 3 warns. Token 0 is skipped as a phrase break, tokens 1 and 2 have both offsets,
  // and token 3's "phrase_break" of "yes" is not true.
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(EndsWith("Missing 'start_char' field in token with index 3"),
                          EndsWith("Missing 'end_char' field in token with index 3")));
  ASSERT_EQ(info.token_size(), 4);
  // The phrase-break token keeps an entry, but with neither field set.
  EXPECT_FALSE(info.token(0).has_start());
  EXPECT_FALSE(info.token(0).has_end());
  EXPECT_EQ(info.token(1).start().unicode_index(), 0);
  EXPECT_EQ(info.token(1).end().unicode_index(), 3);
  EXPECT_EQ(info.token(2).start().unicode_index(), 4);
  EXPECT_EQ(info.token(2).end().unicode_index(), 7);
  // With no start_char, the start reads back as the message's default of -1.
  EXPECT_EQ(info.token(3).start().unicode_index(), -1);

  ASSERT_EQ(info.word_size(), 4);
  // Each word points at the token in the same position, because AddWord-style test utterances give
  // each word its own token.
  EXPECT_EQ(info.word(0).token_index(), 0);
  EXPECT_EQ(info.word(2).token_index(), 2);
  EXPECT_EQ(info.word(3).token_index(), 3);
  // "pat" has no syllables; "tip" two of two phonemes.
  EXPECT_EQ(info.word(1).syllable_size(), 0);
  ASSERT_EQ(info.word(2).syllable_size(), 2);
  ASSERT_EQ(info.word(2).syllable(0).phoneme_size(), 2);
  // The integer 2 set on the first unit comes back as 2.0 through GetFloat.
  EXPECT_FLOAT_EQ(info.word(0).syllable(0).phoneme(0).end_time_sec(), 2.0f);
  // -1 is the default end, left because this phoneme's unit was cleared.
  EXPECT_FLOAT_EQ(info.word(2).syllable(0).phoneme(0).end_time_sec(), -1.0f);
  EXPECT_FLOAT_EQ(info.word(2).syllable(0).phoneme(1).end_time_sec(), 0.5f);
  EXPECT_FLOAT_EQ(info.word(2).syllable(1).phoneme(1).end_time_sec(), 1.0f);
  // The trailing sil's unit is the tail, which the loop gave no end.
  EXPECT_FLOAT_EQ(info.word(3).syllable(0).phoneme(0).end_time_sec(), -1.0f);
}

TEST(OutputInfoBuilderTest, WordWithoutParentIsWarned) {
  SynthesisOutput output;
  output.utterance.reset(new LinguisticUtterance);
  LinguisticItem* word = output.utterance->word_stream()->AppendNew();
  // A syllable without phonemes gives an empty syllable entry.
  word->SetFirstDaughter(output.utterance->syllable_stream()->AppendNew());
  output_info::Utterance info;
  // A token added in advance shows that Build appends rather than clears; the count stays 1
  // because the utterance has no tokens.
  info.add_token();
  ScopedLogCapture log;
  EXPECT_TRUE(OutputInfoBuilder::Build(output, &info));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(EndsWith("Missing parent for word with index 0")));
  EXPECT_EQ(info.token_size(), 1);
  ASSERT_EQ(info.word_size(), 1);
  // The parent-less word keeps the default token_index of -1.
  EXPECT_EQ(info.word(0).token_index(), -1);
  ASSERT_EQ(info.word(0).syllable_size(), 1);
  EXPECT_EQ(info.word(0).syllable(0).phoneme_size(), 0);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
