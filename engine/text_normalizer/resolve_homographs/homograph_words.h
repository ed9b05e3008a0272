// Helpers the homograph resolvers share over the items of the word stream.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_HOMOGRAPH_WORDS_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_HOMOGRAPH_WORDS_H_

#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {
namespace homographs {

// The candidates of an ambiguous word, the word at `position` in its
// stream; false, logged, when it lists none (the word is then left as it
// is).
bool Candidates(const LinguisticItem& word, int position,
                std::vector<std::string>* ids);

}  // namespace homographs
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_HOMOGRAPH_WORDS_H_
