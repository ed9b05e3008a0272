// Spreading a word's scoped feature set onto its phrase, syllables and
// phonemes.

#include <memory>
#include <string>
#include <vector>

#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace {

// The feature set stored under `name` on `item`; null when there is none.
TreeMap* FeatureSet(LinguisticItem* item, const std::string& name) {
  if (item == nullptr || !item->features().Contains(name)) return nullptr;
  Val* value = item->features().Get(name);
  return value->type() == Val::FEATS ? value->GetFeats() : nullptr;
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

void LinguisticUtterance::SpreadWordFeatureSet(const std::string& name) {
  for (LinguisticItem* word = word_stream()->head(); word != nullptr;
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

}  // namespace lyrra
}  // namespace speech
