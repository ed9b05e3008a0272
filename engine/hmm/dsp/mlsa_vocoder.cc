/*
 * Turns frames of spectral coefficients plus excitation into 16-bit samples. Initialize chooses
 * the mode from the stage and allocate_filter and sizes one float block. The first ProcessFrame
 * splits that block into the current coefficients c_, the next frame's cc_, the per-step
 * increments cinc_ and the filter memory d_, and prepares the first frame. Each FilterFrame
 * prepares the next frame (or converts it to lattice targets), steps from the current values
 * toward it while filtering frame_period samples, then makes it current. Every sample passes
 * through Finish.
 */
#include "engine/hmm/dsp/mlsa_vocoder.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Pade coefficients of the MLSA filter, order 5 (the only one used).
const float kPade5[6] = {1.0f,         0.499939114f,  0.110709801f,
                         0.0136998398f, 0.000956485281f, 3.04172099e-05f};
constexpr int kPadeOrder = 5;

// Largest static width the fixed-point LSP conversion serves.
constexpr int kMaxFixedPointWidth = 35;

// One sample through a warped delay line of the second MLSA stage: e[0] takes the input, e[1] its
// warped form, and taps 2 .. m are updated and weighted by b. The update reads e[m + 1], which the
// closing shift fills, so e needs m + 2 floats.
float Fir(float u, const float* b, int m, float a, float aa, float* e) {
  if (m <= 1) return 0;
  float y = 0;
  e[0] = u;
  e[1] = aa * e[0] + a * e[1];
  for (int k = 2; k <= m; ++k) {
    e[k] += a * (e[k + 1] - e[k - 1]);
    y += e[k] * b[k];
  }
  for (int k = m + 1; k > 1; --k) e[k] = e[k - 1];
  return y;
}

}  // namespace

bool MlsaVocoder::Initialize(const MlsaVocoderParams& params, int order,
                             int sample_rate, int frame_period, int stage,
                             bool allocate_filter) {
  if (order < 1 || frame_period < 1 || stage < 0) {
    LYRRA_LOG_ERROR(
        "MlsaVocoder: invalid order %d, frame period %d or stage %d", order,
        frame_period, stage);
    return false;
  }
  sample_rate_ = static_cast<float>(sample_rate);
  stage_ = stage;
  // Any non-zero stage means LSP input and the Mglsadf cascade.
  lsp_mode_ = stage != 0;
  frame_period_ = frame_period;
  work_.Release();
  work_.gamma = params.gamma;
  work_.stage = stage;
  work_.impulse_length = 96;
  interpolation_period_ = 1;
  pade_order_ = kPadeOrder;
  lattice_mode_ = params.mcep_wlf;
  order_ = order;
  const int m = order;
  if (lsp_mode_) {
    // Three coefficient rows of m + 1 plus one memory row per stage, e.g. m = 24 and stage 3 give
    // 25 × 6 = 150 floats.
    block_.assign(static_cast<size_t>(m + 1) * (stage + 3), 0.0f);
    lattice_mode_ = false;
    has_filter_ = true;
  } else if (allocate_filter) {
    // Three coefficient rows plus the Mlsadf memory of 6 + 6 + 5(m + 2) + 6 = 5m + 28 floats; m =
    // 24 gives 75 + 148 = 223.
    block_.assign(8 * m + 31, 0.0f);
    has_filter_ = true;
    if (lattice_mode_) {
      lattice_.Init(params.wlf_filter_order, params.wlf_conversion_fft_order);
    }
  } else {
    block_.assign(3 * (m + 1), 0.0f);
    lattice_mode_ = false;
    has_filter_ = false;
  }
  c_ = cc_ = cinc_ = d_ = nullptr;
  // A negative primed_ makes the next ProcessFrame lay the pointers out afresh, so none point into
  // a block sized for an old order.
  primed_ = -1.0f;
  emphasis_.reset();
  emphasis_frames_ = nullptr;
  if (lsp_mode_) {
    work_.lsp_converter.Release();
    bool fixed = params.fast_lsp2lpc;
    // The static width is m + 1: order 39 gives 40 > 35 and falls back to floating point.
    if (fixed && m + 1 > kMaxFixedPointWidth) {
      LYRRA_LOG_WARNING(
          "Fixed point LSP conversion cannot be used for static order of %d. "
          "Switching to floating point.",
          m + 1);
      fixed = false;
    }
    work_.lsp_converter.set_fixed_point(fixed);
  }
  if (!equalizer_.Initialize(sample_rate_)) {
    LYRRA_LOG_ERROR("error during equalizer initialization: sampling rate = %d",
                    sample_rate);
    return false;
  }
  if (!compressor_.Initialize(params.dynamic_range_compression_type,
                              params.output_gain, sample_rate_)) {
    LYRRA_LOG_ERROR(
        "error during compressor initialization: algorithm = `%s`, gain = %f, "
        "sampling rate = %d",
        params.dynamic_range_compression_type.c_str(), params.output_gain,
        sample_rate);
    return false;
  }
  return true;
}

bool MlsaVocoder::InitializeFromParams(const MlsaVocoderParams& params,
                                       int order, bool allocate_filter) {
  return Initialize(params, order, params.sample_rate, params.frame_period,
                    params.gamma_stage, allocate_filter);
}

void MlsaVocoder::SetEmphasis(std::unique_ptr<CepstralEmphasisScaler> scaler,
                              const std::vector<std::vector<float>>* frames) {
  emphasis_ = std::move(scaler);
  emphasis_frames_ = frames;
}

void MlsaVocoder::ApplyEmphasis(int m, float* v) {
  if (emphasis_ == nullptr || emphasis_frames_ == nullptr) return;
  // Emphasis reads the frame after frame_index_. Index -1 maps to frame 0, while lower indices,
  // frames past the end and empty entries skip it.
  const size_t next = static_cast<size_t>(frame_index_) + 1;
  if (frame_index_ + 1 < 0 || next >= emphasis_frames_->size()) return;
  const std::vector<float>& values = (*emphasis_frames_)[next];
  if (values.empty()) return;
  emphasis_->Apply(m + 1, values.data(), v, emphasis_history_.data());
}

// Converts one frame's coefficients into `target` (c or cc).
bool MlsaVocoder::Prepare(const MlsaVocoderParams& params, float* coefficients,
                          int m, float* target) {
  const float alpha = params.alpha;
  // Mel-cepstral path: emphasis acts on the raw coefficients, the conversion writes target, then
  // the postfilter adjusts target using the raw values.
  if (!lsp_mode_) {
    ApplyEmphasis(m, coefficients);
    Sptk::Mc2b(coefficients, target, m, alpha);
    Sptk::PostfilterMcp(&work_, target, coefficients, params.beta, alpha, m);
    return true;
  }
  // LSP path: a stability check that skips element 0 (the gain), postfiltering in place,
  // conversion into target, emphasis, conversion, normalising with gamma, then scaling 1 .. m by
  // gamma. FilterFrame uses target[0] as a linear gain.
  Sptk::CheckLspStability(coefficients + 1, m, 0.0001f);
  if (!Sptk::PostfilterLsp(coefficients, coefficients, params.beta,
                           params.num_pf_iter, m)) {
    LYRRA_LOG_ERROR("Failed to perform LSP postfiltering.");
    return false;
  }
  Sptk::Lsp2Mgc(coefficients, target, m, alpha, &work_);
  ApplyEmphasis(m, target);
  Sptk::Mc2b(target, target, m, alpha);
  Sptk::Gnorm(target, target, m, params.gamma);
  for (int i = 1; i <= m; ++i) target[i] *= params.gamma;
  return true;
}

bool MlsaVocoder::ProcessFrame(const MlsaVocoderParams& params,
                               float* coefficients, int order) {
  if (block_.empty() || order != order_) {
    LYRRA_LOG_ERROR("MlsaVocoder: frame of order %d for a vocoder of order %d",
                    order, order_);
    return false;
  }
  const int m = order;
  // Only the first call lays the pointers out; for m = 24 they start at 0, 25, 50 and 75.
  if (primed_ < 0) {
    primed_ = 1.0f;
    c_ = block_.data();
    cc_ = c_ + m + 1;
    cinc_ = cc_ + m + 1;
    d_ = cinc_ + m + 1;
  }
  if (!Prepare(params, coefficients, m, c_)) return false;
  if (lattice_mode_) {
    // Starting the reflection coefficients at the targets makes this frame the starting point of
    // the interpolation.
    lattice_.gain = lattice_.Convert(c_, m);
    std::copy(lattice_.target(), lattice_.target() + lattice_.order(),
              lattice_.reflection());
  }
  return true;
}

float MlsaVocoder::Mlsadf(float x, const float* b, int m, float alpha,
                          float* d) {
  const float a = alpha;
  const float aa = 1 - alpha * alpha;
  const float* pade = kPade5;
  constexpr int pd = kPadeOrder;
  // Stage 1: the first-order term b[1].
  float* d1 = d;
  float* pt1 = d + pd + 1;
  float out = 0;
  // Stage 1 runs b[1] through the Pade chain: each delay output weighted by pade[i] is summed into
  // out and fed back, added for odd i and subtracted for even i.
  for (int i = pd; i >= 1; --i) {
    d1[i] = aa * pt1[i - 1] + a * d1[i];
    pt1[i] = d1[i] * b[1];
    const float v = pt1[i] * pade[i];
    x += (i & 1) ? v : -v;
    out += v;
  }
  pt1[0] = x;
  x = out + x;
  // Stage 2: b[2] .. b[m].
  float* blocks = d + 2 * (pd + 1);
  float* pt2 = blocks + pd * (m + 2);
  out = 0;
  for (int i = pd; i >= 1; --i) {
    pt2[i] = Fir(pt2[i - 1], b, m, a, aa, blocks + (i - 1) * (m + 2));
    const float v = pt2[i] * pade[i];
    x += (i & 1) ? v : -v;
    out += v;
  }
  pt2[0] = x;
  return out + x;
}

float MlsaVocoder::Mglsadf(float x, const float* c, int m, float alpha) {
  // stage_ all-pole sections run in cascade, each with m + 1 memory floats after the coefficient
  // rows; the feedback y from c[1] .. c[m] is subtracted from the input.
  for (int s = 0; s < stage_; ++s) {
    float* e = d_ + s * (m + 1);
    float y = e[0] * c[1];
    for (int k = 1; k < m; ++k) {
      e[k] += alpha * (e[k + 1] - e[k - 1]);
      y += e[k] * c[k + 1];
    }
    x -= y;
    for (int k = m; k >= 1; --k) e[k] = e[k - 1];
    e[0] = alpha * e[0] + (1 - alpha * alpha) * x;
  }
  return x;
}

float MlsaVocoder::Finish(const MlsaVocoderParams& params, float y) {
  if (params.apply_low_shelf_equalizer) y = equalizer_.Process(y);
  const float out = compressor_.Process(y);
  // A filter driven unstable by its coefficients gives no number: silence
  // instead of an undefined conversion to 16 bits.
  return std::isfinite(out) ? out : 0.0f;
}

bool MlsaVocoder::FilterFrame(const MlsaVocoderParams& params,
                              float* coefficients, int m, int16_t* out,
                              const float* excitation, bool apply_gain) {
  if (!has_filter_) {
    // Without filter memory the block holds the coefficients only.
    LYRRA_LOG_ERROR("MlsaVocoder: no filter memory was allocated");
    return false;
  }
  if (primed_ < 0 || m != order_) {
    LYRRA_LOG_ERROR(
        "MlsaVocoder: filtering order %d before a first frame of that order",
        m);
    return false;
  }
  const float alpha = params.alpha;
  const int period = frame_period_;
  if (lattice_mode_) {
    // The lattice path skips Prepare and only postfilters a copy. Gain and reflection coefficients
    // then move by equal steps, 1/80 of the gap per sample for an 80-sample frame.
    std::copy(coefficients, coefficients + m + 1, cc_);
    Sptk::PostfilterMcp(&work_, cc_, coefficients, params.beta, alpha, m);
    const float g = lattice_.Convert(cc_, m);
    const double r = static_cast<double>(interpolation_period_) / period;
    const float gain_step = static_cast<float>((g - lattice_.gain) * r);
    const unsigned n = lattice_.order();
    float* reflection = lattice_.reflection();
    float* step = lattice_.step();
    const float* target = lattice_.target();
    for (unsigned i = 0; i < n; ++i) {
      step[i] = static_cast<float>((target[i] - reflection[i]) * r);
    }
    for (int j = 0; j < period; ++j) {
      float x = excitation[j];
      if (x != 0 && apply_gain) x *= lattice_.gain;
      const float y = Finish(params, lattice_.Sample(x, alpha));
      out[j] = static_cast<int16_t>(y);
      for (unsigned i = 0; i < n; ++i) reflection[i] += step[i];
      lattice_.gain += gain_step;
    }
    std::copy(cc_, cc_ + m + 1, c_);
    std::copy(target, target + n, reflection);
    lattice_.gain = g;
    return true;
  }
  if (!Prepare(params, coefficients, m, cc_)) return false;
  const float scale = static_cast<float>(interpolation_period_) / period;
  // With interpolation_period_ 1 and period 80, countdown starts at (1 + 1) / 2 = 1. c_ therefore
  // moves 1/80 of the gap after every sample and reaches cc_ with the last step; the copy below
  // removes accumulated rounding.
  for (int i = 0; i <= m; ++i) cinc_[i] = (cc_[i] - c_[i]) * scale;
  int countdown = (interpolation_period_ + 1) / 2;
  for (int j = 0; j < period; ++j) {
    float x = excitation[j];
    float y;
    if (!lsp_mode_) {
      if (x != 0 && apply_gain) x *= std::exp(c_[0]) * params.output_gain;
      y = Mlsadf(x, c_, m, alpha, d_);
    } else {
      // LSP mode always applies c_[0] × output_gain, whatever apply_gain says.
      x *= params.output_gain * c_[0];
      y = stage_ > 0 ? Mglsadf(x, c_, m, alpha) : x;
    }
    out[j] = static_cast<int16_t>(Finish(params, y));
    if (--countdown == 0) {
      for (int i = 0; i <= m; ++i) c_[i] += cinc_[i];
      countdown = interpolation_period_;
    }
  }
  std::copy(cc_, cc_ + m + 1, c_);
  return true;
}

bool MlsaVocoder::Filter(const MlsaVocoderParams& params, float* coefficients,
                         int order, int16_t* out, const float* excitation,
                         bool /*voiced*/, bool apply_gain) {
  return FilterFrame(params, coefficients, order, out, excitation, apply_gain);
}

bool MlsaVocoder::FilterToBuffer(const MlsaVocoderParams& params,
                                 float* coefficients, int order,
                                 std::vector<int16_t>* samples, int* counter,
                                 const float* excitation, bool /*voiced*/,
                                 bool apply_gain) {
  if (*counter < 0) return false;
  // E.g. counter 160 and period 80: the vector grows to at least 240, samples 160 .. 239 are
  // written and counter becomes 240. After a failure it stays 160.
  const size_t end = static_cast<size_t>(*counter) + frame_period_;
  if (samples->size() < end) samples->resize(end, 0);
  if (!FilterFrame(params, coefficients, order, samples->data() + *counter,
                   excitation, apply_gain)) {
    return false;
  }
  *counter += frame_period_;
  return true;
}

void MlsaVocoder::Reset() {
  // Zeroing the block also zeroes c_, so the next frame interpolates from zero unless ProcessFrame
  // runs again. primed_, the pointers and emphasis_history_ are kept.
  std::fill(block_.begin(), block_.end(), 0.0f);
  if (lattice_mode_) lattice_.Reset();
  emphasis_frames_ = nullptr;
  emphasis_.reset();
}

void MlsaVocoder::Release() {
  // Swapping in an empty vector frees the memory; ProcessFrame then refuses until Initialize runs
  // again.
  block_ = std::vector<float>();
  c_ = cc_ = cinc_ = d_ = nullptr;
  primed_ = -1.0f;
  has_filter_ = false;
  work_.Release();
  emphasis_.reset();
  emphasis_frames_ = nullptr;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
