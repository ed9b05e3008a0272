/*
 * Reads the candidate word IDs of an ambiguous word from its "homographs" list and reports the one
 * case the resolvers cannot work with, an empty list.
 */
#include "engine/text_normalizer/resolve_homographs/homograph_words.h"

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/log_text.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace homographs {

bool Candidates(const LinguisticItem& word, int position,
                std::vector<std::string>* ids) {
  *ids = ListTexts(word.features().Get(normalizer::kHomographs));
  if (ids->empty()) {
    // The error line names only the position; the full features, which may carry the page's text,
    // go to the debug line.
    LYRRA_LOG_ERROR("Homograph word %d without candidates left unresolved",
                    position);
    LYRRA_LOG_DEBUG("Homograph word without candidates left unresolved: %s",
                    LogText(word.features().ToString()).c_str());
    return false;
  }
  return true;
}

}  // namespace homographs
}  // namespace lyrra
}  // namespace speech
