// Source-filter back end of the HMM synthesizers: one frame of spectral
// parameters (mel-cepstrum, or gain and LSPs when the gamma stage is not 0)
// and one frame of excitation become one frame of 16-bit audio.
//
// Mel-cepstra are converted to MLSA filter coefficients, postfiltered and
// filtered by the MLSA filter (fifth-order Pade), or by the warped lattice
// filter when mcep_wlf is set. LSP frames are repaired, postfiltered,
// converted to a gain-normalised mel-generalised cepstrum and filtered by a
// cascade of `stage` warped all-pole sections. Coefficients move linearly
// from the previous frame's to the current frame's, one step per sample;
// then come the optional low-shelf equalizer, the compressor (or a clip to
// [-32767, 32767]) and truncation to 16 bits.
//
//   MlsaVocoder vocoder;
//   vocoder.InitializeFromParams(params, order, true);
//   vocoder.ProcessFrame(params, first_frame, order);
//   for each frame f: vocoder.set_frame_index(f);
//                     vocoder.Filter(params, frame, order, out, excitation,
//                                    voiced, true);
//
// The order is the static order m of the rows filtered (m + 1 values).

#ifndef ENGINE_HMM_DSP_MLSA_VOCODER_H_
#define ENGINE_HMM_DSP_MLSA_VOCODER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dsp/core/dynamic_range_compression.h"
#include "engine/dsp/core/low_shelf_equalizer.h"
#include "engine/hmm/dsp/cepstral_emphasis_scaler.h"
#include "engine/hmm/dsp/sptk.h"
#include "engine/hmm/dsp/warped_lattice_filter.h"

namespace speech {
namespace lyrra {
namespace hmm {

// The synthesis control parameters the vocoder reads; the synthesis state's
// control parameters fill it. Defaults are theirs.
struct MlsaVocoderParams {
  int sample_rate = 16000;
  int frame_period = 80;
  float alpha = 0.42f;
  int gamma_stage = 0;
  float gamma = 0;  // -1 / gamma_stage when the stage is not 0
  float beta = 0.4f;
  int num_pf_iter = 2;
  bool mcep_wlf = false;
  int wlf_filter_order = 40;
  int wlf_conversion_fft_order = 256;
  float output_gain = 1.0f;
  bool apply_low_shelf_equalizer = false;
  std::string dynamic_range_compression_type = "non";
  bool fast_lsp2lpc = true;
};

class MlsaVocoder {
 public:
  MlsaVocoder() = default;
  MlsaVocoder(const MlsaVocoder&) = delete;
  MlsaVocoder& operator=(const MlsaVocoder&) = delete;

  // allocate_filter false keeps coefficient conversion only: Filter and
  // FilterToBuffer then refuse. False (logged) when the equalizer or the
  // compressor cannot be set up.
  bool Initialize(const MlsaVocoderParams& params, int order, int sample_rate,
                  int frame_period, int stage, bool allocate_filter);
  bool InitializeFromParams(const MlsaVocoderParams& params, int order,
                            bool allocate_filter);

  // The first frame: the starting coefficients of the interpolation.
  // `coefficients` (order + 1) is modified. False when LSP postfiltering
  // fails.
  bool ProcessFrame(const MlsaVocoderParams& params, float* coefficients,
                    int order);

  // Filters frame_period excitation samples into out. `voiced` is not used.
  // False (nothing written) when LSP postfiltering fails.
  bool Filter(const MlsaVocoderParams& params, float* coefficients, int order,
              int16_t* out, const float* excitation, bool voiced,
              bool apply_gain);

  // As Filter, writing at (*samples)[*counter ...] (grown when short) and
  // advancing *counter by frame_period.
  bool FilterToBuffer(const MlsaVocoderParams& params, float* coefficients,
                      int order, std::vector<int16_t>* samples, int* counter,
                      const float* excitation, bool voiced, bool apply_gain);

  // Zeroes the coefficients and filter state and drops the emphasis
  // scaler.
  void Reset();

  // Frees everything Initialize and the conversions allocated.
  void Release();

  // Emphasis scaling from per-frame values (element 0 of each frame's
  // vector); `frames` must outlive the vocoder's use.
  void SetEmphasis(std::unique_ptr<CepstralEmphasisScaler> scaler,
                   const std::vector<std::vector<float>>* frames);
  void set_frame_index(int frame_index) { frame_index_ = frame_index; }
  int frame_index() const { return frame_index_; }
  bool has_emphasis() const { return emphasis_ != nullptr; }

  SptkWorkBuffers* work() { return &work_; }
  const std::vector<float>& emphasis_history() const {
    return emphasis_history_;
  }
  std::vector<float>* mutable_emphasis_history() { return &emphasis_history_; }
  bool lattice_mode() const { return lattice_mode_; }
  bool lsp_fixed_point() const { return work_.lsp_converter.fixed_point(); }

  // One sample through the MLSA filter with coefficients b[0 .. m] and
  // memory d (8m + 31 - 3(m + 1) floats).
  static float Mlsadf(float x, const float* b, int m, float alpha,
                      float* d);

 private:
  bool Prepare(const MlsaVocoderParams& params, float* coefficients, int m,
               float* target);
  bool FilterFrame(const MlsaVocoderParams& params, float* coefficients,
                   int m, int16_t* out, const float* excitation,
                   bool apply_gain);
  float Mglsadf(float x, const float* c, int m, float alpha);
  float Finish(const MlsaVocoderParams& params, float y);
  void ApplyEmphasis(int m, float* v);

  int frame_period_ = 0;
  int interpolation_period_ = 1;
  int pade_order_ = 5;
  float primed_ = -1.0f;
  std::vector<float> block_;
  float* c_ = nullptr;
  float* cc_ = nullptr;
  float* cinc_ = nullptr;
  float* d_ = nullptr;
  int order_ = 0;  // the order the block was allocated for
  bool has_filter_ = false;
  SptkWorkBuffers work_;
  float sample_rate_ = 0;
  int stage_ = 0;
  int frame_index_ = 0;
  const std::vector<std::vector<float>>* emphasis_frames_ = nullptr;
  std::unique_ptr<CepstralEmphasisScaler> emphasis_;
  std::vector<float> emphasis_history_ = std::vector<float>(2, 0.0f);
  WarpedLatticeFilter lattice_;
  DynamicRangeCompression compressor_;
  LowShelfEqualizer equalizer_;
  bool lsp_mode_ = false;
  bool lattice_mode_ = false;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_MLSA_VOCODER_H_
