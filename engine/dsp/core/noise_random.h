// The engine's reproducible noise source: srand/rand semantics over a 64-bit
// linear congruential generator (state = state * 6364136223846793005 + 1,
// result bits 32 to 62), so that noise seeded with the same value is the
// same on every C library.
//
// The state belongs to the calling thread; a thread that never seeds starts
// from seed 1, as rand() does.

#ifndef ENGINE_DSP_CORE_NOISE_RANDOM_H_
#define ENGINE_DSP_CORE_NOISE_RANDOM_H_

#include <cstdint>

namespace speech {
namespace lyrra {

// The largest value NoiseRand returns (2^31 - 1).
constexpr int kNoiseRandMax = 0x7fffffff;

// The seed every excitation generator and the LPC noise start from.
constexpr uint32_t kNoiseSeed = 814;

// Sets this thread's state to `seed`.
void NoiseSrand(uint32_t seed);

// Advances this thread's state and returns a value in 0 .. kNoiseRandMax.
int NoiseRand();

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_NOISE_RANDOM_H_
