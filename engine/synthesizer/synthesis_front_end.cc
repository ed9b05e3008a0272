// The front end of Synthesizer: from the normalised words of a
// SynthesisOutput to a linguistic utterance ready for a back end.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/hmm/labels/hmm_label_generator.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/utterance_utilities.h"
#include "engine/synthesizer/synthesizer.h"

namespace speech {
namespace lyrra {
namespace {

// The string parameter `name`, or "" when it is not defined.
std::string OptionalText(const TreeMap& params, const char* name) {
  // An undefined parameter gives "", which matches none of the method names checked below.
  return params.Contains(name) ? TextOf(*params.Get(name)) : std::string();
}

}  // namespace

// The two stages run in order: fetching pronunciations creates the phonemes and one unit each,
// which BuildUtterance then fills. The builder is made per call so it sees the request's user
// lexicon.
bool Synthesizer::SynthesizeWordIds(SynthesisOutput* output) {
  LinguisticBuilder builder(params_, lexicon_, &output->user_lexicon,
                            attributes_.get());
  if (!FetchPronunciations(&builder, output)) return false;
  return BuildUtterance(&builder, output);
}

bool Synthesizer::FetchPronunciations(LinguisticBuilder* builder,
                                      SynthesisOutput* output) {
  LinguisticUtterance* utterance = output->utterance.get();
  // Diphone voices give no unit to the phoneme that has no predecessor.
  const bool diphone = TextOf(*params_->Get("unit_type")) == "diphone";
  for (LinguisticItem* word = utterance->word_stream()->head(); word != nullptr;
       word = word->next()) {
    if (!builder->BuildWord(utterance, word)) {
      LYRRA_LOG_ERROR("Failed to fetch pronunciation for \"%s\" from lexicon",
                      TextOf(*word->features().Get("name")).c_str());
      return false;
    }
    // A word built without syllables adds no units.
    const LinguisticItem* syllable = word->first_daughter();
    LinguisticItem* phoneme =
        syllable == nullptr ? nullptr : syllable->first_daughter();
    // next() walks the phoneme stream, so starting from the word's first phoneme also reaches the
    // phonemes of its later syllables. Nine phonemes give nine units in the test.
    for (; phoneme != nullptr; phoneme = phoneme->next()) {
      if (diphone && phoneme->prev() == nullptr) continue;
      LinguisticItem* unit = utterance->specification_stream()->AppendNew();
      // The single unit is both first and last daughter, so each phoneme spans exactly one unit.
      phoneme->SetFirstDaughter(unit);
      phoneme->SetLastDaughter(unit);
    }
  }
  return true;
}

bool Synthesizer::BuildUtterance(LinguisticBuilder* builder,
                                 SynthesisOutput* output) {
  LinguisticUtterance* utterance = output->utterance.get();
  // The builder refuses an utterance without units; one without words has
  // nothing to fill and still succeeds.
  if (utterance->specification_stream()->head() != nullptr &&
      !builder->MakeSpecification(utterance, false)) {
    LYRRA_LOG_ERROR("Failed to make specification");
    return false;
  }
  // Copies the three listed word marks down to every specification of that word.
  builder->CopyWordFeaturesToSpecifications(
      "unit_exclude,model_exclude,unit_include", utterance);
  // Moves the voicemod bundles from words to the phrase, syllable and phoneme items that their
  // paths name.
  DistributeWordFeatures("voicemod", utterance);
  DistributeWordFeatures("voicemod_command", utterance);

  const std::string target_cost = OptionalText(*params_, "target_cost_method");
  const std::string method = OptionalText(*params_, "synthesis_method");
  const std::string prosody = OptionalText(*params_, "prosody_method");
  // Labels are needed for the three HMM synthesis methods, for the barracuda target cost or for
  // HMM prosody. For example, unit_selection with prosody_method hmm still needs them.
  const bool labels = method == "hmm" || method == "cougar" ||
                      method == "embedded_hmm" || target_cost == "barracuda" ||
                      prosody == "hmm";
  // This runs even on an utterance with no units, and it fails when the params lack hts_features.
  if (labels && !HmmLabelGenerator::Generate(*params_, utterance)) {
    LYRRA_LOG_ERROR("Failed to add HMM features to utterance");
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
