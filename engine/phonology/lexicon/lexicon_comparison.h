// Content comparison of two lexicons of any kind, through the Lexicon
// interface: the sorted word-ID lists, the first pronunciation of every word
// ID and the spellings with the word IDs behind each.

#ifndef ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPARISON_H_
#define ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPARISON_H_

namespace speech {
namespace lyrra {

class Lexicon;

// True when no difference was found; the first difference is logged at
// error level ("this" in the messages is `lexicon`). Two lexicons of which
// neither is a combined text lexicon are not compared (a warning, true).
bool CompareLexicons(const Lexicon& lexicon, const Lexicon& other);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPARISON_H_
