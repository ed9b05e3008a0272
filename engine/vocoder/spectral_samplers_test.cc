/*
 * Tests the three spectral sampler kinds through their common base, the DSP evaluations behind
 * them, and the random phase pulse generator. Make builds each sampler from prerequisite data that
 * all tests share. Samplers then run on frames set up by SpeechFrame::Initialize, so each expected
 * size follows from the frame's period: 200 Hz at 16 kHz gives t0 80 and 40 harmonics, and an
 * unvoiced frame gives t0 160 and 80 harmonics. Failure tests check both the logged condition and
 * that the frame's outputs are left untouched.
 */
#include "engine/vocoder/spectral_samplers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/vocoder/random_phase_pulse_generator.h"
#include "engine/vocoder/spectral_sampler_dsp.h"
#include "engine/vocoder/vocoder_prerequisite_data.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Passed to every sampler and pulse generator; the unvoiced phase bounds 576 and 704 checked below
// are 640 minus and plus this value.
constexpr float kDispersion = 64;

// Both tables are built once, on the first call, and kept for the whole process. Any rate other
// than 12000 gets the 16 kHz data, so a sampler's rate must match the table it is handed.
const SonellPrerequisiteData<float>& Prerequisites(float rate) {
  static auto* sixteen = new SonellPrerequisiteData<float>;
  static auto* twelve = new SonellPrerequisiteData<float>;
  static const bool ready =
      sixteen->Initialize(16000) && twelve->Initialize(12000);
  // Checked on every call, so a failed Initialize marks each test that uses the data, not just the
  // first.
  EXPECT_TRUE(ready);
  return rate == 12000 ? *twelve : *sixteen;
}

// Builds a sampler of the given class, initializes it for rate, and returns it as the base class
// so that kKinds can hold one maker per kind.
template <typename Sampler>
std::unique_ptr<SpectralSamplerBase> Make(float rate = 16000) {
  auto sampler = std::make_unique<Sampler>();
  EXPECT_TRUE(sampler->Initialize(Prerequisites(rate), rate, kDispersion));
  return sampler;
}

// One sampler of each kind with matching raw parameters.
struct Kind {
  const char* name;
  std::unique_ptr<SpectralSamplerBase> (*make)(float rate);
  // Raw parameters are chosen to pass each kind's checks: the mel-LSP vector has an odd count, and
  // the mcep aperiodicity cepstrum is no longer than its amplitude cepstrum.
  std::vector<float> amplitudes;
  // The band kinds get five band values; BandCountAndRateMustMatchForVoicedFrames shows that four
  // are refused at 16 kHz.
  std::vector<float> aperiodicities;
};

const Kind kKinds[] = {
    {"mcep", Make<SpectralSamplerForMcep>, {0.5f, 0.2f, -0.1f}, {-1, 0.3f}},
    {"mcep band",
     Make<SpectralSamplerForMcepWithBandAperiodicities>,
     {0.5f, 0.2f, -0.1f},
     {-3, -6, -10, -20, -30}},
    {"mel-lsp band",
     Make<SpectralSamplerForMelLspWithBandAperiodicities>,
     {1.5f, 0.4f, 0.9f, 1.7f, 2.5f},
     {-3, -6, -10, -20, -30}},
};

// Uses frame index 0 and no raw phases; an f0 of 0 makes the frame unvoiced.
SpeechFrame SetUpFrame(const Kind& kind, float f0, float rate = 16000) {
  SpeechFrame frame;
  frame.Initialize(rate, 0, kind.amplitudes, {}, kind.aperiodicities, f0);
  return frame;
}

// A frame whose amplitudes are already filled returns success with nothing written or logged. Its
// frequencies stay in Hz, which shows that no conversion ran.
TEST(SpectralSamplersTest, SampledFrameIsLeftAlone) {
  for (const Kind& kind : kKinds) {
    SpeechFrame frame = SetUpFrame(kind, 200);
    frame.amplitudes = {5};
    ScopedLogCapture log;
    EXPECT_TRUE(kind.make(16000)->Sample(&frame)) << kind.name;
    EXPECT_THAT(frame.amplitudes, ElementsAre(5));
    EXPECT_THAT(frame.phases, IsEmpty());
    EXPECT_FLOAT_EQ(200, frame.frequencies[0]);
    EXPECT_THAT(log.messages(), IsEmpty());
  }
}

// Initialize gives t0 80 and f0_actual 200. Overriding f0_actual with 16000 / 80.0101, about
// 199.975, moves it about 0.025 Hz away, beyond the 1e-2 named in the logged condition.
TEST(SpectralSamplersTest, PeriodMismatchFailsBeforeWriting) {
  for (const Kind& kind : kKinds) {
    SpeechFrame frame = SetUpFrame(kind, 200);  // t0 80
    frame.f0_actual = 16000 / 80.0101f;
    ScopedLogCapture log;
    EXPECT_FALSE(kind.make(16000)->Sample(&frame)) << kind.name;
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("frame->f0_actual) < 1e-2")));
    // Nothing is written: the outputs stay empty and frequency 0 is still 200 Hz.
    EXPECT_THAT(frame.amplitudes, IsEmpty());
    EXPECT_THAT(frame.aperiodicities, IsEmpty());
    EXPECT_THAT(frame.phases, IsEmpty());
    EXPECT_FLOAT_EQ(200, frame.frequencies[0]);
  }
}

TEST(SpectralSamplersTest, PeriodWithoutAWarperRowFails) {
  for (const Kind& kind : kKinds) {
    // t0 640 with f0_actual 25 is self-consistent (16000 / 640), so only the period check fails.
    // Initialize itself would clamp 640 down to 639 at 16 kHz.
    SpeechFrame frame = SetUpFrame(kind, 30);
    frame.t0 = 640;
    frame.f0_actual = 25;
    ScopedLogCapture log;
    EXPECT_FALSE(kind.make(16000)->Sample(&frame)) << kind.name;
    EXPECT_THAT(log.Texts(kLogLevelError)[0],
                HasSubstr("t0 >= 0 && t0 < warper.num_rows()"));
  }
}

// Sample refuses what the spectral processor's fatal check would meet.
TEST(SpectralSamplersTest, FrameBreakingSanityIsRefused) {
  for (const Kind& kind : kKinds) {
    SpeechFrame frame = SetUpFrame(kind, 200);
    // One more sinusoid than there are frequencies fails Sanity's first size check, so the
    // sampler's last error names the failed Sanity condition.
    ++frame.num_sinusoids;
    ScopedLogCapture log;
    EXPECT_FALSE(kind.make(16000)->Sample(&frame)) << kind.name;
    EXPECT_THAT(log.Texts(kLogLevelError).back(),
                HasSubstr("condition failed: frame->Sanity()"));
  }
}

// Every kind, each built by its own Make, must return the same phases for both unvoiced frames,
// and the same vector as every other kind.
TEST(SpectralSamplersTest, UnvoicedFramesShareOnePulse) {
  std::vector<float> pulse;
  for (const Kind& kind : kKinds) {
    const auto sampler = kind.make(16000);
    SpeechFrame frame = SetUpFrame(kind, 0);
    SpeechFrame again = SetUpFrame(kind, 0);
    ASSERT_TRUE(sampler->Sample(&frame)) << kind.name;
    ASSERT_TRUE(sampler->Sample(&again));
    // An unvoiced 16 kHz frame has 80 harmonics, all with aperiodicity 0 here.
    EXPECT_THAT(frame.aperiodicities, SizeIs(80));
    EXPECT_THAT(frame.aperiodicities, Each(0.0f));
    // 100 Hz expressed in units per sample: 100 * 512 / 16000 = 3.2.
    EXPECT_FLOAT_EQ(3.2f, frame.frequencies[0]);
    ASSERT_THAT(frame.phases, SizeIs(80));
    // Harmonic 1 has phase 0; every other phase lies within 64 units of 640.
    EXPECT_EQ(0, frame.phases[0]);
    for (size_t i = 1; i < frame.phases.size(); ++i) {
      EXPECT_GE(frame.phases[i], 576);
      EXPECT_LE(frame.phases[i], 704);
    }
    EXPECT_EQ(frame.phases, again.phases);
    if (pulse.empty()) pulse = frame.phases;
    EXPECT_EQ(pulse, frame.phases) << kind.name;
  }
  // The spread over harmonics 2 to 80 must exceed 100 units, so a constant pulse would fail.
  EXPECT_GT(*std::max_element(pulse.begin(), pulse.end()) -
                *std::min_element(pulse.begin() + 1, pulse.end()),
            100);
}

// With one coefficient there is no spectral shape. Mcep gives exp(c0), and mel-LSP gives the gain
// itself, because with M = 1 the predictor (P + Q) / 2 equals 1 at every frequency.
TEST(SpectralSamplersTest, SingleCoefficientIsAFlatEnvelope) {
  const struct {
    const Kind& kind;
    std::vector<float> raw;
    float amplitude;
  } kCases[] = {{kKinds[0], {0.5f}, std::exp(0.5f)},
                {kKinds[1], {-0.25f}, std::exp(-0.25f)},
                {kKinds[2], {2.0f}, 2.0f}};
  for (const auto& c : kCases) {
    SpeechFrame frame;
    frame.Initialize(16000, 0, c.raw, {}, {}, 0);
    ASSERT_TRUE(c.kind.make(16000)->Sample(&frame)) << c.kind.name;
    // The mel-LSP form meets sin^2 + cos^2 of the table, 1 within 2e-5.
    const float expected = c.amplitude * std::sqrt(100.0f / 8000);
    EXPECT_THAT(frame.amplitudes, Each(FloatNear(expected, 2e-5 * expected)));
  }
}

// At 200 Hz each kind fills 40 aperiodicities. They fall from above 0.2 at the first harmonic to a
// lower value at the last, and the frame then passes Sanity.
TEST(SpectralSamplersTest, VoicedFramesGetTheirAperiodicities) {
  for (const Kind& kind : kKinds) {
    SpeechFrame frame = SetUpFrame(kind, 200);
    ASSERT_TRUE(kind.make(16000)->Sample(&frame)) << kind.name;
    ASSERT_THAT(frame.aperiodicities, SizeIs(40));
    EXPECT_GT(frame.aperiodicities[0], 0.2f);
    EXPECT_GT(frame.aperiodicities[0], frame.aperiodicities.back());
    EXPECT_TRUE(frame.Sanity());
  }
}

// Three aperiodicity coefficients against two amplitude coefficients make the mcep evaluation
// refuse. It logs its condition, then the name of the function that failed, and leaves both
// outputs empty.
TEST(SpectralSamplersTest, LongerAperiodicityCepstrumIsRefused) {
  Kind kind = {"mcep", Make<SpectralSamplerForMcep>, {0.5f, 0.2f}, {1, 2, 3}};
  SpeechFrame frame = SetUpFrame(kind, 200);
  ScopedLogCapture log;
  EXPECT_FALSE(kind.make(16000)->Sample(&frame));
  const std::vector<std::string> errors = log.Texts(kLogLevelError);
  ASSERT_THAT(errors, SizeIs(2));
  EXPECT_THAT(errors[0], HasSubstr("condition failed: M_aper <= M_ampl"));
  EXPECT_THAT(errors[1], HasSubstr("SampleMcepSpectraAndAperiodicities"));
  EXPECT_THAT(frame.amplitudes, IsEmpty());
  EXPECT_THAT(frame.aperiodicities, IsEmpty());
}

// Four band values at 16 kHz do not match the band count, and at 12 kHz the band layout itself
// fails to initialize. Both checks matter only for voiced frames: an unvoiced frame from the same
// sampler still succeeds.
TEST(SpectralSamplersTest, BandCountAndRateMustMatchForVoicedFrames) {
  const Kind four = {"mcep band",
                     Make<SpectralSamplerForMcepWithBandAperiodicities>,
                     {0.5f},
                     {-3, -6, -10, -20}};
  const struct {
    float rate;
    const Kind& kind;
    const char* error;
  } kCases[] = {
      {16000, four, "condition failed: bands.NumBands() == band_aper.size()"},
      {12000, kKinds[1], "condition failed: bands.Init(false)"},
      {12000, kKinds[2], "condition failed: bands.Init(false)"},
  };
  for (const auto& c : kCases) {
    const auto sampler = c.kind.make(c.rate);
    SpeechFrame voiced = SetUpFrame(c.kind, 200, c.rate);
    ScopedLogCapture log;
    EXPECT_FALSE(sampler->Sample(&voiced)) << c.rate;
    EXPECT_THAT(log.Texts(kLogLevelError),
                ::testing::Contains(HasSubstr(c.error)));
    SpeechFrame unvoiced = SetUpFrame(c.kind, 0, c.rate);
    EXPECT_TRUE(sampler->Sample(&unvoiced)) << c.rate;
  }
}

// Evaluations called directly, against the formulas in double.
class SpectralSamplerDspTest : public ::testing::Test {
 protected:
  const MelWarper& warper_ = Prerequisites(16000).mel_warper();
  FastMathFunctions<float> math_;
};

// The joint mcep call must give the same amplitudes as the amplitude-only call. Each harmonic k
// must also match exp of the cosine series over the warped frequency w[k]: amplitudes from all six
// coefficients, and aperiodicities from the three, limited to 1.
TEST_F(SpectralSamplerDspTest, MelCepstrumAndAperiodicityCepstrum) {
  const std::vector<float> c = {1.2f, 0.6f, -0.3f, 0.2f, -0.1f, 0.05f};
  const std::vector<float> q = {-0.5f, 0.8f, -0.4f};
  std::vector<float> amplitudes, aperiodicities;
  ASSERT_TRUE(SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies(
      math_, warper_, c, q, 100, &amplitudes, &aperiodicities));
  std::vector<float> alone;
  ASSERT_TRUE(SampleMcepSpectraAtHarmonicFrequencies(math_, warper_, 16000,
                                                     c, 100, &alone));
  EXPECT_EQ(amplitudes, alone);
  // Rows are indexed by period in samples, matching the sampler's t0 check against
  // warper.num_rows(), so period 100 yields 50 harmonics.
  const std::vector<float>& w = warper_.row(100);
  ASSERT_THAT(amplitudes, SizeIs(50));
  bool clamped = false;
  for (int k = 0; k < 50; ++k) {
    double a = c[0], p = q[0];
    for (int m = 1; m < 6; ++m) a += c[m] * std::cos(m * double{w[k]});
    for (int m = 1; m < 3; ++m) p += q[m] * std::cos(m * double{w[k]});
    EXPECT_NEAR(std::exp(a), amplitudes[k], 2e-5 * std::exp(a)) << k;
    EXPECT_NEAR(std::fmin(std::exp(p), 1), aperiodicities[k], 2e-5) << k;
    clamped = clamped || std::exp(p) > 1;
  }
  // At least one harmonic must exceed 1 before limiting, so that the clamp is actually exercised.
  EXPECT_TRUE(clamped);
}

// lsp[0] is the gain and lsp[1..4] are the line frequencies; at period 64 the call fills 32
// harmonics, each equal to the gain divided by the predictor's magnitude.
TEST_F(SpectralSamplerDspTest, MelLspIsGainOverThePredictor) {
  const std::vector<float> lsp = {1.5f, 0.3f, 0.8f, 1.5f, 2.4f};
  std::vector<float> amplitudes;
  ASSERT_TRUE(SampleMelLspSpectraAtHarmonicFrequencies(math_, warper_, 16000,
                                                       lsp, 64, &amplitudes));
  const std::vector<float>& w = warper_.row(64);
  ASSERT_THAT(amplitudes, SizeIs(32));
  for (int k = 0; k < 32; ++k) {
    // A = (P + Q) / 2 with P over the odd LSPs and z = -1, Q over the even
    // ones and z = 1.
    const std::complex<double> z = std::polar(1.0, -double{w[k]});
    std::complex<double> p = 1.0 + z, q = 1.0 - z;
    for (int j = 1; j <= 4; ++j) {
      const std::complex<double> factor =
          1.0 - 2.0 * std::cos(double{lsp[j]}) * z + z * z;
      (j % 2 == 1 ? p : q) *= factor;
    }
    const double expected = lsp[0] / std::abs((p + q) / 2.0);
    EXPECT_NEAR(expected, amplitudes[k], 1e-3 * expected) << k;
  }
}

// Counts of 0, 63 and any even count are each refused with exactly one logged condition, and the
// output keeps its old content {9}.
TEST_F(SpectralSamplerDspTest, MelLspCountsAreChecked) {
  const struct {
    int count;
    const char* error;
  } kCases[] = {{0, "condition failed: M > 0"},
                {63, "condition failed: M <= 62"},
                {4, "condition failed: M % 2 == 1"},
                {62, "condition failed: M % 2 == 1"}};
  for (const auto& c : kCases) {
    std::vector<float> lsp(c.count, 0.5f);
    std::vector<float> amplitudes = {9};
    ScopedLogCapture log;
    EXPECT_FALSE(SampleMelLspSpectraAtHarmonicFrequencies(
        math_, warper_, 16000, lsp, 64, &amplitudes));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    EXPECT_THAT(amplitudes, ElementsAre(9));
  }
}

// Period 32 at 16 kHz gives 16 harmonics from 500 to 8000 Hz, so the harmonic at hz sits at index
// hz / 500 - 1.
TEST_F(SpectralSamplerDspTest, BandsCrossfadeAtTheirEdges) {
  // Harmonics of 500 Hz at 16 kHz.
  const std::vector<float> bands = {0, -20, -60, -10, -6};
  std::vector<float> ap;
  ASSERT_TRUE(SampleBandAperiodicitiesAtHarmonicFrequencies(
      math_, warper_, 16000, bands, 32, &ap));
  ASSERT_THAT(ap, SizeIs(16));
  // a1 fits the same form as a3 and a4, taken at -20: 1.55 * 0.1 - 0.014 = 0.141.
  const float a1 = 0.141f;
  const float a3 = static_cast<float>(1.55 * std::pow(10, -0.5) - 0.014);
  const float a4 = static_cast<float>(1.55 * std::pow(10, -0.3) - 0.014);
  // At 1000 and 4000 Hz the expected value is the mean of the neighbouring bands' values: (1 + a1)
  // / 2 and (0 + a3) / 2.
  const struct {
    int hz;
    float value;
  } kCases[] = {{500, 1},           {1000, (1 + a1) / 2}, {1500, a1},
                {3000, 0},          {4000, a3 / 2},       {5000, a3},
                {7000, a4},         {8000, a4}};
  for (const auto& c : kCases) {
    EXPECT_NEAR(c.value, ap[c.hz / 500 - 1], 1e-5) << c.hz;
  }
}

// Each rate allows rate / 50 harmonics, one per 25 Hz up to half the rate; for example, 8000 gives
// 160 harmonics reaching 4000 Hz. One more harmonic is refused with the phases untouched, and a
// generator initialized with rate 0 fails.
TEST(RandomPhasePulseGeneratorTest, OnePhasePerHarmonicUpTo25Hz) {
  const struct {
    float rate;
    int harmonics;
  } kCases[] = {{8000, 160}, {16000, 320}, {22050, 441}, {44100, 882}};
  for (const auto& c : kCases) {
    RandomPhasePulseGenerator generator;
    ASSERT_TRUE(generator.Initialize(c.rate, kDispersion));
    std::vector<float> phases(c.harmonics, -1);
    EXPECT_TRUE(generator.GenerateRandomPulse(&phases));
    EXPECT_EQ(0, phases[0]);
    phases.assign(c.harmonics + 1, -1);
    ScopedLogCapture log;
    EXPECT_FALSE(generator.GenerateRandomPulse(&phases));
    EXPECT_THAT(phases, Each(-1.0f));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(
                    "phases->size() <= random_phase_pulse_.size()")));
  }
  RandomPhasePulseGenerator none;
  ScopedLogCapture log;
  EXPECT_FALSE(none.Initialize(0, kDispersion));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("max_number_of_harmonics > 0")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
