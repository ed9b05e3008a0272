// SynthesisControlParams: the numbers, flags and names that steer one HMM
// synthesis. Built from the voice and the synthesizer's parameter tree
// (most keys in its group "hmms"), updated from the utterance's features,
// then validated.

#ifndef ENGINE_HMM_CORE_SYNTHESIS_CONTROL_PARAMS_H_
#define ENGINE_HMM_CORE_SYNTHESIS_CONTROL_PARAMS_H_

#include <cstdint>
#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/dsp/mlsa_vocoder.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

// The excitation generator; "excitation_type" values map to the codes with
// names, every other value to kPulses. kInvalid is refused by validation.
enum ExcitationType : int {
  kApServer = 0,            // "ap_server"
  kApEmbedded = 1,          // "ap_embedded"
  kApEmbeddedPulses = 2,    // "ap_embedded_pulses"
  kPulses = 3,              // the default
  kInvalidExcitation = 4,
  kSonellMcep = 5,          // "sonell_mcep"
  kSonellMcepBandAp = 6,    // "sonell_mcep_band_ap"
  kSonellMlspBandAp = 7,    // "sonell_mlsp_band_ap"
};

// The code of an "excitation_type" value (exact, case-sensitive).
ExcitationType ExcitationTypeFromString(const std::string& text);

struct SynthesisControlParams {
  // Every field at its default.
  SynthesisControlParams() = default;
  // The defaults, the voice's DSP values and the parameter tree's keys.
  // Never fails and does not validate.
  SynthesisControlParams(const hmm::HmmVoice& voice, const TreeMap& params);

  // Applies the utterance's "output_gain", "dynamic_range_compression_type"
  // and "hmms" "dur_factor", "multiply_f0", "add_f0"; then Validate().
  bool Update(const LinguisticUtterance& utterance);
  // Logs the first range that does not hold. Bounds are inclusive; a
  // non-finite value fails its range.
  bool Validate() const;
  // The fields the MLSA vocoder reads.
  hmm::MlsaVocoderParams MlsaParams() const;

  int32_t sample_rate = 16000;
  int32_t frame_period = 80;
  float alpha = 0.42f;
  int32_t gamma_stage = 0;
  float gamma = 0;
  float dur_factor = 0;
  float multiply_f0 = 1.0f;
  float add_f0 = 0;
  float varscale_f0 = 1.0f;
  float beta = 0.4f;
  float uv_threshold = 0.5f;
  float total_length_secs = 0;
  bool use_state_align = false;
  bool use_phone_align = false;
  bool use_gv = false;
  float mcep_gvweight = 1.0f;
  float lf0_gvweight = 0.7f;
  float me_gvweight = 0.7f;
  int32_t gv_max_steps = 25;
  float gv_step_size = 0.25f;
  float sils_duration = 200.0f;
  bool cougar_hybrid = false;
  bool phone_units = true;
  bool save_gen_params = false;
  bool no_vocoder = false;
  bool verbose = false;
  int32_t excitation_type = kPulses;
  bool mcep_wlf = false;
  int32_t wlf_filter_order = 40;
  int32_t wlf_conversion_fft_order = 256;
  bool process_silences = false;
  float output_gain = 1.0f;
  bool apply_low_shelf_equalizer = false;
  std::string dynamic_range_compression_type = "non";
  bool use_linear_ap = false;
  bool fast_lsp2lpc = true;
  int32_t num_pf_iter = 2;
  int32_t num_rls_delay_frame = 2;
  bool cmllr_accurate_cov_diag = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_SYNTHESIS_CONTROL_PARAMS_H_
