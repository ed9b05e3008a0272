#include "tools/hmm_test_voice/synthetic_parameters.h"

#include <algorithm>
#include <cmath>

#include "gtest/gtest.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

// The log spectrum back from the mel-cepstrum at a warped frequency.
double Reconstruct(const std::vector<double>& c, double warped) {
  double value = 0;
  for (size_t m = 0; m < c.size(); ++m) value += c[m] * std::cos(m * warped);
  return value;
}

TEST(SyntheticParametersTest, MelCepstrumKeepsTheSpectrumShape) {
  for (Sound sound : {Sound::kA, Sound::kI, Sound::kU, Sound::kSilence,
                      Sound::kFricative}) {
    const std::vector<double> c = MelCepstrum(sound);
    ASSERT_EQ(25u, c.size());
    // Along the warped axis the truncated cepstrum follows the spectrum.
    double error = 0;
    const int kPoints = 100;
    for (int k = 0; k < kPoints; ++k) {
      const double warped = M_PI * (k + 0.5) / kPoints;
      const double omega = std::atan2(
          (1 - kAlpha * kAlpha) * std::sin(warped),
          (1 + kAlpha * kAlpha) * std::cos(warped) + 2 * kAlpha);
      error += std::fabs(LogAmplitude(sound, omega) - Reconstruct(c, warped));
    }
    EXPECT_LT(error / kPoints, 0.3);
  }
  EXPECT_NEAR(0.0, MelCepstrum(Sound::kSilence)[0], 1e-9);
  EXPECT_GT(std::fabs(MelCepstrum(Sound::kA)[2] - MelCepstrum(Sound::kI)[2]),
            0.05);
}

// Vowels at speech level with a gentle tilt, so that the MLSA filter stays
// within its range with and without global variance.
TEST(SyntheticParametersTest, VowelsAreLoudAndGentleWithFormantPeaks) {
  for (Sound sound : {Sound::kA, Sound::kI, Sound::kU}) {
    const std::vector<double> c = MelCepstrum(sound);
    EXPECT_GT(c[0], 6.0);
    EXPECT_LT(c[0], 8.5);
    EXPECT_LT(std::fabs(c[1]), 2.0);
    // Peak to valley of the spectrum below 7 natural-log units.
    double low = 1e9, high = -1e9;
    for (int k = 0; k <= 512; ++k) {
      const double value = LogAmplitude(sound, M_PI * k / 512);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    EXPECT_LT(high - low, 7.0);
    // A local maximum of the spectrum within 5% of every formant.
    std::vector<double> peaks;
    for (double hz = 5; hz < 7995; hz += 5) {
      auto at = [sound](double f) {
        return LogAmplitude(sound, 2 * M_PI * f / kSampleRate);
      };
      if (at(hz) > at(hz - 5) && at(hz) >= at(hz + 5)) peaks.push_back(hz);
    }
    EXPECT_EQ(FormantsOf(sound).size(), peaks.size());
    for (const Formant& formant : FormantsOf(sound)) {
      double nearest = 0;
      for (double hz : peaks) {
        if (std::fabs(hz - formant.frequency) <
            std::fabs(nearest - formant.frequency)) {
          nearest = hz;
        }
      }
      EXPECT_NEAR(nearest, formant.frequency, 0.05 * formant.frequency);
    }
  }
  EXPECT_LT(MelCepstrum(Sound::kFricative)[0], MelCepstrum(Sound::kA)[0]);
}

TEST(SyntheticParametersTest, RangesOfTheOtherStreams) {
  const std::vector<double> f0 = LogF0Means(5);
  EXPECT_DOUBLE_EQ(std::log(100.0), f0.front());
  EXPECT_DOUBLE_EQ(std::log(140.0), f0.back());
  for (int d : Durations(20)) {
    EXPECT_GE(d, 3);
    EXPECT_LE(d, 8);
  }
  EXPECT_LT(BandAperiodicities(Sound::kA)[0], -10);
  EXPECT_GT(BandAperiodicities(Sound::kFricative)[0], -3);
  // GV means: each dimension's spread over the rows, never 0.
  const GvStatistics gv = MakeGvStatistics({{0, 1, 5}, {2, 1, 5}});
  ASSERT_EQ(3u, gv.means.size());
  EXPECT_NEAR(1.0, gv.means[0], 0.01);
  EXPECT_GT(gv.means[1], 0);
  EXPECT_LT(gv.means[1], 0.01);
  for (double v : gv.variances) EXPECT_GT(v, 0);
  // The static means follow the phones' sounds.
  EXPECT_EQ(MelCepstrum(Sound::kI), StaticMeans("mcp", 2));
  EXPECT_EQ(BandAperiodicities(Sound::kFricative), StaticMeans("me", 4));
  EXPECT_DOUBLE_EQ(f0[1], StaticMeans("lf0", 1)[0]);
}

TEST(VoiceFileWriterTest, PaddingAndPayloads) {
  EXPECT_EQ("   abcd\n", PaddedLine("abcd"));
  EXPECT_EQ(12u, PaddedLine("abcde").size());
  EXPECT_EQ(12u, PaddedLine("abcdefg").size());
  EXPECT_EQ(36u, TextSection("COMPRESSION", "0").size());
  EXPECT_EQ(52u, GvPayload(3, {1, 2, 3}, {4, 5, 6}).size());
  EXPECT_EQ("3 -0.500000 0.000000 0.500000 \n",
            WindowText({{-0.5, 0, 0.5}}));
  EXPECT_EQ(0u, RegressionClassMapPayload({{"a", 1}, {"b", 2}}).size() % 4);
}

}  // namespace
}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
