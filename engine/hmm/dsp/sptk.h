// Conversion and conditioning of spectral parameter vectors for the
// vocoders: mel-cepstra and MLSA filter coefficients, frequency warping,
// impulse responses and energies, the mel-cepstral and LSP postfilters, LSP
// repair, LSP to mel-generalised cepstrum and the generalised-cepstrum
// normalisations. A vector of order m has m + 1 elements, index 0 being the
// gain or energy term. Single precision throughout.
//
// Routines that need scratch memory take a SptkWorkBuffers (the MLSA
// vocoder's); its buffers grow when a larger order arrives and are reused
// otherwise.

#ifndef ENGINE_HMM_DSP_SPTK_H_
#define ENGINE_HMM_DSP_SPTK_H_

#include <vector>

#include "engine/hmm/dsp/lsp_to_lpc_converter.h"

namespace speech {
namespace lyrra {
namespace hmm {

struct SptkWorkBuffers {
  // Frees every buffer and the LSP converter's.
  void Release();

  std::vector<float> freqt;  // 2 * freqt_size + 2
  int freqt_size = 0;
  // B2en's map from filter coefficients to the warped cepstrum (m + 1
  // columns of impulse_length), built once for energy_order, energy_alpha
  // and energy_length, then two scratch vectors.
  std::vector<float> energy;
  int energy_order = -1;
  float energy_alpha = 0;
  int energy_length = 0;
  int impulse_length = 96;
  std::vector<float> gc;
  int gc_size = 0;
  std::vector<float> mgc;
  int mgc_size = 0;
  LspToLpcConverter lsp_converter;
  int stage = 0;
  float gamma = 0;
};

class Sptk {
 public:
  Sptk() = delete;

  // Mel-cepstrum to MLSA filter coefficients (b may equal mc).
  static void Mc2b(const float* mc, float* b, int m, float alpha);
  // MLSA filter coefficients to mel-cepstrum.
  static void B2mc(const float* b, float* mc, int m, float alpha);
  // Warps c1 (order m1) by alpha into c2 (order m2); c2 may overlap c1.
  static void Freqt(const float* c1, int m1, float* c2, int m2, float alpha,
                    SptkWorkBuffers* work);
  // The first `length` samples of the minimum-phase impulse response of the
  // cepstrum c[0 .. nc - 1].
  static void C2ir(const float* c, int nc, float* h, int length);
  // Energy of the MLSA filter with coefficients b over 96 samples. The
  // first call for an order and alpha builds the work buffers' map.
  static double B2en(const float* b, int m, float alpha, SptkWorkBuffers* work);
  // Sharpens the filter coefficients b (from mc) by beta, keeping the
  // energy; nothing unless m > 1 and beta > 0.
  static void PostfilterMcp(SptkWorkBuffers* work, float* b, const float* mc,
                            float beta, float alpha, int m);
  // Repairs n LSPs in place: folded into [0, pi], ordered and spaced at
  // least pi * distance / n apart (at most 100 passes).
  static void CheckLspStability(float* lsp, int n, float distance);
  // Sharpens LSPs out[1 .. m] by beta in (0, 1]; false (logged) otherwise.
  // out may equal in; out[0] is left alone.
  static bool PostfilterLsp(const float* in, float* out, float beta,
                            int iterations, int m);
  // Gain and m LSPs to a gain-normalised mel-generalised cepstrum of the
  // work buffers' stage and gamma. Alpha is not used.
  static void Lsp2Mgc(const float* lsp, float* mgc, int m, float alpha,
                      SptkWorkBuffers* work);
  static void Gnorm(const float* c1, float* c2, int m, float gamma);
  static void Ignorm(const float* c1, float* c2, int m, float gamma);
  static void Gc2gc(const float* c1, int m1, float gamma1, float* c2, int m2,
                    float gamma2, SptkWorkBuffers* work);
  static void Mgc2mgc(const float* c1, int m1, float alpha1, float gamma1,
                      float* c2, int m2, float alpha2, float gamma2,
                      SptkWorkBuffers* work);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_SPTK_H_
