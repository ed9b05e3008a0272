// Classifies a word or a token by how many lexicon words its spelling has:
// one gives WORD and that word's id, more HOMOGRAPH, none EXL.

#ifndef GEN2_PHONOLOGY_LEXICON_LEXICON_WORD_IDS_H_
#define GEN2_PHONOLOGY_LEXICON_LEXICON_WORD_IDS_H_

#include "engine/common/core/utf8_case_converter.h"
#include "gen2/phonology/lexicon/lexicon_rs2.h"
#include "speech/lyrra2/arch/token.pb.h"

namespace speech {
namespace lyrra {

// Looks up the word's spelling; sets its type, and its id when the spelling
// has exactly one word (a homograph keeps its id).
void AssignUniqueLexiconWordId(LexiconRS2* lexicon, Word* word);

// Sets the token's spelling to its name in lower case, looks that up and
// sets the type, and the word id when the spelling has exactly one word.
// The normalisation modules classify named tokens with it.
void AssignUniqueLexiconTokenId(LexiconRS2* lexicon,
                                const Utf8CaseConverter& converter,
                                Token* token);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_LEXICON_WORD_IDS_H_
