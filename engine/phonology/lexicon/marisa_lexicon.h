// MarisaLexicon: the compressed, read-only lexicon ("Format 05" files).
//
// Most word IDs are not stored: every word's variant list is encoded into
// one code (MarisaPronunciationCoder) and the word's ID here is the decimal
// text of the code's pronunciation key, a numeric word ID shared by words
// with equal variant lists. Fixed word IDs keep their text: every word ID of
// a spelling with several word IDs, and every word ID the text-normalisation
// configuration names. A fixed word ID may be all digits: it reads as
// itself, and words whose numeric word ID it would hide are fixed too.
// Callers pass the word IDs it returns back unchanged.
// "sil" always has the one pronunciation "sil".
//
// It cannot list its entries, give the spellings of a word or be edited
// (those operations log "Operation not supported by this type of lexicon").
//
// File: "GLOSS_WAY lexicon\n", "Format 05\n", then seven records, each a
// multiple of 4 bytes long: the spelling trie, the spelling-to-fixed-word-ID
// trie, the fixed-word-ID-to-pronunciation trie (key-value records), the
// pronunciation trie and the phone trie (the coder), the removed-spellings
// trie and the fixed-word-ID trie (trie records). Loaded from a memory
// resource the tries are mapped in place: its bytes must outlive the
// lexicon.
//
// Spelling keys are the spelling followed by the word ID's position among
// the spelling's word IDs (SpellingKey).

#ifndef ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_H_
#define ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/marisa_dictionary.h"
#include "engine/common/core/marisa_key_value_trie.h"
#include "engine/phonology/lexicon/lexicon.h"
#include "engine/phonology/lexicon/marisa_pronunciation_coder.h"

namespace speech {
namespace lyrra {

class CombinedLexicon;
class TreeMap;

// The pronunciation key a numeric word ID names; false for text that is
// not all digits (the empty text included) or does not fit 32 bits.
bool ParseNumericWordId(const std::string& text, uint32_t* key);

// The key of the `index`-th word ID of a spelling: the spelling followed by
// the index in decimal for indexes 0 to 9. Larger indexes are written
// "\x01<decimal>\x01", so that no key of one spelling is also a key of a
// spelling that ends in digits ("ab" + "10" would be "ab1" + "0").
std::string SpellingKey(const std::string& spelling, uint32_t index);

// Adds to *fixed every word of `keys` (word ID to pronunciation key) whose
// numeric word ID is the text of an all-digit fixed word ID of another
// pronunciation key: that text reads as the fixed word, so the number
// would no longer name its own pronunciations. Both compressed formats
// compile their fixed word IDs by this rule.
void FixShadowedWordIds(const std::map<std::string, uint32_t>& keys,
                        std::set<std::string>* fixed);

class MarisaLexicon : public Lexicon {
 public:
  MarisaLexicon();

  // Compiles `lexicon` into this empty lexicon: every word ID of a
  // homograph spelling and every word ID the text-normalisation
  // configuration of `params` names stays fixed; `pruned` spellings are
  // remembered for ContainsSpelling. (*keys)[word ID] receives every word's
  // pronunciation key. With `skip_missing`, fixed word IDs without an entry
  // are reported and left out instead of failing. On false the lexicon is
  // half built and must not be saved.
  bool Build(const TreeMap& params, const CombinedLexicon& lexicon,
             const std::set<std::string>& pruned,
             std::map<std::string, uint32_t>* keys, bool skip_missing);

  // Does nothing: the lexicon cannot be emptied.
  void Clear() override {}
  // False for the empty word ID.
  bool ContainsWordId(const std::string& word_id) const override;
  // ContainsWordId; the probe is ignored.
  bool ContainsPron(const std::string& word_id,
                    const std::string& probe) const override;
  std::vector<std::string> GetPronunciations(
      const std::string& word_id) const override;
  // Variant indexes "0", "1", ... to pronunciations.
  std::map<std::string, std::string> GetPronunciationMap(
      const std::string& word_id) const override;
  int NumVariants(const std::string& word_id) const override;
  std::string GetPronunciation(const std::string& word_id,
                               int variant) const override;
  // The variant ID is read as a decimal variant index.
  std::string GetPronunciationById(
      const std::string& word_id, const std::string& variant_id) const override;
  std::vector<std::string> GetPhonemes(const std::string& word_id,
                                       int variant) const override;
  std::vector<std::string> GetSpellings(
      const std::string& word_id) const override;
  std::string ReservedText() const override;
  // Fixed word IDs as written, or numeric word IDs; in the order of the
  // source lexicon (sorted).
  std::vector<std::string> GetWordIdsForSpelling(
      const std::string& spelling) const override;
  std::vector<std::string> GetAllWordIds() const override;
  std::vector<std::string> GetAllSpellings() const override;
  // Also true for spellings pruned when the lexicon was compiled.
  bool ContainsSpelling(const std::string& spelling) const override;
  int NumEntries() const override;
  // Reads the seven records from the resource's position (the loader has
  // read the header block).
  bool Load(FileResource* resource, bool flag) override;
  bool Save(FileResource* resource) const override;
  std::string GetEntryText(const std::string& word_id) const override;
  // Checks this lexicon against the combined lexicon it was compiled from.
  bool Compare(const Lexicon& other) const override;

 private:
  // The pronunciation key of a word ID; false when it has none ("sil" has
  // none either: callers answer it first).
  bool PronunciationKey(const std::string& word_id, uint32_t* key) const;
  // Every variant of the word.
  bool Variants(const std::string& word_id,
                std::vector<std::vector<std::string>>* variants) const;

  MarisaKeyValueTrie<uint32_t> spellings_;
  MarisaPronunciationCoder coder_;
  MarisaKeyValueTrie<uint32_t> spelling_to_fixed_;
  MarisaKeyValueTrie<uint32_t> fixed_to_pron_;
  MarisaDictionary fixed_word_ids_;
  MarisaDictionary removed_spellings_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_H_
