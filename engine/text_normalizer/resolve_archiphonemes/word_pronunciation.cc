#include "engine/text_normalizer/resolve_archiphonemes/word_pronunciation.h"

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_variants/word_features.h"

namespace speech {
namespace lyrra {

namespace n = normalizer;

bool WordPronunciation(const LinguisticItem& word, const Lexicon* lexicon,
                       const CombinedLexicon& user_lexicon,
                       const TreeMap& params, MissingVariantReport report,
                       std::string* pronunciation) {
  if (n::HasFeature(word, n::kPron)) {
    *pronunciation = n::RequiredText(word.features(), n::kPron);
    return true;
  }
  const std::string name = n::RequiredText(word.features(), n::kName);
  std::string variant = "0";
  if (n::HasFeature(word, n::kVariant)) {
    variant = n::RequiredText(word.features(), n::kVariant);
  } else if (report == MissingVariantReport::kError) {
    LYRRA_LOG_ERROR("Missing variant_id for %s. Setting it to 0.",
                    name.c_str());
  } else {
    LYRRA_LOG_WARNING("Missing variant_id for \"%s\". Setting it to 0.",
                      name.c_str());
  }
  const bool combined =
      lexicon != nullptr && lexicon->type() == kLexiconTypeCombined;
  const std::string id =
      combined ? n::RequiredText(params, "language") + "." + variant : variant;
  *pronunciation = user_lexicon.GetPronunciationById(name, id);
  if (pronunciation->empty() && lexicon != nullptr) {
    *pronunciation = lexicon->GetPronunciationById(name, id);
  }
  if (pronunciation->empty()) {
    LYRRA_LOG_ERROR(
        "%s is not in any lexicon. Hence, it does not have a pronunciation",
        name.c_str());
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
