// The phone-to-byte mapping of the compiled lexicons: the phonology's
// symbols are the keys of a small trie and a symbol's byte is its key id.
//
// Symbols: every native consonant, every stressed vowel ("a1"), the
// syllable boundary ".", the pronunciation separator "|" and "sil"; at
// most 254 of them. Bytes may be 0, so encoded text is a byte string with
// a length, never a terminated text.
//
// The class lives in namespace gen2: the first generation has its own
// PronunciationCharMapping in speech::lyrra.

#ifndef GEN2_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_
#define GEN2_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/marisa_dictionary.h"
#include "gen2/phonology/phonotactics/phonology.h"
#include "gen2/phonology/word/lexical_word.h"

namespace speech {
namespace lyrra {
namespace gen2 {

class PronunciationCharMapping {
 public:
  PronunciationCharMapping() = default;

  // Builds the trie of the phonology's symbols (the option goes to the trie
  // builder). False, with an error, for more than 254 symbols.
  bool Build(const Phonology& phonology, int option);

  // Appends one byte per blank-separated symbol of `text`. False at the
  // first unknown symbol; the bytes appended before it stay.
  bool Encode(const std::string& text, std::string* out) const;
  // Replaces *out with the word's pronunciations in id order, the byte of
  // "|" between two of them.
  bool EncodeWord(const LexicalWord& word, std::string* out) const;
  // Appends the symbol of every byte; false at a byte that names none.
  bool Decode(std::string_view bytes, std::vector<std::string>* out) const;

  // With printable bytes every byte is the key id plus 97 ('a'). Never
  // stored: files hold plain key ids.
  void SetPrintable(bool printable) { printable_ = printable; }

  size_t NumSymbols() const { return symbols_.size(); }

  // The trie block. Load refuses more than 254 symbols and the empty one.
  bool Save(FileResource* file) const { return trie_.Save(file); }
  bool Load(FileResource* file);
  uint32_t SerializedSize() const { return trie_.SerializedSize(); }

 private:
  // Fills symbols_ by key id from the trie; false, with an error, when it
  // holds too many symbols or the empty one.
  bool FillSymbols();

  MarisaDictionary trie_;
  // The symbol of every key id, so decoding walks no trie.
  std::vector<std::string> symbols_;
  bool printable_ = false;
};

}  // namespace gen2
}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_
