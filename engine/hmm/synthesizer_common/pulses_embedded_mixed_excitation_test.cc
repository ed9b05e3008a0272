/*
 * Checks the embedded mixed excitation over the pulse source. It compares the band gain curve and
 * both filter banks with values rebuilt here, checks that unsupported rates are refused, and
 * checks that a pure pulse case matches the bare pulse generator 16 samples late. It also checks
 * that a pure noise case repeats across fresh objects and that output is zeroed when the rows or
 * the contour run out.
 */
#include "engine/hmm/synthesizer_common/pulses_embedded_mixed_excitation.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/dsp/me_pulses_excitation.h"
#include "engine/hmm/synthesizer_common/testing/excitation_frames.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_excitation::Render;

class Voice : public hmm::HmmVoice {
 public:
  Voice(int rate, int frame_period) {
    set_sample_rate(rate);
    set_frame_period(frame_period);
  }
  bool Load(FileResource*, ProjectFile*) override { return false; }
  bool Save(FileResource*) const override { return false; }
  bool ConvertFrom(const HmmVoice&) override { return false; }
  int GetSpectralOrder() const override { return 24; }
};

TEST(EmbeddedBandFiltersTest, GainsFromAperiodicities) {
  const struct {
    float db;
    float gain;
  } cases[] = {{0, 1},           {-40, 0.0015f},  {-20, 0.141f},
               {-40.9f, 0},      {-3.6f, 1},      {-100, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  // The gain is 1.55 * 10^(db / 20) - 0.014, clamped to [0, 1]: -20 dB gives 0.155 - 0.014 =
  // 0.141, and NaN gives 0.
  for (const auto& c : cases) {
    EXPECT_NEAR(EmbeddedBandGain(c.db), c.gain, 1e-5) << c.db;
  }
  // The bounds: 1.55 * 10^(a / 20) - 0.014 reaches 0 at -40.884 dB and 1 at
  // -3.686 dB.
  EXPECT_NEAR(EmbeddedBandGain(-40.88f), 0, 1e-5);
  EXPECT_NEAR(EmbeddedBandGain(-3.69f), 1, 1e-3);
}

TEST(EmbeddedBandFiltersTest, BanksOfTheTwoRates) {
  int bands = 0;
  const float(*f16)[kBandFilterHalf] = EmbeddedBandFilters(16000, &bands);
  ASSERT_EQ(bands, 5);
  float centre = 0;
  // Each band is normalised on its own, so the centre taps sum to 1.0170 rather than 1.
  for (int b = 0; b < 5; ++b) centre += f16[b][16];
  EXPECT_NEAR(centre, 1.0170f, 1e-4);
  // The table is the Kaiser-windowed (beta 2.5) band-pass of each band,
  // scaled to unit gain at 0 Hz, the band centres and 8000 Hz.
  const double pi = 3.14159265358979323846;
  const double edges[6] = {0, 1000, 2000, 4000, 6000, 8000};
  const double reference[5] = {0, 1500, 3000, 5000, 8000};
  // This is the series for the modified Bessel function I0 used by the Kaiser window, cut off at
  // 30 terms.
  auto i0 = [](double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
      term *= (x / 2 / k) * (x / 2 / k);
      sum += term;
    }
    return sum;
  };
  for (int b = 0; b < 5; ++b) {
    double h[33];
    for (int k = 0; k < 33; ++k) {
      const int n = k - 16;
      // The ideal band-pass between the two edges is the difference of two low-pass sincs; at n =
      // 0 its limit is 2 * (upper - lower) / 16000.
      const double ideal =
          n == 0 ? 2 * (edges[b + 1] - edges[b]) / 16000
                 : (std::sin(2 * pi * edges[b + 1] * n / 16000) -
                    std::sin(2 * pi * edges[b] * n / 16000)) /
                       (pi * n);
      // r runs from -1 to 1 across the 33 taps, so the window falls to 1 / I0(2.5) at both ends.
      const double r = (k - 16) / 16.0;
      h[k] = ideal * i0(2.5 * std::sqrt(1 - r * r)) / i0(2.5);
    }
    double gain = 0;
    for (int k = 0; k < 33; ++k) {
      // The response of the symmetric filter at the band's reference frequency is this cosine sum;
      // dividing by it gives the band unit gain there.
      gain += h[k] * std::cos(2 * pi * reference[b] * (k - 16) / 16000);
    }
    // The table holds only the first kBandFilterHalf taps of each symmetric filter, so only those
    // are compared.
    for (int k = 0; k < kBandFilterHalf; ++k) {
      EXPECT_NEAR(f16[b][k], h[k] / gain, 2e-5) << b << " " << k;
    }
  }

  const float(*f22)[kBandFilterHalf] = EmbeddedBandFilters(22050, &bands);
  ASSERT_EQ(bands, 7);
  EXPECT_NEAR(f22[0][16], 0.0816327f, 1e-6);
  for (int k = 0; k < kBandFilterHalf; ++k) {
    float sum = 0;
    // The seven bands at 22050 Hz add up to a unit impulse: 1 at the centre tap and 0 everywhere
    // else.
    for (int b = 0; b < 7; ++b) sum += f22[b][k];
    EXPECT_NEAR(sum, k == 16 ? 1.0f : 0.0f, 1e-6) << k;
  }
  EXPECT_EQ(EmbeddedBandFilters(8000, &bands), nullptr);
}

TEST(PulsesEmbeddedMixedExcitationTest, RefusesOtherRates) {
  for (const auto& c : testing_excitation::EmbeddedRefusedRates()) {
    ScopedLogCapture log;
    PulsesEmbeddedMixedExcitation excitation;
    EXPECT_FALSE(excitation.Initialize(Voice(c.rate, 80)));
    std::vector<std::string> errors = log.Texts(kLogLevelError);
    ASSERT_EQ(errors.size(), c.messages.size()) << c.rate;
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.messages[i]));
    }
    // Frames are refused with zeros rather than left as they were.
    ParameterGeneratorSet set;
    set.f0 = {100};
    // The buffer is filled with 5 so that the check below proves the refusal writes zeros.
    std::vector<float> out(80, 5.0f);
    log.Clear();
    EXPECT_FALSE(excitation.GenerateFirstFrame(set, out.data()));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Embedded excitation has not been "
                                      "initialized or no utterance set")));
    for (float v : out) ASSERT_EQ(v, 0.0f);
  }
}

// A set of `frames` frames with every band at `db`.
struct Utterance {
  // set.ap.output points into rows, so the set is usable only while this object lives and rows is
  // not reassigned.
  Utterance(int frames, int bands, float db, float f0) {
    rows.assign(static_cast<size_t>(frames) * bands, db);
    set.ap.output = rows.data();
    set.ap.output_stride = bands;
    set.ap.static_dimension = bands;
    set.ap.frames = frames;
    set.f0.assign(frames, f0);
  }
  std::vector<float> rows;
  ParameterGeneratorSet set;
};

TEST(PulsesEmbeddedMixedExcitationTest, PurePulseIsThePulseTrainLate16) {
  const int kFrames = 6, kPeriod = 110;
  // At -100 dB every band gain is 0, so only the pulse path reaches the output.
  Utterance utterance(kFrames, 7, -100, 180);  // every gain 0
  PulsesEmbeddedMixedExcitation excitation;
  ASSERT_TRUE(excitation.Initialize(Voice(22050, kPeriod)));
  std::vector<float> out =
      Render(&excitation, utterance.set, kFrames, kPeriod);

  // The same generator on its own: the continuous pulse signal.
  dsp::me::MePulsesExcitation pulses(22050, kPeriod + 33, kPeriod);
  pulses.Reset(utterance.set.f0.data(), kFrames);
  std::vector<float> pulse, noise, signal;
  for (int f = 0; f < kFrames; ++f) {
    // This uses the same call order as PulsesEmbeddedSource: AdvanceFrame for frame 0,
    // GenerateFrame after that, and ShiftBuffers by one frame each time.
    if (f == 0) {
      pulses.AdvanceFrame(&pulse, &noise);
    } else {
      pulses.GenerateFrame(&pulse, &noise);
    }
    signal.insert(signal.end(), pulse.begin(), pulse.begin() + kPeriod);
    pulses.ShiftBuffers(kPeriod);
  }
  double energy = 0;
  for (int n = 0; n < kFrames * kPeriod; ++n) {
    // The 33-tap band filters delay the signal by their centre tap, 16 samples, so the first 16
    // outputs are 0.
    const float expected = n < 16 ? 0.0f : signal[n - 16];
    ASSERT_NEAR(out[n], expected, 1e-4) << n;
    energy += out[n] * out[n];
  }
  EXPECT_GT(energy, 1.0);
}

TEST(PulsesEmbeddedMixedExcitationTest, PureNoiseRepeatsPerUtterance) {
  // 0 dB gives a gain of 1 in all five bands, and an F0 of 0 leaves only noise.
  Utterance utterance(4, 5, 0, 0);  // every gain 1, unvoiced
  std::vector<float> runs[2];
  for (auto& run : runs) {
    PulsesEmbeddedMixedExcitation excitation;
    ASSERT_TRUE(excitation.Initialize(Voice(16000, 80)));
    run = Render(&excitation, utterance.set, 4, 80);
    const float* q = excitation.core()->noise_taps();
    const float* p = excitation.core()->periodic_taps();
    // The noise taps sum the five bands, so their centre tap matches the 1.0170 found above; the
    // periodic taps are all 0.
    EXPECT_NEAR(q[16], 1.0170f, 1e-4);
    for (int k = 0; k < kBandFilterHalf; ++k) EXPECT_NEAR(p[k], 0, 1e-6);
  }
  // Equal runs from two fresh objects show that the noise restarts at each first frame.
  EXPECT_EQ(runs[0], runs[1]);
  double energy = 0;
  for (float v : runs[0]) energy += v * v;
  EXPECT_GT(energy, 1.0);
}

TEST(PulsesEmbeddedMixedExcitationTest, NoContourOrRowsGivesZeros) {
  PulsesEmbeddedMixedExcitation excitation;
  ASSERT_TRUE(excitation.Initialize(Voice(16000, 80)));
  Utterance empty(0, 5, 0, 0);
  std::vector<float> out(80, 3.0f);
  ScopedLogCapture log;
  EXPECT_FALSE(excitation.GenerateFirstFrame(empty.set, out.data()));
  for (float v : out) ASSERT_EQ(v, 0.0f);

  // One row only: the second frame has none.
  Utterance one(1, 5, -10, 100);
  // The contour is made longer than the rows so that GenerateFrame, not GenerateFirstFrame, meets
  // the missing row.
  one.set.f0.assign(2, 100.0f);
  PulsesEmbeddedMixedExcitation other;
  ASSERT_TRUE(other.Initialize(Voice(16000, 80)));
  EXPECT_TRUE(other.GenerateFirstFrame(one.set, out.data()));
  out.assign(80, 3.0f);
  EXPECT_FALSE(other.GenerateFrame(one.set, out.data()));
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
