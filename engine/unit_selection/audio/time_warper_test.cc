/*
 * Checks which instant pairs become knots, the mapped values inside and beyond the instants in
 * both directions, the refused inputs with their error logs, and that a copy maps the same as the
 * original after the original is destroyed.
 */
#include "engine/unit_selection/audio/time_warper.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(TimeWarperTest, KeepsThePairsThatAdvanceOnBothAxes) {
  TimeWarper warper({0, 10, 10, 30}, {0, 5, 8, 12});
  EXPECT_TRUE(warper.valid());
  EXPECT_THAT(warper.analysis_knots(), ElementsAre(-1000, 0, 10, 30, 30000));
  EXPECT_THAT(warper.synthesis_knots(), ElementsAre(-1000, 0, 5, 12, 12000));
}

TEST(TimeWarperTest, MapsBetweenAndBeyondTheInstants) {
  // Knots are (-1000, -1000), (100, 100), (200, 150), (300, 250) and the outer (300000, 250000).
  // 150 lies halfway from 100 to 200, so it maps halfway from 100 to 150.
  TimeWarper warper({100, 200, 200, 300}, {100, 150, 180, 250});
  ASSERT_TRUE(warper.valid());
  EXPECT_FLOAT_EQ(warper.AnalysisToSynthesis(150), 125);
  EXPECT_FLOAT_EQ(warper.AnalysisToSynthesis(200), 150);
  EXPECT_FLOAT_EQ(warper.SynthesisToAnalysis(125), 150);

  TimeWarper single({50}, {40});
  ASSERT_TRUE(single.valid());
  EXPECT_THAT(single.analysis_knots(), ElementsAre(-1000, 50, 50000));
  // Knots are (-1000, -1000), (50, 40) and (50000, 40000). 0 maps to -1000 + 1000 × 1040 / 1050,
  // about -9.524. Above 50 the slope is 39960 / 49950 = 0.8, so 100 maps to 40 + 50 × 0.8.
  EXPECT_NEAR(single.AnalysisToSynthesis(0), -9.5238f, 1e-3);
  EXPECT_FLOAT_EQ(single.AnalysisToSynthesis(100), 80);
  EXPECT_FLOAT_EQ(single.SynthesisToAnalysis(80), 100);
}

TEST(TimeWarperTest, RefusesInstantsItCannotMap) {
  {
    ScopedLogCapture log;
    // Mismatched counts stop the constructor before any knot is added.
    TimeWarper warper({1, 2, 3}, {1, 2, 3, 4});
    EXPECT_FALSE(warper.valid());
    EXPECT_THAT(warper.analysis_knots(), IsEmpty());
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(
                    "TimeWarper: number of analysis time instants (3) should "
                    "be  equal to the number of synthesis time instants (4)")));
  }
  {
    ScopedLogCapture log;
    // 50 is kept, then 30, after the dropped 20.
    EXPECT_FALSE(TimeWarper({0, 50, 20, 30}, {0, 1, 2, 3}).valid());
    EXPECT_THAT(log.Texts(kLogLevelError).size(), 1u);
  }
  {
    ScopedLogCapture log;
    EXPECT_FALSE(TimeWarper({}, {}).valid());
    EXPECT_THAT(log.Texts(kLogLevelError).size(), 1u);
  }
}

TEST(TimeWarperTest, CopyMapsLikeTheOriginal) {
  auto original = std::make_unique<TimeWarper>(
      std::vector<int32_t>{10, 40, 41, 90},
      std::vector<int32_t>{5, 60, 70, 80});
  TimeWarper copy(*original);
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.analysis_knots(), original->analysis_knots());
  EXPECT_EQ(copy.synthesis_knots(), original->synthesis_knots());
  std::vector<float> forward;
  std::vector<float> backward;
  // The range reaches past the first and last instants, so the outer segments are compared too.
  for (int t = -200; t <= 300; ++t) {
    forward.push_back(original->AnalysisToSynthesis(t));
    backward.push_back(original->SynthesisToAnalysis(t));
  }
  original.reset();  // the copy's interpolators point at its own knots
  for (int t = -200; t <= 300; ++t) {
    EXPECT_EQ(copy.AnalysisToSynthesis(t), forward[t + 200]) << t;
    EXPECT_EQ(copy.SynthesisToAnalysis(t), backward[t + 200]) << t;
  }
  ScopedLogCapture log;
  // The temporary is invalid, so its copy sets up no mappings; the temporary's error goes to the
  // capture.
  TimeWarper invalid_copy(TimeWarper({1}, {}));
  EXPECT_FALSE(invalid_copy.valid());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
