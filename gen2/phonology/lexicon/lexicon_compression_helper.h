// The spelling-key maps of CompressedLexicon::Compile: for the j-th word of
// every spelling s, SpellingKey(s, j) to the word's pronunciation key, and,
// for fixed words, the same key to the word's fixed index.
//
// The class lives in namespace gen2: the first generation has its own
// LexiconCompressionHelper in speech::lyrra.

#ifndef GEN2_PHONOLOGY_LEXICON_LEXICON_COMPRESSION_HELPER_H_
#define GEN2_PHONOLOGY_LEXICON_LEXICON_COMPRESSION_HELPER_H_

#include <cstdint>
#include <map>
#include <string>

#include "gen2/phonology/lexicon/flexible_lexicon.h"

namespace speech {
namespace lyrra {
namespace gen2 {

class LexiconCompressionHelper {
 public:
  // The lexicon is not owned and must outlive the helper.
  explicit LexiconCompressionHelper(const FlexibleLexicon* lexicon)
      : lexicon_(lexicon) {}

  // Fills both maps from every spelling in ascending order. False, with an
  // error, when a word has no pronunciation key.
  // `fixed_index` holds every fixed word id with its index.
  bool Build(const std::map<std::string, uint32_t>& pron_keys,
             const std::map<std::string, uint32_t>& fixed_index);

  const std::map<std::string, uint32_t>& spelling_key_to_pronunciation()
      const {
    return spelling_key_to_pronunciation_;
  }
  const std::map<std::string, uint32_t>& spelling_key_to_fixed_index() const {
    return spelling_key_to_fixed_index_;
  }

 private:
  const FlexibleLexicon* lexicon_;
  std::map<std::string, uint32_t> spelling_key_to_pronunciation_;
  std::map<std::string, uint32_t> spelling_key_to_fixed_index_;
};

}  // namespace gen2
}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_LEXICON_COMPRESSION_HELPER_H_
