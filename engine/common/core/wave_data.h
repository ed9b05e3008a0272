#ifndef ENGINE_COMMON_CORE_WAVE_DATA_H_
#define ENGINE_COMMON_CORE_WAVE_DATA_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {

// One channel of 16-bit audio with its sampling rate.
class WaveData {
 public:
  WaveData() = default;

  int sample_rate() const { return sample_rate_; }
  // Changes the rate only; the samples stay as they are.
  void set_sample_rate(int rate) { sample_rate_ = rate; }

  // The waveform becomes a copy of the n samples, at the given rate.
  void Set(int n, int rate, const int16_t* samples);

  std::vector<int16_t>& samples() { return samples_; }
  const std::vector<int16_t>& samples() const { return samples_; }

 private:
  std::vector<int16_t> samples_;
  int32_t sample_rate_ = 16000;
};

// True when both have the same number of samples and rate and no two samples
// differ by more than the tolerance; otherwise logs the first difference as
// an error and returns false.
bool CompareWaveData(const WaveData& a, const WaveData& b, int tolerance);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_WAVE_DATA_H_
