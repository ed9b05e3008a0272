// TokenizerBasic: splits a plain UTF-8 text into tokens by character class
// and appends them to an utterance's token stream.
//
// Classes, tested in this order under the "text_norm.encoding" locale:
// whitespace (iswspace), "NUM" (iswdigit), "WORD" (iswalpha, or an
// apostrophe between two letters), "PUNCT" (iswpunct), the end of the text,
// and "OTHER". A run of one class is one token, except that every
// punctuation character is a token of its own: "it's 3.5" gives WORD
// "it's", NUM "3", PUNCT ".", NUM "5". Whitespace after a token becomes
// its "trailing_filler" (with "next_space" true).
//
// Configured characters are replaced before they are classified
// ("text_norm.tokenizer.utf8", with escape names resolved through
// "text_norm.escape.special_sequences" / "special_chars"); the characters a
// replacement inserts are classified, never replaced again, so a
// replacement that holds its own character cannot loop.
//
// Each token's "start_char" and "end_char" are the first and one past the
// last code point it covers in the input text; characters a replacement
// inserted count as the character they replaced.

#ifndef ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BASIC_H_
#define ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BASIC_H_

#include <locale.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

class TokenizerBasic {
 public:
  TokenizerBasic();
  virtual ~TokenizerBasic() = default;

  // Selects the locale and builds the replacement table from `params` (may
  // be null). Always true.
  bool Setup(const TreeMap* params);

  // Appends the tokens of `text`, framed by two phrase-break tokens when
  // `add_phrase_breaks`, and returns how many it appended. A non-empty
  // `foreign_language` is set on every token but the phrase breaks. A null
  // utterance gets nothing.
  int Tokenize(LinguisticUtterance* utterance, const std::string& text,
               bool add_phrase_breaks, const std::string& foreign_language);

  // A new utterance holding the tokens of `text` with phrase breaks.
  std::unique_ptr<LinguisticUtterance> TokenizeText(const std::string& text);

 private:
  // kContext: not known from the character alone.
  enum Class { kSpace, kNum, kWord, kPunct, kEnd, kOther, kContext };

  // Character-type bits, the same the locale's iswspace/iswdigit/
  // iswalpha/iswpunct give.
  enum { kIsSpace = 1, kIsDigit = 2, kIsAlpha = 4, kIsPunct = 8 };

  Class Classify(int32_t c, int32_t prev, int32_t next) const;
  int Types(int32_t c) const;
  bool IsAlpha(int32_t c) const;
  // Fills replacements_ and escapes_ from `params` (may be null).
  void ReadReplacements(const TreeMap* params);
  // Fills ascii_types_ from locale_, and ascii_runs_ from it and
  // replacements_.
  void TabulateAscii();

  std::vector<int32_t> word_internal_;
  uint8_t ascii_types_[128];
  // The class of each ASCII input character when it needs neither its
  // neighbours nor a replacement (nor is NUL), else kContext.
  uint8_t ascii_runs_[128];
  std::map<int32_t, std::vector<int32_t>> replacements_;
  std::map<std::string, std::string> escapes_;
  locale_t locale_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BASIC_H_
