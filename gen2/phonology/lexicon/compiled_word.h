// How the compiled lexicons turn what they store into LexicalWord answers:
// a word's one spelling is its id (spelling id "<language>.0") and its
// pronunciations get the ids "<locale>.0", "<locale>.1", ... in record
// order. "sil" is answered without reading the file.

#ifndef GEN2_PHONOLOGY_LEXICON_COMPILED_WORD_H_
#define GEN2_PHONOLOGY_LEXICON_COMPILED_WORD_H_

#include <cstdint>
#include <string>

#include "gen2/phonology/lexicon/marisa_pronunciation_coder.h"
#include "gen2/phonology/phonotactics/phonology.h"
#include "gen2/phonology/word/lexical_word.h"

namespace speech {
namespace lyrra {

extern const char kSilenceWordId[];

// Adds spelling `spelling` under spelling number `spelling_number` and the
// pronunciation `text` (parsed with the phonology's stressed vowels; a
// parse failure is logged and the parsed part kept) under pronunciation
// number `pron_number`, and sets the word's id.
void FillLexicalWord(const Phonology& phonology, const std::string& id,
                     const std::string& spelling, int spelling_number,
                     int pron_number, const std::string& text,
                     LexicalWord* word);

// Replaces *word with the word `id` whose record has this pronunciation
// key. False when the record does not decode or has no pronunciation.
bool FillWordFromRecord(const Phonology& phonology,
                        const gen2::MarisaPronunciationCoder& coder,
                        const std::string& id, uint32_t key,
                        LexicalWord* word);

// Replaces *word with the silence word.
void FillSilenceWord(const Phonology& phonology, LexicalWord* word);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_COMPILED_WORD_H_
