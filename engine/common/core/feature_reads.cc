/*
 * Non-fatal reads of one TreeMap level and of list values: each lookup checks presence and kind
 * and returns null or an empty list instead of failing.
 */
#include "engine/common/core/feature_reads.h"

#include <cstdint>

#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

// Appends the text of a string or an integer; other kinds add nothing.
void AppendScalarText(const Val& value, std::vector<std::string>* texts) {
  if (value.type() == Val::STRING) {
    texts->push_back(value.GetString());
  } else if (value.type() == Val::INT) {
    texts->push_back(Int64ToString(value.GetInt()));
  }
}

}  // namespace

const Val* FindValue(const TreeMap& tree, std::string_view name) {
  // A direct find on this level's map, so a name with dots is one key, not a path.
  const auto it = tree.features().find(name);
  return it == tree.features().end() ? nullptr : it->second;
}

TreeMap* FindFeats(const TreeMap& tree, std::string_view name) {
  const Val* value = FindValue(tree, name);
  return value != nullptr && value->type() == Val::FEATS ? value->GetFeats()
                                                         : nullptr;
}

std::vector<std::string> ListTexts(const Val* value) {
  std::vector<std::string> texts;
  if (value == nullptr) return texts;
  switch (value->type()) {
    case Val::STRING_LIST:
      texts = *value->GetStringList();
      break;
    case Val::INT_LIST:
      // Each 32-bit element in decimal; a lone integer instead goes through Int64ToString.
      for (const int32_t number : *value->GetIntList()) {
        texts.push_back(IntToString(number));
      }
      break;
    case Val::VAL_LIST:
      // Elements that are not strings or integers, such as nested lists, are skipped.
      for (const Val& element : *value->GetValList()) {
        AppendScalarText(element, &texts);
      }
      break;
    default:
      // A lone string or integer becomes a list of one.
      AppendScalarText(*value, &texts);
      break;
  }
  return texts;
}

std::string TextOf(const Val& value) {
  return value.type() == Val::STRING ? value.GetString() : value.ToString();
}

}  // namespace lyrra
}  // namespace speech
