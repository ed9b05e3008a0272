// MarisaPronunciationCoder: stores every word's list of pronunciation
// variants as one short byte string, its code, and gives each distinct code
// a number, its pronunciation key (the code's key ID in a trie of all
// codes).
//
// A code is the phone codes (PronunciationCharMapping) of variant 0, the
// code of "|", those of variant 1, and so on; the last variant is not
// followed by "|". Words with equal variant lists share one key.
//
// Record: the pronunciation trie's record, then the phone trie's.

#ifndef ENGINE_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_
#define ENGINE_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/core/marisa_dictionary.h"
#include "engine/phonology/lexicon/pronunciation_char_mapping.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"

namespace speech {
namespace lyrra {

class CombinedLexicon;
class FileResource;
class TreeMap;

// Replaces *codes with the code of the entry's pronunciations.
bool EncodeEntryPronunciations(const PronunciationCharMapping& mapping,
                               const LexiconProto::Entry& entry,
                               std::string* codes);

class MarisaPronunciationCoder {
 public:
  MarisaPronunciationCoder() = default;

  // Builds the phone mapping from `params` and the pronunciation trie from
  // every entry of `lexicon`, and sets (*keys)[word ID] to each word's
  // pronunciation key (of two entries with one word ID, the later decides).
  bool Build(const TreeMap& params, const CombinedLexicon& lexicon, int flags,
             std::map<std::string, uint32_t>* keys);

  // Appends the phones of variant `variant` of the word with pronunciation
  // key `key` to *phones; with `keep_separator` a variant that is not the
  // last ends with "|". False, with an error, for an unknown key or
  // variant.
  bool DecodeVariant(uint32_t key, uint32_t variant, bool keep_separator,
                     std::vector<std::string>* phones) const;
  // Sets *text to the phones of the variant separated by blanks, "|"
  // dropped; fails as DecodeVariant.
  bool DecodeVariantText(uint32_t key, uint32_t variant,
                         std::string* text) const;
  // Replaces *variants with the phones of every variant of the key.
  bool DecodeAll(uint32_t key,
                 std::vector<std::vector<std::string>>* variants) const;

  // Number of distinct codes; keys are below it.
  size_t NumKeys() const { return prons_.NumKeys(); }

  bool Save(FileResource* file) const;
  bool Load(FileResource* file);
  uint32_t SerializedSize() const;

 private:
  // Replaces *code with the key's code.
  bool RestoreCode(uint32_t key, std::string* code) const;
  // Sets *code to the key's code and *bytes to the part of it that holds
  // the variant; false, with an error, for an unknown key or variant or a
  // damaged code.
  bool FindVariant(uint32_t key, uint32_t variant, bool keep_separator,
                   std::string* code, std::string_view* bytes) const;
  // The phones of the key's code, "|" included.
  bool DecodeCode(uint32_t key, std::vector<std::string>* phones) const;

  MarisaDictionary prons_;
  PronunciationCharMapping mapping_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_
