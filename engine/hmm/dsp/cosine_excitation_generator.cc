/*
 * Produces the two excitation signals frame by frame. Synthesize is the per-sample loop: it
 * advances a running phase by the F0 read from an IncrementalLinearInterpolation, evaluates a
 * closed-form sum of sine harmonics through the coarse and fine cosine tables, and draws noise.
 * GenerateFirstFrame fills the whole buffer. Each GenerateFrame first returns the overlap carried
 * in pulse_ and noise_, which the owner's Shift moved to the front, and then synthesizes only the
 * new tail. The streaming subclass swaps the borrowed F0 track for a fixed-length history that
 * PushF0 slides, rebuilding the interpolation after each change. Phase, F0 segment and the shared
 * noise seed carry state between calls, so Start must come before the first frame.
 */
#include "engine/hmm/dsp/cosine_excitation_generator.h"

#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr float kHalfPi = 1.5707963705062866f;

}  // namespace

// The segment is only replaced when values[index + 1] exists, so at the last value the previous
// step and divisions stay in force; e.g. values {100, 200} at index 0 gives step 100.
void IncrementalLinearInterpolation::Interpolate(uint32_t new_divisions) {
  if (index + 1 < count) {
    step = values[index + 1] - values[index];
    divisions = new_divisions;
    ready = true;
  }
}

// The zero-divisions check also keeps the division below from dividing by zero.
float IncrementalLinearInterpolation::Value(uint32_t k) const {
  if (divisions == 0) {
    LYRRA_LOG_ERROR("Number of divisions is zero. You need to Interpolate first");
    return 0;
  }
  if (index >= count) {
    LYRRA_LOG_FATAL("id %d out of bounds (size %d)", static_cast<int>(index),
                    static_cast<int>(count));
  }
  // With step 100 over 4 divisions, k = 1 gives 100 + 100 * 1 / 4 = 125; nothing clamps k, so k
  // past divisions goes beyond values[index + 1].
  return values[index] + step * static_cast<float>(k) / divisions;
}

CosineTable::CosineTable() {
  for (int i = 0; i < 256; ++i) {
    // One full turn in 256 entries, so the lookup index x * 256 / (2 pi), masked to 8 bits, also
    // wraps negative and multi-turn angles; e.g. x = -2 pi / 256 truncates to -1, which masks to
    // entry 255.
    table[i] = static_cast<float>(std::cos(kTwoPi * i / 256));
  }
}

InterpolatedCosineTable::InterpolatedCosineTable()
    : scale(static_cast<float>((1 << 23) / kTwoPi)),
      inverse_scale(static_cast<float>(kTwoPi / (1 << 23))) {
  for (int i = 0; i < 64; ++i) {
    // Even slots hold cos at the start of each of the 64 segments, and odd slots hold the slope
    // per phase unit, since a segment spans 2^23 / 64 = 2^17 units. The lookup's segment mask
    // shifted right by 16 lands on the even slot; e.g. x = pi / 2 gives p = 2^21, slot 32,
    // fraction 0, value cos(pi / 2).
    const double here = std::cos(kTwoPi * i / 64);
    const double next = std::cos(kTwoPi * (i + 1) / 64);
    table[2 * i] = static_cast<float>(here);
    table[2 * i + 1] = static_cast<float>((next - here) / (1 << 17));
  }
}

CosineExcitationGenerator::CosineExcitationGenerator(int sample_rate,
                                                     uint32_t size,
                                                     uint32_t frame_period)
    : size_(size),
      frame_period_(frame_period),
      overlap_(size - frame_period),
      sample_rate_(sample_rate),
      seed_(kNoiseSeed) {
  // Seeding here as well as in Start makes the first utterance's noise independent of earlier
  // draws.
  NoiseSrand(kNoiseSeed);
}

void CosineExcitationGenerator::Reset(uint32_t num_frames) {
  num_frames_ = num_frames;
  output_.assign(size_, 0.0f);
  pulse_.assign(size_, 0.0f);
  noise_.assign(size_, 0.0f);
  // Harmonic count used for F0 at or below 40 Hz: at 16000 Hz this is floor(8000 / 150) = 53.
  max_harmonics_ = std::floor(sample_rate_ * 0.5f / 150);
  phase_ = 0;
  frame_index_ = 0;
}

void CosineExcitationGenerator::Start(const float* f0, uint32_t num_frames) {
  // Reseeding per utterance makes a repeated Start with the same track reproduce the same noise.
  NoiseSrand(kNoiseSeed);
  seed_ = kNoiseSeed;
  Reset(num_frames);
  // A fresh interpolation clears index, divisions and ready, so GenerateFirstFrame sets up the
  // first segment anew.
  f0_ = IncrementalLinearInterpolation();
  f0_.values = f0;
  f0_.count = num_frames;
}

void CosineExcitationGenerator::HarmonicsAndGain(float f, float* harmonics,
                                                 float* gain) const {
  // Above 40 Hz the count is as many harmonics as fit below half the sample rate (integer
  // halving), e.g. 16000 Hz and 100 Hz give 80 with gain 1 / sqrt(80). At 40 Hz or less the fixed
  // count is used and the gain scales with sqrt(|f|), so f = 0 yields gain 0 and a silent pulse.
  if (f > 40) {
    *harmonics = std::floor((sample_rate_ / 2) / f);
    *gain = 1 / std::sqrt(*harmonics);
  } else {
    *harmonics = max_harmonics_;
    *gain = std::sqrt(2 * std::fabs(f) / sample_rate_);
  }
}

void CosineExcitationGenerator::Synthesize(uint32_t from, uint32_t k,
                                           float* pulse_out,
                                           float* noise_out) {
  // The phase advances by 2 pi f / sample_rate per sample, before that sample is evaluated.
  const float phase_step = static_cast<float>(kTwoPi) / sample_rate_;
  for (uint32_t i = from; i < size_; ++i) {
    // At the frame boundary the next F0 segment starts over frame_period + 1 divisions, and the
    // ramp position k restarts at 0.
    if (i == frame_period_) {
      if (f0_.index + 1 < f0_.count) {
        ++f0_.index;
        f0_.ready = false;
        f0_.Interpolate(i + 1);
      }
      k = 0;
    }
    const float f = f0_.Value(k++);
    phase_ += phase_step * f;
    float harmonics;
    float gain;
    HarmonicsAndGain(f, &harmonics, &gain);
    // The sum of sin(m phase) for m = 1 .. N equals sin((N + 1) h) sin(N h) / sin(h) with h =
    // phase / 2. Each sine here is a cosine shifted by pi / 2, and the denominator goes through
    // the finer table.
    const float h = phase_ / 2;
    const float d = fine_cosine_(h - kHalfPi);
    float pulse = 0;
    // Near a multiple of 2 pi the denominator vanishes, so the sample is set to 0 instead of
    // divided.
    if (std::fabs(d) >= 1e-7f) {
      pulse = gain * coarse_cosine_((harmonics + 1) * h - kHalfPi) *
              coarse_cosine_(harmonics * h - kHalfPi) / d;
    }
    // The shifted draw is scaled by 1 / 32767, centred by subtracting 0.5 and multiplied by 1.4.
    const float noise = ((NoiseRand() >> 16) / 32767.0f - 0.5f) * 2 * 0.7f;
    // These internal copies are what WrapPhaseAndCopyOverlap hands back, after Shift, as the next
    // frame's first overlap_ samples.
    pulse_[i] = pulse;
    noise_[i] = noise;
    pulse_out[i] = pulse;
    noise_out[i] = noise;
  }
}

void CosineExcitationGenerator::GenerateFirstFrame(float* pulse_out,
                                                   float* noise_out) {
  // Reuses a segment already set for frame_period + 1 divisions; otherwise it sets up the segment
  // at the current index.
  if (!f0_.ready || f0_.divisions != frame_period_ + 1) {
    f0_.Interpolate(frame_period_ + 1);
  }
  Synthesize(0, 0, pulse_out, noise_out);
  ++frame_index_;
}

void CosineExcitationGenerator::WrapPhaseAndCopyOverlap(float* pulse_out,
                                                        float* noise_out) {
  // Reducing the phase modulo 2 pi once per frame keeps its float precision and keeps the table
  // arguments small; whole turns do not change the sine sum.
  phase_ -= static_cast<float>(kTwoPi * std::floor(phase_ / kTwoPi));
  for (uint32_t i = 0; i < overlap_; ++i) {
    pulse_out[i] = pulse_[i];
    noise_out[i] = noise_[i];
  }
}

bool CosineExcitationGenerator::GenerateFrame(float* pulse_out,
                                              float* noise_out) {
  WrapPhaseAndCopyOverlap(pulse_out, noise_out);
  const uint32_t c = frame_index_;
  bool result;
  // With 5 F0 values and the first frame already made, this branch runs for c = 1 and 2. Then c =
  // 3 gives true through c + 2 == 5 and c = 4 gives false, so four frames in all.
  if (f0_.index + 1 < f0_.count) {
    frame_index_ = f0_.index = c + 1;
    f0_.ready = false;
    result = true;
    f0_.Interpolate(frame_period_ + 1);
  } else {
    result = c + 2 == num_frames_;
    if (result) frame_index_ = c + 1;
  }
  // Starting at overlap_ with k = overlap_ keeps the ramp position equal to the buffer position
  // until the boundary.
  Synthesize(overlap_, overlap_, pulse_out, noise_out);
  return result;
}

void CosineExcitationGenerator::Shift(uint32_t n) {
  for (std::vector<float>* buffer : {&output_, &pulse_, &noise_}) {
    // A shift of the whole buffer or more just clears it; n = 0 copies each buffer onto itself and
    // fills nothing.
    if (n >= size_) {
      std::fill(buffer->begin(), buffer->end(), 0.0f);
      continue;
    }
    std::copy(buffer->begin() + n, buffer->end(), buffer->begin());
    std::fill(buffer->end() - n, buffer->end(), 0.0f);
  }
}

void StreamingCosineExcitationGenerator::Start(uint32_t num_frames) {
  NoiseSrand(kNoiseSeed);
  seed_ = kNoiseSeed;
  Reset(num_frames);
  // For size 113 and period 80 this is (113 + 79) / 80 + 2 = 4 values; values already present are
  // kept and only added slots are 0.
  f0_history_.resize((size_ + frame_period_ - 1) / frame_period_ + 2, 0.0f);
  // The resize may have moved the history.
  PointAtHistory();
}

void StreamingCosineExcitationGenerator::PointAtHistory() {
  f0_ = IncrementalLinearInterpolation();
  // The interpolation borrows the vector's storage, which resize, erase and push_back can move or
  // shift, so it is rebuilt after each of them.
  f0_.values = f0_history_.data();
  f0_.count = static_cast<uint32_t>(f0_history_.size());
}

void StreamingCosineExcitationGenerator::PushF0(float value) {
  // Once the history is sized, its length stays fixed; before Start the vector only grows.
  if (!f0_history_.empty()) f0_history_.erase(f0_history_.begin());
  f0_history_.push_back(value);
  PointAtHistory();
}

bool StreamingCosineExcitationGenerator::GenerateFrame(float* pulse_out,
                                                       float* noise_out) {
  WrapPhaseAndCopyOverlap(pulse_out, noise_out);
  bool result = true;
  // Frames with at least three more to come use the segment from history[1] to history[2]. The
  // last two frames still count without touching the segment, and the frame after them returns
  // false. With 12 frames that is ten true results after the first frame.
  if (frame_index_ + 3 < num_frames_) {
    if (f0_.index + 1 < f0_.count) {
      f0_.index = 1;
      f0_.ready = false;
    }
    ++frame_index_;
  } else if (frame_index_ + 1 < num_frames_) {
    ++frame_index_;
  } else {
    result = false;
  }
  // Re-interpolates whenever the segment is stale or was set for other divisions, e.g. after
  // PushF0 rebuilt the interpolation.
  if (!f0_.ready || f0_.divisions != frame_period_ + 1) {
    f0_.Interpolate(frame_period_ + 1);
  }
  Synthesize(overlap_, overlap_, pulse_out, noise_out);
  return result;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
