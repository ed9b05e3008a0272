/*
 * Maps an encoding name to a cached LC_CTYPE locale object. ForName looks the name up under one
 * mutex, creates the locale with newlocale on first use, falls back to "C" with a warning when the
 * C library rejects the name, and stores the result under the requested name, so later calls get
 * the same object. ForParams only picks the name out of the params.
 */
#include "engine/text_normalizer/tokenizer/ctype_locale.h"

#include <map>
#include <mutex>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

locale_t CtypeLocale::ForName(const std::string& name) {
  static std::mutex mutex;
  // Never freed: tokenizers of any thread may hold the objects until exit.
  static std::map<std::string, locale_t>* locales =
      new std::map<std::string, locale_t>;
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = locales->find(name);
  if (it != locales->end()) return it->second;
  // With an empty name newlocale takes the category from the environment.
  locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), nullptr);
  if (locale == nullptr) {
    LYRRA_LOG_WARNING("Unknown text_norm.encoding \"%.64s\"; using \"C\"",
                      name.c_str());
    locale = newlocale(LC_CTYPE_MASK, "C", nullptr);
  }
  (*locales)[name] = locale;
  return locale;
}

locale_t CtypeLocale::ForParams(const TreeMap* params) {
  const char kPath[] = "text_norm.encoding";
  const Val* value = params != nullptr && params->HasPath(kPath)
                         ? params->GetPath(kPath)
                         : nullptr;
  return ForName(value != nullptr && value->type() == Val::STRING
                     ? value->GetString()
                     : "");
}

}  // namespace lyrra
}  // namespace speech
