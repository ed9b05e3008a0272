// A second-generation lexicon word: an id, pronunciations and spellings
// keyed by their ids (in byte order), the entry's text `c` and a syntax
// class (a LexiconProto.Entry.Syntax value). It mirrors one LexiconProto
// entry; every LexiconRS2 answers with copies of these.
//
// The syntax class's name is the schema's own
// LexiconProto_Entry_Syntax_Name (empty for an undefined value).

#ifndef GEN2_PHONOLOGY_WORD_LEXICAL_WORD_H_
#define GEN2_PHONOLOGY_WORD_LEXICAL_WORD_H_

#include <map>
#include <string>
#include <vector>

#include "gen2/phonology/word/legal_vowels.h"
#include "gen2/phonology/word/lexical_pronunciation.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"

namespace speech {
namespace lyrra {

class LexicalWord {
 public:
  using Pronunciations = std::map<std::string, LexicalPronunciation>;
  using Spellings = std::map<std::string, std::string>;

  LexicalWord() = default;
  explicit LexicalWord(LegalVowelsRef legal_vowels);

  const std::string& id() const { return id_; }
  void set_id(const std::string& id) { id_ = id; }
  const std::string& c() const { return c_; }
  void set_c(const std::string& c) { c_ = c; }
  int syn() const { return syn_; }
  void set_syn(int syn) { syn_ = syn; }
  const LegalVowelsRef& legal_vowels() const { return legal_vowels_; }

  const Pronunciations& pronunciations() const { return pronunciations_; }
  int num_pronunciations() const {
    return static_cast<int>(pronunciations_.size());
  }
  std::vector<std::string> PronunciationIds() const;
  bool HasPronunciation(const std::string& id) const {
    return pronunciations_.count(id) != 0;
  }
  // The pronunciation stored under `variant`; "default" names the one whose
  // id sorts first. Null when there is none.
  const LexicalPronunciation* pronunciation(const std::string& variant) const;
  // As pronunciation(), but an empty pronunciation when there is none.
  LexicalPronunciation* mutable_pronunciation(const std::string& variant);
  void SetPronunciation(const std::string& id,
                        const LexicalPronunciation& pronunciation) {
    pronunciations_[id] = pronunciation;
  }
  // Erase the pronunciations whose ids do, respectively do not, contain
  // `text`.
  void RemovePronunciationsContaining(const std::string& text);
  void KeepPronunciationsContaining(const std::string& text);

  const Spellings& spellings() const { return spellings_; }
  int num_spellings() const { return static_cast<int>(spellings_.size()); }
  std::vector<std::string> SpellingList() const;
  bool HasSpelling(const std::string& id) const {
    return spellings_.count(id) != 0;
  }
  // The text stored under the spelling id, empty when there is none.
  const std::string& spelling(const std::string& id) const;
  void SetSpelling(const std::string& id, const std::string& text) {
    spellings_[id] = text;
  }

  // Empties the pronunciations, the spellings and the id; `c` and `syn`
  // keep their values.
  void Clear();

  // Merges an entry into the word: its id, spellings, pronunciations
  // (parsed with the word's legal vowels) and, when present, `c` and `syn`.
  // A pronunciation that does not parse is logged and ends it with false,
  // leaving what was set before in place.
  bool FromEntry(const LexiconProto_Entry& entry);
  // As FromEntry, with the parse error in *error instead of the log.
  bool FromEntry(const LexiconProto_Entry& entry, std::string* error);
  // Clear() and FromEntry() of an entry's binary wire form.
  bool FromSerializedEntry(const std::string& bytes);

  // The word as one entry of the lexicon schema's text form, unescaped:
  // w {id: "cat" p {id: "en-US.0" v: "k ae1 t"} s {id: "en.0" v: "cat"}
  // c: ""}
  std::string ToString() const;

 private:
  Pronunciations pronunciations_;
  Spellings spellings_;
  std::string id_;
  std::string c_;
  int syn_ = 0;
  LexicalPronunciation empty_pronunciation_;
  LegalVowelsRef legal_vowels_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_WORD_LEXICAL_WORD_H_
