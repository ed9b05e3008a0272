// A lexicon pronunciation: its syllables in order. The text form is the
// phonemes separated by blanks, the stress digit behind each vowel and "."
// between syllables: "k ae1 . t ax0".

#ifndef GEN2_PHONOLOGY_WORD_LEXICAL_PRONUNCIATION_H_
#define GEN2_PHONOLOGY_WORD_LEXICAL_PRONUNCIATION_H_

#include <string>
#include <utility>
#include <vector>

#include "gen2/phonology/word/legal_vowels.h"
#include "gen2/phonology/word/lexical_syllable.h"

namespace speech {
namespace lyrra {

class LexicalPronunciation {
 public:
  LexicalPronunciation() = default;
  explicit LexicalPronunciation(LegalVowelsRef legal_vowels)
      : legal_vowels_(std::move(legal_vowels)) {}

  // Indices must be below num_syllables().
  int num_syllables() const { return static_cast<int>(syllables_.size()); }
  const LexicalSyllable& syllable(int i) const { return syllables_[i]; }
  LexicalSyllable* mutable_syllable(int i) { return &syllables_[i]; }
  void AddSyllable(const LexicalSyllable& syllable) {
    syllables_.push_back(syllable);
  }
  // An empty syllable with this pronunciation's legal vowels, at the end or
  // at the front, for the caller to fill.
  LexicalSyllable* AppendSyllable();
  LexicalSyllable* PrependSyllable();
  void RemoveSyllable(int i) { syllables_.erase(syllables_.begin() + i); }
  void Clear() { syllables_.clear(); }
  const LegalVowelsRef& legal_vowels() const { return legal_vowels_; }

  std::vector<int> Stresses() const;
  int SyllableStress(int i) const { return syllables_[i].stress(); }

  // Replaces the syllables with those of the text. On failure sets *error;
  // the syllables parsed before the failing one stay, so callers discard
  // the pronunciation.
  bool FromString(const std::string& text, std::string* error);
  // FromString, logging the error.
  bool Parse(const std::string& text);

  // The syllables joined by " . ", with stress digits.
  std::string ToString() const;
  // The syllables joined by single blanks, without "." tokens.
  std::string ToPhonemeString(bool with_stress) const;
  std::string ToPhonemeString() const { return ToPhonemeString(false); }

  // Every phoneme in order; with `with_stress` each vowel is followed by
  // its syllable's stress as it is ("sil0", "ae-1").
  std::vector<std::string> GetPhonemes(bool with_stress) const;
  std::vector<std::string> GetPhonemesNoStress() const {
    return GetPhonemes(false);
  }

  bool operator==(const LexicalPronunciation& other) const {
    return syllables_ == other.syllables_;
  }
  bool operator!=(const LexicalPronunciation& other) const {
    return !(*this == other);
  }

 private:
  std::vector<LexicalSyllable> syllables_;
  LegalVowelsRef legal_vowels_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_WORD_LEXICAL_PRONUNCIATION_H_
