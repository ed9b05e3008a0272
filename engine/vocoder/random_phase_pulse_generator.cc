/*
 * Builds the per-harmonic starting phases once from the noise source and copies a prefix of them
 * into each frame's phase vector on request.
 */
#include "engine/vocoder/random_phase_pulse_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {

bool RandomPhasePulseGenerator::Initialize(float sample_rate,
                                           float phase_dispersion) {
  // Computes ceil(rate / 50) harmonics, for example 320 at 16000 Hz.
  const int max_number_of_harmonics =
      static_cast<int>(std::ceil(sample_rate * 0.5f / 25));
  if (!(max_number_of_harmonics > 0)) {
    LYRRA_LOG_ERROR("condition failed: max_number_of_harmonics > 0");
    return false;
  }
  random_phase_pulse_.resize(max_number_of_harmonics);
  // Harmonic 1 always starts at phase 0, so no draw is spent on it.
  random_phase_pulse_[0] = 0;
  for (int i = 1; i < max_number_of_harmonics; ++i) {
    // Scales the draw shifted right by 16 to u: a shifted value of 0 gives -1 and 32767 gives 1.
    const float u =
        (static_cast<float>(NoiseRand() >> 16) / 32767.0f - 0.5f) * 2;
    random_phase_pulse_[i] = 640 + phase_dispersion * u;
  }
  return true;
}

bool RandomPhasePulseGenerator::GenerateRandomPulse(
    std::vector<float>* phases) const {
  // The length of the caller's vector sets how many harmonics are copied.
  if (!(phases->size() <= random_phase_pulse_.size())) {
    LYRRA_LOG_ERROR(
        "condition failed: phases->size() <= random_phase_pulse_.size()");
    return false;
  }
  std::copy(random_phase_pulse_.begin(),
            random_phase_pulse_.begin() + phases->size(), phases->begin());
  return true;
}

}  // namespace lyrra
}  // namespace speech
