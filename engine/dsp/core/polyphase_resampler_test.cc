/*
 * Checks Gcd, the factors and filter lengths Initialize derives, the conversions it refuses with
 * their logged messages, output lengths, and edge handling against a hand-computed sum over the
 * designed table. It also checks sine accuracy, and how the precise and fast accumulators behave
 * on a full-scale step.
 */
#include "engine/dsp/core/polyphase_resampler.h"

#include <cmath>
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

// Any argument of 0 or below gives -1.
TEST(GcdTest, Values) {
  EXPECT_EQ(Gcd(0, 5), -1);
  EXPECT_EQ(Gcd(5, -3), -1);
  EXPECT_EQ(Gcd(12, 18), 6);
  EXPECT_EQ(Gcd(16000, 22050), 50);
}

TEST(PolyphaseResamplerTest, Factors) {
  const struct {
    int in, out, up, down, n;
  } cases[] = {{22050, 16000, 320, 441, 1425},
               {16000, 44100, 441, 160, 1033},
               {44100, 16000, 160, 441, 2849},
               {16000, 16000, 1, 1, 1033}};
  for (const auto& c : cases) {
    PolyphaseResampler resampler(c.in, c.out, true);
    EXPECT_TRUE(resampler.ready());
    EXPECT_EQ(resampler.up(), c.up) << c.in << " " << c.out;
    EXPECT_EQ(resampler.down(), c.down);
    EXPECT_EQ(resampler.fir_length(), c.n);
  }
  PolyphaseResampler equal(16000, 16000, true);
  // Equal rates still get the full low-pass, with the cutoff placed 0.984 window widths above
  // 7875.
  EXPECT_NEAR(equal.cutoff(), 8000 - 125 + 0.984 * 125 / 4.3039, 1e-9);
}

TEST(PolyphaseResamplerTest, RefusedConversions) {
  ScopedLogCapture log;
  // The FIR length is trunc(1.8757 * 96000 / 29.04) = 6199, which is odd and above the 4096 limit.
  PolyphaseResampler too_long(96000, 44100, true);
  EXPECT_FALSE(too_long.ready());
  // 22051 and 16000 share only 1, so up is 22051, above 1024.
  PolyphaseResampler too_many_phases(16000, 22051, true);
  EXPECT_FALSE(too_many_phases.ready());
  // Gcd(0, 16000) is -1, so up is -16000. That explains why only the message prefix is matched.
  PolyphaseResampler negative(0, 16000, true);
  EXPECT_FALSE(negative.ready());
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          HasSubstr("FIR size (6199) needed is too large for this freq. "
                    "conversion."),
          HasSubstr("Upsampling needed (22051) for this frequency conversion "
                    "is high."),
          HasSubstr("Upsampling needed (")));
  // A refused or uninitialised resampler makes no output.
  PolyphaseResampler uninitialised(true);
  const std::vector<int16_t> input(1000, 100);
  for (PolyphaseResampler* resampler :
       {&too_long, &too_many_phases, &negative, &uninitialised}) {
    EXPECT_EQ(resampler->OutputLength(1000), 0);
    std::vector<int16_t> output(5);
    EXPECT_FALSE(resampler->Resample(input, &output));
    EXPECT_TRUE(output.empty());
  }
}

// 1000 * 160 / 441 = 362.8, truncated to 362.
TEST(PolyphaseResamplerTest, OutputLength) {
  PolyphaseResampler resampler(44100, 16000, false);
  EXPECT_EQ(resampler.OutputLength(1000), 362);
}

TEST(PolyphaseResamplerTest, EdgesUseOnlyTapsInsideTheInput) {
  // 44100 -> 16000 over a constant input: output j is centred on input
  // 441 j / 160 and sums the taps that fall inside the input.
  PolyphaseResampler resampler(44100, 16000, true);
  const int n = resampler.fir_length();
  const int h = (n - 1) / 2;
  std::vector<int32_t> table(160 * n);
  resampler.DesignFilter(table.data());
  std::vector<int16_t> input(10000, 1000);
  std::vector<int16_t> output;
  resampler.Resample(input, &output);
  // 10000 * 160 / 441 = 3628.1, truncated to 3628.
  ASSERT_EQ(output.size(), 3628u);
  for (int j : {0, 1, 2, 500, 1200, 3627}) {
    const int phase = j % 160;
    // The same centre Resample computes from base_ + down * phase / up, with base = 441 per wrap
    // of 160 phases.
    const int centre = 441 * (j / 160) + 441 * phase / 160;
    int64_t sum = 0;
    for (int i = std::max(centre - h, 0); i <= std::min(centre + h, 9999);
         ++i) {
      sum += 1000LL * table[phase * n + i - centre + h];
    }
    // With a constant 1000 the precise path never saturates, so only the Q16 shift remains.
    EXPECT_EQ(output[j], sum >> 16) << j;
  }
  // Index 1200 sits far enough inside the input for every tap to count, so the unit DC gain
  // returns about 1000.
  EXPECT_NEAR(output[1200], 1000, 3);
  // Output 0 is centred on input 0 and gets only the right half of the taps, so it falls well
  // short of 1000.
  EXPECT_LT(output[0], 800);
}

TEST(PolyphaseResamplerTest, ConvertsASine) {
  PolyphaseResampler resampler(22050, 16000, true);
  std::vector<int16_t> input(22050);
  for (size_t i = 0; i < input.size(); ++i) {
    input[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 1000 * i / 22050.0));
  }
  std::vector<int16_t> output;
  resampler.Resample(input, &output);
  // 22050 * 320 / 441 is exactly 16000.
  ASSERT_EQ(output.size(), 16000u);
  // Skips the first and last thousand outputs, where the clipped window lowers the level.
  for (int i = 1000; i < 15000; i += 37) {
    EXPECT_NEAR(output[i], 10000 * std::sin(2 * M_PI * 1000 * i / 16000.0), 40)
        << i;
  }
}

TEST(PolyphaseResamplerTest, PreciseSaturatesAndFastWraps) {
  // A full-scale step overshoots the 16-bit range.
  std::vector<int16_t> step(4000);
  for (size_t i = 0; i < step.size(); ++i) step[i] = i < 2000 ? -32768 : 32767;
  // At equal rates up = down = 1, so output i is centred on input i and the step sits at index
  // 2000.
  PolyphaseResampler precise(16000, 16000, true);
  std::vector<int16_t> out;
  precise.Resample(step, &out);
  int saturated_high = 0, saturated_low = 0;
  for (int i = 1900; i < 2100; ++i) {
    saturated_high += out[i] == 32767;
    saturated_low += out[i] == -32768;
  }
  EXPECT_GT(saturated_high, 0);
  EXPECT_GT(saturated_low, 0);
  // Saturation must clamp the overshoot without flipping its sign.
  for (int i = 1980; i < 2000; ++i) EXPECT_LT(out[i], 0) << i;
  for (int i = 2001; i < 2020; ++i) EXPECT_GT(out[i], 0) << i;

  PolyphaseResampler fast(16000, 16000, false);
  std::vector<int16_t> fast_out;
  fast.Resample(step, &fast_out);
  bool wrapped = false;
  // Records any output whose sign disagrees with its side of the step, which only overflow in the
  // 32-bit sum can cause.
  for (int i = 1980; i < 2020; ++i) wrapped |= (fast_out[i] > 0) != (i > 2000);
  EXPECT_TRUE(wrapped);
  // Quiet input: both modes agree.
  std::vector<int16_t> quiet(500, 1000);
  std::vector<int16_t> a, b;
  // The final sums are near 1000 * 65536 ≈ 6.6e7, far below 2^31. Any intermediate wraps cancel,
  // so both paths shift the same value.
  PolyphaseResampler(16000, 44100, true).Resample(quiet, &a);
  PolyphaseResampler(16000, 44100, false).Resample(quiet, &b);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
