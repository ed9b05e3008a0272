/*
 * Evaluates spectral envelopes and aperiodicities at a frame's harmonics and normalises the
 * result. Each evaluation takes the warper's row for t0 as its harmonic angles, checks its inputs
 * before writing, and resizes the output to the row length; the band evaluation uses the row only
 * for its count and works in Hz. Cosines of m times an angle come from the math object, the
 * argument built up by repeated addition. Sums run in double and become linear amplitudes or
 * aperiodicities only at the end.
 */
#include "engine/vocoder/spectral_sampler_dsp.h"

#include <cmath>
#include <cstdint>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/interpolator.h"
#include "engine/hmm/dsp/ap_bands.h"

namespace speech {
namespace lyrra {
namespace {

// The warped angles of period t0, or null (logged) when the warper has no
// row for it: frames set up elsewhere than SpeechFrame::Initialize.
const std::vector<float>* WarpedAngles(const MelWarper& warper, int32_t t0) {
  // Fails for a negative t0 or one at or past the row count.
  if (!(t0 >= 0 && t0 < warper.num_rows())) {
    LYRRA_LOG_ERROR("condition failed: t0 >= 0 && t0 < warper.num_rows()");
    return nullptr;
  }
  return &warper.row(t0);
}

float ClampToUnit(double value) {
  if (value >= 1) return 1;
  // Also maps NaN to 0, since no comparison with NaN holds.
  if (!(value > 0)) return 0;
  return static_cast<float>(value);
}

}  // namespace

bool SampleMcepSpectraAtHarmonicFrequencies(
    const FastMathFunctions<float>& math, const MelWarper& warper,
    float /*sample_rate*/, const std::vector<float>& raw_amplitudes,
    int32_t t0, std::vector<float>* amplitudes) {
  const int M = static_cast<int>(raw_amplitudes.size());
  if (!(M > 0)) {
    LYRRA_LOG_ERROR("condition failed: M > 0");
    return false;
  }
  const std::vector<float>* angles = WarpedAngles(warper, t0);
  if (angles == nullptr) return false;
  const float* c = raw_amplitudes.data();
  const int n = static_cast<int>(angles->size());
  amplitudes->resize(n);
  for (int k = 0; k < n; ++k) {
    const float w = (*angles)[k];
    // With M = 1 the inner loop is empty and every harmonic gets exp(c_0).
    double sum = c[0];
    float angle = w;
    for (int m = 1; m < M; ++m, angle += w) sum += c[m] * math.Cos(angle);
    (*amplitudes)[k] = static_cast<float>(std::exp(sum));
  }
  return true;
}

bool SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies(
    const FastMathFunctions<float>& math, const MelWarper& warper,
    const std::vector<float>& raw_amplitudes,
    const std::vector<float>& raw_aperiodicities, int32_t t0,
    std::vector<float>* amplitudes, std::vector<float>* aperiodicities) {
  const int M_ampl = static_cast<int>(raw_amplitudes.size());
  const int M_aper = static_cast<int>(raw_aperiodicities.size());
  if (!(M_ampl > 0)) {
    LYRRA_LOG_ERROR("condition failed: M_ampl > 0");
    return false;
  }
  if (!(M_aper > 0)) {
    LYRRA_LOG_ERROR("condition failed: M_aper > 0");
    return false;
  }
  if (!(M_aper <= M_ampl)) {
    LYRRA_LOG_ERROR("condition failed: M_aper <= M_ampl");
    return false;
  }
  const std::vector<float>* angles = WarpedAngles(warper, t0);
  if (angles == nullptr) return false;
  const float* c = raw_amplitudes.data();
  const float* q = raw_aperiodicities.data();
  const int n = static_cast<int>(angles->size());
  amplitudes->resize(n);
  aperiodicities->resize(n);
  for (int k = 0; k < n; ++k) {
    const float w = (*angles)[k];
    double amplitude = c[0];
    double aperiodicity = q[0];
    float angle = w;
    int m = 1;
    // Both sums share each cosine while the shorter aperiodicity cepstrum lasts; with M_aper <=
    // M_ampl the loop below only extends the amplitude.
    for (; m < M_aper; ++m, angle += w) {
      const float cosine = math.Cos(angle);
      amplitude += c[m] * cosine;
      aperiodicity += q[m] * cosine;
    }
    for (; m < M_ampl; ++m, angle += w) amplitude += c[m] * math.Cos(angle);
    (*amplitudes)[k] = static_cast<float>(std::exp(amplitude));
    (*aperiodicities)[k] = ClampToUnit(std::exp(aperiodicity));
  }
  return true;
}

bool SampleMelLspSpectraAtHarmonicFrequencies(
    const FastMathFunctions<float>& math, const MelWarper& warper,
    float /*sample_rate*/, const std::vector<float>& raw_amplitudes,
    int32_t t0, std::vector<float>* amplitudes) {
  const int M = static_cast<int>(raw_amplitudes.size());
  if (!(M > 0)) {
    LYRRA_LOG_ERROR("condition failed: M > 0");
    return false;
  }
  if (!(M <= 62)) {
    LYRRA_LOG_ERROR("condition failed: M <= 62");
    return false;
  }
  // The LSPs are taken in pairs: an odd one would be left out.
  if (!(M % 2 == 1)) {
    LYRRA_LOG_ERROR("condition failed: M %% 2 == 1");
    return false;
  }
  const std::vector<float>* angles = WarpedAngles(warper, t0);
  if (angles == nullptr) return false;
  // p is the LSP count: M odd keeps p even, and M <= 62 keeps 2^p within a 64-bit shift.
  const int p = M - 1;
  const float* l = raw_amplitudes.data();
  const double gain = l[0];
  const double scale = static_cast<float>(uint64_t{1} << p);
  const int n = static_cast<int>(angles->size());
  amplitudes->resize(n);
  for (int k = 0; k < n; ++k) {
    const float w = (*angles)[k];
    const float c = math.Cos(w);
    // Odd LSPs go with cos(w / 2), even ones with sin(w / 2).
    double odd = math.Cos(0.5f * w);
    // cos(x - pi/2) is sin(x), taken from the same cosine table.
    double even = math.Cos(0.5f * w - 1.5707964f);
    // Pairs (l[j], l[j + 1]) for j = 1, 3, .., p - 1, so p even keeps j + 1 <= p; with p = 0 the
    // loop is empty, sin² + cos² = 1 and every harmonic gets the gain alone.
    for (int j = 1; j < p; j += 2) {
      odd *= c - math.Cos(l[j]);
      even *= c - math.Cos(l[j + 1]);
    }
    (*amplitudes)[k] = static_cast<float>(
        gain * std::sqrt(1 / (scale * (even * even + odd * odd))));
  }
  return true;
}

bool SampleBandAperiodicitiesAtHarmonicFrequencies(
    const FastMathFunctions<float>& /*math*/, const MelWarper& warper,
    float sample_rate, const std::vector<float>& band_aper, int32_t t0,
    std::vector<float>* aperiodicities) {
  if (!(band_aper.size() > 0)) {
    LYRRA_LOG_ERROR("condition failed: band_aper.size() > 0");
    return false;
  }
  // The band layout depends on the integer rate, and its count must match the input.
  dsp::me::ApBands bands(static_cast<int>(sample_rate));
  if (!bands.Initialize(false)) {
    LYRRA_LOG_ERROR("condition failed: bands.Init(false)");
    return false;
  }
  if (!(bands.num_bands() == static_cast<int>(band_aper.size()))) {
    LYRRA_LOG_ERROR("condition failed: bands.NumBands() == band_aper.size()");
    return false;
  }
  const std::vector<float>* angles = WarpedAngles(warper, t0);
  if (angles == nullptr) return false;

  const int B = bands.num_bands();
  std::vector<float> linear(B);
  for (int j = 0; j < B; ++j) {
    // 0 dB gives 1.536, clamped to 1; -20 dB gives 0.155 - 0.014 = 0.141.
    linear[j] = ClampToUnit(1.55 * std::pow(10.0, 0.05 * band_aper[j]) -
                            0.014);
  }
  // Knots: 0 Hz, then for each band edge one 200 Hz below holding the lower band's value and one
  // 200 Hz above holding the upper band's, and finally Nyquist.
  std::vector<float> knot_hz = {0};
  std::vector<float> knot_values = {linear[0]};
  for (int j = 1; j < B; ++j) {
    const float edge = static_cast<float>(bands.lower_edge(j));
    knot_hz.push_back(edge - 200);
    knot_values.push_back(linear[j - 1]);
    knot_hz.push_back(edge + 200);
    knot_values.push_back(linear[j]);
  }
  knot_hz.push_back(0.5f * sample_rate);
  knot_values.push_back(linear[B - 1]);
  InterpolatorLinear interp;
  if (!interp.Initialize(knot_hz, knot_values)) {
    LYRRA_LOG_ERROR(
        "condition failed: interp.Initialize(frequencies_, aperiodicities_)");
    return false;
  }

  const int n = static_cast<int>(angles->size());
  aperiodicities->resize(n);
  // Harmonic k + 1 sits at (k + 1) * rate / t0 Hz: t0 80 at 16 kHz gives 200, 400 and so on.
  const float step = sample_rate / static_cast<float>(t0);
  float frequency = step;
  for (int k = 0; k < n; ++k, frequency += step) {
    (*aperiodicities)[k] = interp.Interpolate(frequency);
  }
  return true;
}

bool NormalizeAmplitudesAndFrequencies(float nyquist, float Hz_to_radians,
                                       SpeechFrame* frame) {
  // Checked before the loop, so a mismatch leaves the frame unchanged.
  if (!(frame->amplitudes.size() == frame->frequencies.size())) {
    LYRRA_LOG_ERROR(
        "condition failed: frame->amplitudes.size() == "
        "frame->frequencies.size()");
    return false;
  }
  // For f0_actual 200 Hz at 16 kHz this is sqrt(200 / 8000), about 0.158.
  const float scale = std::sqrt(frame->f0_actual / nyquist);
  for (size_t k = 0; k < frame->amplitudes.size(); ++k) {
    frame->amplitudes[k] *= scale;
    frame->frequencies[k] *= Hz_to_radians;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
