// Mel-warped harmonic angles for every integer pitch period of a sample
// rate, so that the sinusoidal vocoder needs no trigonometry while speaking.

#ifndef ENGINE_VOCODER_MEL_WARPER_H_
#define ENGINE_VOCODER_MEL_WARPER_H_

#include <vector>

namespace speech {
namespace lyrra {

class MelWarper {
 public:
  // Chooses the all-pass factor for the rate (0.31 at 8000 Hz or below up
  // to 0.46 at 22050 Hz or above) and fills one row per period T from 0 to
  // ceil(rate / 25) - 1: the warped angles of harmonics 1 .. T / 2 of a
  // T-sample period. May be called again for another rate.
  bool Initialize(float sample_rate);

  // The row count Initialize gives for a rate: ceil(rate / 25).
  static int RowsFor(float sample_rate);

  float alpha() const { return alpha_; }
  int num_rows() const { return static_cast<int>(angles_.size()); }
  // Row T holds exactly T / 2 (integer division) angles.
  const std::vector<float>& row(int period) const { return angles_[period]; }

 private:
  float alpha_ = 0;
  std::vector<std::vector<float>> angles_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_MEL_WARPER_H_
