// The editable in-memory lexicon: words indexed by id and by spelling text.
// It reads the lexicon schema's text form (Load), serves as the utterance's
// user lexicon (InsertWord) and is what compiled lexicons are built from.
//
// Words built here refer to the lexicon's legal vowels through a shared
// list, so copies handed out by lookups stay parseable after the lexicon
// changes its list or is gone.

#ifndef GEN2_PHONOLOGY_LEXICON_FLEXIBLE_LEXICON_H_
#define GEN2_PHONOLOGY_LEXICON_FLEXIBLE_LEXICON_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "gen2/phonology/lexicon/lexicon_rs2.h"
#include "gen2/phonology/word/legal_vowels.h"
#include "gen2/phonology/word/lexical_word.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"

namespace speech {
namespace lyrra {

class FlexibleLexicon : public LexiconRS2 {
 public:
  // Owns the words, in ascending id order. The words stay changeable
  // through it (the lexicon checker sets syntax classes).
  using IdIndex = std::map<std::string, std::unique_ptr<LexicalWord>>;
  // The words with each spelling text, once per spelling id that carries
  // it, in the order they were indexed.
  using SpellingIndex = std::map<std::string, std::vector<const LexicalWord*>>;

  FlexibleLexicon();
  ~FlexibleLexicon() override = default;

  bool LookupWordId(const std::string& id, LexicalWord* word) override;
  // Empties *words first.
  bool LookupSpelling(const std::string& spelling,
                      std::vector<LexicalWord>* words) override;
  bool HasWordId(const std::string& id) override;
  bool HasSpelling(const std::string& spelling) override;
  int NumWords() override { return static_cast<int>(id_index_.size()); }

  void SetLegalVowels(const std::vector<std::string>& legal_vowels);
  const std::vector<std::string>& legal_vowels() const {
    return legal_vowels_->names();
  }

  // Reads the whole resource as a lexicon in text form and adds its
  // entries. False, with one error naming the resource, when it cannot.
  bool Load(FileResource* resource);
  // This lexicon reads no file by path: logs and returns false.
  bool LoadFile(const std::string& path);

  // Adds the entries of a parsed lexicon, taking its legal vowels when it
  // has them. An id seen before is skipped with a warning; a pronunciation
  // that does not parse fails the call.
  bool AddEntries(const LexiconProto& proto);
  // A new word with this lexicon's legal vowels, or null when a
  // pronunciation does not parse.
  std::unique_ptr<LexicalWord> LexicalWordFromEntry(
      const LexiconProto_Entry& entry) const;

  // Stores a copy, replacing the word with the same id; the copy comes last
  // under each of its spellings.
  void InsertWord(const LexicalWord& word);
  // Inserts copies of the other lexicon's words; fails at the first id
  // this one has already.
  bool AddLexicon(const FlexibleLexicon& other);
  // Nothing happens for an unknown id.
  void RemoveWord(const std::string& id);
  // Keeps the pronunciations whose ids contain `text` and removes the words
  // left without any.
  void FilterPronunciations(const std::string& text);

  // Null when the key is unknown.
  const LexicalWord* FindWord(const std::string& id) const;
  const std::vector<const LexicalWord*>* FindSpelling(
      const std::string& spelling) const;
  const IdIndex& words() const { return id_index_; }
  // Appends every spelling text in ascending order.
  void Spellings(std::vector<std::string>* spellings) const;
  // The spelling texts that more than one word (or spelling id) carries.
  std::vector<std::string> HomographSpellings() const;

  // Removes the words, the spellings and the legal vowels.
  void Clear();

 private:
  bool AddEntries(const LexiconProto& proto, const std::string& source);
  void IndexSpellings(const LexicalWord* word);
  void UnindexSpellings(const LexicalWord* word);

  IdIndex id_index_;
  SpellingIndex spelling_index_;
  LegalVowelsRef legal_vowels_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_FLEXIBLE_LEXICON_H_
