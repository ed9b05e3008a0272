// A biquad low shelf (corner 800 Hz, -12 dB, Q 0.5) followed by a gain of
// 5.5: direct form I, one sample at a time.

#ifndef ENGINE_DSP_CORE_LOW_SHELF_EQUALIZER_H_
#define ENGINE_DSP_CORE_LOW_SHELF_EQUALIZER_H_

namespace speech {
namespace lyrra {

class LowShelfEqualizer {
 public:
  LowShelfEqualizer() = default;

  // Designs the filter for the rate and clears its state. Always true.
  bool Initialize(float sample_rate);

  float Process(float x);

 private:
  float c0_ = 0, c1_ = 0, c2_ = 0, c3_ = 0, c4_ = 0;
  float x1_ = 0, x2_ = 0, last_output_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_LOW_SHELF_EQUALIZER_H_
