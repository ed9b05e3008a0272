#include "engine/ling_arch/item_features.h"

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

Val* DeepCopy(const Val& value) {
  if (value.type() != Val::FEATS) return new Val(value);
  TreeMap* copy = new TreeMap();
  copy->CopyFrom(*value.GetFeats());
  return new Val(Val::FEATS, copy);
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
