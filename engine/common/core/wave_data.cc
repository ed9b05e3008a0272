/*
 * Holds one channel of 16-bit samples with its rate, and compares two waveforms sample by sample
 * within a tolerance, logging the first mismatch.
 */
#include "engine/common/core/wave_data.h"

#include <cstdlib>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

void WaveData::Set(int n, int rate, const int16_t* samples) {
  // A negative n copies nothing and leaves the waveform empty.
  samples_.assign(samples, samples + (n > 0 ? n : 0));
  sample_rate_ = rate;
}

bool CompareWaveData(const WaveData& a, const WaveData& b, int tolerance) {
  if (a.samples().size() != b.samples().size()) {
    LYRRA_LOG_ERROR("Different number of samples");
    return false;
  }
  if (a.sample_rate() != b.sample_rate()) {
    LYRRA_LOG_ERROR("Different sample rate");
    return false;
  }
  for (size_t i = 0; i < a.samples().size(); ++i) {
    // Differences are taken in int, so -32768 against 32767 gives 65535 without overflowing int16.
    if (std::abs(int{b.samples()[i]} - int{a.samples()[i]}) > tolerance) {
      LYRRA_LOG_ERROR("Sample %d differs", static_cast<int>(i));
      return false;
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
