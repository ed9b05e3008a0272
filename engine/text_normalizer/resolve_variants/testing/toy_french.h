// A toy French-like language for the tests of the variant, liaison and
// final-schwa resolvers: made-up words with one-character phones, variant
// IDs such as liased.0 or mute.0, and the phonology parameters the
// resolvers read.
//
//   std::unique_ptr<CombinedLexicon> lexicon = ToyFrenchLexicon();
//   std::unique_ptr<TreeMap> params = ToyFrenchParams();
//
// Phones: vowels a e i o u @, consonants b g l m n p r t z; "*" is the
// archiphoneme symbol, "@*0" a final schwa that may drop, "z*", "t*" and
// "n*" liaison consonants. Word IDs equal their spellings.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_TESTING_TOY_FRENCH_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_TESTING_TOY_FRENCH_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"

namespace speech {
namespace lyrra {

constexpr char kToyLanguage[] = "fr-FR";

// One word: (variant ID without the language prefix, pronunciation) pairs.
struct ToyWord {
  std::string id;
  std::vector<std::pair<std::string, std::string>> variants;
};

// An indexed combined lexicon of `words`, each spelt as its ID, variant
// IDs prefixed with "fr-FR.".
std::unique_ptr<CombinedLexicon> MakeToyLexicon(
    const std::vector<ToyWord>& words);

// The toy words:
//   les    liased.0 "l e1 z*", unliased.0 "l e1"
//   petit  liased.0 "p @0 . t i1 t*", unliased.0 "p @0 . t i1"
//   porte  mute.0 "p o1 r . t @*0", unmute.0 "p o1 r . t @0"
//   le     determiner.0 "l @0", noun.0 "l e1"
//   tout   liased.0 "t u1 t*", unliased.mute.0 "t u1",
//          unliased.unmute.0 "t u1 t"
//   grand  liased.0, noun.0, unliased.0
//   bon    liased.0, odd.0, unliased.0
//   trois  a.0 "t r a1", b.0 "t r o1", c.0 "t r e1"
//   quatre a.0, b.0, c.0, d.0
//   deux   two pronunciations that share the ID x.0
//   ami "a1 . m i1", hibou "i1 . b u1", table "t a1 . b l @*0",
//   paris "p a1 . r i1", sil "sil": one pronunciation, ID 0
std::unique_ptr<CombinedLexicon> ToyFrenchLexicon();

// `source` compiled to a compressed lexicon that keeps `fixed` word IDs as
// written; its variant IDs are "0", "1", ... Null when compiling fails.
std::unique_ptr<MarisaLexicon> CompressToyLexicon(
    const CombinedLexicon& source, const std::vector<std::string>& fixed);

// "language" "fr-FR" and phone_defs.archiphonemes { symbol "*", schwa "@",
// stress "0", vowels a e i o u @, liaisons z t n }, then `extra`
// definitions. Null when they do not parse.
std::unique_ptr<TreeMap> ToyFrenchParams(const std::string& extra = "");

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_TESTING_TOY_FRENCH_H_
