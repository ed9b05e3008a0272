/*
 * Tests the band tables, the band-to-bin mapping, gains from linear, dB and per-bin input, the
 * all-noise fallback for an unknown type, and band averaging, capturing logged errors where a
 * failure is expected. Converter tests use 16000 Hz and a 512-point FFT, so bins 0..256 form the
 * half spectrum and Mirror supplies the sources for bins 257..511.
 */
#include "engine/hmm/dsp/ap_converter.h"

#include <cmath>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/dsp/ap_bands.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ApBandsTest, Tables) {
  ApBands bands44(44100);
  // Passing true checks that the flag leaves the table unchanged.
  ASSERT_TRUE(bands44.Initialize(true));
  EXPECT_EQ(bands44.num_bands(), 11);
  // Band 6 is the last band 44100 shares with 22050; band 10 ends at the 44100 Nyquist.
  EXPECT_EQ(bands44.lower_edge(6), 10000);
  EXPECT_EQ(bands44.upper_edge(6), 11025);
  EXPECT_EQ(bands44.lower_edge(10), 18000);
  EXPECT_EQ(bands44.upper_edge(10), 22050);
  ApBands bands22(22050);
  ASSERT_TRUE(bands22.Initialize());
  EXPECT_EQ(bands22.num_bands(), 7);
  EXPECT_EQ(bands22.upper_edge(6), 11025);
  ApBands bands8(8000);
  ASSERT_TRUE(bands8.Initialize());
  EXPECT_EQ(bands8.num_bands(), 5);
  EXPECT_EQ(bands8.upper_edge(4), 4000);
  EXPECT_EQ(bands8.upper_edge(1), 1500);
}

TEST(ApBandsTest, UnsupportedRates) {
  ScopedLogCapture log;
  // Neither rate has a table, so each call fails and logs one error, in this order.
  for (int rate : {48000, 32000}) {
    ApBands bands(rate);
    EXPECT_FALSE(bands.Initialize());
    EXPECT_EQ(bands.num_bands(), 0);
  }
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(HasSubstr("Unsupported sampling rate: 48000.000000 Hz"),
                  HasSubstr("Unsupported sampling rate: 32000.000000 Hz")));
}

// Entry k - (n/2 + 1) holds n - k, so for n = 512 bin 257 copies 255 and bin 511 copies 1, giving
// n/2 - 1 entries.
std::vector<int> Mirror(unsigned n) {
  std::vector<int> mirror;
  for (unsigned k = n / 2 - 1; k >= 1; --k) mirror.push_back(k);
  return mirror;
}

TEST(AperiodicityConverterTest, BandsLandOnTheirBins) {
  ApBands bands(16000);
  ASSERT_TRUE(bands.Initialize());
  int first, last;
  // Shared edges go to the lower band: 1000 Hz lands on bin 32, which ends band 0 while band 1
  // starts after it.
  const int want[5][2] = {{0, 32}, {33, 64}, {65, 128}, {129, 192}, {193, 256}};
  for (int b = 0; b < 5; ++b) {
    BandBins(bands, b, 512, 16000, &first, &last);
    EXPECT_EQ(first, want[b][0]);
    EXPECT_EQ(last, want[b][1]);
  }
  AperiodicityConverter converter(512, 16000, &bands);
  // Linear values small enough to stay unclamped: noise = 1.536 * value.
  const float values[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  const std::vector<int> mirror = Mirror(512);
  ASSERT_TRUE(converter.ComputeGains(values, mirror.data(), kBandLinear));
  const std::vector<float>& noise = converter.noise_gain();
  const std::vector<float>& pulse = converter.pulse_gain();
  // Bins 32 and 33 sit on either side of the band 0/1 boundary.
  EXPECT_FLOAT_EQ(noise[32], 1.536f * 0.1f);
  EXPECT_FLOAT_EQ(noise[33], 1.536f * 0.2f);
  EXPECT_FLOAT_EQ(noise[256], 1.536f * 0.5f);
  // Noise and pulse stay power-complementary at every bin, mirrored ones included.
  for (unsigned k = 0; k < 512; ++k) {
    EXPECT_NEAR(noise[k] * noise[k] + pulse[k] * pulse[k], 1, 1e-6) << k;
  }
  // The mirror makes the full frame symmetric: bin 512 - k equals bin k.
  for (unsigned k = 1; k < 256; ++k) {
    EXPECT_EQ(noise[512 - k], noise[k]) << k;
    EXPECT_EQ(pulse[512 - k], pulse[k]) << k;
  }
}

TEST(AperiodicityConverterTest, GainsFromDecibels) {
  ApBands bands(16000);
  ASSERT_TRUE(bands.Initialize());
  AperiodicityConverter converter(512, 16000, &bands);
  const std::vector<int> mirror = Mirror(512);
  // 0 and -3 dB clamp to 1 (-3 dB is 0.708, scaled 1.087), -60 dB is 0.001, scaled 0.0015, under
  // the 0.01 floor, and -10 dB stays unclamped.
  const struct {
    float db;
    float noise;
    float pulse;
  } cases[] = {{0, 1, 0},
               {-3, 1, 0},
               {-60, 0.01f, std::sqrt(0.9999f)},
               {-10, 1.536f * 0.31622777f,
                std::sqrt(1 - 1.536f * 0.31622777f * 1.536f * 0.31622777f)}};
  for (const auto& c : cases) {
    const float values[5] = {c.db, c.db, c.db, c.db, c.db};
    converter.ComputeGains(values, mirror.data(), kBandDb);
    // A step of 17 samples both the direct and the mirrored half.
    for (unsigned k = 0; k < 512; k += 17) {
      EXPECT_NEAR(converter.noise_gain()[k], c.noise, 1e-6) << c.db;
      EXPECT_NEAR(converter.pulse_gain()[k], c.pulse, 1e-6) << c.db;
    }
  }
  // sqrt(0.9999) ≈ 0.99995 is the pulse gain at the noise floor.
  EXPECT_NEAR(std::sqrt(0.9999f), 0.99995f, 1e-6);

  std::vector<float> per_bin(257);
  // Per-bin input: bins below 100 are at -60 dB and hit the floor, the rest become fully noise,
  // and bin 413 = 512 - 99 mirrors bin 99.
  for (unsigned k = 0; k < 257; ++k) per_bin[k] = k < 100 ? -60.0f : 0.0f;
  converter.ComputeGains(per_bin.data(), mirror.data(), kBinDb);
  EXPECT_EQ(converter.noise_gain()[99], 0.01f);
  EXPECT_EQ(converter.noise_gain()[100], 1.0f);
  EXPECT_EQ(converter.noise_gain()[512 - 99], 0.01f);
}

TEST(AperiodicityConverterTest, UnknownTypeMakesTheFrameNoise) {
  ApBands bands(16000);
  ASSERT_TRUE(bands.Initialize());
  AperiodicityConverter converter(512, 16000, &bands);
  const std::vector<int> mirror = Mirror(512);
  // Type 3 is no AperiodicityType; -60 dB would otherwise give floor gains, so all-noise gains
  // show Convert wrote nothing. Two frames check that each call logs once and still returns true.
  const float values[5] = {-60, -60, -60, -60, -60};
  ScopedLogCapture log;
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_TRUE(converter.ComputeGains(values, mirror.data(), 3));
  }
  for (unsigned k = 0; k < 512; ++k) {
    EXPECT_EQ(converter.noise_gain()[k], 1.0f);
    EXPECT_EQ(converter.pulse_gain()[k], 0.0f);
  }
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Unknown aperiodicity type: 3"),
                          HasSubstr("Unknown aperiodicity type: 3")));
}

TEST(AverageBinsOverBandsTest, MeansPerBand) {
  // Two whole frames of 257 plus 100 values that make no frame. Each frame is 1 on band 0's bins
  // 0..32 and 3 elsewhere, and frame 1's band 1 bins hold their index, so their mean is (33 + 64)
  // / 2.
  std::vector<float> values(2 * 257 + 100);
  for (size_t i = 0; i < values.size(); ++i) values[i] = (i % 257) < 33 ? 1 : 3;
  for (int k = 33; k <= 64; ++k) values[257 + k] = k;  // frame 1, band 1
  const auto track = AverageBinsOverBands(values.data(), values.size(), 16000,
                                          512, false);
  ASSERT_EQ(track->num_frames(), 2);
  ASSERT_EQ(track->num_channels(), 5);
  std::vector<float> frame;
  track->GetFrame(&frame, 0);
  EXPECT_THAT(frame, ElementsAre(1, 3, 3, 3, 3));
  EXPECT_FLOAT_EQ(track->value(1, 1), (33 + 64) / 2.0f);
  ScopedLogCapture log;
  // 48000 Hz has no table, so the track has no channels; the capture takes the logged error.
  EXPECT_EQ(AverageBinsOverBands(values.data(), values.size(), 48000, 512,
                                 false)
                ->num_channels(),
            0);
}

}  // namespace
}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech
