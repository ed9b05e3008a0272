/*
 * Prepares one utterance of an embedded HMM voice for streaming synthesis, once for each of the
 * four voice storage variants instantiated at the end. InitializeSynthesis runs its steps in a
 * fixed order. It builds the state, updates the control parameters from the utterance and picks
 * the models from the voice's trees. Durations are then modified before the segment times are
 * written, so the times reflect the modified lengths. Last, the parameter streams are prepared
 * from the models and the same modification object. A failing step returns null after logging.
 */
#include "engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/embedded_synthesizer/pdf2speech_initializer.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
#include "engine/hmm/synthesizer/segment_times.h"
#include "engine/hmm/voice_modification/hmm_voice_modification.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {
namespace {

// Values per log-F0 PDF: the standard pool keeps it in a field.
int F0PdfValues(const StandardF0PdfPool& pool) { return pool.dimension; }
// Other pools expose their dimension through a method. For the standard pool, the non-template
// overload above is chosen, since an exact non-template match wins overload resolution.
template <typename Pool>
int F0PdfValues(const Pool& pool) {
  return static_cast<int>(pool.dimension());
}

// Logged after each step's own message, so the last error line is always this shared one.
void FailSetup() { LYRRA_LOG_ERROR("Failed to setup models"); }

}  // namespace

template <typename Traits>
bool HmmSynthesizerImp<Traits>::SetupModels(
    const Voice& voice, SynthesisControlParams* params,
    const LinguisticUtterance& utterance, ModelList* models,
    const SpeakerTransformsProto* transforms, bool use_mixed_excitation) {
  // The two fixed arguments (null and false) are the same for every storage variant.
  return SetupModelsFromTrees(voice, params, utterance, models, transforms,
                              nullptr, false, use_mixed_excitation);
}

template <typename Traits>
std::unique_ptr<EmbeddedHmmSynthesisState>
HmmSynthesizerImp<Traits>::InitializeSynthesis(
    const Voice& voice, const TreeMap& options,
    const SpeakerTransformsProto* transforms, LinguisticUtterance* utterance) {
  auto state =
      std::make_unique<EmbeddedHmmSynthesisState>(voice, options, utterance);
  if (!state->Init()) {
    LYRRA_LOG_ERROR("Failed to initialize synthesis state");
    FailSetup();
    return nullptr;
  }
  SynthesisControlParams& control = state->control();
  if (!control.Update(*utterance)) {
    LYRRA_LOG_ERROR("Failed to update and check synthesis parameters");
    FailSetup();
    return nullptr;
  }
  if (!SetupModels(voice, &control, *utterance, state->models(), transforms,
                   state->use_mixed_excitation())) {
    FailSetup();
    return nullptr;
  }
  // The modification must shorten or stretch durations before WriteSegmentTimes reads them. It is
  // kept alive for the F0 adjustment in InitializePdf2Speech.
  HmmVoiceModification modification(utterance, &control, state->models());
  ModifyDurations(&modification);
  WriteSegmentTimes(control, *state->models(), utterance);

  StreamDimensions dimensions;
  dimensions.mcp = static_cast<int>(voice.pools().mcp_dimension);
  dimensions.me = static_cast<int>(voice.pools().me_dimension);
  // Not num_f0_streams: a GTD voice has one stream of three values.
  dimensions.lf0 = F0PdfValues(voice.pools().lf0);
  // This failure logs only its own message, without the shared setup one.
  if (!InitializePdf2Speech(state.get(), voice, dimensions, modification)) {
    LYRRA_LOG_ERROR("Failed to initialize parameter generator");
    return nullptr;
  }
  return state;
}

// These definitions match the header's extern declarations, so other files link against these four
// variants without instantiating them.
template class HmmSynthesizerImp<StandardHmmVoiceTraits>;
template class HmmSynthesizerImp<QuantizedHmmVoiceTraits<uint16_t>>;
template class HmmSynthesizerImp<QuantizedHmmVoiceTraits<uint8_t>>;
template class HmmSynthesizerImp<BinaryHmmVoiceTraits>;

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
