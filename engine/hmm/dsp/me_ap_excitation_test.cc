/*
 * Runs whole utterances through the excitation, mostly at 16 kHz with 80-sample frames and five
 * band values per frame. It checks pulse timing, the move of the first voiced pulse, noise level,
 * the silent mode, repeatability after Reset, the refusals of unsupported rates and uninitialised
 * objects, and a run past the last frame at 22050 Hz.
 */
#include "engine/hmm/dsp/me_ap_excitation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/noise_random.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kShift = 80;

// Band aperiodicities in dB, the same for every frame.
std::vector<float> BandRows(int frames, float db) {
  // Five values per frame match the stride that RunUtterance sets.
  return std::vector<float>(frames * 5, db);
}

// Every frame of an utterance, Generate first.
std::vector<std::vector<float>> RunUtterance(MeApExcitation* excitation,
                                    const std::vector<float>& f0s,
                                    const std::vector<float>& ap,
                                    int frames_out, bool silent = false,
                                    std::vector<float>* positions = nullptr) {
  ApMatrix matrix;
  matrix.data = ap.data();
  matrix.stride = 5;
  const int frames = static_cast<int>(f0s.size());
  std::vector<std::vector<float>> out(frames_out, std::vector<float>(kShift));
  EXPECT_TRUE(excitation->Generate(f0s.data(), matrix, kShift, frames,
                                   out[0].data(), false));
  // Entry f is the pulse position after frame f was generated.
  if (positions) positions->push_back(excitation->pulse_position());
  for (int f = 1; f < frames_out; ++f) {
    EXPECT_TRUE(excitation->GenerateFrame(f0s.data(), matrix, kShift, frames,
                                          f, out[f].data(), silent));
    if (positions) positions->push_back(excitation->pulse_position());
  }
  return out;
}

int ArgMaxAbs(const std::vector<float>& x) {
  int best = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    // The strict comparison keeps the first index on ties.
    if (std::fabs(x[i]) > std::fabs(x[best])) best = static_cast<int>(i);
  }
  return best;
}

TEST(MeApExcitationTest, VoicedPulsesEveryPeriod) {
  MeApExcitation excitation(16000);
  ASSERT_EQ(excitation.fft_size(), 512u);
  ASSERT_TRUE(excitation.Initialize(false));
  excitation.set_ap_type(kBandDb);
  const std::vector<float> f0s(20, 100.0f);
  std::vector<float> positions;
  const auto frames = RunUtterance(&excitation, f0s, BandRows(20, -60), 8, false,
                          &positions);
  // The pulse at 160 is made by frame 2, at 320 by frame 4, ...
  EXPECT_THAT(positions, ElementsAre(160, 160, 320, 320, 480, 480, 640, 640));
  // Generate does not slide the buffers, so frame 1 reads the same window as frame 0.
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(ArgMaxAbs(frames[2]), 79);
  EXPECT_EQ(ArgMaxAbs(frames[4]), 79);
  EXPECT_GT(frames[2][79], 0);
}

TEST(MeApExcitationTest, PulseMovesToTheFirstVoicedFrame) {
  MeApExcitation excitation(16000);
  ASSERT_TRUE(excitation.Initialize(false));
  std::vector<float> f0s(12, 0.0f);
  for (int f = 5; f < 12; ++f) f0s[f] = 125;
  std::vector<float> positions;
  RunUtterance(&excitation, f0s, BandRows(12, -60), 8, false, &positions);
  // 881 is the first sample with 881 / 80 + 1 > 12.
  EXPECT_EQ(excitation.end_sample(), 881);
  // Frame 4 pulses at 320, is relocated to frame 5's start 370 (offset
  // 80 * (5 - 4) + 370 / 5 = 154) and pulses there; frame 6 pulses at 498,
  // frame 7 at 626.
  EXPECT_THAT(positions, ElementsAre(80, 160, 240, 320, 498, 498, 626, 754));
}

TEST(MeApExcitationTest, RelocationOffset) {
  MeApExcitation excitation(16000);
  ASSERT_TRUE(excitation.Initialize(false));
  std::vector<float> f0s(12, 0.0f);
  for (int f = 5; f < 12; ++f) f0s[f] = 125;
  RunUtterance(&excitation, f0s, BandRows(12, -60), 5);
  // 154 after the relocation, + 128 for the pulse at 370, - 80 for the
  // window move.
  EXPECT_FLOAT_EQ(excitation.pulse_offset(), 154 + 128 - 80);
}

// Population deviation over every sample from frame `from` on, skipping the start-up frames.
double StandardDeviation(const std::vector<std::vector<float>>& frames,
                         int from) {
  double sum = 0, power = 0;
  int count = 0;
  for (size_t f = from; f < frames.size(); ++f) {
    for (float v : frames[f]) {
      sum += v;
      power += v * v;
      ++count;
    }
  }
  const double mean = sum / count;
  return std::sqrt(power / count - mean * mean);
}

TEST(MeApExcitationTest, UnvoicedNoise) {
  const std::vector<float> f0s(200, 0.0f);
  {
    MeApExcitation excitation(16000);
    ASSERT_TRUE(excitation.Initialize(false));
    const auto frames = RunUtterance(&excitation, f0s, BandRows(200, 0), 150);
    // The unvoiced pulses' noise bursts reseed the noise every frame, so
    // the frames repeat about 80 draws.
    EXPECT_NEAR(StandardDeviation(frames, 10), std::sqrt(2.0), 0.12);
    EXPECT_EQ(frames[20], frames[21]);
  }
  MeApExcitation excitation(16000);
  ASSERT_TRUE(excitation.Initialize(false));
  const auto frames = RunUtterance(&excitation, f0s, BandRows(200, 0), 150, true);
  // Silent frames use variance 0.001, whose square root is about 0.0316.
  EXPECT_NEAR(StandardDeviation(frames, 10), 0.0316, 0.0015);
}

TEST(MeApExcitationTest, SilentMakesNoPulses) {
  MeApExcitation excitation(16000);
  ASSERT_TRUE(excitation.Initialize(false));
  const std::vector<float> f0s(40, 100.0f);
  const auto frames = RunUtterance(&excitation, f0s, BandRows(40, -60), 30, true);
  // Only the grains of frames 0 and 1 remain, and they fade out.
  for (int f = 10; f < 30; ++f) {
    for (float v : frames[f]) EXPECT_EQ(v, 0.0f) << f;
  }
}

TEST(MeApExcitationTest, RestartIsBitIdentical) {
  MeApExcitation excitation(16000);
  ASSERT_TRUE(excitation.Initialize(false));
  std::vector<float> f0s(30, 0.0f);
  // F0 rises from 130 to 195 Hz over frames 8 to 21, with unvoiced frames on both sides.
  for (int f = 8; f < 22; ++f) f0s[f] = 90 + 5 * f;
  std::vector<float> ap(30 * 5);
  // Rows take values from 0 down to -18 dB in a pattern that does not line up with the stride of
  // 5.
  for (size_t i = 0; i < ap.size(); ++i) ap[i] = -3.0f * (i % 7);
  const auto first = RunUtterance(&excitation, f0s, ap, 28);
  excitation.Reset();
  NoiseRand();  // whatever drew in between
  const auto second = RunUtterance(&excitation, f0s, ap, 28);
  EXPECT_EQ(first, second);
  MeApExcitation other(16000);
  ASSERT_TRUE(other.Initialize(false));
  // A separate object produces the same frames, since each Generate reseeds the shared noise
  // source.
  EXPECT_EQ(RunUtterance(&other, f0s, ap, 28), first);
}

TEST(MeApExcitationTest, Refusals) {
  ScopedLogCapture log;
  MeApExcitation narrow(8000);
  // 8000 Hz gets FFT size 0 yet passes Initialize, so only the generation calls refuse it.
  EXPECT_EQ(narrow.fft_size(), 0u);
  EXPECT_TRUE(narrow.Initialize(false));
  const std::vector<float> f0s(10, 100.0f);
  const std::vector<float> ap = BandRows(10, 0);
  ApMatrix matrix;
  matrix.data = ap.data();
  matrix.stride = 5;
  std::vector<float> out(kShift, 5.0f);
  EXPECT_FALSE(narrow.Generate(f0s.data(), matrix, kShift, 10, out.data(),
                               false));
  EXPECT_FALSE(narrow.GenerateFrame(f0s.data(), matrix, kShift, 10, 1,
                                    out.data(), false));
  MeApExcitation fresh(16000);
  EXPECT_FALSE(fresh.Generate(f0s.data(), matrix, kShift, 10, out.data(),
                              false));
  EXPECT_FALSE(fresh.GenerateFrame(f0s.data(), matrix, kShift, 10, 1,
                                   out.data(), false));
  // Refused calls leave the output untouched.
  EXPECT_EQ(out, std::vector<float>(kShift, 5.0f));
  MeApExcitation wide(48000);
  EXPECT_FALSE(wide.Initialize(false));
  // The order follows the calls: narrow's constructor, its two size refusals, fresh's two
  // initialisation refusals, then wide's constructor and Initialize.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(HasSubstr("No matching DspApFFTSize for stated sample_rate"),
                  HasSubstr("me_ap_syn: nfft can only be 256, 512, 1024"),
                  HasSubstr("me_ap_syn: nfft can only be 256, 512, 1024"),
                  HasSubstr("MeApExcitation not initialised"),
                  HasSubstr("MeApExcitation not initialised"),
                  HasSubstr("No matching DspApFFTSize for stated sample_rate"),
                  HasSubstr("Sample rate not supported (Supported rates: "
                            "8000, 16000, 22050, 44100)")));
}

TEST(MeApExcitationTest, RunsToTheEndOfTheUtterance) {
  // Past the last frame the pulse loop must stop reading F0s and rows.
  MeApExcitation excitation(22050);
  ASSERT_TRUE(excitation.Initialize(false));
  // Six frames of seven linear values, with 40 frames requested, so later calls run well past the
  // last frame.
  excitation.set_ap_type(kBandLinear);
  const std::vector<float> f0s(6, 300.0f);
  std::vector<float> ap(6 * 7, 0.1f);
  ApMatrix matrix;
  matrix.data = ap.data();
  matrix.stride = 7;
  std::vector<float> out(110);
  ASSERT_TRUE(excitation.Generate(f0s.data(), matrix, 110, 6, out.data(),
                                  false));
  for (int f = 1; f < 40; ++f) {
    ASSERT_TRUE(excitation.GenerateFrame(f0s.data(), matrix, 110, 6, f,
                                         out.data(), false));
  }
}

TEST(AperiodicMixedExcitationTest, StartsEmpty) {
  // A default record owns nothing, and its matrix points nowhere.
  const AperiodicMixedExcitation record;
  EXPECT_EQ(record.excitation, nullptr);
  EXPECT_TRUE(record.f0s.empty());
  EXPECT_EQ(record.ap_storage, nullptr);
  EXPECT_EQ(record.ap.data, nullptr);
  EXPECT_EQ(record.ap.stride, 0);
}

}  // namespace
}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech
