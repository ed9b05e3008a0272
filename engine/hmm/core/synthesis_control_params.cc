/*
 * Collects the synthesis settings. The constructor takes the signal settings from the voice and
 * the rest from a TreeMap, mostly from its "hmms" group. Update then overrides a few values from
 * each utterance's features and validates the whole set, and MlsaParams hands the vocoder its
 * subset. Validate checks each field against its range and stops at the first broken rule. The
 * reader helpers leave a field untouched when its key is absent, so defaults and earlier values
 * survive.
 */
#include "engine/hmm/core/synthesis_control_params.h"

#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// The name of the group that holds most of the per-voice synthesis settings.
const char kHmms[] = "hmms";

// An absent key leaves the field as it was, whether a default, a voice value or an earlier read.
void ReadFloat(const TreeMap& tree, const char* key, float* field) {
  if (tree.Contains(key)) *field = tree.Get(key)->GetFloat();
}

void ReadInt(const TreeMap& tree, const char* key, int32_t* field) {
  if (tree.Contains(key)) {
    *field = static_cast<int32_t>(tree.Get(key)->GetInt());
  }
}

// Group flags: a present value that is not a boolean reads as false.
void ReadGroupBool(const TreeMap& group, const char* key, bool* field) {
  if (group.Contains(key)) *field = group.IsTrue(key);
}

// Top-level flags are read through the value's GetBool, unlike group flags, which are read through
// TreeMap::IsTrue.
void ReadTopBool(const TreeMap& tree, const char* key, bool* field) {
  if (tree.Contains(key)) *field = tree.Get(key)->GetBool();
}

void ReadString(const TreeMap& tree, const char* key, std::string* field) {
  if (tree.Contains(key)) *field = tree.Get(key)->GetString();
}

// An ordered test in single precision that a NaN or infinity fails too:
// such a value would reach every sample.
bool Within(float value, float low, float high) {
  return std::isfinite(value) && value >= low && value <= high;
}

bool AtLeast(float value, float low) {
  return std::isfinite(value) && value >= low;
}

}  // namespace

// Names are matched exactly. Any unknown name, including an empty one, falls back to kPulses
// rather than kInvalidExcitation.
ExcitationType ExcitationTypeFromString(const std::string& text) {
  const struct {
    const char* name;
    ExcitationType type;
  } kNames[] = {{"ap_server", kApServer},
                {"ap_embedded", kApEmbedded},
                {"ap_embedded_pulses", kApEmbeddedPulses},
                {"sonell_mcep", kSonellMcep},
                {"sonell_mcep_band_ap", kSonellMcepBandAp},
                {"sonell_mlsp_band_ap", kSonellMlspBandAp}};
  for (const auto& entry : kNames) {
    if (text == entry.name) return entry.type;
  }
  return kPulses;
}

SynthesisControlParams::SynthesisControlParams(const hmm::HmmVoice& voice,
                                               const TreeMap& params) {
  // Only "cougar" turns the hybrid flag on. Any other value leaves it unchanged.
  if (params.Contains("hybrid_type") &&
      params.Get("hybrid_type")->GetString() == "cougar") {
    cougar_hybrid = true;
  }
  if (params.Contains("unit_type")) {
    // Any unit type other than "phone", once present, turns phone units off.
    phone_units = params.Get("unit_type")->GetString() == "phone";
  }
  sample_rate = voice.GetSampleRate();
  frame_period = voice.GetFramePeriod();
  alpha = voice.frequency_warping();
  gamma_stage = voice.gamma_stage();
  if (gamma_stage != 0) {
    // Stage n gives gamma = -1/n, so stage 2 gives -0.5. Stage 0 keeps the default gamma, which
    // also avoids dividing by zero.
    gamma = -1.0f / static_cast<float>(static_cast<uint32_t>(gamma_stage));
  }
  if (!params.Contains(kHmms)) return;
  const Val* group_value = params.Get(kHmms);
  // A "hmms" value that is not a group is ignored, leaving only the voice-derived settings.
  if (group_value->type() != Val::FEATS) return;
  const TreeMap& group = *group_value->GetFeats();
  ReadFloat(group, "dur_factor", &dur_factor);
  ReadFloat(group, "multiply_f0", &multiply_f0);
  ReadFloat(group, "add_f0", &add_f0);
  ReadFloat(group, "varscale_f0", &varscale_f0);
  ReadFloat(group, "postfilter_coef", &beta);
  ReadInt(group, "num_pf_iter", &num_pf_iter);
  ReadFloat(group, "uv_threshold", &uv_threshold);
  ReadFloat(group, "total_length_secs", &total_length_secs);
  ReadGroupBool(group, "use_state_align", &use_state_align);
  ReadGroupBool(group, "use_phone_align", &use_phone_align);
  ReadGroupBool(group, "use_gv", &use_gv);
  ReadFloat(group, "mcep_gvweight", &mcep_gvweight);
  ReadFloat(group, "lf0_gvweight", &lf0_gvweight);
  ReadFloat(group, "me_gvweight", &me_gvweight);
  ReadInt(group, "gv_max_steps", &gv_max_steps);
  ReadFloat(group, "gv_step_size", &gv_step_size);
  ReadFloat(group, "sils_duration", &sils_duration);
  ReadGroupBool(group, "save_gen_params", &save_gen_params);
  ReadGroupBool(group, "no_vocoder", &no_vocoder);
  ReadGroupBool(group, "verbose", &verbose);
  if (group.Contains("excitation_type")) {
    excitation_type =
        ExcitationTypeFromString(group.Get("excitation_type")->GetString());
  }
  ReadInt(group, "num_rls_delay_frame", &num_rls_delay_frame);
  // Unlike its neighbours, this is read from the top-level params, not from the group.
  ReadString(params, "dynamic_range_compression_type",
             &dynamic_range_compression_type);
  ReadGroupBool(group, "process_silences", &process_silences);
  ReadGroupBool(group, "mcep_wlf", &mcep_wlf);
  ReadInt(group, "wlf_filter_order", &wlf_filter_order);
  ReadInt(group, "wlf_conversion_fft_order", &wlf_conversion_fft_order);
  ReadFloat(params, "output_gain", &output_gain);
  ReadTopBool(params, "apply_low_shelf_equalizer",
              &apply_low_shelf_equalizer);
  ReadTopBool(params, "use_linear_ap", &use_linear_ap);
  ReadTopBool(params, "fast_lsp2lpc", &fast_lsp2lpc);
  // Read after the voice's frequency warping, so a top-level "alpha" overrides it.
  ReadFloat(params, "alpha", &alpha);
  ReadGroupBool(group, "cmllr_accurate_cov_diag", &cmllr_accurate_cov_diag);
}

// Per utterance, only the gain, the compression type and three values from the "hmms" group can
// change. The whole set is then validated, so a bad earlier value fails here too.
bool SynthesisControlParams::Update(const LinguisticUtterance& utterance) {
  const TreeMap& features = utterance.features();
  ReadFloat(features, "output_gain", &output_gain);
  ReadString(features, "dynamic_range_compression_type",
             &dynamic_range_compression_type);
  if (features.Contains(kHmms) &&
      features.Get(kHmms)->type() == Val::FEATS) {
    const TreeMap& group = *features.Get(kHmms)->GetFeats();
    ReadFloat(group, "dur_factor", &dur_factor);
    ReadFloat(group, "multiply_f0", &multiply_f0);
    ReadFloat(group, "add_f0", &add_f0);
  }
  return Validate();
}

bool SynthesisControlParams::Validate() const {
  // Only the FFT orders 64, 128, 256 and 512 are accepted.
  const bool fft_order_ok =
      wlf_conversion_fft_order == 128 || wlf_conversion_fft_order == 64 ||
      wlf_conversion_fft_order == 256 || wlf_conversion_fft_order == 512;
  const struct {
    bool ok;
    const char* message;
  } kRules[] = {
      {Within(dur_factor, -7, 7),
       "invalid scaling duration factor (should be in [-7.0; 7.0])"},
      {Within(multiply_f0, 0, 5),
       "invalid f0 multiplication factor (should be in [0.0; 5.0])"},
      {Within(add_f0, 0, 100),
       "invalid f0 addition factor (should be in [0.0; 100.0])"},
      {Within(beta, -0.8f, 0.8f),
       "invalid postfilter coefficient (should be in [-0.8; 0.8])"},
      {Within(uv_threshold, 0, 1),
       "invalid voiced thresholding (should be in [0.0; 1.0])"},
      {Within(total_length_secs, 0, 30),
       "invalid duration (max duration is 30 seconds)"},
      {gv_max_steps >= 1, "invalid max number of GV steps (> 0)"},
      {AtLeast(gv_step_size, 0),
       "negative GV step size"},
      {AtLeast(mcep_gvweight, 0),
       "negative MCEP GV weight size"},
      {AtLeast(lf0_gvweight, 0),
       "negative F0 GV weight size"},
      {AtLeast(me_gvweight, 0),
       "negative ME GV weight size"},
      {excitation_type != kInvalidExcitation, "unknown excitation type"},
      {fft_order_ok, "invalid warped lattice filter conversion FFT order"},
      {Within(output_gain, -10, 10), "output_gain out of range"},
      {num_pf_iter >= 1 && num_pf_iter <= 5,
       "Number of postfilter iterations should be in between 1 and 5"},
      {num_rls_delay_frame >= 1,
       "Number of RLS delay frames should be larger than 0"},
      // The RLS covariance store grows with the square of the delay.
      {num_rls_delay_frame <= 40,
       "Number of RLS delay frames should be at most 40"},
      {sils_duration <= 10000.0f,
       "invalid silence duration (max is 10000 ms)"},
  };
  // Rules are checked in table order, and only the first broken one is logged.
  for (const auto& rule : kRules) {
    if (!rule.ok) {
      LYRRA_LOG_ERROR("%s", rule.message);
      return false;
    }
  }
  return true;
}

// Copies only the vocoder-side fields. Duration, F0 and GV settings stay with the synthesizer.
hmm::MlsaVocoderParams SynthesisControlParams::MlsaParams() const {
  hmm::MlsaVocoderParams params;
  params.sample_rate = sample_rate;
  params.frame_period = frame_period;
  params.alpha = alpha;
  params.gamma_stage = gamma_stage;
  params.gamma = gamma;
  params.beta = beta;
  params.num_pf_iter = num_pf_iter;
  params.mcep_wlf = mcep_wlf;
  params.wlf_filter_order = wlf_filter_order;
  params.wlf_conversion_fft_order = wlf_conversion_fft_order;
  params.output_gain = output_gain;
  params.apply_low_shelf_equalizer = apply_low_shelf_equalizer;
  params.dynamic_range_compression_type = dynamic_range_compression_type;
  params.fast_lsp2lpc = fast_lsp2lpc;
  return params;
}

}  // namespace lyrra
}  // namespace speech
