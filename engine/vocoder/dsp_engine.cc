#include "engine/vocoder/dsp_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace {

constexpr float kUnitsPerCycle = 512;
constexpr size_t kScratchReserve = 4096;

// Gain of dying or born sinusoid j: the fundamental is plain, the others
// carry the aperiodicity modulation at the anchor's pitch window.
float EdgeGain(int32_t j, float window, float aperiodicity) {
  return j == 0 ? 1.0f : 1.5f - window * aperiodicity;
}

}  // namespace

bool DspEngine::Initialize() {
  inverse_cycle_ = 1 / kUnitsPerCycle;
  half_ = 0.5f;
  harmonic_gain_ = 1.5f;
  table_step_ = static_cast<float>(M_PI / 256);
  cosine_table_.resize(kTableMask + 1);
  for (int32_t i = 0; i <= kTableMask; ++i) {
    cosine_table_[i] = std::cos(static_cast<float>(i) * table_step_);
  }
  period_length_ = 0;
  inverse_period_ = 0;
  inverse_period_squared_ = 0;
  half_period_ = 0;
  half_period_whole_ = 0;
  half_period_whole_plus_one_ = 0;
  scratch_.reserve(kScratchReserve);
  return true;
}

bool DspEngine::SynthesizePeriod(int32_t t0, const SpeechFrame& left,
                                 const SpeechFrame& right,
                                 std::vector<float>* waveform) {
  const bool left_voiced = left.f0 != 0;
  const bool right_voiced = right.f0 != 0;
  if (!left_voiced && !right_voiced) {
    if (left.num_sinusoids != right.num_sinusoids) {
      LYRRA_LOG_ERROR(
          "condition failed: left.num_sinusoids == right.num_sinusoids");
      return false;
    }
    return SynthesizeMatched(t0, left, right, left.num_sinusoids - 1,
                             waveform);
  }
  if (!left_voiced) {
    const SpeechFrame& fadeout = FadeoutOf(left);
    if (!SynthesizeMatched(t0, left, fadeout, left.num_sinusoids - 1,
                           waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeMatched( t0, left, fadeout, "
          "left.num_sinusoids - 1, waveform)");
      return false;
    }
    const IndexRange birth = {0, right.num_sinusoids - 1};
    if (!SynthesizeBirth(t0, right, birth, waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeBirth(t0, right, birth, waveform)");
      return false;
    }
    return true;
  }
  if (!right_voiced) {
    const SpeechFrame& fadeout = FadeoutOf(right);
    if (!SynthesizeMatched(t0, fadeout, right, right.num_sinusoids - 1,
                           waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeMatched( t0, fadeout, right, "
          "right.num_sinusoids - 1, waveform)");
      return false;
    }
    const IndexRange death = {0, left.num_sinusoids - 1};
    if (!SynthesizeDeath(t0, left, death, waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeDeath(t0, left, death, waveform)");
      return false;
    }
    return true;
  }

  const int32_t nl = left.num_sinusoids;
  const int32_t nr = right.num_sinusoids;
  const float ratio = static_cast<float>(std::abs(nr - nl)) /
                      static_cast<float>(nr);
  int32_t matched = -1;
  IndexRange death = {0, -1};
  IndexRange birth = {0, -1};
  if (ratio > 0.3f) {
    death = {0, nl - 1};
    birth = {0, nr - 1};
  } else {
    matched = std::min(nl, nr) - 1;
    if (nr < nl) death = {nr, nl - 1};
    if (nr > nl) birth = {nl, nr - 1};
  }
  if (!SynthesizeMatched(t0, left, right, matched, waveform)) {
    LYRRA_LOG_ERROR(
        "condition failed: SynthesizeMatched(t0, left, right, matched, "
        "waveform)");
    return false;
  }
  if (death.first <= death.last &&
      !SynthesizeDeath(t0, left, death, waveform)) {
    LYRRA_LOG_ERROR(
        "condition failed: SynthesizeDeath(t0, left, death, waveform)");
    return false;
  }
  if (birth.first <= birth.last &&
      !SynthesizeBirth(t0, right, birth, waveform)) {
    LYRRA_LOG_ERROR(
        "condition failed: SynthesizeBirth(t0, right, birth, waveform)");
    return false;
  }
  return true;
}

// Sample i of a period is sample n = i + 1 after the left anchor. The
// phase is quadratic on each half with a knot at n = T / 2, continuous in
// value and slope, and reaches the right frame's phase (plus the whole
// cycles that best fit both frequencies) at n = T.
template <typename Visit>
void DspEngine::ForEachTrackSample(const SpeechFrame& left,
                                   const SpeechFrame& right, int32_t k,
                                   Visit visit) const {
  const float h = half_period_;
  const float inverse_period = inverse_period_;
  const float inverse_period_squared = inverse_period_squared_;
  const float wl = left.frequencies[k];
  const float wr = right.frequencies[k];
  const float pl = left.phases[k];
  const float pr = right.phases[k];
  const float cycles = std::round(((pl - pr) + wr * h + wl * h) *
                                  inverse_cycle_);
  const float end = pr + kUnitsPerCycle * cycles;
  const float rise = end - pl;
  const float b = (2 * rise - (3 * wl + wr) * h) * inverse_period_squared;
  const float mid = (pl + end) * half_ + (wl - wr) * h * 0.25f;
  const float c = (2 * rise - (wl + wr) * h) * inverse_period;
  const float g = ((wl + 3 * wr) * h - 2 * rise) * inverse_period_squared;

  const float amplitude_step =
      (right.amplitudes[k] - left.amplitudes[k]) * inverse_period;
  const float ap_step =
      (right.aperiodicities[k] - left.aperiodicities[k]) * inverse_period;
  float amplitude = left.amplitudes[k] + amplitude_step;
  float ap = left.aperiodicities[k] + ap_step;

  float phase = pl + wl + b;
  float step = wl + 3 * b;
  float bend = 2 * b;
  int32_t i = 0;
  for (; i < half_period_whole_; ++i) {
    visit(i, phase, amplitude, ap);
    phase += step;
    step += bend;
    amplitude += amplitude_step;
    ap += ap_step;
  }
  const float d = static_cast<float>(half_period_whole_plus_one_) - h;
  phase = mid + c * d + g * d * d;
  step = c + g * (2 * d + 1);
  bend = 2 * g;
  for (; i < period_length_; ++i) {
    visit(i, phase, amplitude, ap);
    phase += step;
    step += bend;
    amplitude += amplitude_step;
    ap += ap_step;
  }
}

bool DspEngine::SynthesizeMatched(int32_t t0, const SpeechFrame& left,
                                  const SpeechFrame& right, int32_t matched,
                                  std::vector<float>* waveform) {
  if (matched == -1) {
    waveform->assign(t0, 0.0f);
    return true;
  }
  if (!left.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: left.Sanity()");
    return false;
  }
  if (!right.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: right.Sanity()");
    return false;
  }
  if (!InRange(matched, left)) {
    LYRRA_LOG_ERROR("condition failed: InRange(matched, left)");
    return false;
  }
  if (!InRange(matched, right)) {
    LYRRA_LOG_ERROR("condition failed: InRange(matched, right)");
    return false;
  }
  waveform->resize(t0);
  period_length_ = t0;
  inverse_period_ = 1 / static_cast<float>(t0);
  inverse_period_squared_ = inverse_period_ * inverse_period_;
  half_period_ = static_cast<float>(t0) * half_;
  half_period_whole_ = t0 / 2;
  half_period_whole_plus_one_ = half_period_whole_ + 1;

  float* out = waveform->data();
  scratch_.resize(t0);
  float* window = scratch_.data();
  ForEachTrackSample(left, right, 0,
                     [&](int32_t i, float phase, float amplitude, float) {
                       const float c = TableCos(phase);
                       out[i] = amplitude * c;
                       window[i] = half_ - half_ * c;
                     });
  for (int32_t k = 1; k <= matched; ++k) {
    ForEachTrackSample(
        left, right, k,
        [&](int32_t i, float phase, float amplitude, float ap) {
          out[i] +=
              amplitude * (harmonic_gain_ - ap * window[i]) * TableCos(phase);
        });
  }
  return true;
}

bool DspEngine::SynthesizeDeath(int32_t t0, const SpeechFrame& left,
                                const IndexRange& death,
                                std::vector<float>* waveform) {
  if (!left.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: left.Sanity()");
    return false;
  }
  if (!InRange(death, left)) {
    LYRRA_LOG_ERROR("condition failed: InRange(death, left)");
    return false;
  }
  if (waveform->size() != static_cast<size_t>(t0)) {
    LYRRA_LOG_ERROR("condition failed: waveform->size() == t0");
    return false;
  }
  const float window = half_ * (1 - TableCos(left.phases[0]));
  const int32_t length = std::min(t0, left.t0);
  scratch_.assign(t0, 0.0f);
  for (int32_t j = death.first; j <= death.last; ++j) {
    const float gain =
        EdgeGain(j, window, left.aperiodicities[j]) * left.amplitudes[j];
    const float w = left.frequencies[j];
    float phase = left.phases[j];
    for (int32_t n = 0; n < length; ++n) {
      phase += w;
      scratch_[n] += TableCos(phase) * gain;
    }
  }
  const float step = 256.0f / static_cast<float>(length);
  float psi = static_cast<float>(length) * step;
  float* out = waveform->data();
  for (int32_t n = 0; n < length; ++n) {
    psi += step;
    out[n] += (half_ - half_ * TableCos(psi)) * scratch_[n];
  }
  return true;
}

bool DspEngine::SynthesizeBirth(int32_t t0, const SpeechFrame& right,
                                const IndexRange& birth,
                                std::vector<float>* waveform) {
  if (!right.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: right.Sanity()");
    return false;
  }
  if (!InRange(birth, right)) {
    LYRRA_LOG_ERROR("condition failed: InRange(birth, right)");
    return false;
  }
  if (waveform->size() != static_cast<size_t>(t0)) {
    LYRRA_LOG_ERROR("condition failed: waveform->size() == t0");
    return false;
  }
  const float window = half_ * (1 - TableCos(right.phases[0]));
  const int32_t length = std::min(t0, right.t0);
  const int32_t offset = t0 - length;
  scratch_.assign(t0, 0.0f);
  for (int32_t j = birth.first; j <= birth.last; ++j) {
    const float gain =
        EdgeGain(j, window, right.aperiodicities[j]) * right.amplitudes[j];
    const float w = right.frequencies[j];
    // Runs back from the right anchor, so the last sample has its phase.
    float phase = right.phases[j] - static_cast<float>(length) * w;
    phase -= std::trunc(phase / kUnitsPerCycle) * kUnitsPerCycle;
    for (int32_t n = 0; n < length; ++n) {
      phase += w;
      scratch_[offset + n] += TableCos(phase) * gain;
    }
  }
  const float step = 256.0f / static_cast<float>(length);
  float psi = step;
  float* out = waveform->data();
  for (int32_t n = offset; n < t0; ++n) {
    out[n] += (half_ - half_ * TableCos(psi)) * scratch_[n];
    psi += step;
  }
  return true;
}

const SpeechFrame& DspEngine::FadeoutOf(const SpeechFrame& frame) {
  // Only what the period synthesis reads is copied, into storage kept
  // between periods, so that voicing changes do not allocate once warm.
  fadeout_.f0 = frame.f0;
  fadeout_.t0 = frame.t0;
  fadeout_.num_sinusoids = frame.num_sinusoids;
  fadeout_.frequencies = frame.frequencies;
  fadeout_.aperiodicities = frame.aperiodicities;
  fadeout_.amplitudes.assign(frame.amplitudes.size(), 0.0f);
  fadeout_.phases.resize(frame.phases.size());
  for (float& phase : fadeout_.phases) {
    const float u = static_cast<float>(NoiseRand() >> 16) / 32767.0f;
    phase = kUnitsPerCycle + (u - 0.5f) * 2 * 256;
  }
  return fadeout_;
}

}  // namespace lyrra
}  // namespace speech
