// One syllable of a lexicon pronunciation: the consonants before the vowel,
// the vowel without its stress digit, the consonants after it and a stress
// level (-1 when unset). "sil" as the vowel is the silence syllable.

#ifndef GEN2_PHONOLOGY_WORD_LEXICAL_SYLLABLE_H_
#define GEN2_PHONOLOGY_WORD_LEXICAL_SYLLABLE_H_

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "gen2/phonology/word/legal_vowels.h"

namespace speech {
namespace lyrra {

class LexicalSyllable {
 public:
  LexicalSyllable() = default;
  explicit LexicalSyllable(LegalVowelsRef legal_vowels)
      : legal_vowels_(std::move(legal_vowels)) {}

  const std::vector<std::string>& onset() const { return onset_; }
  std::vector<std::string>* mutable_onset() { return &onset_; }
  void set_onset(const std::vector<std::string>& onset) { onset_ = onset; }
  void set_onset(const std::list<std::string>& onset) {
    onset_.assign(onset.begin(), onset.end());
  }
  const std::string& vowel() const { return vowel_; }
  std::string* mutable_vowel() { return &vowel_; }
  void set_vowel(const std::string& vowel) { vowel_ = vowel; }
  const std::vector<std::string>& coda() const { return coda_; }
  std::vector<std::string>* mutable_coda() { return &coda_; }
  void set_coda(const std::vector<std::string>& coda) { coda_ = coda; }
  void set_coda(const std::list<std::string>& coda) {
    coda_.assign(coda.begin(), coda.end());
  }
  int stress() const { return stress_; }
  void set_stress(int stress) { stress_ = stress; }
  const LegalVowelsRef& legal_vowels() const { return legal_vowels_; }

  // Empties onset, vowel and coda and unsets the stress; the legal vowels
  // stay.
  void Clear();

  // Onset, vowel and coda in order.
  std::vector<std::string> Phonemes() const;

  // Parses blank-separated phonemes; the piece found in the legal vowels is
  // the vowel and its smallest digit 0..8 the stress, every other piece a
  // consonant. "sil" alone is the silence syllable with stress 0. On
  // failure sets *error and leaves the syllable cleared (untouched when
  // there are no legal vowels).
  bool FromString(const std::string& text, std::string* error);
  // FromString, logging the error.
  bool Parse(const std::string& text);

  // The phonemes joined by blanks, the stress digit behind the vowel when
  // `with_stress` and the stress is set (never behind "sil").
  std::string ToString(bool with_stress) const;
  std::string ToString() const { return ToString(true); }

  // Compares the phonemes and the stress, not the legal vowels.
  bool operator==(const LexicalSyllable& other) const;
  bool operator!=(const LexicalSyllable& other) const {
    return !(*this == other);
  }

 private:
  std::vector<std::string> onset_;
  std::string vowel_;
  std::vector<std::string> coda_;
  int stress_ = -1;
  LegalVowelsRef legal_vowels_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_WORD_LEXICAL_SYLLABLE_H_
