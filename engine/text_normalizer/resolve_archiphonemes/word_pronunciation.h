// The pronunciation text that the French resolvers start from: a word's
// "pron" when an earlier module set one, else the pronunciation of its
// "name" and "variant" in the request's user lexicon or, failing that, in
// the voice's lexicon.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_WORD_PRONUNCIATION_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_WORD_PRONUNCIATION_H_

#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace lyrra {

// The level at which a word without "variant" is reported ("Missing
// variant_id for word %d. Setting it to 0.") before variant "0" is used.
enum class MissingVariantReport {
  kError,
  kWarning,
};

// Sets *pronunciation and returns true, or logs "Word %d is not in any
// lexicon. Hence, it does not have a pronunciation" and returns false; the
// number is `position`, the word's index in the word stream, and its name
// goes to debug lines only. The variant ID looked up is
// "<language>.<variant>" when `lexicon` is a combined lexicon, the variant
// itself otherwise. A word without "name", or a missing "language" when it
// is needed, ends the process.
bool WordPronunciation(const LinguisticItem& word, int position,
                       const Lexicon* lexicon,
                       const CombinedLexicon& user_lexicon,
                       const TreeMap& params, MissingVariantReport report,
                       std::string* pronunciation);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_WORD_PRONUNCIATION_H_
