/*
 * Generates a pulse train and uniform noise into two internal buffers of buffer_length samples,
 * where positions from switch_index on already follow the next frame's F0. Reset fixes the F0
 * track and reseeds the shared noise source. AdvanceFrame fills the whole buffer for the first
 * frame. Each GenerateFrame keeps the lookahead that the caller's ShiftBuffers moved to the front
 * and fills the rest. The pulse counter passes from one call to the next through phase_.
 */
#include "engine/hmm/dsp/me_pulses_excitation.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {

MePulsesExcitation::MePulsesExcitation(int sample_rate, unsigned buffer_length,
                                       unsigned switch_index)
    : sample_rate_(sample_rate),
      buffer_length_(buffer_length),
      switch_index_(switch_index),
      carried_(buffer_length - switch_index),
      seed_(kNoiseSeed) {
  NoiseSrand(kNoiseSeed);
}

void MePulsesExcitation::Reset(const float* f0, unsigned frame_count) {
  NoiseSrand(kNoiseSeed);
  seed_ = kNoiseSeed;
  pulse_buffer_.assign(buffer_length_, 0.0f);
  noise_buffer_.assign(buffer_length_, 0.0f);
  current_frame_ = 0;
  f0_ = f0;
  frame_count_ = frame_count;
}

void MePulsesExcitation::GenerateSample(unsigned i, float* counter,
                                        unsigned* frame, float* f0_now,
                                        float* period) {
  // The counter runs only while a period is set, so unvoiced stretches freeze the phase. At the
  // switch position no pulse is decided and the counter is not reduced, so a pulse that falls due
  // there slips by one sample.
  if (*period != 0) *counter += 1;
  // frame + 1 < count rather than frame < count - 1: an empty track must
  // not wrap around.
  if (i == switch_index_ && *frame + 1 < frame_count_) {
    *frame += 1;
    *f0_now = f0_[*frame];
    if (*f0_now != 0) *period = sample_rate_ / *f0_now;
  } else if (*period != 0 && *counter > *period) {
    pulse_buffer_[i] = std::sqrt(*period);
    *counter -= *period;
  } else {
    pulse_buffer_[i] = 0;
  }
  noise_buffer_[i] = ((NoiseRand() >> 16) / 32767.0f - 0.5f) * 2 * 1.2f;
}

void MePulsesExcitation::Copy(unsigned from, unsigned to,
                              std::vector<float>* pulses,
                              std::vector<float>* noise) const {
  if (pulses->size() < buffer_length_) pulses->resize(buffer_length_);
  if (noise->size() < buffer_length_) noise->resize(buffer_length_);
  std::copy(pulse_buffer_.begin() + from, pulse_buffer_.begin() + to,
            pulses->begin() + from);
  std::copy(noise_buffer_.begin() + from, noise_buffer_.begin() + to,
            noise->begin() + from);
}

void MePulsesExcitation::AdvanceFrame(std::vector<float>* pulses,
                                      std::vector<float>* noise) {
  // Without Reset, frame_count_ is 0, so f0_ is never read below.
  if (pulse_buffer_.size() != buffer_length_) {
    pulse_buffer_.assign(buffer_length_, 0.0f);
    noise_buffer_.assign(buffer_length_, 0.0f);
  }
  float f0_now = current_frame_ < frame_count_ ? f0_[current_frame_] : 0.0f;
  float period = f0_now != 0 ? sample_rate_ / f0_now : 0.0f;
  float counter = period;
  unsigned frame = 0;
  for (unsigned i = 0; i < buffer_length_; ++i) {
    GenerateSample(i, &counter, &frame, &f0_now, &period);
  }
  Copy(0, buffer_length_, pulses, noise);
  current_frame_ += 1;
  // Only the counter's integer part carries to the next call.
  phase_ = static_cast<int>(counter);
}

void MePulsesExcitation::GenerateFrame(std::vector<float>* pulses,
                                       std::vector<float>* noise) {
  // A next frame is needed: with a 2-frame track the first GenerateFrame already warns and leaves
  // the outputs alone.
  if (current_frame_ + 1 >= frame_count_) {
    LYRRA_LOG_WARNING(
        "No excitation generation for this frame (current_frame_ + 1 >= "
        "num_frames_)");
    return;
  }
  // Positions below carried_ (e.g. 113 - 80 = 33) are the previous lookahead and are copied
  // unchanged.
  Copy(0, carried_, pulses, noise);
  current_frame_ += 1;
  float f0_now = f0_[current_frame_];
  float period = f0_now != 0 ? sample_rate_ / f0_now : 0.0f;
  float counter = static_cast<float>(phase_);
  unsigned frame = current_frame_;
  for (unsigned i = carried_; i < buffer_length_; ++i) {
    GenerateSample(i, &counter, &frame, &f0_now, &period);
  }
  Copy(carried_, buffer_length_, pulses, noise);
  phase_ = static_cast<int>(counter);
}

void MePulsesExcitation::ShiftBuffers(unsigned n) {
  n = std::min(n, static_cast<unsigned>(pulse_buffer_.size()));
  std::copy(pulse_buffer_.begin() + n, pulse_buffer_.end(),
            pulse_buffer_.begin());
  std::fill(pulse_buffer_.end() - n, pulse_buffer_.end(), 0.0f);
  std::copy(noise_buffer_.begin() + n, noise_buffer_.end(),
            noise_buffer_.begin());
  std::fill(noise_buffer_.end() - n, noise_buffer_.end(), 0.0f);
}

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech
