// Per-frame scaling of a mel-cepstrum by a smoothed emphasis value: each
// coefficient i is liftered by exp(y * scale * i), optionally around a fixed
// de-emphasis cepstrum and through a high-pass correction.

#ifndef ENGINE_HMM_DSP_CEPSTRAL_EMPHASIS_SCALER_H_
#define ENGINE_HMM_DSP_CEPSTRAL_EMPHASIS_SCALER_H_

namespace speech {
namespace lyrra {
namespace hmm {

class CepstralEmphasisScaler {
 public:
  // Highest number of coefficients the tables cover.
  static constexpr int kMaxCoefficients = 40;

  void Init(float scale, bool deemphasis, bool high_pass) {
    scale_ = scale;
    deemphasis_ = deemphasis;
    high_pass_ = high_pass;
  }

  // Smooths the emphasis from the two previous values in history and the
  // next frame's next[0], shifts the history, and scales v[1 .. n - 1]
  // (v[0] is kept; a null v only advances the history). Coefficients past
  // kMaxCoefficients are left alone.
  void Apply(int n, const float* next, float* v, float* history) const;

 private:
  bool high_pass_ = false;
  bool deemphasis_ = false;
  float scale_ = 0;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_CEPSTRAL_EMPHASIS_SCALER_H_
