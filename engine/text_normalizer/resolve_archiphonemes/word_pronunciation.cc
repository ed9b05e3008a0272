/*
 * Finds the pronunciation text a French resolver starts from, trying its sources in a fixed order:
 * a "pron" already on the word, then the request's user lexicon, then the voice's lexicon. Only
 * the lookup ID depends on the lexicon's type, and the same ID is used for both lexicons.
 */
#include "engine/text_normalizer/resolve_archiphonemes/word_pronunciation.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/log_text.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_variants/word_features.h"

namespace speech {
namespace lyrra {

namespace n = normalizer;

bool WordPronunciation(const LinguisticItem& word, int position,
                       const Lexicon* lexicon,
                       const CombinedLexicon& user_lexicon,
                       const TreeMap& params, MissingVariantReport report,
                       std::string* pronunciation) {
  // A set "pron" returns at once, before "name" is read, so such a word needs neither a name nor a
  // variant.
  if (n::HasFeature(word, n::kPron)) {
    *pronunciation = n::RequiredValueText(word.features(), n::kPron);
    return true;
  }
  // The name may be the page's: warnings and errors give the position, and
  // only debug lines the name.
  const std::string name = n::RequiredValueText(word.features(), n::kName);
  std::string variant = "0";
  if (n::HasFeature(word, n::kVariant)) {
    variant = n::RequiredValueText(word.features(), n::kVariant);
  } else {
    // The report level only picks the log level; the lookup goes on with variant "0" either way.
    if (report == MissingVariantReport::kError) {
      LYRRA_LOG_ERROR("Missing variant_id for word %d. Setting it to 0.",
                      position);
    } else {
      LYRRA_LOG_WARNING("Missing variant_id for word %d. Setting it to 0.",
                        position);
    }
    LYRRA_LOG_DEBUG("Missing variant_id for \"%s\". Setting it to 0.",
                    LogText(name).c_str());
  }
  const bool combined =
      lexicon != nullptr && lexicon->type() == kLexiconTypeCombined;
  // For example, language "fr" and variant "2" look up "fr.2" in a combined lexicon, and "2" in
  // any other lexicon or with none.
  const std::string id =
      combined ? n::RequiredValueText(params, "language") + "." + variant
               : variant;
  *pronunciation = user_lexicon.GetPronunciationById(name, id);
  // The user lexicon's entry wins; an empty result counts as not found, and a null voice lexicon
  // leaves the user lexicon as the only source.
  if (pronunciation->empty() && lexicon != nullptr) {
    *pronunciation = lexicon->GetPronunciationById(name, id);
  }
  if (pronunciation->empty()) {
    LYRRA_LOG_ERROR(
        "Word %d is not in any lexicon. Hence, it does not have a "
        "pronunciation",
        position);
    LYRRA_LOG_DEBUG(
        "%s is not in any lexicon. Hence, it does not have a pronunciation",
        LogText(name).c_str());
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
