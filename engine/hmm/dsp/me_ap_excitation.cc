/*
 * Produces the mixed excitation one frame at a time. Initialize precomputes per-bin tables: a
 * warped frequency axis, a crossfade ramp, a Gaussian smoothing spectrum, high-pass weights around
 * the noise corner and a grain window. Generate maps each sample to a frame, builds one random
 * phase for the whole utterance and writes frame 0. GenerateFrame runs the pulse loop up to the
 * frame end and adds 1 ms blocks of Gaussian noise in unvoiced frames. It then emits shift samples
 * from the middle of the running buffers and slides them left by shift. Positions count absolute
 * samples, while offsets are relative to the current window and drop by shift each frame.
 */
#include "engine/hmm/dsp/me_ap_excitation.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr double kTwoPi = 6.28318530717958647692;

// Every draw advances the shared noise source, the same state that NoiseSrand resets.
float Uniform() { return (NoiseRand() >> 16) / 32767.0f; }

int Floor(float x) { return static_cast<int>(std::floor(x)); }
// Rounds halves upward: Round(2.5) = 3 and Round(-0.5) = 0.
int Round(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// Symmetric Hann window of n points without zero end points.
float Hann(int i, int n) {
  // For n = 3 the values are 0.5, 1, 0.5, because the window spans n + 1 intervals.
  return 0.5f * (1 - std::cos(2 * kPi * (i + 1) / (n + 1)));
}

}  // namespace

// 8000 Hz falls to the default and gives 0. Initialize accepts that rate, and CheckReady then
// refuses the size.
unsigned DspApFFTSize(int sample_rate) {
  switch (sample_rate) {
    case 16000:
      return 512;
    case 22050:
    case 44100:
      return 2048;
    default:
      LYRRA_LOG_ERROR("No matching DspApFFTSize for stated sample_rate");
      return 0;
  }
}

MeApExcitation::MeApExcitation(int sample_rate)
    : fft_size_(DspApFFTSize(sample_rate)),
      sample_rate_(sample_rate),
      bin_radians_(fft_size_ == 0 ? 0.0f
                                  : 2 * kPi * sample_rate / fft_size_),
      seed_(kNoiseSeed) {
  NoiseSrand(kNoiseSeed);
}

bool MeApExcitation::Initialize(bool flag) {
  if (sample_rate_ != 16000 && sample_rate_ != 8000 && sample_rate_ != 22050 &&
      sample_rate_ != 44100) {
    LYRRA_LOG_ERROR(
        "Sample rate not supported (Supported rates: 8000, 16000, 22050, "
        "44100)");
    return false;
  }
  const unsigned n = fft_size_;
  fft_work_.Resize(n);
  // converter_ keeps a raw pointer to bands_. Because it is declared after bands_, it is destroyed
  // first.
  bands_ = std::make_unique<ApBands>(sample_rate_);
  if (!bands_->Initialize(flag)) return false;
  converter_ = std::make_unique<AperiodicityConverter>(n, sample_rate_,
                                                       bands_.get());
  grain_.assign(n, 0.0f);
  pulse_spectrum_.Resize(n);
  noise_spectrum_.Resize(n);
  pulse_shape_.Resize(n);
  shift_phase_.Resize(n);

  const int h = n / 2;
  const float rate = static_cast<float>(sample_rate_);
  warped_axis_.assign(n, 0.0f);
  crossfade_ramp_.assign(n, 0.0f);
  grain_window_.assign(n, 0.0f);
  highpass_weight_.assign(h + 1, 0.0f);
  std::vector<float> gaussian(n);
  float gaussian_sum = 0;
  for (unsigned k = 0; k < n; ++k) {
    // t runs from -1 at k = 0 to just under 1. r equals -tanh(7.5 t), so the axis is pi * (t -
    // tanh(7.5 t)) less a tiny multiple of t.
    const float t = 2.0f * (static_cast<int>(k) - h) / n;
    const float e = std::exp(15 * t);
    const float r = (1 - e) / (1 + e);
    warped_axis_[k] = kPi * (t + r - t * 5.96046448e-7f);
    // Logistic ramp centred on bin h + 1 with slope 40 / n: near 0 in the lower half and near 1 in
    // the upper half.
    crossfade_ramp_[k] =
        1 / (1 + std::exp(-40.0f * (static_cast<int>(k) - h - 1) / n));
    // y is the bin's distance from h + 1 in Hz, divided by the 70 Hz bandwidth. At 16 kHz one bin
    // is 31.25 Hz, so y = 1 about 2.24 bins out.
    const float y = (static_cast<int>(k) - h - 1) * rate /
                    (n * smoothing_bandwidth_hz_);
    gaussian[k] = std::exp(-(kPi / 4) * y * y);
    gaussian_sum += gaussian[k];
  }
  // Bin 0 gets no delay, so its shift phase is exactly 1 for every tau.
  if (n > 0) warped_axis_[0] = 0;
  ComplexBuffer smoothing;
  smoothing.Resize(n);
  for (unsigned j = 0; j < n; ++j) {
    // Rotating by h + 1 puts the kernel peak at index 0. The kernel is symmetric there (index j
    // and n - j read h+1+j and h+1-j), so its spectrum is real. Dividing by the sum gives unit DC
    // gain.
    smoothing.data[2 * j] = gaussian[(j + h + 1) % n] / gaussian_sum;
  }
  if (n > 0) ForwardFft(smoothing, n);
  smoothing_spectrum_.assign(n, 0.0f);
  for (unsigned k = 0; k < n; ++k) smoothing_spectrum_[k] = smoothing.data[2 * k];
  for (int k = 0; k <= h && n > 0; ++k) {
    // Logistic weight of 0.5 at 4000 Hz with a 300 Hz scale, where k * rate / n is the frequency
    // of bin k.
    highpass_weight_[k] =
        1 / (1 + std::exp((noise_corner_hz_ - k * rate / n) / 300));
  }
  // A Hann window squashed by a logistic centred at 0.3, which flattens the middle and steepens
  // the edges. Only the first h points are computed, and the mirror fills the rest.
  for (int i = 0; i < h; ++i) {
    const float w = Hann(i, n);
    grain_window_[i] = 1 / (1 + std::exp(-23 * (w - 0.3f)));
    grain_window_[n - 1 - i] = grain_window_[i];
  }
  initialized_ = true;
  return true;
}

void MeApExcitation::Reset() {
  pulse_buffer_.clear();
  noise_buffer_.clear();
  sample_frame_.clear();
  frame_start_.clear();
  // The next Generate resizes the emptied buffers, which zero-fills them.
  random_phase_.Fill(random_phase_.size, 0.0f);
}

bool MeApExcitation::CheckReady(int shift) const {
  if (!initialized_) {
    LYRRA_LOG_ERROR("MeApExcitation not initialised");
    return false;
  }
  const unsigned n = fft_size_;
  // A size of 0 from an unknown rate stops here.
  if (n != 256 && n != 512 && n != 1024 && n != 2048) {
    LYRRA_LOG_ERROR("me_ap_syn: nfft can only be 256, 512, 1024");
    return false;
  }
  // A frame is read from the second half of the noise buffer.
  if (shift < 1 || shift > static_cast<int>(n / 2)) {
    LYRRA_LOG_ERROR("MeApExcitation: frame shift %d outside 1 .. %u", shift,
                    n / 2);
    return false;
  }
  return true;
}

// Polar method: pairs are redrawn until they fall inside the unit circle. Only one of the two
// normal deviates is used, and it is scaled to the given variance.
float MeApExcitation::Gaussian(float variance) const {
  float e;
  float s;
  do {
    e = 2 * Uniform() - 1;
    const float e2 = 2 * Uniform() - 1;
    s = e * e + e2 * e2;
  } while (s >= 1);
  return e * std::sqrt(-2 * std::log(s) / s) * std::sqrt(variance);
}

float MeApExcitation::PulseF0(const float* f0s, int num_frames, int frame,
                              float position) const {
  // Unvoiced frames use 200 Hz, so their pulses still advance.
  float f = f0s[frame] != 0 ? f0s[frame] : 200.0f;
  const int last_sample = static_cast<int>(sample_frame_.size()) - 1;
  // Looks one period ahead. At 100 Hz from position 160 with shift 80, s = 320 lands in frame m =
  // 5 and middle = (5 + 2) / 2 = 3. The midpoint's F0 is taken only when both it and the
  // look-ahead frame are voiced.
  const int s = std::min(Floor(position + sample_rate_ / f + 0.5f), last_sample);
  const int m = std::min(Floor(sample_frame_[s] + 0.5f), num_frames - 1);
  const int middle = (m + frame) / 2;
  if (f0s[m] > 0 && f0s[middle] > 0) f = f0s[middle];
  // The 40 Hz floor caps the period at rate / 40, which is 400 samples at 16 kHz.
  return std::max(f, 40.0f);
}

void MeApExcitation::BuildRandomPhase() {
  const unsigned n = fft_size_;
  const int h = n / 2;
  random_phase_.Fill(n, 0.0f);
  float* x = random_phase_.data.data();
  // Zero-centred random values weighted by the high-pass curve, so bins well below 4 kHz get
  // almost none.
  for (int k = 0; k <= h; ++k) x[2 * k] = 4 * (Uniform() - 0.5f) * highpass_weight_[k];
  // mirror_ holds h-1 down to 1, so bin h+1 copies bin h-1 and x[k] = x[n-k] throughout.
  for (unsigned k = h + 1; k < n; ++k) x[2 * k] = x[2 * mirror_[k - h - 1]];
  ForwardFft(random_phase_, fft_work_, n);
  for (unsigned k = 0; k < n; ++k) {
    // Multiplying spectra circularly convolves the random values with the Gaussian kernel,
    // smoothing them over about 70 Hz.
    x[2 * k] *= smoothing_spectrum_[k];
    x[2 * k + 1] *= smoothing_spectrum_[k];
  }
  InverseFft(random_phase_, fft_work_, n);
  const float gain = std::sqrt(n * smoothing_bandwidth_hz_ / sample_rate_) *
                     group_delay_ms_ * bin_radians_ / 1000;
  std::vector<float> y(n);
  for (int k = 0; k <= h; ++k) y[k] = x[2 * k] * gain;
  for (unsigned k = h + 1; k < n; ++k) y[k] = y[n - k];
  std::vector<float> c(n);
  c[0] = y[0];
  // A running sum of the smoothed values less y[0] integrates the random group delay into a phase
  // per bin.
  for (unsigned j = 1; j < n; ++j) c[j] = c[j - 1] + y[j] - y[0];
  const float a = c[n - 1] + c[1];
  // The end value is reduced modulo 2 pi toward zero, so it keeps its sign.
  const float r = static_cast<float>(a - kTwoPi * std::trunc(a / kTwoPi));
  for (unsigned k = 0; k < n; ++k) {
    // The ramp applies the wrap correction r - 2 pi mostly to the upper bins, taking the phase
    // from -c[k] low to -c[k] + r - 2 pi high.
    const float phi =
        crossfade_ramp_[k] * (r - static_cast<float>(kTwoPi)) - c[k];
    x[2 * k] = std::cos(phi);
    x[2 * k + 1] = std::sin(phi);
  }
}

void MeApExcitation::NoiseBurst(float period) {
  const unsigned n = fft_size_;
  // d is the period in seconds. g normalises the energy of the 10 ms exponential decay over one
  // period: for a 160-sample period at 16 kHz, d = 0.01 and g = sqrt(2 / (1 - e^-2)), about 1.52.
  const float d = period / sample_rate_;
  const int length = Floor(period + 0.5f);
  const float g = std::sqrt((2 * d / 0.01f) / (1 - std::exp(-2 * d / 0.01f)));
  // Reseeding gives every burst of the same length the same draws.
  NoiseSrand(kNoiseSeed);
  std::vector<float> v(length);
  float mean = 0;
  for (int i = 0; i < length; ++i) {
    v[i] = 3 * (Uniform() - 0.5f);
    mean += v[i];
  }
  // Removing the mean makes the burst zero-mean before the decay is applied.
  if (length > 0) mean /= length;
  noise_spectrum_.Fill(n, 0.0f);
  float* b = noise_spectrum_.data.data();
  // A burst longer than the FFT size is cut at n samples.
  for (int i = 0; i < length && i < static_cast<int>(n); ++i) {
    b[2 * i] = std::exp(-(i / static_cast<float>(sample_rate_)) / 0.01f) * g *
               (v[i] - mean);
  }
  ForwardFft(noise_spectrum_, fft_work_, n);
}

void MeApExcitation::AddGrain(float period,
                              const std::vector<float>& noise_gain,
                              const std::vector<float>& pulse_gain) {
  const int n = fft_size_;
  const int h = n / 2;
  const int length = Floor(period + 0.5f);
  pulse_shape_.Fill(n, 0.0f);
  float* p = pulse_shape_.data.data();
  float sum = 0;
  for (int j = 0; j < length && j < n; ++j) {
    // j = 0 sits near the window peak, and larger j falls toward the edges of a 2 * length window.
    const float w = Hann(length - j, 2 * length);
    p[2 * j] = w;
    sum += w;
    // Each lag j >= 1 is also written at n - j, so the shape is circularly symmetric about sample
    // 0.
    if (j >= 1) {
      p[2 * (n - j)] = w;
      sum += w;
    }
  }
  // The shape is normalised to sum -1, and adding 1 at sample 0 makes the pulse sum to zero, which
  // leaves the grain with no DC.
  for (int k = 0; k < n; ++k) p[2 * k] = -p[2 * k] / sum;
  p[0] += 1;
  ForwardFft(pulse_shape_, fft_work_, n);

  const float* r = random_phase_.data.data();
  const float* s = shift_phase_.data.data();
  float* ps = pulse_spectrum_.data.data();
  float* ns = noise_spectrum_.data.data();
  // Bins 0 .. h-1 are computed here, and each result's conjugate is written into bin n-1-k.
  for (int k = 0; k < h; ++k) {
    // 2 b P R S
    const float pr = p[2 * k] * r[2 * k] - p[2 * k + 1] * r[2 * k + 1];
    const float pi = p[2 * k] * r[2 * k + 1] + p[2 * k + 1] * r[2 * k];
    const float prs_r = pr * s[2 * k] - pi * s[2 * k + 1];
    const float prs_i = pr * s[2 * k + 1] + pi * s[2 * k];
    ps[2 * k] = 2 * pulse_gain[k] * prs_r;
    ps[2 * k + 1] = 2 * pulse_gain[k] * prs_i;
    // 2 a S B
    const float br = ns[2 * k];
    const float bi = ns[2 * k + 1];
    ns[2 * k] = 2 * noise_gain[k] * (s[2 * k] * br - s[2 * k + 1] * bi);
    ns[2 * k + 1] = 2 * noise_gain[k] * (s[2 * k] * bi + s[2 * k + 1] * br);
    ps[2 * (n - 1 - k)] = ps[2 * k];
    ps[2 * (n - 1 - k) + 1] = -ps[2 * k + 1];
    ns[2 * (n - 1 - k)] = ns[2 * k];
    ns[2 * (n - 1 - k) + 1] = -ns[2 * k + 1];
  }
  const float root = std::sqrt(period);
  // Noise is divided by sqrt(period) here and the whole grain is multiplied by sqrt(period) below.
  // The noise part is therefore unscaled and the pulse part grows with the period.
  for (int k = 0; k < 2 * n; ++k) ps[k] += ns[k] / root;
  InverseFft(pulse_spectrum_, fft_work_, n);
  // Rotating by h + 1 puts the grain's time zero at index h - 1.
  for (int m = 0; m < n; ++m) grain_[m] = ps[2 * ((m + h + 1) % n)];

  const int b0 = Round(pulse_offset_);
  const int size = static_cast<int>(pulse_buffer_.size());
  // The grain is clipped on both sides: a negative offset skips its first -b0 samples, and the
  // write stops at the end of the 2n-sample buffer.
  for (int m = std::max(0, -b0); m < n && b0 + m < size; ++m) {
    pulse_buffer_[b0 + m] += root * grain_window_[m] * grain_[m];
  }
}

void MeApExcitation::PulseLoop(const float* f0s, const ApMatrix& ap,
                               int shift, int num_frames, int f,
                               bool first_frame, float frame_end) {
  const unsigned n = fft_size_;
  const int last_frame = num_frames - 1;
  const int last_sample = static_cast<int>(sample_frame_.size()) - 1;
  for (;;) {
    pulse_sample_ = Round(pulse_position_);
    if (pulse_sample_ < 0 || pulse_sample_ > last_sample) return;
    // sample_frame_ counts frames from 1, so subtracting 1 gives the row index.
    pulse_frame_ = Round(sample_frame_[pulse_sample_]) - 1;
    // A pulse past the last frame has no F0 or aperiodicity row: the loop
    // below stops one pulse too late for the next call to start from.
    if (pulse_frame_ < 0 || pulse_frame_ > last_frame) return;
    const float period = sample_rate_ / PulseF0(f0s, num_frames, pulse_frame_,
                                                pulse_position_);
    // tau lies in [-0.5, 0.5]. The shift phase delays the grain by tau samples along the warped
    // axis, and tau == 0 skips the trigonometry.
    const float tau = pulse_position_ - pulse_sample_;
    float* s = shift_phase_.data.data();
    for (unsigned k = 0; k < n; ++k) {
      if (tau == 0) {
        s[2 * k] = 1;
        s[2 * k + 1] = 0;
      } else {
        s[2 * k] = std::cos(tau * warped_axis_[k]);
        s[2 * k + 1] = std::sin(tau * warped_axis_[k]);
      }
    }
    converter_->ComputeGains(ap.data + pulse_frame_ * ap.stride,
                             mirror_.data(), ap_type_);
    // A burst is made for every pulse, including unvoiced ones, so the noise source is reseeded
    // per pulse. Only voiced frames add a grain.
    NoiseBurst(period);
    if (f0s[pulse_frame_] != 0) {
      AddGrain(period, converter_->noise_gain(), converter_->pulse_gain());
    }
    pulse_position_ += period;
    pulse_offset_ += period;

    const int next_sample = std::min(Round(pulse_position_), last_sample);
    const float g = std::min(
        static_cast<float>(Round(sample_frame_[next_sample]) - 1),
        static_cast<float>(num_frames));
    const int g_frame = std::min(Round(g), last_frame);
    // An unvoiced pulse followed by voiced frames jumps to the first voiced frame's start, unless
    // that start lies a period or more behind. In a test, frame 4's pulse leaves position 448,
    // next = 5, start 370 >= 289. The offset becomes 80 * (5 - 4) + 370 / 5 = 154, using integer
    // division.
    if (f0s[pulse_frame_] == 0 && f0s[g_frame] > 0) {
      int next = pulse_frame_ + 1;
      while (next <= g && next <= last_frame && !(f0s[next] > 0)) ++next;
      next = std::min(next, last_frame);
      const int start = static_cast<int>(frame_start_[next]);
      if (start >= pulse_position_ - period + 1) {
        pulse_position_ = start;
        pulse_offset_ = shift * (next - f) + start / next;
      }
    }
    // Generate's loop ends once a pulse passes the first frame. Later calls stop at the frame end,
    // 10 + n samples before the total, or when the next pulse's frame reaches the last one.
    if (first_frame) {
      if (!(pulse_position_ < shift)) return;
    } else if (!(pulse_position_ < frame_end &&
                 pulse_position_ < total_samples_ - 10 - static_cast<int>(n) &&
                 std::ceil(g) < num_frames)) {
      return;
    }
  }
}

bool MeApExcitation::Generate(const float* f0s, const ApMatrix& ap, int shift,
                              int num_frames, float* out, bool /*flag*/) {
  if (!initialized_) {
    LYRRA_LOG_ERROR("MeApExcitation not initialised");
    return false;
  }
  // Reseeding here makes every utterance repeat exactly, whatever was drawn before.
  NoiseSrand(kNoiseSeed);
  seed_ = kNoiseSeed;
  if (!CheckReady(shift) || num_frames < 1) return false;
  const unsigned n = fft_size_;
  const int h = n / 2;
  mirror_.clear();
  for (int k = h - 1; k >= 1; --k) mirror_.push_back(k);
  // resize zero-fills only elements it adds. Reset empties the buffers so a new utterance starts
  // from zeros.
  pulse_buffer_.resize(2 * n, 0.0f);
  noise_buffer_.resize(n, 0.0f);
  // Example: 12 frames, shift 80 and n = 512 give 960 + 1537 = 2497 samples. The frame map runs
  // 0.2 s further, to 5697 samples.
  total_samples_ =
      static_cast<int>(num_frames * shift * time_scale_) + 3 * n + 1;
  const int frames_size = total_samples_ + Floor(0.2f * sample_rate_ + 0.5f);
  sample_frame_.resize(frames_size);
  end_sample_ = 0;
  bool found_end = false;
  for (int i = 0; i < frames_size; ++i) {
    sample_frame_[i] = static_cast<float>(i) / shift / time_scale_ + 1;
    // end_sample_ is the first sample mapped past the last frame. For 12 frames of 80 it is 881,
    // since 881 / 80 + 1 > 12.
    if (!found_end && sample_frame_[i] > num_frames) {
      end_sample_ = i;
      found_end = true;
    }
  }
  frame_start_.resize(num_frames);
  // Integer division: (881 + 12) / 12 = 74, so frame 5 starts at 370.
  const int step = (end_sample_ + num_frames) / num_frames;
  for (int j = 0; j < num_frames; ++j) frame_start_[j] = static_cast<float>(j * step);
  BuildRandomPhase();

  pulse_position_ = 0;
  pulse_offset_ = 0;
  pulse_sample_ = 0;
  PulseLoop(f0s, ap, shift, num_frames, 0, true, 0);

  noise_position_ = 0;
  noise_frame_ = 0;
  const float q = sample_rate_ / 1000.0f;
  // An unvoiced frame 0 gets one millisecond of variance-2 noise, 16 samples at 16 kHz, at the
  // buffer middle.
  if (f0s[0] == 0) {
    for (int i = 0; i < static_cast<int>(q); ++i) {
      noise_buffer_[h + i] += Gaussian(2.0f);
    }
  }
  noise_offset_ = q;
  noise_position_ += q;
  // sample_frame_[0] is 1, so the noise starts in frame 0.
  noise_frame_ = std::min(Round(sample_frame_[0]) - 1, num_frames);

  const bool past_end = h + shift >= total_samples_;
  for (int i = 0; i < shift; ++i) {
    // Output starts at index h, the middle of both running buffers. Generate does not slide them.
    out[i] = past_end ? 0.0f : noise_buffer_[h + i] + pulse_buffer_[h + i];
  }
  return true;
}

bool MeApExcitation::GenerateFrame(const float* f0s, const ApMatrix& ap,
                                   int shift, int num_frames, int f,
                                   float* out, bool silent) {
  if (!CheckReady(shift)) return false;
  const int n = fft_size_;
  const int h = n / 2;
  if (sample_frame_.empty() || num_frames < 1) return false;
  // Frame f ends at sample (f + 1) * shift.
  const float frame_end = static_cast<float>((f + 1) * shift);
  if (!silent && pulse_position_ < frame_end &&
      pulse_position_ < total_samples_ - 10 - n) {
    PulseLoop(f0s, ap, shift, num_frames, f, false, frame_end);
  }
  const float q = sample_rate_ / 1000.0f;
  const int q_samples = static_cast<int>(q);
  const float variance = silent ? 0.001f : 2.0f;
  const float start = noise_position_;
  const int last_sample = static_cast<int>(sample_frame_.size()) - 1;
  // Noise advances in 1 ms steps and is added only in unvoiced frames. Each block is placed
  // relative to this call's start, from index h, and is cut at the end of the n-sample buffer.
  while (noise_position_ < frame_end &&
         pulse_position_ < total_samples_ - 10 - n &&
         noise_frame_ < num_frames) {
    const int i0 = Round(noise_position_);
    if (i0 > last_sample) break;
    if (f0s[noise_frame_] == 0 && q_samples > 0) {
      const int base = Round(i0 + noise_offset_ - start);
      for (int i = 0; i < q_samples; ++i) {
        const int index = base + i + h;
        if (index >= n) break;
        const float sample = Gaussian(variance);
        if (index >= 0) noise_buffer_[index] += sample;
      }
    }
    noise_position_ += q;
    // The frame is read at the step's start sample and capped at num_frames, which ends the loop
    // after the last frame.
    noise_frame_ = std::min(Round(sample_frame_[i0]) - 1, num_frames);
  }
  noise_offset_ += noise_position_ - start;

  const bool past_end = (f - 1) * shift + h + shift >= total_samples_;
  for (int i = 0; i < shift; ++i) {
    out[i] = past_end ? 0.0f : noise_buffer_[h + i] + pulse_buffer_[h + i];
  }
  // Sliding both buffers left by shift and zeroing the tail moves the window one frame. The
  // offsets drop by shift to stay relative to it.
  std::copy(pulse_buffer_.begin() + shift, pulse_buffer_.end(),
            pulse_buffer_.begin());
  std::fill(pulse_buffer_.end() - shift, pulse_buffer_.end(), 0.0f);
  std::copy(noise_buffer_.begin() + shift, noise_buffer_.end(),
            noise_buffer_.begin());
  std::fill(noise_buffer_.end() - shift, noise_buffer_.end(), 0.0f);
  noise_offset_ -= shift;
  pulse_offset_ -= shift;
  return true;
}

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech
