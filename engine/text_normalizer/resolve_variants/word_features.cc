#include "engine/text_normalizer/resolve_variants/word_features.h"

#include <cstdint>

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

std::vector<std::string> ListTexts(const Val& value) {
  std::vector<std::string> texts;
  switch (value.type()) {
    case Val::STRING_LIST:
      texts = *value.GetStringList();
      break;
    case Val::INT_LIST:
      for (int32_t number : *value.GetIntList()) {
        texts.push_back(IntToString(number));
      }
      break;
    case Val::VAL_LIST:
      for (const Val& element : *value.GetValList()) {
        if (element.type() == Val::STRING || element.type() == Val::INT) {
          texts.push_back(ValueText(element));
        }
      }
      break;
    default:
      break;
  }
  return texts;
}

void InsertListTexts(const Val& value, std::set<std::string>* set) {
  for (std::string& text : ListTexts(value)) set->insert(std::move(text));
}

std::string RequiredText(const TreeMap& features, const std::string& name) {
  return ValueText(*features.Get(name));
}

std::string OptionalText(const TreeMap& features, const std::string& name) {
  const auto it = features.features().find(name);
  return it == features.features().end() ? "" : ValueText(*it->second);
}

bool HasFeature(const LinguisticItem& item, const std::string& name) {
  return item.features().features().count(name) != 0;
}

}  // namespace normalizer
}  // namespace lyrra
}  // namespace speech
