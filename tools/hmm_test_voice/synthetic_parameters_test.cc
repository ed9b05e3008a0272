#include "tools/hmm_test_voice/synthetic_parameters.h"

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
  EXPECT_NEAR(-6.0, MelCepstrum(Sound::kSilence)[0], 1e-9);
  EXPECT_GT(std::fabs(MelCepstrum(Sound::kA)[2] - MelCepstrum(Sound::kI)[2]),
            0.05);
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
  const GvStatistics gv = MakeGvStatistics(25);
  for (int i = 0; i < 25; ++i) {
    EXPECT_GT(gv.means[i], 0);
    EXPECT_GT(gv.variances[i], 0);
  }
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
