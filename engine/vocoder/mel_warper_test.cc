#include "engine/vocoder/mel_warper.h"

#include <cmath>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(MelWarperTest, SixteenKilohertz) {
  MelWarper warper;
  ASSERT_TRUE(warper.Initialize(16000));
  EXPECT_FLOAT_EQ(0.42f, warper.alpha());
  ASSERT_EQ(640, warper.num_rows());
  EXPECT_TRUE(warper.row(0).empty());
  EXPECT_TRUE(warper.row(1).empty());
  // An all-pass warp keeps pi/2 below pi and pi at pi.
  ASSERT_EQ(2u, warper.row(4).size());
  const double a = 0.42f;
  EXPECT_NEAR(std::atan2(1 - a * a, -2 * a), warper.row(4)[0], 1e-6);
  // sin of the float nearest pi is slightly negative: -pi, the same angle.
  EXPECT_NEAR(M_PI, std::fabs(warper.row(4)[1]), 1e-6);
  // Rows that a floating-point quotient would cut short.
  EXPECT_EQ(13u, warper.row(26).size());
  EXPECT_EQ(26u, warper.row(52).size());
  EXPECT_EQ(319u, warper.row(639).size());
}

TEST(MelWarperTest, AlphaByRate) {
  const struct {
    float rate;
    float alpha;
  } kCases[] = {{4000, 0.31f},  {8000, 0.31f},  {11000, 0.36f},
                {22050, 0.46f}, {32000, 0.46f}, {48000, 0.46f}};
  for (const auto& c : kCases) {
    MelWarper warper;
    ASSERT_TRUE(warper.Initialize(c.rate));
    EXPECT_NEAR(c.alpha, warper.alpha(), 1e-6) << c.rate;
  }
}

TEST(MelWarperTest, ReinitialisingMatchesAFreshTable) {
  MelWarper again, fresh;
  ASSERT_TRUE(again.Initialize(44100));
  EXPECT_EQ(1764, again.num_rows());
  ASSERT_TRUE(again.Initialize(16000));
  ASSERT_TRUE(fresh.Initialize(16000));
  ASSERT_EQ(fresh.num_rows(), again.num_rows());
  for (int t = 0; t < fresh.num_rows(); ++t) {
    ASSERT_EQ(fresh.row(t), again.row(t)) << t;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
