// The fixed phase pattern every sampled frame starts from: harmonic 1 at
// phase 0, every other harmonic at 640 units (a quarter cycle past a whole
// one) plus a random offset within +-phase_dispersion units.

#ifndef ENGINE_VOCODER_RANDOM_PHASE_PULSE_GENERATOR_H_
#define ENGINE_VOCODER_RANDOM_PHASE_PULSE_GENERATOR_H_

#include <vector>

namespace speech {
namespace lyrra {

class RandomPhasePulseGenerator {
 public:
  // Draws one phase for each of ceil(rate / 50) harmonics from this
  // thread's noise source, which the caller has just restarted, so the
  // pulse depends on the rate alone. False (logged) when that count is not
  // positive.
  bool Initialize(float sample_rate, float phase_dispersion);

  // The first phases->size() phases of the pulse; false (logged, nothing
  // written) when the pulse is shorter.
  bool GenerateRandomPulse(std::vector<float>* phases) const;

 private:
  std::vector<float> random_phase_pulse_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_RANDOM_PHASE_PULSE_GENERATOR_H_
