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
  ASSERT_EQ(utterance->phoneme_stream()->Size(), 3);
  ASSERT_EQ(utterance->specification_stream()->Size(), 3);
  const LinguisticItem* a = utterance->phoneme_stream()->ItemAt(1);
  ASSERT_EQ(a->first_daughter(), utterance->specification_stream()->ItemAt(1));
  EXPECT_EQ(a->first_daughter()->features().Get("hmm_label")->GetString(),
            "^sil-a+sil=/N:a:");
  EXPECT_EQ(utterance->specification_stream()
                ->head()
                ->features()
                .Get("hmm_label")
                ->GetString(),
            "^sil-sil+a=/N:sil:");
}

TEST(PhoneUtteranceTest, CyclingPhones) {
  EXPECT_THAT(CyclingPhones(7),
              ::testing::ElementsAre("sil", "a", "i", "s", "u", "s", "sil"));
  EXPECT_THAT(CyclingPhones(100), ::testing::SizeIs(100));
  EXPECT_THAT(CyclingPhones(0), ::testing::IsEmpty());
}

}  // namespace
}  // namespace hmm_speak
}  // namespace lyrra
}  // namespace speech
