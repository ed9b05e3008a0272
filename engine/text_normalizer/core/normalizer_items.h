// The names through which the normaliser's modules meet: the features of
// the token, word and phrase items of a request's utterance, and their
// fixed values. Modules never call one another; they only read and write
// these.
//
// Token stream: filled by the tokenizer (a boundary token, the tokens of
// each Say, a boundary token), classified by the classifiers, parsed by the
// parsers, turned into words by the verbalisers or the tokens-to-words
// module. Word stream: a word per word ID to pronounce, read by the
// synthesizer's front end.

#ifndef ENGINE_TEXT_NORMALIZER_CORE_NORMALIZER_ITEMS_H_
#define ENGINE_TEXT_NORMALIZER_CORE_NORMALIZER_ITEMS_H_

namespace speech {
namespace lyrra {
namespace normalizer {

// Token features.
constexpr char kName[] = "name";                // string: the token text
constexpr char kType[] = "type";                // string: a token type below
constexpr char kPhraseBreak[] = "phrase_break";  // bool: a boundary token
constexpr char kTrailingFiller[] = "trailing_filler";  // string: blanks after
constexpr char kNextSpace[] = "next_space";     // bool: a blank follows
// Integers: the input text the token covers, in code points: the first
// character and one past the last.
constexpr char kStartChar[] = "start_char";
constexpr char kEndChar[] = "end_char";
constexpr char kForeignLanguage[] = "foreign_language";  // string
constexpr char kOrigString[] = "orig_string";   // string: the whole text
constexpr char kWordId[] = "wordid";            // string: a lexicon word ID
constexpr char kVariant[] = "variant";          // string: a variant position
constexpr char kHomographs[] = "homographs";    // string list: word IDs
constexpr char kSpelling[] = "spelling";        // string: lower-cased text
constexpr char kSpan[] = "span";                // int: tokens of one markup
constexpr char kSemioticClass[] = "semiotic_class";  // string
constexpr char kSemioticSpan[] = "semiotic_span";    // int
constexpr char kSemioticPos[] = "semiotic_pos";      // int, 1-based
constexpr char kStatus[] = "status";            // string: a status below
constexpr char kStyle[] = "style";              // string: a style name
constexpr char kReMatch[] = "re_match";         // feature set: group texts
constexpr char kParse[] = "parse";              // feature set: parsed value
constexpr char kNoTokens[] = "no_tokens";       // bool
constexpr char kVoicemod[] = "voicemod";        // feature set
constexpr char kAlternative[] = "alternative";  // feature set: key, dsp, span

// Word features besides "name", "homographs", "type", "semiotic_class",
// "spelling", "variant" and "voicemod" above.
constexpr char kPron[] = "pron";      // string: phones, "." and stress digits
constexpr char kProper[] = "proper";  // presence: a proper name

// Token types.
constexpr char kTypeWord[] = "WORD";
constexpr char kTypeNum[] = "NUM";
constexpr char kTypeOther[] = "OTHER";
constexpr char kTypePunct[] = "PUNCT";
constexpr char kTypeHomograph[] = "HOM";
constexpr char kTypeExl[] = "EXL";
constexpr char kTypeNaw[] = "NAW";

// Statuses.
constexpr char kStatusSay[] = "say";
constexpr char kStatusSkip[] = "skip";
constexpr char kStatusRead[] = "read";

// Special word names.
constexpr char kSilence[] = "sil";
constexpr char kWordExl[] = "EXL";
constexpr char kWordHomograph[] = "HOM";

}  // namespace normalizer
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CORE_NORMALIZER_ITEMS_H_
