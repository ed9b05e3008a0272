/*
 * Each thread keeps its own 64-bit state, and the mask after the shift keeps NoiseRand
 * non-negative as an int.
 */
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace {

thread_local uint64_t noise_state = 1;

}  // namespace

void NoiseSrand(uint32_t seed) { noise_state = seed; }

int NoiseRand() {
  noise_state = noise_state * 6364136223846793005ULL + 1;
  return static_cast<int>((noise_state >> 32) & 0x7fffffff);
}

}  // namespace lyrra
}  // namespace speech
