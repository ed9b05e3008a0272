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
  // Appends one phone per byte of `codes` to *phones; false at the first
  // byte that names no phone.
  bool Decode(const std::string& codes, std::vector<std::string>* phones) const;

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
  // Fills names_ from the trie; false, with an error, when a key ID
  // restores no phone.
  bool FillNames();

  MarisaDictionary phones_;
  // The phone of every key ID a code can hold.
  std::vector<std::string> names_;
  bool printable_ = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_
