// PronunciationCharMapping: the phone-to-byte mapping of the compressed
// lexicon. The phones are the keys of a small trie and a phone's code is its
// key ID (0 to 254), one byte per phone. Codes may hold the byte 0, so they
// are byte strings with a length, never terminated texts.
//
// The phone set is "phone_defs.all_with_stress" of the parameter tree plus
// "." (syllables) and "|" (between the variants of a word). Built or loaded,
// the phones are also held in a table by key ID, so decoding walks no trie.

#ifndef ENGINE_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_
#define ENGINE_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/core/marisa_dictionary.h"

namespace speech {
namespace lyrra {

class FileResource;
class TreeMap;

class PronunciationCharMapping {
 public:
  PronunciationCharMapping() = default;

  // Builds the phone trie (flags as for MarisaDictionary::Build). False,
  // with an error, without "phone_defs.all_with_stress", with more than
  // 254 phones or with the empty phone.
  bool Build(const TreeMap& params, int flags);

  // Appends the codes of the blank-separated phones of `text` to *codes.
  // False at the first unknown phone (the codes appended so far stay).
  bool Encode(const std::string& text, std::string* codes) const;
  // Appends one phone per byte of `codes` to *phones; false, appending
  // nothing, when a byte names no phone.
  bool Decode(std::string_view codes, std::vector<std::string>* phones) const;
  // Sets *text to the phones of `codes` separated by blanks; false, with
  // *text empty, when a byte names no phone.
  bool DecodeText(std::string_view codes, std::string* text) const;
  // Whether every byte of `codes` names a phone; logs the first that does
  // not, as Decode does.
  bool Check(std::string_view codes) const;
  // The position of the first code of "|" in `codes` at or after `from`;
  // npos when there is none.
  size_t FindSeparator(std::string_view codes, size_t from) const;

  // With printable codes every code is the key ID plus 97 ('a'). Never
  // stored; files always hold plain key IDs.
  void SetPrintable(bool printable) { printable_ = printable; }

  // The phone trie's record. Load fails, with an error, when a code could
  // name the empty phone.
  bool Save(FileResource* file) const { return phones_.Save(file); }
  bool Load(FileResource* file);
  uint32_t SerializedSize() const { return phones_.SerializedSize(); }
  size_t NumPhones() const { return phones_.NumKeys(); }

 private:
  // Fills names_ and separator_ from the trie; false, with an error, when
  // a key ID restores no phone.
  bool FillNames();
  // The key ID of the code byte, printable or not.
  int KeyId(char code) const;

  MarisaDictionary phones_;
  // The phone of every key ID a code can hold.
  std::vector<std::string> names_;
  // The key ID of "|"; -1 when a loaded phone set lacks it.
  int separator_ = -1;
  bool printable_ = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_
