/*
 * Deep-copies feature values by recursing through nested maps and lists, and snapshots an item's
 * daughter range into a vector.
 */
#include "engine/ling_arch/item_features.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

Val* DeepCopy(const Val& value) {
  if (value.type() == Val::FEATS) {
    // Entry by entry: a plain copy of a list would share the maps in it.
    TreeMap* copy = new TreeMap();
    for (const auto& entry : value.GetFeats()->features()) {
      copy->Set(entry.first, DeepCopy(*entry.second));
    }
    return new Val(Val::FEATS, copy);
  }
  // Lists are rebuilt element by element, so maps nested inside list elements are copied as well.
  if (value.type() == Val::VAL_LIST) {
    auto* copy = new std::vector<Val>();
    copy->reserve(value.GetValList()->size());
    for (const Val& element : *value.GetValList()) {
      // Each element copy comes back on the heap; it is moved into the new list, and the emptied
      // shell is freed when the unique_ptr leaves scope.
      std::unique_ptr<Val> element_copy(DeepCopy(element));
      copy->push_back(std::move(*element_copy));
    }
    return new Val(Val::VAL_LIST, copy);
  }
  // Every other kind goes through Val's own copy constructor.
  return new Val(value);
}

std::vector<LinguisticItem*> Daughters(const LinguisticItem* item) {
  std::vector<LinguisticItem*> daughters;
  ForEachDaughter(item, [&daughters](LinguisticItem* d) {
    daughters.push_back(d);
  });
  return daughters;
}

}  // namespace lyrra
}  // namespace speech
