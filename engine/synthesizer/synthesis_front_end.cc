// The front end of Synthesizer: from the normalised words of a
// SynthesisOutput to a linguistic utterance ready for a back end.

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/synthesizer/hmm_label_generator.h"
#include "engine/synthesizer/synthesizer.h"

namespace speech {
namespace lyrra {
namespace {

std::string TextOf(const Val& value) {
  return value.type() == Val::STRING ? value.GetString() : value.ToString();
}

// The string parameter `name`, or "" when it is not defined.
std::string OptionalText(const TreeMap& params, const char* name) {
  return params.Contains(name) ? TextOf(*params.Get(name)) : std::string();
}

// The feature set stored under `name` on `item`; null when there is none.
TreeMap* FeatureSet(LinguisticItem* item, const std::string& name) {
  if (item == nullptr || !item->features().Contains(name)) return nullptr;
  Val* value = item->features().Get(name);
  return value->type() == Val::FEATS ? value->GetFeats() : nullptr;
}

// The daughters of `item`, first to last.
std::vector<LinguisticItem*> Daughters(const LinguisticItem* item) {
  std::vector<LinguisticItem*> daughters;
  for (LinguisticItem* d = item->first_daughter(); d != nullptr; d = d->next()) {
    daughters.push_back(d);
    if (d == item->last_daughter()) break;
  }
  return daughters;
}

// Merges `part` into the feature set `name` of `target`.
void MergeInto(LinguisticItem* target, const std::string& name,
               const TreeMap& part) {
  if (target == nullptr) return;
  TreeMap* set = target->features().AddFeats(name);
  if (set != nullptr) set->Merge(part);
}

// Merges each positional entry ("0", "1", ...) of `part` into the item at
// that position of `items`.
void MergeByPosition(const std::vector<LinguisticItem*>& items,
                     const std::string& name, const TreeMap& part) {
  for (size_t i = 0; i < items.size(); ++i) {
    const auto it = part.features().find(std::to_string(i));
    if (it == part.features().end() || it->second->type() != Val::FEATS) {
      continue;
    }
    MergeInto(items[i], name, *it->second->GetFeats());
  }
}

// Removes `name` from `set` and returns its value, owned by the caller;
// null unless it is a feature set.
std::unique_ptr<Val> TakePart(TreeMap* set, const std::string& name) {
  auto it = set->features().find(name);
  if (it == set->features().end() || it->second->type() != Val::FEATS) {
    return nullptr;
  }
  std::unique_ptr<Val> value(it->second);
  set->features().erase(it);
  return value;
}

}  // namespace

void SpreadWordFeatureSet(const std::string& name,
                          LinguisticUtterance* utterance) {
  for (LinguisticItem* word = utterance->word_stream()->head(); word != nullptr;
       word = word->next()) {
    TreeMap* set = FeatureSet(word, name);
    if (set == nullptr) continue;
    if (std::unique_ptr<Val> part = TakePart(set, "phrase")) {
      LinguisticItem* token = word->parent();
      MergeInto(token == nullptr ? nullptr : token->parent(), name,
                *part->GetFeats());
    }
    if (std::unique_ptr<Val> part = TakePart(set, "word")) {
      set->Merge(*part->GetFeats());
    }
    const std::vector<LinguisticItem*> syllables = Daughters(word);
    if (std::unique_ptr<Val> part = TakePart(set, "syllable")) {
      MergeByPosition(syllables, name, *part->GetFeats());
    }
    if (std::unique_ptr<Val> part = TakePart(set, "phoneme")) {
      std::vector<LinguisticItem*> phonemes;
      for (const LinguisticItem* syllable : syllables) {
        for (LinguisticItem* phoneme : Daughters(syllable)) {
          phonemes.push_back(phoneme);
        }
      }
      MergeByPosition(phonemes, name, *part->GetFeats());
    }
  }
}

bool Synthesizer::SynthesizeWordIds(SynthesisOutput* output) {
  LinguisticBuilder builder(params_, lexicon_, &output->user_lexicon,
                            attributes_.get());
  if (!FetchPronunciations(&builder, output)) return false;
  return BuildUtterance(&builder, output);
}

bool Synthesizer::FetchPronunciations(LinguisticBuilder* builder,
                                      SynthesisOutput* output) {
  LinguisticUtterance* utterance = output->utterance.get();
  const bool diphone = TextOf(*params_->Get("unit_type")) == "diphone";
  for (LinguisticItem* word = utterance->word_stream()->head(); word != nullptr;
       word = word->next()) {
    if (!builder->BuildWord(utterance, word)) {
      LYRRA_LOG_ERROR("Failed to fetch pronunciation for \"%s\" from lexicon",
                      TextOf(*word->features().Get("name")).c_str());
      return false;
    }
    const LinguisticItem* syllable = word->first_daughter();
    LinguisticItem* phoneme =
        syllable == nullptr ? nullptr : syllable->first_daughter();
    for (; phoneme != nullptr; phoneme = phoneme->next()) {
      if (diphone && phoneme->prev() == nullptr) continue;
      LinguisticItem* unit = utterance->specification_stream()->AppendNew();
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
  builder->CopyWordFeaturesToSpecifications(
      "unit_exclude,model_exclude,unit_include", utterance);
  SpreadWordFeatureSet("voicemod", utterance);
  SpreadWordFeatureSet("voicemod_command", utterance);

  const std::string target_cost = OptionalText(*params_, "target_cost_method");
  const std::string method = OptionalText(*params_, "synthesis_method");
  const std::string prosody = OptionalText(*params_, "prosody_method");
  const bool labels = method == "hmm" || method == "cougar" ||
                      method == "embedded_hmm" || target_cost == "barracuda" ||
                      prosody == "hmm";
  if (labels && !GenerateHmmLabels(*params_, utterance)) {
    LYRRA_LOG_ERROR("Failed to add HMM features to utterance");
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
