/*
 * Turns one F0 per frame into frame_period excitation samples. Voiced frames carry a pulse train
 * whose period moves sample by sample from the previous frame's period to this one's. A frame that
 * is unvoiced, or that follows an unvoiced one, is all noise, from GaussianNoise over Uniform or
 * from MSequence. Initialize resets gaussian_, so set_gaussian must be called after it.
 */
#include "engine/hmm/synthesizer_common/pulse_noise_excitation.h"

#include <cmath>

namespace speech {
namespace lyrra {

bool PulseNoiseExcitation::Initialize(const hmm::MlsaVocoderParams& params) {
  *this = PulseNoiseExcitation();
  sample_rate_ = params.sample_rate;
  frame_period_ = params.frame_period;
  return true;
}

bool PulseNoiseExcitation::NextFrame(const ParameterGeneratorSet& set,
                                     float* out) {
  const uint32_t frame = frame_counter_++;
  GenerateFrame(frame < set.f0.size() ? set.f0[frame] : 0.0f, out);
  return true;
}

void PulseNoiseExcitation::GenerateFrame(float f0, float* out) {
  // For example, 16000 Hz at an F0 of 160 Hz gives a period of 100 samples.
  const float target = f0 != 0 ? sample_rate_ / f0 : 0.0f;
  if (period_ < 0) {
    if (gaussian_ && seed_ != 1) generator_ = seed_;
    period_ = target;
    // Setting the phase equal to the period makes the first sample a pulse: 100 + 1 >= 100 gives a
    // pulse of height 10.
    phase_ = target;
  }
  float increment;
  if (period_ == 0 || target == 0) {
    increment = 0;
    phase_ = target;
    period_ = 0;
  } else {
    // This is the per-sample change when both frames are voiced: 1 * (80 - 100) / 80 = -0.25 when
    // going from period 100 to period 80.
    increment = interpolation_period_ * (target - period_) / frame_period_;
  }
  int countdown = (interpolation_period_ + 1) / 2;
  for (int i = 0; i < frame_period_; ++i) {
    if (period_ == 0) {
      out[i] = gaussian_ ? GaussianNoise() : MSequence();
    } else {
      phase_ += 1;
      if (phase_ >= period_) {
        // A height of sqrt(period) gives each period an energy equal to the period, which is a
        // mean power of 1.
        out[i] = std::sqrt(period_);
        phase_ -= period_;
      } else {
        out[i] = 0;
      }
    }
    if (--countdown == 0) {
      period_ += increment;
      countdown = interpolation_period_;
    }
  }
  // Snaps to the exact target, even after a noise frame, so a following frame at the same F0 gets
  // an increment of 0.
  period_ = target;
}

float PulseNoiseExcitation::MSequence() {
  // Arithmetic shift: bit 31 is kept and copied into bit 30.
  int32_t x = static_cast<int32_t>(sequence_) >> 1;
  sequence_ = static_cast<uint32_t>(x);
  const int x0 = (sequence_ & 1u) ? 1 : -1;
  const int x28 = (sequence_ & (1u << 28)) ? 1 : -1;
  if (x0 + x28 == 0) {
    sequence_ |= 1u << 31;
  } else {
    sequence_ &= ~(1u << 31);
  }
  return static_cast<float>(x0);
}

double PulseNoiseExcitation::Uniform() {
  generator_ = generator_ * 1103515245u + 12345u;
  return ((generator_ / 65536u) % 32768u) / 32767.0;
}

float PulseNoiseExcitation::GaussianNoise() {
  if (pending_) {
    pending_ = 0;
    return pair_second_ * pair_scale_;
  }
  pending_ = 1;
  double x, y, r;
  do {
    const double u = Uniform();
    const double w = Uniform();
    x = 2 * u - 1;
    y = 2 * w - 1;
    r = x * x + y * y;
  } while (!(r > 0 && r <= 1));
  pair_first_ = static_cast<float>(x);
  pair_second_ = static_cast<float>(y);
  pair_scale_ = static_cast<float>(std::sqrt(-2 * std::log(r) / r));
  return pair_first_ * pair_scale_;
}

}  // namespace lyrra
}  // namespace speech
