// The compressed lexicon, "Format 05", the file the first generation's
// MarisaLexicon also writes and reads. Most words keep no id: a spelling
// leads straight to the word's pronunciation key, and such a word's id is
// that key in decimal. Only the fixed words chosen at compile time keep
// their ids. Spellings removed at compile time still count as known.
//
// File: "GLOSS_WAY lexicon\n", "Format 05\n", then the spelling trie, the
// spelling-to-fixed trie, the fixed-id-to-pronunciation trie (key-value
// blocks), the coder's two trie blocks, the removed-spellings trie and the
// fixed word id trie (trie blocks). Loaded from a memory resource the
// tries are used in place: the resource must outlive the lexicon
// (AdoptResource hands it over).
//
// Spelling keys are SpellingKey(s, j). A fixed id is looked up before an
// all-digit id is read as a key, as in the first generation.
// A word's one spelling is its id; "sil" is always known; NumWords is -1.

#ifndef GEN2_PHONOLOGY_LEXICON_COMPRESSED_LEXICON_H_
#define GEN2_PHONOLOGY_LEXICON_COMPRESSED_LEXICON_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/marisa_dictionary.h"
#include "engine/common/core/marisa_key_value_trie.h"
#include "gen2/phonology/lexicon/flexible_lexicon.h"
#include "gen2/phonology/lexicon/lexicon_rs2.h"
#include "gen2/phonology/lexicon/marisa_pronunciation_coder.h"
#include "gen2/phonology/phonotactics/phonology.h"

namespace speech {
namespace lyrra {

class CompressedLexicon : public LexiconRS2 {
 public:
  // The phonology names the words' spelling and pronunciation ids and
  // must outlive the lexicon.
  explicit CompressedLexicon(const Phonology* phonology);

  bool LookupWordId(const std::string& id, LexicalWord* word) override;
  // The fixed words of the spelling when its first word is fixed, else
  // the numeric ones.
  bool LookupSpelling(const std::string& spelling,
                      std::vector<LexicalWord>* words) override;
  bool HasWordId(const std::string& id) override;
  // Also true for a spelling removed at compile time.
  bool HasSpelling(const std::string& spelling) override;
  // Logs that it cannot count and returns -1.
  int NumWords() override;

  // Reads the whole file from the resource's start; false, with the
  // failing block's error, when a block is cut short or malformed.
  bool Load(FileResource* file);
  bool Save(FileResource* file) const;
  // Compiles `lexicon`, keeping the ids of `fixed` (and of the words an
  // all-digit fixed id would hide) and remembering `removed`.
  // (*pron_keys)[word id] receives every word's pronunciation key.
  bool Compile(const FlexibleLexicon& lexicon,
               const std::set<std::string>& fixed,
               const std::set<std::string>& removed,
               std::map<std::string, uint32_t>* pron_keys);

  // Keeps the resource the lexicon was loaded from for its lifetime.
  void AdoptResource(std::unique_ptr<FileResource> file) {
    file_ = std::move(file);
  }

 private:
  bool PronunciationKeyForWordId(const std::string& id, uint32_t* key) const;
  // The fixed or numeric word ids of the spelling, in order.
  std::vector<std::string> WordIdsForSpelling(
      const std::string& spelling) const;

  const Phonology* phonology_;
  MarisaKeyValueTrie<uint32_t> spellings_;
  gen2::MarisaPronunciationCoder coder_;
  MarisaKeyValueTrie<uint32_t> spelling_to_fixed_;
  MarisaKeyValueTrie<uint32_t> fixed_to_pron_;
  MarisaDictionary fixed_ids_;
  MarisaDictionary removed_spellings_;
  std::unique_ptr<FileResource> file_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_COMPRESSED_LEXICON_H_
