/*
 * Builds, for a compiled lexicon, maps from spelling keys to pronunciation keys and fixed indexes.
 * Build lists the lexicon's spellings, takes the word list of each, and gives the word at position
 * j the key SpellingKey(spelling, j); it looks that word's id up in the caller's two id maps. The
 * two filled maps are read afterwards through the accessors.
 */
#include "gen2/phonology/lexicon/lexicon_compression_helper.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"

namespace speech {
namespace lyrra {
namespace gen2 {

bool LexiconCompressionHelper::Build(
    const std::map<std::string, uint32_t>& pron_keys,
    const std::map<std::string, uint32_t>& fixed_index) {
  std::vector<std::string> spellings;
  // The vector starts empty, so keys are produced in ascending spelling order.
  lexicon_->Spellings(&spellings);
  for (const std::string& spelling : spellings) {
    const std::vector<const LexicalWord*>* words =
        lexicon_->FindSpelling(spelling);
    if (words == nullptr) {
      LYRRA_LOG_ERROR("Failed to find word IDs for spelling \"%s\"",
                      spelling.c_str());
      return false;
    }
    for (size_t j = 0; j < words->size(); ++j) {
      const std::string& id = (*words)[j]->id();
      // j is the word's position in the spelling list, so "lead" listing lead_n and lead_v gives
      // the keys for ("lead", 0) and ("lead", 1).
      const std::string key = SpellingKey(spelling, static_cast<uint32_t>(j));
      const auto pron = pron_keys.find(id);
      if (pron == pron_keys.end()) {
        LYRRA_LOG_ERROR("Failed to locate encoding offset for word ID \"%s\"",
                        id.c_str());
        return false;
      }
      // emplace keeps the first value if the same key comes up again.
      spelling_key_to_pronunciation_.emplace(key, pron->second);
      const auto index = fixed_index.find(id);
      // An id missing from fixed_index just gets no fixed entry; it is not an error.
      if (index != fixed_index.end()) {
        spelling_key_to_fixed_index_.emplace(key, index->second);
      }
    }
  }
  return true;
}

}  // namespace gen2
}  // namespace lyrra
}  // namespace speech
