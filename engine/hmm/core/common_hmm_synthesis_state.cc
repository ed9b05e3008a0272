/*
 * Init sets up the state shared by HMM synthesizers. It creates the model list, marks which voice
 * types pass pitch through directly, and maps the voice type to the excitation its data supports.
 * A voice with only pulse excitation is refused whenever the control parameters ask for a mixed
 * excitation. The status is set back to running only when every check passes.
 */
#include "engine/hmm/core/common_hmm_synthesis_state.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

CommonHmmSynthesisState::CommonHmmSynthesisState(
    const HmmVoice& voice, const TreeMap& params,
    LinguisticUtterance* utterance)
    : voice_(&voice),
      params_(&params),
      control_(voice, params),
      utterance_(utterance) {}

CommonHmmSynthesisState::~CommonHmmSynthesisState() = default;

bool CommonHmmSynthesisState::Init() {
  // Created before any check, so a failing Init still leaves an empty list.
  models_.reset(new ModelList);
  const int t = voice_->voice_type();
  // Set before the excitation checks, so voice types 2 and 3 get it even though Init then fails
  // for them.
  pitch_direct_ = t == 0 || t == 2 || t == 3 || t == 5 || t == 8 || t == 9 ||
                  t == 10;
  if (t >= 5 && t <= 9) {
    excitation_voice_ = kApServer;
  } else if (t == 10) {
    excitation_voice_ = kApEmbedded;
  } else if (t == 0) {
    excitation_voice_ = kPulses;
  } else {
    LYRRA_LOG_ERROR("Unknown mixed excitation type defined in voice");
    return false;
  }
  use_mixed_excitation_ =
      excitation_voice_ == kApServer || excitation_voice_ == kApEmbedded;
  // Taken from the control parameters built from the parameter tree at construction.
  const int requested = control_.excitation_type;
  if (excitation_voice_ == kPulses &&
      (requested == kApServer || requested == kApEmbedded ||
       requested == kApEmbeddedPulses)) {
    LYRRA_LOG_ERROR(
        "This voice does not support any type of mixed excitation: "
        "voice(%d), excitation_voice(%d)",
        t, excitation_voice_);
    return false;
  }
  set_status(kRunning);
  // Reached only on success, so a failed Init leaves this false.
  voice_type_8_ = t == 8;
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
