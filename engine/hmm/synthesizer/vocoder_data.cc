/*
 * Drives one utterance's MLSA filtering and excitation. Initialize must come first: it sizes the
 * vocoder to the static mel-cepstral order and prepares only the excitation object that the type
 * selects. Start, reached from ProcessFrame or StartUtterance, checks that the set's mel-cepstral
 * rows match that order and stores the outcome in rows_fit_. Every later Row lookup, and so every
 * filtering call, depends on that flag. Each frame, Excitation writes into frame_samples, which
 * the filter calls then consume along with the frame's row and voicing.
 */
#include "engine/hmm/synthesizer/vocoder_data.h"

#include <algorithm>
#include <utility>

#include "engine/common/core/logger.h"
#include "engine/hmm/dsp/cepstral_emphasis_scaler.h"

namespace speech {
namespace lyrra {

// For example, a spectral order of 74 gives a dimension of 75, and three windows give 75 / 3 - 1 =
// 24. Without a usable window set, the whole dimension counts as static.
int StaticSpectralOrder(const hmm::HmmVoice& voice) {
  const int dimension = voice.GetSpectralOrder() + 1;
  const auto it = voice.window_sets().find(hmm::kMcp);
  const int windows =
      it != voice.window_sets().end() && it->second != nullptr &&
              it->second->count() > 0
          ? it->second->count()
          : 1;
  return dimension / windows - 1;
}

VocoderData::~VocoderData() {
  // Release is called on the vocoder before the unique_ptr deletes it.
  if (vocoder_ != nullptr) vocoder_->Release();
}

bool VocoderData::Initialize(const SynthesisControlParams& control,
                             const hmm::HmmVoice& voice) {
  excitation_type_ = control.excitation_type;
  // The rows filtered hold the static coefficients only.
  order_ = StaticSpectralOrder(voice);
  vocoder_.reset(new hmm::MlsaVocoder());
  // Every voice type filters, so the filter memory is always allocated.
  if (!vocoder_->Initialize(control.MlsaParams(), order_,
                            voice.GetSampleRate(), voice.GetFramePeriod(),
                            voice.gamma_stage(), true)) {
    LYRRA_LOG_ERROR("Failed to initialize vocoder");
    return false;
  }
  // Only the selected excitation is initialized. Excitation switches on the same stored type, so
  // the other objects are never asked for frames.
  switch (excitation_type_) {
    case kApEmbedded:
      if (!cosine_.Initialize(voice)) {
        LYRRA_LOG_ERROR(
            "Failed to initialize mixed excitation (voicing strength)");
        return false;
      }
      return true;
    case kApEmbeddedPulses:
      if (!pulses_.Initialize(voice)) {
        LYRRA_LOG_ERROR(
            "Failed to initialize mixed excitation (voicing strength)");
        return false;
      }
      return true;
    case kApServer:
      // Such a voice's excitation reads an aperiodicity spectrum that
      // nothing generates: it would be noise only.
      if (voice.voice_type() == 9) {
        LYRRA_LOG_ERROR(
            "Excitation \"ap_server\" is not supported for voice type 9");
        return false;
      }
      if (!aperiodic_.Initialize(voice)) {
        LYRRA_LOG_ERROR("Failed to initialize mixed excitation (aperiodicity)");
        return false;
      }
      return true;
    default:
      // Every other type, 5 to 7 included, takes its frames from the plain
      // excitation, so that is the one set up.
      return plain_.Initialize(control.MlsaParams());
  }
}

bool VocoderData::Start(const SynthesisControlParams& control,
                        ParameterGeneratorSet* set) {
  // rows_fit_ is recomputed on every start, so a refused set disables Row until a fitting set is
  // started. For example, order 24 needs a static dimension of 25, and 13 is refused.
  rows_fit_ = vocoder_ != nullptr && set->mcep.output != nullptr &&
              set->mcep.frames > 0 &&
              set->mcep.static_dimension == order_ + 1 &&
              set->frame_samples != nullptr;
  if (!rows_fit_) {
    LYRRA_LOG_ERROR(
        "Vocoder of order %d cannot filter %d frames of %d coefficients",
        order_, set->mcep.frames, set->mcep.static_dimension);
    return false;
  }
  // set->mcep.output is frame 0's row.
  return vocoder_->ProcessFrame(control.MlsaParams(), set->mcep.output,
                                order_);
}

bool VocoderData::StartUtterance(const SynthesisControlParams& control,
                                 ParameterGeneratorSet* set,
                                 float over_emphasis_scale, bool deemphasis,
                                 bool high_pass) {
  // Without a vocoder, Start only logs and fails.
  if (vocoder_ == nullptr) return Start(control, set);
  // The frame index is reset and any earlier emphasis is detached first, so a short table leaves
  // nothing attached from a previous utterance.
  vocoder_->set_frame_index(0);
  vocoder_->SetEmphasis(nullptr, nullptr);
  const std::vector<std::vector<float>>& table = set->mcep_scale_factors;
  if (table.size() >= 2) {
    auto scaler = std::make_unique<hmm::CepstralEmphasisScaler>();
    scaler->Init(over_emphasis_scale, deemphasis, high_pass);
    std::vector<float>* history = vocoder_->mutable_emphasis_history();
    // resize keeps any existing values and adds zeros up to two. Apply then primes the history
    // with frame 0's factors, or with a single zero when that row is empty.
    history->resize(2, 0.0f);
    const float none = 0.0f;
    scaler->Apply(order_ + 1, table[0].empty() ? &none : table[0].data(),
                  nullptr, history->data());
    // The vocoder takes ownership of the scaler but only points at the table inside the set, so
    // the set must outlive this utterance's filtering.
    vocoder_->SetEmphasis(std::move(scaler), &table);
  }
  return Start(control, set);
}

bool VocoderData::ProcessFrame(const SynthesisControlParams& control,
                               ParameterGeneratorSet* set) {
  return Start(control, set);
}

bool VocoderData::GenerateFirstExcitation(const SynthesisControlParams& control,
                                          const ParameterGeneratorSet& set,
                                          float* out, bool silent) {
  return Excitation(control, set, out, silent, true);
}

bool VocoderData::GenerateExcitation(const SynthesisControlParams& control,
                                     const ParameterGeneratorSet& set,
                                     float* out, bool silent) {
  return Excitation(control, set, out, silent, false);
}

bool VocoderData::Excitation(const SynthesisControlParams& control,
                             const ParameterGeneratorSet& set, float* out,
                             bool silent, bool first) {
  switch (excitation_type_) {
    case kApServer:
      return first ? aperiodic_.GenerateFirstFrame(control, set, out, silent)
                   : aperiodic_.GenerateFrame(control, set, out, silent);
    case kApEmbedded:
      return first ? cosine_.GenerateFirstFrame(set, out)
                   : cosine_.GenerateFrame(set, out);
    case kApEmbeddedPulses:
      return first ? pulses_.GenerateFirstFrame(set, out)
                   : pulses_.GenerateFrame(set, out);
    default:
      // The plain excitation has no separate first frame and is given no silence flag.
      return plain_.NextFrame(set, out);
  }
}

float* VocoderData::Row(ParameterGeneratorSet* set, int t) const {
  // A negative or past-the-end t, or a set refused at start, gives null.
  if (!rows_fit_ || t < 0 || t >= set->mcep.frames) return nullptr;
  // The size_t cast makes the offset product wider than int.
  return set->mcep.output + static_cast<size_t>(t) * set->mcep.output_stride;
}

bool VocoderData::SynthesizeFrame(const SynthesisControlParams& control,
                                  ParameterGeneratorSet* set, int t,
                                  std::vector<int16_t>* out, int* position) {
  float* row = Row(set, t);
  if (row == nullptr) return false;
  // Only this path moves the frame index; FilterFrame leaves it where StartUtterance or earlier
  // calls put it.
  vocoder_->set_frame_index(t);
  // A frame past the end of the voicing bitmap counts as unvoiced.
  const bool voiced =
      static_cast<uint32_t>(t) < set->voicing.size() && set->voicing.Get(t);
  return vocoder_->FilterToBuffer(control.MlsaParams(), row, order_, out,
                                  position, set->frame_samples, voiced, true);
}

bool VocoderData::FilterFrame(const SynthesisControlParams& control,
                              ParameterGeneratorSet* set, int t,
                              int16_t* out) {
  float* row = Row(set, t);
  // A refused row short-circuits the call, so out is left untouched.
  return row != nullptr &&
         vocoder_->Filter(control.MlsaParams(), row, order_, out,
                          set->frame_samples,
                          static_cast<uint32_t>(t) < set->voicing.size() &&
                              set->voicing.Get(t),
                          true);
}

}  // namespace lyrra
}  // namespace speech
