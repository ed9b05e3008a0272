/*
 * Small readers that turn tree features and Val values into text for the resolvers: strings pass
 * through, integers become decimal text and every other kind reads as empty, so callers compare
 * one text form whatever the feature holds.
 */
#include "engine/text_normalizer/resolve_variants/word_features.h"

#include <cstdint>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace normalizer {

std::string ValueText(const Val& value) {
  switch (value.type()) {
    case Val::STRING:
      return value.GetString();
    case Val::INT:
      return Int64ToString(value.GetInt());
    default:
      return "";
  }
}

void InsertListTexts(const Val& value, std::set<std::string>* set) {
  // Texts are moved into the set, so repeated texts collapse into one entry.
  for (std::string& text : ListTexts(&value)) set->insert(std::move(text));
}

std::string RequiredValueText(const TreeMap& features,
                              const std::string& name) {
  return ValueText(*features.Get(name));
}

std::string OptionalText(const TreeMap& features, const std::string& name) {
  const Val* value = FindValue(features, name);
  // An absent feature and a non-text value both give empty, so callers cannot tell the two apart.
  return value == nullptr ? "" : ValueText(*value);
}

bool HasFeature(const LinguisticItem& item, const std::string& name) {
  return item.features().features().count(name) != 0;
}

}  // namespace normalizer
}  // namespace lyrra
}  // namespace speech
