// The binary lexicon, "Format 06": one trie holds every word id and every
// spelling key, and an id table gives, per trie key id, either the word's
// pronunciation key (word ids) or the key id of the word id (spelling
// keys). The j-th word of spelling s is under SpellingKey(s, j) + "?".
//
// File: "GLOSS_WAY lexicon\n", "Format 06\n", the pronunciation coder's
// two trie blocks, the dictionary's trie block, the id table's
// compressed-array block. Loaded from a memory resource the tries and the
// table are used in place: the resource must outlive the lexicon
// (AdoptResource hands it over).
//
// A word's one spelling is its id; "sil" is always known; NumWords is -1.
// Word ids ending in "?" are neither compiled nor found: they would read
// a spelling key's value as a record.

#ifndef GEN2_PHONOLOGY_LEXICON_BINARY_LEXICON_H_
#define GEN2_PHONOLOGY_LEXICON_BINARY_LEXICON_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/marisa_dictionary.h"
#include "engine/common/core/shrunk_array_storage.h"
#include "gen2/phonology/lexicon/flexible_lexicon.h"
#include "gen2/phonology/lexicon/lexicon_rs2.h"
#include "gen2/phonology/lexicon/marisa_pronunciation_coder.h"
#include "gen2/phonology/phonotactics/phonology.h"
#include "util/bits/shrunk_array.h"

namespace speech {
namespace lyrra {

class BinaryLexicon : public LexiconRS2 {
 public:
  // The phonology names the words' spelling and pronunciation ids and
  // must outlive the lexicon.
  explicit BinaryLexicon(const Phonology* phonology);

  bool LookupWordId(const std::string& id, LexicalWord* word) override;
  bool LookupSpelling(const std::string& spelling,
                      std::vector<LexicalWord>* words) override;
  bool HasWordId(const std::string& id) override;
  // Whether the spelling's first key is stored; nothing is decoded.
  bool HasSpelling(const std::string& spelling) override;
  // Logs that it cannot count and returns -1.
  int NumWords() override;

  // Reads the whole file from the resource's start; false, with the
  // failing block's error, when a block is cut short or malformed.
  bool Load(FileResource* file);
  bool Save(FileResource* file) const;
  // Builds the coder, dictionary and id table from every word and
  // spelling of `lexicon`.
  bool Compile(const FlexibleLexicon& lexicon);

  // Keeps the resource the lexicon was loaded from for its lifetime.
  void AdoptResource(std::unique_ptr<FileResource> file) {
    file_ = std::move(file);
  }

 private:
  // The word whose id has dictionary key id `key`.
  bool FillWord(uint32_t key, LexicalWord* word) const;
  // Compresses the values into the id table.
  void StoreIds(const std::vector<uint32_t>& values);

  const Phonology* phonology_;
  gen2::MarisaPronunciationCoder coder_;
  MarisaDictionary dictionary_;
  ShrunkArrayStorage ids_;
  std::unique_ptr<ShrunkArray::Reader> reader_{ShrunkArray::NewReader()};
  std::unique_ptr<FileResource> file_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_BINARY_LEXICON_H_
