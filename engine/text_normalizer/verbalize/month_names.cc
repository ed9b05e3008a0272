/*
 * Looks up a month's name in the verbalisation params, building the path from the language code:
 * "en" gives "text_norm.verbalize.en.date.months".
 */
#include "engine/text_normalizer/verbalize/month_names.h"

#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

std::string MonthNameFromParams(const TreeMap& params, const std::string& code,
                                int64_t month) {
  const std::string path = "text_norm.verbalize." + code + ".date.months";
  // The list's presence and type are checked before the month's range.
  if (!params.HasPath(path) ||
      params.GetPath(path)->type() != Val::STRING_LIST) {
    LYRRA_LOG_ERROR("Text norm params missing definition for 'date.month'");
    return "";
  }
  if (month < 1 || month > 12) {
    LYRRA_LOG_ERROR("Illegal month value %lld: must be between 1 and 12",
                    static_cast<long long>(month));
    return "";
  }
  const std::vector<std::string>& months =
      *params.GetPath(path)->GetStringList();
  // The index equals the month, so December needs 13 entries.
  if (months.size() <= static_cast<size_t>(month)) {
    LYRRA_LOG_ERROR("Text norm params 'date.months' has no entry %lld",
                    static_cast<long long>(month));
    return "";
  }
  return months[static_cast<size_t>(month)];
}

}  // namespace lyrra
}  // namespace speech
