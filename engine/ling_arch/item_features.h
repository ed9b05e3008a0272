// Small reads of item features and values, and walks of daughter ranges,
// shared by the code that reads linguistic items.

#ifndef ENGINE_LING_ARCH_ITEM_FEATURES_H_
#define ENGINE_LING_ARCH_ITEM_FEATURES_H_

#include <string>
#include <type_traits>
#include <vector>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/val.h"
#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {

// The value of `name` at the item's top level; null when the item or the
// feature is missing.
inline const Val* FindFeature(const LinguisticItem* item,
                              const std::string& name) {
  return item == nullptr ? nullptr : FindValue(item->features(), name);
}

// The text of the feature `name`; false when it is missing.
inline bool GetText(const LinguisticItem* item, const std::string& name,
                    std::string* text) {
  const Val* value = FindFeature(item, name);
  if (value == nullptr) return false;
  *text = TextOf(*value);
  return true;
}

// The text of a feature that must exist (a missing one ends the process).
inline std::string RequiredText(const LinguisticItem* item,
                                const std::string& name) {
  return TextOf(*item->features().Get(name));
}

// A copy of `value` that shares nothing with it (nested maps are copied
// too, also inside lists); the caller owns it.
Val* DeepCopy(const Val& value);

// Calls visit(daughter) for each daughter of `item` (none for null), first
// to last. A visit that returns bool stops the walk by returning false, and
// the walk then returns false.
template <typename Visit>
bool ForEachDaughter(const LinguisticItem* item, Visit visit) {
  if (item == nullptr) return true;
  for (LinguisticItem* d = item->first_daughter(); d != nullptr;
       d = d->next()) {
    if constexpr (std::is_void_v<decltype(visit(d))>) {
      visit(d);
    } else if (!visit(d)) {
      return false;
    }
    if (d == item->last_daughter()) break;
  }
  return true;
}

// The daughters of `item` (none for null), first to last: a list that stays
// valid while the daughters are unlinked.
std::vector<LinguisticItem*> Daughters(const LinguisticItem* item);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_ITEM_FEATURES_H_
