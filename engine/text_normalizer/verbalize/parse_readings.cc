/*
 * Reads typed fields from a token's "parse" map through the controller's lookup helpers. It adds a
 * style default, reads from nested maps, and truncates clock and calendar fields to 32 bits.
 * ParseClockTime builds on ParseInt32 and OptionalParseInt32, and the money readers both look into
 * the nested "minor" map.
 */
#include "engine/text_normalizer/verbalize/parse_readings.h"

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/verbalize/verbalize_controller.h"

namespace speech {
namespace lyrra {

bool ParseFlag(const LinguisticItem* token, const std::string& name) {
  const Val* val = OptionalParseField(token, name, Val::BOOL);
  // A missing field gives false silently. A field of another type is logged by OptionalParseField
  // and also gives false.
  return val != nullptr && val->GetBool();
}

std::string StyleOrDefault(const LinguisticItem* token) {
  std::string style;
  // A missing style is silent, while a non-text style is logged by OptionalParseString. Both
  // cases, and an empty style, fall back to "s1".
  if (!OptionalParseString(token, "style", &style) || style.empty()) {
    return "s1";
  }
  return style;
}

bool NestedParseInt(const TreeMap& map, const std::string& name,
                    int64_t* value) {
  auto it = map.features().find(name);
  if (it == map.features().end() || it->second->type() != Val::INT) {
    LYRRA_LOG_ERROR("Feature '%s' not defined!", name.c_str());
    return false;
  }
  *value = it->second->GetInt();
  return true;
}

bool ParseMinorAmount(const LinguisticItem* token, int64_t* minor) {
  const Val* nested = OptionalParseField(token, "minor", Val::FEATS);
  if (nested == nullptr) return false;
  const TreeMap::FeatureMap& map = nested->GetFeats()->features();
  auto it = map.find("number");
  if (it == map.end() || it->second->type() != Val::INT) return false;
  *minor = it->second->GetInt();
  // A minor amount of 0 reads as absent, although *minor has already been set to 0.
  return *minor != 0;
}

bool ParseMinorZeros(const LinguisticItem* token, int64_t* zeros) {
  const Val* nested = OptionalParseField(token, "minor", Val::FEATS);
  // A missing "minor" map is silent. Only NestedParseInt logs, and only when the map has no INT
  // "zeros".
  return nested != nullptr &&
         NestedParseInt(*nested->GetFeats(), "zeros", zeros);
}

bool ParseInt32(const LinguisticItem* token, const std::string& name,
                int64_t* value) {
  if (!ParseInt(token, name, value)) return false;
  *value = static_cast<int32_t>(*value);
  return true;
}

bool OptionalParseInt32(const LinguisticItem* token, const std::string& name,
                        int64_t* value) {
  if (!OptionalParseInt(token, name, value)) return false;
  *value = static_cast<int32_t>(*value);
  return true;
}

bool ParseClockTime(const LinguisticItem* token, ClockTime* time) {
  if (!ParseInt32(token, "hours", &time->hours)) return false;
  // Minutes are reset first because OptionalParseInt32 leaves *value untouched when the field is
  // absent or mistyped. A false has_minutes then always comes with minutes 0.
  time->minutes = 0;
  time->has_minutes = OptionalParseInt32(token, "minutes", &time->minutes);
  return true;
}

}  // namespace lyrra
}  // namespace speech
