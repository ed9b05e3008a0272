/*
 * Turns a pronunciation text into syllables and back. FromString splits on blanks, gathers pieces
 * up to each "." and hands each group to a new LexicalSyllable, which gets this pronunciation's
 * legal vowels and does the vowel and stress parsing. The printers walk the syllables in order:
 * ToString keeps the "." marks, ToPhonemeString drops them, and GetPhonemes flattens onset, vowel
 * and coda into one list.
 */
#include "gen2/phonology/word/lexical_pronunciation.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

// The pointer stays valid only until the syllable list next changes, since the vector may move its
// elements.
LexicalSyllable* LexicalPronunciation::AppendSyllable() {
  syllables_.emplace_back(legal_vowels_);
  return &syllables_.back();
}

// Every existing syllable shifts one place, so indices and pointers taken earlier now refer to
// other syllables.
LexicalSyllable* LexicalPronunciation::PrependSyllable() {
  syllables_.emplace(syllables_.begin(), legal_vowels_);
  return &syllables_.front();
}

std::vector<int> LexicalPronunciation::Stresses() const {
  std::vector<int> stresses;
  stresses.reserve(syllables_.size());
  for (const LexicalSyllable& syllable : syllables_) {
    stresses.push_back(syllable.stress());
  }
  return stresses;
}

bool LexicalPronunciation::FromString(const std::string& text,
                                      std::string* error) {
  // Checked before the clear, so without legal vowels the old syllables survive.
  if (legal_vowels_ == nullptr || legal_vowels_->empty()) {
    *error = "Cannot call FromString() unless legal_vowels are defined";
    return false;
  }
  syllables_.clear();
  std::vector<std::string> pieces = SplitString(text, ' ');
  // A closing "." flushes the last group through the same branch; an empty text, or one ending in
  // ".", then meets a "." with nothing pending, as in "k ae1 ." giving pieces k, ae1, ".", ".".
  pieces.push_back(".");
  std::string pending;
  for (const std::string& piece : pieces) {
    if (piece != ".") {
      pending += piece;
      pending += ' ';
      continue;
    }
    if (pending.empty()) {
      *error = "Trailing syllable marker: " + text;
      return false;
    }
    if (!AppendSyllable()->FromString(pending, error)) return false;
    pending.clear();
  }
  return true;
}

bool LexicalPronunciation::Parse(const std::string& text) {
  std::string error;
  if (FromString(text, &error)) return true;
  LYRRA_LOG_ERROR("%s", error.c_str());
  return false;
}

std::string LexicalPronunciation::ToString() const {
  std::vector<std::string> texts;
  texts.reserve(syllables_.size());
  for (const LexicalSyllable& syllable : syllables_) {
    texts.push_back(syllable.ToString(true));
  }
  return JoinStringsWith(texts, " . ");
}

std::string LexicalPronunciation::ToPhonemeString(bool with_stress) const {
  std::vector<std::string> texts;
  texts.reserve(syllables_.size());
  for (const LexicalSyllable& syllable : syllables_) {
    texts.push_back(syllable.ToString(with_stress));
  }
  return JoinStrings(texts);
}

std::vector<std::string> LexicalPronunciation::GetPhonemes(
    bool with_stress) const {
  std::vector<std::string> phonemes;
  for (const LexicalSyllable& syllable : syllables_) {
    phonemes.insert(phonemes.end(), syllable.onset().begin(),
                    syllable.onset().end());
    // Unlike ToString, the digit is always added here, so an unset stress gives "-1" and silence
    // gives "0".
    phonemes.push_back(with_stress
                           ? syllable.vowel() + IntToString(syllable.stress())
                           : syllable.vowel());
    phonemes.insert(phonemes.end(), syllable.coda().begin(),
                    syllable.coda().end());
  }
  return phonemes;
}

}  // namespace lyrra
}  // namespace speech
