/*
 * Checks MlsaVocoder against double-precision references and against its own alternative paths. A
 * test initialises a vocoder, runs ProcessFrame on a frame's coefficients, then calls Filter or
 * FilterToBuffer once per frame of excitation. Most calls get a fresh copy of the coefficients
 * because Filter can rewrite the array it is given. The frequency-domain tests drive one impulse
 * through several frames of fixed coefficients. They compare the response's magnitude, within 1
 * dB, with the spectrum that the mel-cepstrum or the LSPs give on a frequency axis warped by
 * kAlpha. The remaining tests pin down ringing after silence, truncation and clipping to 16 bits,
 * failure without filter memory, beta 0 in both modes, the fixed-point LSP order limit, the
 * lattice path and cepstral emphasis.
 */
#include "engine/hmm/dsp/mlsa_vocoder.h"

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Warping factor shared by the vocoder parameters and the reference Warp, so both sides warp the
// frequency axis identically.
constexpr float kAlpha = 0.42f;

// Deterministic test cepstrum for a seed: c[0] = c0 and c[i] drawn from [-0.7/i, 0.7/i), so the
// coefficients decay like 1/i.
std::vector<float> SmoothCepstrum(int m, unsigned seed, float c0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> c(m + 1);
  c[0] = c0;
  for (int i = 1; i <= m; ++i) c[i] = 0.7f * uniform(rng) / i;
  return c;
}

// Mel-cepstral mode with beta 0, so no postfilter alters the coefficients and the response can be
// compared with the raw cepstrum; other fields keep their defaults.
MlsaVocoderParams MelCepstralParams() {
  MlsaVocoderParams params;
  params.alpha = kAlpha;
  params.beta = 0;
  return params;
}

// Phase of the first-order all-pass with factor alpha, i.e. the frequency warping: 0 and pi map to
// themselves, and for positive alpha the slope at 0 is above 1, so low frequencies are stretched.
double Warp(double w, double alpha) {
  return w + 2 * std::atan(alpha * std::sin(w) / (1 - alpha * std::cos(w)));
}

// |sum h[t] e^(-i w t)| in double precision.
double Magnitude(const std::vector<double>& h, double w) {
  std::complex<double> sum = 0;
  for (size_t t = 0; t < h.size(); ++t) sum += h[t] * std::polar(1.0, -w * t);
  return std::abs(sum);
}

// The response to an impulse of `height` over `frames` frames of the same
// coefficients.
std::vector<double> ImpulseResponse(MlsaVocoder* vocoder,
                                    const MlsaVocoderParams& params,
                                    const std::vector<float>& frame, int m,
                                    int frames, float height) {
  // ProcessFrame runs once on a copy before filtering; Filter then gets a new copy each frame
  // because it can rewrite the coefficients (EmphasisOnTheLastFrameChangesNothing shows this).
  std::vector<float> coefficients = frame;
  EXPECT_TRUE(vocoder->ProcessFrame(params, coefficients.data(), m));
  std::vector<double> h;
  std::vector<float> excitation(params.frame_period, 0.0f);
  std::vector<int16_t> out(params.frame_period);
  for (int f = 0; f < frames; ++f) {
    // One impulse of `height` at the first sample of the first frame, zeros after, so the
    // concatenated frames hold the impulse response; dividing each 16-bit sample by height below
    // normalises it.
    excitation[0] = f == 0 ? height : 0.0f;
    coefficients = frame;
    EXPECT_TRUE(vocoder->Filter(params, coefficients.data(), m, out.data(),
                                excitation.data(), true, true));
    for (int16_t v : out) h.push_back(v / static_cast<double>(height));
  }
  return h;
}

TEST(MlsaVocoderTest, MelCepstralImpulseResponseFollowsTheCepstrum) {
  for (int m : {24, 39}) {
    for (unsigned seed : {1u, 2u, 3u}) {
      // Labels failures with m and seed together, e.g. 2403 for m 24 and seed 3.
      SCOPED_TRACE(m * 100 + seed);
      const MlsaVocoderParams params = MelCepstralParams();
      MlsaVocoder vocoder;
      ASSERT_TRUE(vocoder.InitializeFromParams(params, m, true));
      // c[0] is 0, so the gain is exp(0) = 1 and only c[1..m] shape the expected log amplitude.
      const std::vector<float> mc = SmoothCepstrum(m, seed, 0.0f);
      const std::vector<double> h =
          ImpulseResponse(&vocoder, params, mc, m, 13, 8000);
      // 77 probes, 50, 147, ..., 7422 Hz, with the sample rate taken as 16 kHz.
      for (double f = 50; f <= 7500; f += 97) {
        const double w = 2 * M_PI * f / 16000;
        const double warped = Warp(w, kAlpha);
        double log_amplitude = 0;
        // Natural log of the expected magnitude: the real cepstrum evaluated at the warped
        // frequency.
        for (int i = 1; i <= m; ++i) log_amplitude += mc[i] * std::cos(i * warped);
        const double db =
            20 * std::log10(Magnitude(h, w)) - 20 * log_amplitude / std::log(10);
        EXPECT_LT(std::fabs(db), 1.0) << f;
      }
    }
  }
}

// a(z) = (P + Q) / 2 for LSPs, as a double-precision reference.
std::vector<double> LpcOfLsp(const std::vector<float>& lsp) {
  // For even m, P starts as 1 + z^-1 and Q as 1 - z^-1; for odd m, P as 1 and Q as 1 - z^-2. Both
  // reach degree m + 1 after the sections, and the z^-(m+1) terms cancel in (P + Q) / 2, so only m
  // + 1 coefficients are kept.
  const int m = static_cast<int>(lsp.size());
  // Polynomial product as a convolution of coefficient lists.
  auto multiply = [](const std::vector<double>& a,
                     const std::vector<double>& b) {
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i) {
      for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    }
    return out;
  };
  std::vector<double> p = m % 2 == 0 ? std::vector<double>{1, 1}
                                     : std::vector<double>{1};
  std::vector<double> q = m % 2 == 0 ? std::vector<double>{1, -1}
                                     : std::vector<double>{1, 0, -1};
  for (int i = 0; i < m; ++i) {
    // Even-indexed LSPs go into P and odd-indexed ones into Q, each as the section 1 - 2 cos(w)
    // z^-1 + z^-2. For m = 2 and LSPs {1, 2} this yields a[1] = -(cos 1 + cos 2).
    const std::vector<double> section = {1, -2 * std::cos(lsp[i]), 1};
    (i % 2 == 0 ? p : q) = multiply(i % 2 == 0 ? p : q, section);
  }
  std::vector<double> a(m + 1);
  for (int i = 0; i <= m; ++i) a[i] = 0.5 * (p[i] + q[i]);
  return a;
}

TEST(MlsaVocoderTest, LspImpulseResponseIsTheWarpedAllPoleSpectrum) {
  MlsaVocoderParams params;
  params.alpha = kAlpha;
  // gamma_stage 1 with gamma -1 selects the all-pole form, and beta 1 makes the LSP postfilter a
  // no-op, so the reference is 0.5 / |A| on the warped axis.
  params.gamma_stage = 1;
  params.gamma = -1;
  params.beta = 1;
  params.fast_lsp2lpc = false;
  const int m = 16;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.InitializeFromParams(params, m, true));
  std::vector<float> frame(m + 1);
  frame[0] = 0.5f;  // linear gain
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> uniform(0.3f, 1.0f);
  double total = 0;
  std::vector<double> gaps(m + 1);
  // m + 1 random gaps in [0.3, 1) are scaled to sum to pi; the first m cumulative sums give
  // strictly increasing LSPs inside (0, pi), with the last gap left before pi.
  for (double& g : gaps) total += g = uniform(rng);
  double at = 0;
  for (int i = 1; i <= m; ++i) {
    at += gaps[i - 1] / total * M_PI;
    frame[i] = static_cast<float>(at);
  }
  const std::vector<double> a = LpcOfLsp(
      std::vector<float>(frame.begin() + 1, frame.end()));
  const std::vector<double> h =
      ImpulseResponse(&vocoder, params, frame, m, 13, 2000);
  for (double f = 50; f <= 7500; f += 97) {
    const double w = 2 * M_PI * f / 16000;
    const double warped = Warp(w, kAlpha);
    std::complex<double> sum = 0;
    for (int i = 0; i <= m; ++i) sum += a[i] * std::polar(1.0, -warped * i);
    // Expected magnitude: the linear gain 0.5 over |A| at the warped frequency.
    const double want = 0.5 / std::abs(sum);
    EXPECT_LT(std::fabs(20 * std::log10(Magnitude(h, w) / want)), 1.0) << f;
  }
}

TEST(MlsaVocoderTest, ZeroExcitationGivesRingingOnly) {
  const MlsaVocoderParams params = MelCepstralParams();
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.InitializeFromParams(params, 24, true));
  // c[0] = 2 gives a gain of exp(2), about 7.39.
  std::vector<float> mc = SmoothCepstrum(24, 5, 2.0f);
  std::vector<float> coefficients = mc;
  ASSERT_TRUE(vocoder.ProcessFrame(params, coefficients.data(), 24));
  const std::vector<float> silence(80, 0.0f);
  // Prefilled with 7, so the check below proves Filter wrote every sample; with zero initial
  // memory, silence must give exact zeros.
  std::vector<int16_t> out(80, 7);
  coefficients = mc;
  ASSERT_TRUE(vocoder.Filter(params, coefficients.data(), 24, out.data(),
                             silence.data(), false, true));
  EXPECT_EQ(out, std::vector<int16_t>(80, 0));
  std::vector<float> pulse(80, 0.0f);
  // A pulse near the end of the frame leaves the filter state ringing, so the following silent
  // frame must still produce output; only that last frame's out is checked.
  pulse[70] = 1000;
  coefficients = mc;
  vocoder.Filter(params, coefficients.data(), 24, out.data(), pulse.data(),
                 true, true);
  coefficients = mc;
  vocoder.Filter(params, coefficients.data(), 24, out.data(), silence.data(),
                 false, true);
  int nonzero = 0;
  for (int16_t v : out) nonzero += v != 0;
  EXPECT_GT(nonzero, 10);
}

TEST(MlsaVocoderTest, FramePeriodOneAndClipping) {
  MlsaVocoderParams params = MelCepstralParams();
  // One sample per frame, so each Filter call turns exactly one excitation sample into one output.
  params.frame_period = 1;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.InitializeFromParams(params, 4, true));
  // All-zero cepstrum: unit gain and a flat filter, so output equals input up to the int16
  // conversion.
  std::vector<float> c = {0, 0, 0, 0, 0};
  ASSERT_TRUE(vocoder.ProcessFrame(params, c.data(), 4));
  // Conversion truncates toward zero (±100.7 to ±100) and clips symmetrically to ±32767, so -40000
  // stops at -32767.
  const struct {
    float x;
    int16_t want;
  } cases[] = {{100.7f, 100}, {-100.7f, -100}, {40000, 32767},
               {-40000, -32767}, {32767.9f, 32767}};
  for (const auto& s : cases) {
    // A fresh zero vector per case, since Filter can rewrite its coefficients.
    std::vector<float> zero = {0, 0, 0, 0, 0};
    int16_t out = 0;
    ASSERT_TRUE(vocoder.Filter(params, zero.data(), 4, &out, &s.x, true, true));
    EXPECT_EQ(out, s.want) << s.x;
  }
  // The single sample uses the previous frame's gain term; the new one is
  // reached after it.
  std::vector<float> loud = {std::log(2.0f), 0, 0, 0, 0};
  const float one = 1000;
  int16_t out = 0;
  vocoder.Filter(params, loud.data(), 4, &out, &one, true, true);
  EXPECT_EQ(out, 1000);
  // Reset because the previous call may have rewritten loud.
  loud = {std::log(2.0f), 0, 0, 0, 0};
  vocoder.Filter(params, loud.data(), 4, &out, &one, true, true);
  EXPECT_EQ(out, 2000);
}

TEST(MlsaVocoderTest, BetaZero) {
  // LSP mode: every frame fails.
  MlsaVocoderParams lsp_params;
  lsp_params.gamma_stage = 1;
  lsp_params.gamma = -1;
  // In LSP mode beta 0 lies outside (0, 1], so postfiltering fails on every frame.
  lsp_params.beta = 0;
  MlsaVocoder lsp;
  ASSERT_TRUE(lsp.InitializeFromParams(lsp_params, 4, true));
  std::vector<float> frame = {1, 0.5f, 1, 1.5f, 2};
  ScopedLogCapture log;
  EXPECT_FALSE(lsp.ProcessFrame(lsp_params, frame.data(), 4));
  // Prefilled with 9: a failed Filter must leave the output untouched.
  std::vector<int16_t> out(80, 9);
  const std::vector<float> excitation(80, 1.0f);
  EXPECT_FALSE(lsp.Filter(lsp_params, frame.data(), 4, out.data(),
                          excitation.data(), true, true));
  EXPECT_EQ(out, std::vector<int16_t>(80, 9));
  EXPECT_THAT(log.Texts(kLogLevelError),
              testing::Contains(HasSubstr("Failed to perform LSP postfiltering.")));

  // Mel-cepstral mode: no postfilter, i.e. the same as beta 0 applied by
  // hand: the coefficients only go through Mc2b.
  MlsaVocoderParams params = MelCepstralParams();
  MlsaVocoder a, b;
  ASSERT_TRUE(a.InitializeFromParams(params, 10, true));
  params.beta = 0.4f;
  ASSERT_TRUE(b.InitializeFromParams(params, 10, true));
  std::vector<float> mc = SmoothCepstrum(10, 6, 1.0f);
  std::vector<float> copy = mc;
  // params is set back to the beta 0 that vocoder a was initialised with before a processes.
  params.beta = 0;
  a.ProcessFrame(params, copy.data(), 10);
  std::vector<int16_t> out_a(80), out_b(80);
  copy = mc;
  a.Filter(params, copy.data(), 10, out_a.data(), excitation.data(), true,
           true);
  std::vector<float> b_coefficients(11);
  Sptk::Mc2b(mc.data(), b_coefficients.data(), 10, kAlpha);
  // Hand-run reference: Mc2b coefficients, gain exp(b[0]) on each excitation sample, Mlsadf from
  // all-zero memory and truncation to int16; the vocoder must match it sample for sample.
  std::vector<float> memory(8 * 10 + 31, 0.0f);
  for (int j = 0; j < 80; ++j) {
    const float x = excitation[j] * std::exp(b_coefficients[0]);
    out_b[j] = static_cast<int16_t>(MlsaVocoder::Mlsadf(
        x, b_coefficients.data(), 10, kAlpha, memory.data()));
  }
  EXPECT_EQ(out_a, out_b);
}

TEST(MlsaVocoderTest, FixedPointLimitUsesTheStaticWidth) {
  MlsaVocoderParams params;
  params.gamma_stage = 2;
  params.gamma = -0.5f;
  params.fast_lsp2lpc = true;
  ScopedLogCapture log;
  MlsaVocoder narrow;
  // Order 34 is a static width of 35, which keeps fixed point; order 35 is width 36, which falls
  // back to floating point with exactly one warning.
  ASSERT_TRUE(narrow.InitializeFromParams(params, 34, true));
  EXPECT_TRUE(narrow.lsp_fixed_point());
  MlsaVocoder wide;
  ASSERT_TRUE(wide.InitializeFromParams(params, 35, true));
  EXPECT_FALSE(wide.lsp_fixed_point());
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("Fixed point LSP conversion cannot be used "
                                    "for static order of 36. Switching to "
                                    "floating point.")));
}

TEST(MlsaVocoderTest, RefusesToFilterWithoutFilterMemory) {
  const MlsaVocoderParams params = MelCepstralParams();
  MlsaVocoder vocoder;
  // The last argument false initialises without filter memory; ProcessFrame still succeeds, but
  // both filtering calls fail, each logging one error and leaving the counter at 0.
  ASSERT_TRUE(vocoder.InitializeFromParams(params, 24, false));
  std::vector<float> mc = SmoothCepstrum(24, 7, 1.0f);
  EXPECT_TRUE(vocoder.ProcessFrame(params, mc.data(), 24));
  const std::vector<float> excitation(80, 1.0f);
  std::vector<int16_t> out(80);
  std::vector<int16_t> buffer;
  int counter = 0;
  ScopedLogCapture log;
  EXPECT_FALSE(vocoder.Filter(params, mc.data(), 24, out.data(),
                              excitation.data(), true, true));
  EXPECT_FALSE(vocoder.FilterToBuffer(params, mc.data(), 24, &buffer, &counter,
                                      excitation.data(), true, true));
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 2u);
}

TEST(MlsaVocoderTest, FilterToBufferAdvancesTheCounter) {
  const MlsaVocoderParams params = MelCepstralParams();
  // Two vocoders in identical state: one appends each frame to buffer through FilterToBuffer, the
  // other writes through Filter, so three frames give 3 x 80 = 240 in the counter and the same
  // samples.
  MlsaVocoder a, b;
  ASSERT_TRUE(a.InitializeFromParams(params, 24, true));
  ASSERT_TRUE(b.InitializeFromParams(params, 24, true));
  const std::vector<float> mc = SmoothCepstrum(24, 8, 3.0f);
  std::vector<float> copy = mc;
  a.ProcessFrame(params, copy.data(), 24);
  copy = mc;
  b.ProcessFrame(params, copy.data(), 24);
  std::vector<float> excitation(80, 0.0f);
  // An impulse of 10 at sample 3 of every frame, with gain exp(3) ≈ 20, so there is nonzero output
  // to compare.
  excitation[3] = 10;
  std::vector<int16_t> buffer;
  int counter = 0;
  std::vector<int16_t> want;
  for (int f = 0; f < 3; ++f) {
    copy = mc;
    ASSERT_TRUE(a.FilterToBuffer(params, copy.data(), 24, &buffer, &counter,
                                 excitation.data(), true, true));
    std::vector<int16_t> out(80);
    copy = mc;
    b.Filter(params, copy.data(), 24, out.data(), excitation.data(), true,
             true);
    want.insert(want.end(), out.begin(), out.end());
  }
  EXPECT_EQ(counter, 240);
  EXPECT_EQ(buffer, want);
}

TEST(MlsaVocoderTest, LatticePathPassesFlatFrames) {
  MlsaVocoderParams params = MelCepstralParams();
  // mcep_wlf switches the vocoder to its lattice path.
  params.mcep_wlf = true;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.InitializeFromParams(params, 24, true));
  EXPECT_TRUE(vocoder.lattice_mode());
  std::vector<float> flat(25, 0.0f);
  ASSERT_TRUE(vocoder.ProcessFrame(params, flat.data(), 24));
  std::vector<float> excitation(80);
  // Sawtooth between -250 and 350; with all-zero coefficients the lattice path must pass it
  // through within 1.
  for (int j = 0; j < 80; ++j) excitation[j] = 100.0f * (j % 7) - 250;
  std::vector<int16_t> out(80);
  flat.assign(25, 0.0f);
  ASSERT_TRUE(vocoder.Filter(params, flat.data(), 24, out.data(),
                             excitation.data(), true, true));
  for (int j = 0; j < 80; ++j) {
    EXPECT_NEAR(out[j], excitation[j], 1) << j;
  }
  // An unsupported conversion size fades to silence.
  params.wlf_conversion_fft_order = 1000;
  MlsaVocoder broken;
  ASSERT_TRUE(broken.InitializeFromParams(params, 24, true));
  ScopedLogCapture log;
  broken.ProcessFrame(params, flat.data(), 24);
  broken.Filter(params, flat.data(), 24, out.data(), excitation.data(), true,
                true);
  EXPECT_EQ(out, std::vector<int16_t>(80, 0));
}

TEST(MlsaVocoderTest, EmphasisOnTheLastFrameChangesNothing) {
  const MlsaVocoderParams params = MelCepstralParams();
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.InitializeFromParams(params, 10, true));
  auto scaler = std::make_unique<CepstralEmphasisScaler>();
  // The scaler's ownership moves into the vocoder; emphasis holds one value per frame.
  scaler->Init(0.5f, true, true);
  const std::vector<std::vector<float>> emphasis = {{0.2f}, {0.4f}, {0.6f}};
  vocoder.SetEmphasis(std::move(scaler), &emphasis);
  std::vector<float> mc = SmoothCepstrum(10, 9, 1.0f);
  // Frame 2 is the last: no next value.
  vocoder.set_frame_index(2);
  std::vector<float> copy = mc;
  ASSERT_TRUE(vocoder.ProcessFrame(params, copy.data(), 10));
  EXPECT_EQ(copy, mc);
  // With no next frame nothing is shifted into the history, so it stays (0, 0).
  EXPECT_THAT(vocoder.emphasis_history(), ElementsAre(0, 0));
  // Frame 0 reads frame 1's value and scales the coefficients.
  vocoder.set_frame_index(0);
  copy = mc;
  std::vector<int16_t> out(80);
  const std::vector<float> excitation(80, 0.0f);
  vocoder.Filter(params, copy.data(), 10, out.data(), excitation.data(), true,
                 true);
  EXPECT_NE(copy, mc);
  EXPECT_EQ(copy[0], mc[0]);
  // The history's newest entry becomes frame 1's value 0.4; c[0] is kept and the other
  // coefficients are scaled.
  EXPECT_THAT(vocoder.emphasis_history(), ElementsAre(0, 0.4f));
}

TEST(CepstralEmphasisScalerTest, LiftersWithoutCorrections) {
  CepstralEmphasisScaler scaler;
  scaler.Init(0.1f, false, false);
  float history[2] = {1, 2};
  const float next[1] = {3};
  float v[4] = {5, 1, 1, 1};
  // Weights 0.15, 0.7, 0.15 on the two history values and the next one give y = 0.15 + 1.4 + 0.45
  // = 2; v[0] is kept and, as v[i] start at 1, each v[i] for i ≥ 1 becomes exp(0.2 i).
  scaler.Apply(4, next, v, history);
  const float y = 0.15f * 1 + 0.7f * 2 + 0.15f * 3;
  EXPECT_EQ(v[0], 5);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(v[i], std::exp(y * 0.1f * i), 1e-5);
  // The history shifts left and takes next[0].
  EXPECT_THAT(history, ElementsAre(2, 3));
  // With null coefficients only the history shifts.
  scaler.Apply(4, next, nullptr, history);
  EXPECT_THAT(history, ElementsAre(3, 3));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
