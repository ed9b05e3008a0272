// Line spectral pairs to the prediction polynomial [1, a1 .. am] (inverse
// filter A(z) = 1 + a1 z^-1 + ...), in double precision or in Q49 fixed
// point with a fast cosine. The work buffers are kept between calls and
// grow only when a larger order arrives.

#ifndef ENGINE_HMM_DSP_LSP_TO_LPC_CONVERTER_H_
#define ENGINE_HMM_DSP_LSP_TO_LPC_CONVERTER_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {
namespace hmm {

class LspToLpcConverter {
 public:
  LspToLpcConverter() = default;

  // lsp: m >= 1 angular frequencies (radians, ascending); a: m + 1 outputs.
  void Lsp2Lpc(const float* lsp, float* a, int m);
  void Lsp2LpcFloat(const float* lsp, float* a, int m);
  void Lsp2LpcFixed(const float* lsp, float* a, int m);

  // Frees both buffers.
  void Release();

  bool fixed_point() const { return fixed_point_; }
  void set_fixed_point(bool fixed_point) { fixed_point_ = fixed_point; }

  // -2 cos(omega) in Q49 (1.0 = 2^49) by the fast cosine.
  static int64_t FixedSectionCoefficient(float omega);

 private:
  bool fixed_point_ = true;
  std::vector<int64_t> fixed_buffer_;
  std::vector<double> float_buffer_;
  int fixed_size_ = 0;
  int float_size_ = 0;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_LSP_TO_LPC_CONVERTER_H_
