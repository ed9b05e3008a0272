/*
 * Checks the utterance builders: the phoneme-to-segment links and "sil"-padded context labels of
 * PhoneUtterance, how LabelLines parses label-file text and how LabelUtterance names its segments,
 * and the lengths and edge cases of CyclingPhones.
 */
#include "tools/hmm_speak/phone_utterance.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm_speak {
namespace {

TEST(PhoneUtteranceTest, SegmentsBelowPhonemesWithLabels) {
  std::unique_ptr<LinguisticUtterance> utterance =
      PhoneUtterance({"sil", "a", "sil"});
  // Both streams have one item per phone.
  ASSERT_EQ(utterance->phoneme_stream()->Size(), 3);
  ASSERT_EQ(utterance->specification_stream()->Size(), 3);
  const LinguisticItem* a = utterance->phoneme_stream()->ItemAt(1);
  ASSERT_EQ(a->first_daughter(), utterance->specification_stream()->ItemAt(1));
  EXPECT_EQ(a->first_daughter()->features().Get("hmm_label")->GetString(),
            "^sil-a+sil=/N:a:");
  // The head segment's own phone is "sil", yet its left context is still padded with "sil".
  EXPECT_EQ(utterance->specification_stream()
                ->head()
                ->features()
                .Get("hmm_label")
                ->GetString(),
            "^sil-sil+a=/N:sil:");
}

TEST(PhoneUtteranceTest, LabelsNameTheirSegmentsByTheCentrePhone) {
  // The input covers a CRLF ending, an empty line, a blank-only line and a line whose first two
  // words are not both times.
  const std::vector<std::string> labels = LabelLines(
      "0 50000 x^x-pau+dh=ax@x_x/A:0\r\n\n"
      "x^pau-dh+ax=k@1_2/A:0\n"
      "  \n"
      "12 label with blanks\n");
  EXPECT_THAT(labels, ::testing::ElementsAre("x^x-pau+dh=ax@x_x/A:0",
                                             "x^pau-dh+ax=k@1_2/A:0",
                                             "12 label with blanks"));
  std::unique_ptr<LinguisticUtterance> utterance = LabelUtterance(labels);
  ASSERT_EQ(utterance->phoneme_stream()->Size(), 3);
  const LinguisticItem* dh = utterance->phoneme_stream()->ItemAt(1);
  EXPECT_EQ(dh->features().Get("name")->GetString(), "dh");
  EXPECT_EQ(dh->first_daughter()->features().Get("hmm_label")->GetString(),
            labels[1]);
  // No "-...+": the whole label names it.
  EXPECT_EQ(utterance->phoneme_stream()->ItemAt(2)->features().Get("name")
                ->GetString(),
            labels[2]);
}

TEST(PhoneUtteranceTest, CyclingPhones) {
  EXPECT_THAT(CyclingPhones(7),
              ::testing::ElementsAre("sil", "a", "i", "s", "u", "s", "sil"));
  // A long count checks that the length is exact, not just the cycle.
  EXPECT_THAT(CyclingPhones(100), ::testing::SizeIs(100));
  EXPECT_THAT(CyclingPhones(0), ::testing::IsEmpty());
}

}  // namespace
}  // namespace hmm_speak
}  // namespace lyrra
}  // namespace speech
