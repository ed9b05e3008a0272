// CombinedLexicon: the pronunciation dictionary held as one LexiconProto
// message, with a word-ID index and a spelling index beside it.
//
// It is the voice's text lexicon (a file whose first line is
// `header: "CombinedLexicon"` followed by one `w { ... }` entry a line) and
// the per-request user lexicon, filled with AddOrReplaceEntries.
//
// Indexes. Every per-word operation looks the word ID up in the word-ID
// index, which MakeWordIdIndex builds. Clear and the *Deferred operations
// mark it invalid; until MakeWordIdIndex runs again those lookups log
// "Word ID index is not valid. Must call MakeWordIdIndex." and return empty
// results. The spelling index is only added to, by MakeSpellingIndex (Load
// runs it); no add or remove operation touches it.
//
// Removing an entry or a variant moves the list's last element into its
// place (swap with last); FilterVariants alone keeps the order of the
// entries it keeps.

#ifndef ENGINE_PHONOLOGY_LEXICON_COMBINED_LEXICON_H_
#define ENGINE_PHONOLOGY_LEXICON_COMBINED_LEXICON_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/phonology/lexicon/lexicon.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"

namespace speech {
namespace lyrra {

class CombinedLexicon : public Lexicon {
 public:
  CombinedLexicon();
  ~CombinedLexicon() override;

  // Drops the entries (header and legal_vowels too) and invalidates the
  // word-ID index; the spelling index stays.
  void Clear() override;
  bool ContainsWordId(const std::string& word_id) const override;
  // An empty probe matches any variant.
  bool ContainsPron(const std::string& word_id,
                    const std::string& probe) const override;
  std::vector<std::string> GetPronunciations(
      const std::string& word_id) const override;
  // Of two variants with one ID the later wins.
  std::map<std::string, std::string> GetPronunciationMap(
      const std::string& word_id) const override;
  int NumVariants(const std::string& word_id) const override;
  // An index outside the variants logs an error and gives an empty text.
  std::string GetPronunciation(const std::string& word_id,
                               int variant) const override;
  std::string GetPronunciationById(
      const std::string& word_id, const std::string& variant_id) const override;
  std::vector<std::string> GetPhonemes(const std::string& word_id,
                                       int variant) const override;
  std::vector<std::string> GetSpellings(
      const std::string& word_id) const override;
  std::map<std::string, std::string> GetSpellingMap(
      const std::string& word_id) const override;
  std::string ReservedText() const override { return ""; }
  int GetSyntax(const std::string& word_id) const override;
  std::string GetComment(const std::string& word_id) const override;
  // Sorted, duplicates kept; reads the spelling index only.
  std::vector<std::string> GetWordIdsForSpelling(
      const std::string& spelling) const override;
  // In entry order.
  std::vector<std::string> GetAllWordIds() const override;
  // Sorted, without duplicates.
  std::vector<std::string> GetAllSpellings() const override;
  std::map<std::string, std::vector<std::string>> FindHomographs()
      const override;
  int NumEntries() const override { return proto_.w_size(); }
  // Parses the whole resource as the text form of LexiconProto, builds both
  // indexes and validates (duplicate word, variant or spelling IDs fail).
  bool Load(FileResource* resource, bool flag) override;
  // The header line, then one "w { ... }" line per entry.
  bool Save(FileResource* resource) const override;
  std::string GetEntryText(const std::string& word_id) const override;

  // Direct access; changes made through it leave the indexes to the caller.
  LexiconProto* GetProto() { return &proto_; }
  const LexiconProto& proto() const { return proto_; }
  // Null unless 0 <= position < NumEntries().
  const LexiconProto::Entry* GetEntry(int position) const;
  // A new empty entry at the end; indexes untouched.
  LexiconProto::Entry* AddNewEntry() { return proto_.add_w(); }
  // The entry of the word ID, or null (also, with an error, while the
  // word-ID index is invalid). Of several entries with one word ID the last
  // is found.
  const LexiconProto::Entry* FindEntry(const std::string& word_id) const;
  // Normalises the blanks of every pronunciation and indexes the entries.
  void MakeWordIdIndex();
  // Appends every entry's word ID under each of its spellings; a second run
  // appends them again.
  void MakeSpellingIndex();
  bool HasIndexedSpelling(const std::string& spelling) const;
  // Copies `proto` over the entries, then MakeWordIdIndex.
  void SetProto(const LexiconProto& proto);
  std::string GetSpellingById(const std::string& word_id,
                              const std::string& spelling_id) const;
  // False, *ids untouched, for an absent word ID.
  bool GetPronunciationIds(const std::string& word_id,
                           std::vector<std::string>* ids) const;
  std::vector<std::string> GetPhonemesById(const std::string& word_id,
                                           const std::string& variant_id) const;
  bool RemoveWordIds(const std::vector<std::string>& word_ids);
  // Removes every entry not in `keep` whose comment contains `text`.
  void PruneByComment(const std::string& text,
                      const std::set<std::string>& keep);
  // Keeps only variants whose ID contains `variant_code`; entries left
  // without variants go (their word IDs into *removed when not null).
  void FilterVariants(const std::string& variant_code,
                      std::set<std::string>* removed);
  // False, with the first duplicate word, variant or spelling ID logged.
  bool Validate() const;
  bool LoadFile(const std::string& path);
  bool RemoveEntry(const std::string& word_id);
  bool RemoveEntryDeferred(const std::string& word_id);
  bool AddOrReplaceEntry(const LexiconProto::Entry& entry);
  bool AddOrReplaceEntryDeferred(const LexiconProto::Entry& entry);
  // Adds or replaces a batch of entries with one index build, in time
  // linear in the lexicon and the batch: afterwards each word ID of the
  // batch is held once, by the batch's last entry of that ID. Entries held
  // before under those IDs are removed (swap with last), then the kept
  // entries are appended in batch order.
  void AddOrReplaceEntries(
      const google::protobuf::RepeatedPtrField<LexiconProto::Entry>& entries);
  // `bytes` is the wire form of one LexiconProto.Entry.
  bool AddOrReplaceEntryFromString(const std::string& bytes);
  bool AddOrReplaceEntryFromStringDeferred(const std::string& bytes);
  // Single-line text forms.
  static std::string EntryToText(const LexiconProto::Entry& entry);
  std::string ToText() const;

 private:
  // Parses `text` into the entries, builds the indexes and validates;
  // `name` is for the message.
  bool LoadText(const std::string& text, const std::string& name);
  // Removes the first entry with the word ID by swap with last; false with
  // an error when there is none.
  bool RemoveFirstEntry(const std::string& word_id);
  // Removes every entry for which `remove` holds by swap with last and
  // returns how many went.
  template <typename Predicate>
  int RemoveEntriesIf(Predicate remove);

  LexiconProto proto_;
  std::map<std::string, std::vector<std::string>> spelling_index_;
  std::map<std::string, const LexiconProto::Entry*> word_id_index_;
  bool index_valid_ = true;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_COMBINED_LEXICON_H_
