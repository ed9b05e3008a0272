// Stores every word's pronunciations and syntax class as one byte string,
// its record, and numbers the distinct records: a record's key id in the
// trie of all records is the word's pronunciation key.
//
// Record: the bytes of the pronunciations in id order (the byte of "|"
// between two), then, for a syntax class c other than 0, the byte n + c,
// where n is NumSymbols(). Words with equal pronunciations and class share
// one key.
//
// Block: the record trie's trie block, then the mapping's.
//
// The class lives in namespace gen2: the first generation has its own
// MarisaPronunciationCoder in speech::lyrra.

#ifndef GEN2_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_
#define GEN2_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/marisa_dictionary.h"
#include "gen2/phonology/lexicon/flexible_lexicon.h"
#include "gen2/phonology/lexicon/pronunciation_char_mapping.h"
#include "gen2/phonology/phonotactics/phonology.h"

namespace speech {
namespace lyrra {
namespace gen2 {

class MarisaPronunciationCoder {
 public:
  MarisaPronunciationCoder() = default;

  // Builds the mapping and the record trie from every word of `lexicon`
  // and sets (*keys)[word id] to each word's pronunciation key. A word
  // whose class does not fit the trailer byte is refused.
  bool Build(const Phonology& phonology, const FlexibleLexicon& lexicon,
             int option, std::map<std::string, uint32_t>* keys);

  // Appends the pronunciations (each a list of symbols) of the record with
  // this key to *prons and sets *syntax to its class. False, with an
  // error, for a key with no record or a record that does not decode.
  bool Decode(uint32_t key, std::vector<std::vector<std::string>>* prons,
              int* syntax) const;

  // n: the number of symbols plus one; trailer bytes are n and above.
  uint32_t NumSymbols() const {
    return static_cast<uint32_t>(mapping_.NumSymbols()) + 1;
  }
  // Pronunciation keys are below this.
  size_t NumRecords() const { return records_.NumKeys(); }

  bool Save(FileResource* file) const;
  bool Load(FileResource* file);
  uint32_t SerializedSize() const {
    return records_.SerializedSize() + mapping_.SerializedSize();
  }

 private:
  MarisaDictionary records_;
  PronunciationCharMapping mapping_;
};

}  // namespace gen2
}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_
