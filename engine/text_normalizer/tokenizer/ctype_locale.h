// CtypeLocale: the character-type locale that "text_norm.encoding" names,
// as a locale object, so that the normaliser classifies characters without
// ever changing the process locale.
//
//   locale_t locale = CtypeLocale::ForParams(params);
//   if (iswalpha_l(c, locale)) ...
//
// One object is made per name, on first use, and lives until exit. A name
// the C library does not know gives the "C" locale.

#ifndef ENGINE_TEXT_NORMALIZER_TOKENIZER_CTYPE_LOCALE_H_
#define ENGINE_TEXT_NORMALIZER_TOKENIZER_CTYPE_LOCALE_H_

#include <locale.h>

#include <string>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

class CtypeLocale {
 public:
  // The locale of `name`; "" is the environment's.
  static locale_t ForName(const std::string& name);
  // The locale that the string "text_norm.encoding" of `params` names; the
  // environment's when there are no params or no such string.
  static locale_t ForParams(const TreeMap* params);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_TOKENIZER_CTYPE_LOCALE_H_
