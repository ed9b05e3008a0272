/*
 * Checks DspEngine against its own building blocks and against table tones computed directly.
 * Frame builds voiced or unvoiced frames of evenly spaced harmonics, TableCos recomputes the
 * engine's truncated table cosine, and the fixture's Matched, Death and Birth call the public
 * passes, so a period from SynthesizePeriod can be compared with their sum. The tests cover
 * pairing by count ratio, steady tones with and without aperiodicity, even and odd period lengths,
 * where death and birth write, refused waveform sizes, silent nothing-matched periods and voicing
 * cross-fades under a reseeded noise source.
 */
#include "engine/vocoder/dsp_engine.h"

#include <cmath>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/noise_random.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::Pointwise;
using ::testing::SizeIs;

// A sampled frame of n harmonics of w units per sample (0 f0: unvoiced).
SpeechFrame Frame(int n, float w, int t0, float f0 = 200) {
  // Harmonic k + 1 sits at w (k + 1) units per sample with amplitude 1 / (k + 1). Aperiodicity
  // cycles through 0, 0.1 .. 0.4, so harmonics with k % 5 == 0 start at zero.
  SpeechFrame frame;
  frame.f0 = f0;
  frame.t0 = t0;
  frame.num_sinusoids = n;
  for (int k = 0; k < n; ++k) {
    frame.frequencies.push_back(w * static_cast<float>(k + 1));
    frame.amplitudes.push_back(1.0f / static_cast<float>(k + 1));
    frame.phases.push_back(static_cast<float>((37 * k + 11) % 512));
    frame.aperiodicities.push_back(0.1f * static_cast<float>(k % 5));
  }
  return frame;
}

// Repeats the engine's look-up: the phase is truncated toward zero, masked to 0..511, and the
// cosine of that entry's angle taken, so expected values use the same quantised phase.
float TableCos(float phase) {
  const float step = static_cast<float>(M_PI / 256);
  return std::cos(static_cast<float>(static_cast<int32_t>(phase) & 511) *
                  step);
}

// Element-wise sum; b must be at least as long as a.
std::vector<float> Plus(std::vector<float> a, const std::vector<float>& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}

class DspEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_.Initialize()); }

  // Matched starts empty because SynthesizeMatched sizes the waveform. Death and Birth start from
  // t0 zeros because they refuse any other size and add into it, so each returns its pass alone.
  std::vector<float> Matched(int t0, const SpeechFrame& left,
                             const SpeechFrame& right, int matched) {
    std::vector<float> out;
    EXPECT_TRUE(engine_.SynthesizeMatched(t0, left, right, matched, &out));
    return out;
  }
  std::vector<float> Death(int t0, const SpeechFrame& left, IndexRange r) {
    std::vector<float> out(t0, 0.0f);
    EXPECT_TRUE(engine_.SynthesizeDeath(t0, left, r, &out));
    return out;
  }
  std::vector<float> Birth(int t0, const SpeechFrame& right, IndexRange r) {
    std::vector<float> out(t0, 0.0f);
    EXPECT_TRUE(engine_.SynthesizeBirth(t0, right, r, &out));
    return out;
  }

  DspEngine engine_;
};

TEST_F(DspEngineTest, PairsHarmonicsByNumberUnlessCountsDifferByMoreThan30) {
  const struct {
    int left, right, matched;
    IndexRange death, birth;
  } kCases[] = {
      {10, 12, 9, {0, -1}, {10, 11}},
      {13, 10, 9, {10, 12}, {0, -1}},  // r = 0.3 exactly still matches
      {10, 15, -1, {0, 9}, {0, 14}},
      {10, 10, 9, {0, -1}, {0, -1}},
  };
  // Rebuilds each period from the passes in SynthesizePeriod's order: matched, then death, then
  // birth. With the ratio |nr - nl| / nr, 2/12, 3/10 and 0/10 match, while 5/15 does not.
  const int t0 = 40;
  for (const auto& c : kCases) {
    const SpeechFrame left = Frame(c.left, 12, t0);
    // Making right's t0 one longer than the period keeps the birth length at t0.
    SpeechFrame right = Frame(c.right, 12.5f, t0 + 1);
    right.amplitudes[0] = 0.25f;
    std::vector<float> expected = Matched(t0, left, right, c.matched);
    if (c.death.first <= c.death.last) {
      expected = Plus(expected, Death(t0, left, c.death));
    }
    if (c.birth.first <= c.birth.last) {
      expected = Plus(expected, Birth(t0, right, c.birth));
    }
    std::vector<float> period;
    ASSERT_TRUE(engine_.SynthesizePeriod(t0, left, right, &period));
    EXPECT_THAT(period, Pointwise(FloatEq(), expected))
        << c.left << " -> " << c.right;
  }
}

// Aperiodicity modulates a harmonic's gain from 1.5 down to 1.5 - q with
// the pitch window; the fundamental ignores its own.
TEST_F(DspEngineTest, SteadyHarmonicsAreAPlainTableTone) {
  // 80 and 81 cover an even and an odd period, the odd one with its extra second-half sample.
  for (int t0 : {80, 81}) {
    const float w0 = 4;
    SpeechFrame left = Frame(3, w0, t0);
    left.phases = {10, 20, 30};
    // The fundamental's 0.7 is never read. Harmonic 1, at 0, takes the plain 1.5 gain, and
    // harmonic 2, at 0.6, reads the pitch window.
    left.aperiodicities = {0.7f, 0, 0.6f};
    SpeechFrame right = left;
    for (int k = 0; k < 3; ++k) {
      // Each right phase is the left phase advanced by w * t0, so StartTrack finds rise = w * t0
      // and b = g = 0, and every harmonic's phase is the straight line phase + w * n.
      right.phases[k] = std::fmod(
          left.phases[k] + left.frequencies[k] * static_cast<float>(t0),
          512.0f);
    }
    std::vector<float> period;
    ASSERT_TRUE(engine_.SynthesizePeriod(t0, left, right, &period));
    ASSERT_THAT(period, SizeIs(t0));
    for (int i = 0; i < t0; ++i) {
      const float n = static_cast<float>(i + 1);
      const float c0 = TableCos(10 + w0 * n);
      // The pitch window comes from the fundamental's phase at the same sample, as
      // WriteFundamental stores it.
      const float window = 0.5f - 0.5f * c0;
      const float expected = c0 + 1.5f * 0.5f * TableCos(20 + 2 * w0 * n) +
                             (1.5f - 0.6f * window) / 3 *
                                 TableCos(30 + 3 * w0 * n);
      EXPECT_NEAR(expected, period[i], 1e-6) << t0 << " " << i;
    }
  }
}

TEST_F(DspEngineTest, MatchedPeriodHasExactlyT0Samples) {
  // 2 and 3 are the smallest periods, with H = 1; 3 adds the odd last sample.
  for (int t0 : {40, 41, 2, 3}) {
    SpeechFrame left = Frame(5, 9, t0);
    SpeechFrame right = Frame(5, 9.5f, t0);
    std::vector<float> period;
    ASSERT_TRUE(engine_.SynthesizePeriod(t0, left, right, &period));
    EXPECT_THAT(period, SizeIs(t0));
  }
}

TEST_F(DspEngineTest, DeathAndBirthTouchOnlyTheFramesPeriod) {
  const int t0 = 50;
  // A frame t0 of 30 inside a 50-sample period: death fills samples 0..29 and birth fills samples
  // 20..49.
  const SpeechFrame frame = Frame(4, 17, 30);
  const std::vector<float> death = Death(t0, frame, {0, 3});
  const std::vector<float> birth = Birth(t0, frame, {0, 3});
  for (int i = 0; i < t0; ++i) {
    if (i >= 30) {
      EXPECT_EQ(0.0f, death[i]) << i;
    }
    if (i < 20) {
      EXPECT_EQ(0.0f, birth[i]) << i;
    }
  }
  // Only samples 0..28 are required to carry sound; sample 29 ends the death fade.
  EXPECT_THAT(std::vector<float>(death.begin(), death.begin() + 29),
              Contains(::testing::Ne(0.0f)));
  // The born sinusoids reach the right anchor at full gain and phase.
  float anchor = TableCos(frame.phases[0]);
  // The expected anchor repeats EdgeGain, with the window taken from the fundamental's anchor
  // phase; the 0.05 tolerance allows for rounding in the summed phases.
  const float window = 0.5f * (1 - anchor);
  for (int k = 1; k < 4; ++k) {
    anchor += (1.5f - window * frame.aperiodicities[k]) *
              frame.amplitudes[k] * TableCos(frame.phases[k]);
  }
  EXPECT_NEAR(anchor, birth[t0 - 1], 0.05);
  // A period shorter than the frame's: every sample takes part.
  const std::vector<float> short_death = Death(20, frame, {0, 3});
  EXPECT_NE(0.0f, short_death[19]);
}

TEST_F(DspEngineTest, DeathAndBirthRefuseAWaveformOfTheWrongSize) {
  const SpeechFrame frame = Frame(4, 17, 30);
  ScopedLogCapture log;
  // 31 samples for t0 30: both passes must refuse before writing, leaving every 2.0 in place and
  // logging once each.
  std::vector<float> waveform(31, 2.0f);
  EXPECT_FALSE(engine_.SynthesizeDeath(30, frame, {0, 3}, &waveform));
  EXPECT_FALSE(engine_.SynthesizeBirth(30, frame, {0, 3}, &waveform));
  EXPECT_THAT(waveform, Each(2.0f));
  const auto refused =
      ::testing::EndsWith("condition failed: waveform->size() == t0");
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(refused, refused));
}

TEST_F(DspEngineTest, NothingMatchedIsSilenceWithoutCheckingFrames) {
  // A frame with its phases removed. With -1 the pass must return before any check, so nothing is
  // logged and the 7 samples become 30 zeros.
  SpeechFrame broken = Frame(4, 17, 30);
  broken.phases.clear();
  std::vector<float> waveform(7, 3.0f);
  ScopedLogCapture log;
  ASSERT_TRUE(engine_.SynthesizeMatched(30, broken, broken, -1, &waveform));
  EXPECT_THAT(waveform, SizeIs(30));
  EXPECT_THAT(waveform, Each(0.0f));
  EXPECT_THAT(log.Texts(kLogLevelError), ::testing::IsEmpty());
}

TEST_F(DspEngineTest, UnvoicedFramesMustHaveEqualCounts) {
  ScopedLogCapture log;
  std::vector<float> waveform;
  // f0 of 0 on both sides takes the unvoiced branch, where 80 and 79 sinusoids cannot pair.
  EXPECT_FALSE(engine_.SynthesizePeriod(80, Frame(80, 3.2f, 160, 0),
                                        Frame(79, 3.2f, 160, 0), &waveform));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(::testing::EndsWith(
                  "condition failed: left.num_sinusoids == "
                  "right.num_sinusoids")));
}

// The unvoiced side fades against a silent copy at fresh random phases in
// [256, 768] while the voiced harmonics are born or die.
TEST_F(DspEngineTest, VoicingChangesCrossFadeAgainstRandomPhases) {
  const int t0 = 60;
  const SpeechFrame voiced = Frame(15, 8.5f, 60);
  const SpeechFrame unvoiced = Frame(20, 6.4f, 40, 0);
  for (bool onset : {true, false}) {
    // Reseeding before both the expected copy and the engine call makes FadeoutOf draw the same
    // phases as the loop below.
    NoiseSrand(kNoiseSeed);
    SpeechFrame silent = unvoiced;
    for (float& phase : silent.phases) {
      const float u = static_cast<float>(NoiseRand() >> 16) / 32767.0f;
      // 512 + (u - 0.5) * 512 equals the engine's kUnitsPerCycle + (u - 0.5) * 2 * 256.
      phase = 512 + (u - 0.5f) * 512;
      ASSERT_GE(phase, 256);
      ASSERT_LE(phase, 768);
    }
    silent.amplitudes.assign(20, 0.0f);
    // Onset: the unvoiced left fades to the silent copy and all 15 voiced harmonics are born.
    // Offset: the silent copy rises to the unvoiced right and all voiced harmonics die. Both use
    // the voiced t0 of 60, the whole period.
    std::vector<float> expected =
        onset ? Plus(Matched(t0, unvoiced, silent, 19),
                     Birth(t0, voiced, {0, 14}))
              : Plus(Matched(t0, silent, unvoiced, 19),
                     Death(t0, voiced, {0, 14}));
    NoiseSrand(kNoiseSeed);
    std::vector<float> period;
    ASSERT_TRUE(onset
                    ? engine_.SynthesizePeriod(t0, unvoiced, voiced, &period)
                    : engine_.SynthesizePeriod(t0, voiced, unvoiced, &period));
    EXPECT_THAT(period, Pointwise(FloatEq(), expected)) << onset;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
