#include "engine/text_normalizer/verbalize/parse_readings.h"

#include "engine/text_normalizer/verbalize/verbalize_controller.h"

namespace speech {
namespace lyrra {

bool ParseFlag(const LinguisticItem* token, const std::string& name) {
  const Val* val = OptionalParseField(token, name, Val::BOOL);
  return val != nullptr && val->GetBool();
}

std::string StyleOrDefault(const LinguisticItem* token) {
  std::string style;
  if (!OptionalParseString(token, "style", &style) || style.empty()) {
    return "s1";
  }
  return style;
}

bool ParseMinorAmount(const LinguisticItem* token, int64_t* minor) {
  const Val* nested = OptionalParseField(token, "minor", Val::FEATS);
  if (nested == nullptr) return false;
  const TreeMap::FeatureMap& map = nested->GetFeats()->features();
  auto it = map.find("number");
  if (it == map.end() || it->second->type() != Val::INT) return false;
  *minor = it->second->GetInt();
  return *minor != 0;
}

}  // namespace lyrra
}  // namespace speech
