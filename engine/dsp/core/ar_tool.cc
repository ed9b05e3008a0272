/*
 * Estimates and resynthesizes the short-term spectrum of speech around pitch marks. AnalyzeLpc
 * windows the signal at each mark, pre-emphasizes it by kPreEmphasis and solves for prediction and
 * reflection coefficients. SynthesizeNoise filters Gaussian noise through an all-pole lattice
 * whose reflection coefficients ramp from mark to mark, undoes the same pre-emphasis and scales
 * each mark's neighbourhood to a target RMS. AnalyzeFrame separately builds a log spectral
 * envelope of one frame from peaks near multiples of the fundamental. GaussianNoise reseeds the
 * noise generator on every call, so synthesis from the same inputs is repeatable.
 */
#include "engine/dsp/core/ar_tool.h"

#include <cmath>
#include <limits>

#include "engine/common/core/logger.h"
#include "engine/common/core/signal_array_functions.h"
#include "engine/dsp/core/fft.h"
#include "engine/dsp/core/interpolator.h"
#include "engine/dsp/core/levinson_durbin.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPreEmphasis = 0.96;

// Hann window without zero end points; returns its sum.
double HannWindow(int length, std::vector<double>* w) {
  w->resize(length);
  double sum = 0;
  // Sample j sits at position j + 1 of a length + 1 period, so the zero ends fall just outside;
  // for length 3 the weights are 0.5, 1, 0.5 with sum 2.
  for (int j = 0; j < length; ++j) {
    (*w)[j] = 0.5 * (1 - std::cos(2 * kPi * (j + 1) / (length + 1)));
    sum += (*w)[j];
  }
  return sum;
}

int HalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace

// Step-up recursion: a_i[m] = a_{i-1}[m] + k_i a_{i-1}[i-m] and a_i[i] = k_i, and `a` needs p + 1
// entries. For k = {0.5, 0.2}, step 1 gives a = {1, 0.5}. Step 2 gives a[1] = 0.5 + 0.2 * 0.5 =
// 0.6, so a = {1, 0.6, 0.2}.
void ArTool::ReflectionToLpc(const double* k, int p, double* a) {
  a[0] = 1.0;
  if (p <= 0) return;
  std::vector<double> previous(p + 1, 0.0);
  previous[0] = 1.0;
  for (int i = 1; i <= p; ++i) {
    a[i] = k[i - 1];
    for (int m = 1; m < i; ++m) a[m] = previous[m] + k[i - 1] * previous[i - m];
    for (int m = 1; m <= i; ++m) previous[m] = a[m];
  }
}

double ArTool::Rms(const double* x, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / n);
}

double ArTool::WeightedRms(const double* w, double norm, const double* x,
                           int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += w[i] * x[i] * x[i];
  return std::sqrt(sum / norm);
}

// Polar method: scales the upper bits of two NoiseRand draws to u and v, rejects pairs outside the
// unit circle and keeps one normal deviate per accepted pair.
void ArTool::GaussianNoise(int n, double* x) {
  NoiseSrand(kNoiseSeed);
  for (int i = 0; i < n; ++i) {
    double u;
    double v;
    double s;
    do {
      const int r1 = NoiseRand() >> 16;
      const int r2 = NoiseRand() >> 16;
      u = 2 * (r1 / 32767.0 - 0.5);
      v = 2 * (r2 / 32767.0 - 0.5);
      s = u * u + v * v;
    } while (s >= 1);
    x[i] = u * std::sqrt(-2 * std::log(s) / s);
  }
}

// Coefficients start at k_from and grow by a fixed step per sample, reaching k_to exactly on the
// last sample; with count 1 only k_from is used. `state` carries the backward errors between
// calls, so consecutive segments join without a restart.
bool ArTool::LatticeSynthesize(const double* in, int count,
                               const double* k_from, const double* k_to,
                               int p, double* state, double* out) {
  std::vector<double> c(k_from, k_from + p);
  std::vector<double> delta(p, 0.0);
  if (count > 1) {
    for (int j = 0; j < p; ++j) delta[j] = (k_to[j] - k_from[j]) / (count - 1);
  }
  // b_s lives in state[p - 1 - s].
  for (int t = 0; t < count; ++t) {
    double f = in[t];
    // Goes from stage p down to 1. Stage s reads b_{s-1} from state[p - s] before stage s - 1
    // overwrites that slot with the new b_{s-1}. b_p is never stored, since nothing reads it.
    for (int s = p; s >= 1; --s) {
      const double b_previous = state[p - s];  // b_{s-1}
      f -= c[s - 1] * b_previous;
      if (s <= p - 1) state[p - 1 - s] = b_previous + c[s - 1] * f;
    }
    if (p > 0) state[p - 1] = f;
    out[t] = f;
    for (int j = 0; j < p; ++j) c[j] += delta[j];
  }
  return true;
}

bool ArTool::AnalyzeLpc(const double* signal, const int* marks,
                        int signal_length, int window_length, int order,
                        int mark_count, double* lpc, double* rms,
                        double* reflection) {
  const int w_length = window_length;
  std::vector<double> window;
  const double window_sum = HannWindow(w_length, &window);
  // h is half the window rounded up, so mark m uses samples m - h + 1 through m - h + w_length;
  // for w_length 400 and mark 1000 that is 801 to 1200.
  const int h = HalfUp(w_length / 2.0);
  std::vector<double> scratch_lpc(order + 1);
  std::vector<double> scratch_reflection(order);
  std::vector<double> v(w_length);
  std::vector<double> e(w_length);
  std::vector<double> r(order + 1);
  bool all_inside = true;
  for (int i = 0; i < mark_count; ++i) {
    double* a = lpc != nullptr ? lpc + i * (order + 1) : scratch_lpc.data();
    double* k = reflection != nullptr ? reflection + i * order
                                      : scratch_reflection.data();
    const int start = marks[i] - h;
    // Keeps the first sample at index 0 or later and the last one below signal_length. A mark too
    // near either end gets a flat predictor, zero reflection coefficients and a false return.
    if (start < -1 || start + w_length >= signal_length) {
      a[0] = 1.0;
      for (int j = 1; j <= order; ++j) a[j] = 0.0;
      for (int j = 0; j < order; ++j) k[j] = 0.0;
      all_inside = false;
      continue;
    }
    const double* s = signal + start + 1;
    double energy = 0;
    for (int j = 0; j < w_length; ++j) {
      v[j] = window[j] * s[j];
      energy += window[j] * s[j] * s[j];
    }
    double mean = 0;
    for (int j = 0; j < w_length; ++j) {
      e[j] = v[j] - kPreEmphasis * (j > 0 ? v[j - 1] : 0.0);
      mean += e[j];
    }
    mean /= w_length;
    rms[i] = std::sqrt(energy / window_sum);
    for (int j = 0; j < w_length; ++j) e[j] -= mean;
    Autocorrelation(e.data(), w_length, order, r.data());
    LevinsonDurbin(order, r.data(), a, k);
    bool limited = false;
    // A reflection coefficient of 1 or more is pulled to 0.999, and `a` is rebuilt from the
    // clamped values only when the caller asked for lpc.
    for (int j = 0; j < order; ++j) {
      if (k[j] >= 1.0) {
        k[j] = 0.999;
        limited = true;
      }
    }
    if (limited && lpc != nullptr) ReflectionToLpc(k, order, a);
  }
  return all_inside;
}

bool ArTool::SynthesizeNoise(int n, const int* marks, const double* reflection,
                             const double* target_rms, int sample_rate,
                             int order, int mark_count,
                             std::vector<double>* out) {
  // n must equal the span of the marks including both ends: marks {100, 180, 260} need n = 161.
  // Otherwise out stays all zeros and false is returned.
  out->assign(n > 0 ? n : 0, 0.0);
  if (mark_count < 1 || n != marks[mark_count - 1] - marks[0] + 1) {
    return false;
  }
  const int half = HalfUp(0.01 * sample_rate);
  const int w_length = 2 * half;
  std::vector<double> window;
  const double window_sum = HannWindow(w_length, &window);
  const int total = n + w_length;
  std::vector<double> x(total);
  GaussianNoise(total, x.data());
  std::vector<double> y(total, 0.0);
  std::vector<double> state(order, 0.0);
  const double* first_row = reflection;
  const double* last_row = reflection + (mark_count - 1) * order;
  // Fills y[0..half] with the first mark's coefficients. Mark i - 1 sits at y[half + marks[i-1] -
  // marks[0]], and each loop segment covers the d samples after it through mark i. The last call
  // fills the trailing half, so the parts tile all n + 2 * half samples.
  LatticeSynthesize(x.data(), half + 1, first_row, first_row, order,
                    state.data(), y.data());
  for (int i = 1; i < mark_count; ++i) {
    const int d = marks[i] - marks[i - 1];
    const int at = half + marks[i - 1] - marks[0] + 1;
    LatticeSynthesize(x.data() + at, d, reflection + (i - 1) * order,
                      reflection + i * order, order, state.data(),
                      y.data() + at);
  }
  LatticeSynthesize(x.data() + half + n, half, last_row, last_row, order,
                    state.data(), y.data() + half + n);
  // Undoes the analysis pre-emphasis: y[t] += 0.96 y[t - 1] inverts e[t] = v[t] - 0.96 v[t - 1].
  for (int t = 1; t < total; ++t) y[t] += kPreEmphasis * y[t - 1];
  std::vector<double> gains(mark_count);
  for (int i = 0; i < mark_count; ++i) {
    const double measured = WeightedRms(window.data(), window_sum,
                                        y.data() + (marks[i] - marks[0]),
                                        w_length);
    gains[i] = target_rms[i] / measured;
  }
  y[half] *= gains[0];
  for (int i = 1; i < mark_count; ++i) {
    const int d = marks[i] - marks[i - 1];
    double* segment = y.data() + half + marks[i - 1] - marks[0] + 1;
    // The gain ramps linearly from gains[i - 1] on the sample after mark i - 1 to gains[i] on mark
    // i itself; y[half] is the first mark and is scaled alone above.
    for (int j = 0; j < d; ++j) {
      segment[j] *= gains[i - 1] + (gains[i] - gains[i - 1]) * j / (d - 1);
    }
  }
  for (int j = 0; j < n; ++j) (*out)[j] = y[half + j];
  return true;
}

bool ArTool::AnalyzeFrame(const std::vector<float>& wave, int first, int last,
                          float period, float sample_rate, float* energy,
                          std::vector<float>* envelope) {
  const int n = last - first + 1;
  if (n == 0) {
    LYRRA_LOG_DEBUG("Bad frame size (= %d)\n", n);
    return false;
  }
  if (first < 0 || n < 0 || last >= static_cast<int>(wave.size())) {
    LYRRA_LOG_DEBUG(
        "speech frame exceeds wave size (first sample = %d, last_sample = %d)",
        first, last);
    return false;
  }
  // Only 1024 and 2048 are accepted below, so n must lie between 257 and 1024: n = 256 gives 512
  // and is rejected, n = 257 gives 1024.
  const unsigned fft_size = NextPowerOfTwo(2 * static_cast<unsigned>(n));
  std::vector<float> x(wave.begin() + first, wave.begin() + last + 1);

  std::vector<float> window(n);
  float window_sum = 0;
  for (int j = 0; j < n; ++j) {
    window[j] = static_cast<float>(
        0.5 * (1 - std::cos(2 * kPi * (j + 1) / (n + 1))));
    window_sum += window[j];
  }
  float weighted = 0;
  for (int j = 0; j < n; ++j) weighted += x[j] * x[j] * window[j];
  *energy = weighted / window_sum;

  float lag_sum = 0;
  float power = 0;
  for (int j = 1; j < n; ++j) {
    lag_sum += x[j] * x[j - 1];
    power += x[j] * x[j];
  }
  const float a = lag_sum / power;
  for (int j = n - 1; j >= 0; --j) {
    const float previous = j > 0 ? x[j - 1] : 0.0f;
    x[j] = (x[j] - a * previous) * window[j];
  }

  if (fft_size != 1024 && fft_size != 2048) {
    LYRRA_LOG_DEBUG("fft size %d is not supported", fft_size);
    return false;
  }
  x.resize(fft_size, 0.0f);
  const int bins = fft_size / 2;
  std::vector<float> spectrum(fft_size);
  if (fft_size == 1024) {
    RealFft1024(x.data(), spectrum.data());
  } else {
    RealFft2048(x.data(), spectrum.data());
  }
  spectrum[1] = 0.0f;
  std::vector<float> log_amplitude(bins);
  const float log_n = static_cast<float>(std::log(static_cast<double>(n)));
  for (int k = 0; k < bins; ++k) {
    const double re = spectrum[2 * k];
    const double im = spectrum[2 * k + 1];
    const double omega = k * kPi / bins;
    // emphasis is |1 - a e^{-i omega}|^2, the power response of the pre-emphasis, so subtracting
    // half its log removes the tilt it added; log n scales out the frame length.
    const double emphasis = (1 - a * std::cos(omega)) * (1 - a * std::cos(omega)) +
                            (a * std::sin(omega)) * (a * std::sin(omega));
    log_amplitude[k] = static_cast<float>(0.5 * std::log(re * re + im * im)) -
                       log_n;
    log_amplitude[k] -= static_cast<float>(0.5 * std::log(emphasis));
  }

  const float bin_width = sample_rate / fft_size;
  const float f0 = sample_rate / period;
  const float nyquist = 0.5f * sample_rate;
  std::vector<float> positions = {0.0f};
  std::vector<float> values = {0.0f};
  const float* amp = log_amplitude.data();
  // At 16000 Hz with fft_size 1024 the bin width is 15.625 Hz. A period of 100 gives f0 = 160 Hz,
  // the first center rounds to bin 10 (156.25 Hz) and the interval spans bins 5 to 15. Each next
  // center is f0 above the found peak.
  float frequency = std::lround(f0 / bin_width) * bin_width;
  while (frequency < nyquist) {
    int lo = static_cast<int>(std::lround((frequency - 0.5f * f0) / bin_width));
    int hi = static_cast<int>(std::lround((frequency + 0.5f * f0) / bin_width));
    if (lo >= bins - 1) break;
    if (lo < 0) lo = 0;
    if (hi > bins - 2) hi = bins - 2;
    float best = -std::numeric_limits<float>::infinity();
    int index = -1;
    for (int j = lo; j <= hi; ++j) {
      if (j >= 1 && j + 1 < bins && amp[j] > amp[j - 1] &&
          amp[j] > amp[j + 1] && amp[j] > best) {
        best = amp[j];
        index = j;
      }
    }
    if (index < 0) {
      // Without a local maximum, takes the largest value in the middle half of the interval,
      // dropping a quarter of its width at each end.
      const int q = (hi + 1 - lo) / 4;
      for (int j = lo + q; j <= hi - q; ++j) {
        if (amp[j] > best) {
          best = amp[j];
          index = j;
        }
      }
    }
    // No bin at all (every amplitude -inf or NaN): the count check below
    // rejects the frame.
    if (index < 0) break;
    values.push_back(best);
    positions.push_back(static_cast<float>(index));
    const float next = index * bin_width + f0;
    // A fundamental below about one bin would find the same peak forever.
    if (!(next > frequency)) break;
    frequency = next;
  }
  // Anchors at bin 0 and bin `bins` let the interpolators span the whole range: the top copies the
  // last peak and the bottom sits a fixed amount below the first one.
  positions.push_back(static_cast<float>(bins));
  values.push_back(values.back());
  values[0] = values[1] - 1.381551f;

  // count leaves out the two anchors; with f0 160 Hz and nyquist 8000 Hz, 50 peaks are expected
  // and 40 to 60 accepted.
  const int count = static_cast<int>(positions.size()) - 2;
  const int expected = static_cast<int>(nyquist / f0);
  if (count < 0.8f * nyquist / f0) {
    LYRRA_LOG_DEBUG("found too few quasi-harmonics (expected %d, found %d)\n",
                    expected, count);
    return false;
  }
  if (count > 1.2f * nyquist / f0) {
    LYRRA_LOG_DEBUG("found too many quasi-harmonics (expected %d, found %d)\n",
                    expected, count);
    return false;
  }

  InterpolatorSplines spline;
  InterpolatorLinear linear;
  if (!spline.Initialize(positions, values) ||
      !linear.Initialize(positions, values)) {
    return false;
  }
  // Spline below 2000 Hz, linear above 2500 Hz and a linear crossfade between; at a 15.625 Hz bin
  // width those are bins 128 and 160.
  const int b1 = static_cast<int>(std::lround(2000.0f / bin_width));
  const int b2 = static_cast<int>(std::lround(2500.0f / bin_width));
  for (int k = 0; k < bins; ++k) {
    const float position = static_cast<float>(k);
    if (k < b1) {
      log_amplitude[k] = spline.Interpolate(position);
    } else if (k < b2) {
      const float t = static_cast<float>(k - b1) / (b2 - b1);
      log_amplitude[k] = t * linear.Interpolate(position) +
                         (1 - t) * spline.Interpolate(position);
    } else {
      log_amplitude[k] = linear.Interpolate(position);
    }
  }
  *envelope = log_amplitude;
  return true;
}

// Copies the highest set bit of n - 1 into every lower bit and adds one: 600 gives 599, then 1023,
// then 1024. A power of two returns itself and 0 returns 1.
unsigned ArTool::NextPowerOfTwo(unsigned n) {
  if (n == 0) return 1;
  --n;
  n |= n >> 1;
  n |= n >> 2;
  n |= n >> 4;
  n |= n >> 8;
  n |= n >> 16;
  return n + 1;
}

}  // namespace lyrra
}  // namespace speech
