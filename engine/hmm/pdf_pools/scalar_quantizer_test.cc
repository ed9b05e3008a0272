/*
 * Checks Train on a converging case, a zero-error case bounded only by max_iterations, and more
 * entries than data. Also checks Quantize's lower-index tie rule and its NaN result.
 */
#include "engine/hmm/pdf_pools/scalar_quantizer.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ScalarQuantizerTest, TrainsTwoEntries) {
  ScopedLogCapture capture;
  std::vector<float> codebook;
  ScalarQuantizer::Train({1, 2, 3, 4}, 2, 100, 0.000001f, &codebook, true);
  // Seeds 1 and 3; the value 2 ties and goes to entry 0, giving means 1.5 and 3.5 at error 0.5.
  // The next pass repeats error 0.5, a relative change of 0, and stops; sqrt(0.5) is 0.707107.
  EXPECT_THAT(codebook, ElementsAre(1.5f, 3.5f));
  EXPECT_THAT(capture.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Done. rmqe: 0.707107")));
}

TEST(ScalarQuantizerTest, ZeroErrorRunsToTheMaximum) {
  std::vector<float> codebook;
  ScalarQuantizer::Train({0, 0, 0, 10}, 2, 100, 0.000001f, &codebook, false);
  // Passes give {2.5, 0}, then {10, 0}, then error 0. From there the relative change is infinite
  // or NaN, so the loop ends only when updates exceeds 100.
  EXPECT_THAT(codebook, ElementsAre(10.0f, 0.0f));
  // After one update only: {2.5, 0}.
  ScalarQuantizer::Train({0, 0, 0, 10}, 2, 0, 0.000001f, &codebook, false);
  // With max_iterations 0, the second pass stops on updates 1 > 0.
  EXPECT_THAT(codebook, ElementsAre(2.5f, 0.0f));
}

TEST(ScalarQuantizerTest, MoreEntriesThanData) {
  std::vector<float> codebook;
  // Stride 0: every entry starts at data[0]; the first keeps the points.
  ScalarQuantizer::Train({7, 9}, 4, 100, 0.000001f, &codebook, false);
  // 9 is 2 away from every seed, so it joins entry 0 with 7, whose mean is 8. Error 1 repeats on
  // the next pass.
  EXPECT_THAT(codebook, ElementsAre(8.0f, 0.0f, 0.0f, 0.0f));
}

TEST(ScalarQuantizerTest, QuantizeNearestLowerOnTies) {
  const std::vector<float> codebook = {0.5f, 1.5f};
  float out = 0.0f;
  // 1.0 lies 0.5 from both entries; the strict comparison keeps entry 0.
  EXPECT_EQ(ScalarQuantizer::Quantize(codebook, 1.0f, &out), 0u);
  EXPECT_EQ(out, 0.5f);
  EXPECT_EQ(ScalarQuantizer::Quantize(codebook, 1.2f, &out), 1u);
  EXPECT_EQ(out, 1.5f);
  EXPECT_EQ(ScalarQuantizer::Quantize(codebook, NAN, &out), 0u);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
