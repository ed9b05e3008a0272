// Builds linguistic utterances for tests from a compact text.
//
//   sil | the=dh-ax:0 cat(emphasis "strong" ;)=k-ae:1-t | sil
//
// Grammar (blanks separate tokens and may surround '|'):
//
//   utterance := phrase ( "|" phrase )*
//   phrase    := [ features ] token ( blank+ token )*
//   token     := word ( "+" word )*
//   word      := NAME [ features ] [ "=" syllable ( "." syllable )* ]
//   syllable  := phone ( "-" phone )* [ ":" STRESS [ features ] ]
//   phone     := NAME [ features ]
//   features  := "(" definitions ")"
//
// NAME and STRESS are runs of characters other than blanks and | + = . - :
// ( ). `definitions` is configuration text as TreeMap::ParseDefinition
// reads it ("key value ; ..."); a ')' inside double quotes belongs to it.
//
// Items made, each level the daughters of the one above:
//   phrase   "name": "sil" when all its words are "sil", else "phrase"
//   token    "name": the names of its words joined by blanks
//   word     "name": NAME. A word without "=" has no syllables, except
//            "sil", which stands for "sil=sil".
//   syllable "stress": STRESS; without one "sil" when the syllable holds a
//            phone "sil", else "0". The STRESS "_" leaves it unset.
//   phoneme  "name": NAME
//   specification (when asked for) one per phoneme, "name" the phoneme's.
// Features given in parentheses are added last and may replace these.

#ifndef ENGINE_LING_ARCH_TESTING_TEST_UTTERANCE_H_
#define ENGINE_LING_ARCH_TESTING_TEST_UTTERANCE_H_

#include <memory>
#include <string>

#include "engine/ling_arch/linguistic_stream.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

// Appends the items of `text` to `utterance`. False, with an error logged,
// for a malformed text; what was built before the fault stays.
bool BuildTestUtterance(const std::string& text, bool with_specification,
                        LinguisticUtterance* utterance);

// A new utterance of `text` (with specification items); null when the text
// is malformed.
std::unique_ptr<LinguisticUtterance> MakeTestUtterance(
    const std::string& text, bool with_specification = true);

// The "name" texts of the stream's items joined by blanks; an item without
// a string "name" shows as "?".
std::string StreamNames(const LinguisticStream& stream);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_TESTING_TEST_UTTERANCE_H_
