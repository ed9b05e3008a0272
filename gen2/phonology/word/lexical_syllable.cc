/*
 * Parses one syllable's text and prints it back. FromString strips the text, clears the fields and
 * walks the blank-separated pieces: pieces not in the legal vowels go to the onset until the vowel
 * is seen and to the coda after it, and the one legal piece is split into vowel and stress. Any
 * failure clears the fields again, so no half-parsed syllable remains.
 */
#include "gen2/phonology/word/lexical_syllable.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

void LexicalSyllable::Clear() {
  onset_.clear();
  vowel_.clear();
  coda_.clear();
  stress_ = -1;
}

std::vector<std::string> LexicalSyllable::Phonemes() const {
  std::vector<std::string> phonemes = onset_;
  phonemes.push_back(vowel_);
  phonemes.insert(phonemes.end(), coda_.begin(), coda_.end());
  return phonemes;
}

bool LexicalSyllable::FromString(const std::string& text,
                                 std::string* error) {
  std::string stripped = text;
  StripWhitespace(&stripped);
  if (legal_vowels_ == nullptr || legal_vowels_->empty()) {
    *error = "Cannot call FromString() unless legal_vowels are defined";
    return false;
  }
  Clear();
  // "sil" is accepted even when the legal vowels do not list it.
  if (stripped == "sil") {
    vowel_ = "sil";
    stress_ = 0;
    return true;
  }
  bool seen_vowel = false;
  for (const std::string& piece : SplitString(stripped, ' ')) {
    if (piece == ".") {
      *error = "Extra syllable boundary marker '.' found in syllable";
      Clear();
      return false;
    }
    if (!legal_vowels_->Contains(piece)) {
      (seen_vowel ? coda_ : onset_).push_back(piece);
      continue;
    }
    if (seen_vowel) {
      *error = "Second vowel found in syllable: " + stripped;
      Clear();
      return false;
    }
    seen_vowel = true;
    vowel_ = piece;
    // Digits are tried by value, not by position: for "e21" digit 1 is found first, giving vowel
    // "e2" and stress 1; "o9" has no digit 0..8, so it stays whole with stress -1.
    for (int digit = 0; digit <= 8; ++digit) {
      const size_t at = piece.find(static_cast<char>('0' + digit));
      if (at != std::string::npos) {
        stress_ = digit;
        vowel_ = piece.substr(0, at);
        break;
      }
    }
  }
  if (!seen_vowel) {
    *error = "Syllable is missing a vowel: " + stripped;
    Clear();
    return false;
  }
  return true;
}

bool LexicalSyllable::Parse(const std::string& text) {
  std::string error;
  if (FromString(text, &error)) return true;
  LYRRA_LOG_ERROR("%s", error.c_str());
  return false;
}

std::string LexicalSyllable::ToString(bool with_stress) const {
  std::string text = JoinStrings(onset_);
  if (!text.empty()) text += ' ';
  text += vowel_;
  if (with_stress && vowel_ != "sil" && stress_ != -1) {
    text += IntToString(stress_);
  }
  if (!coda_.empty()) text += ' ' + JoinStrings(coda_);
  return text;
}

bool LexicalSyllable::operator==(const LexicalSyllable& other) const {
  return onset_ == other.onset_ && vowel_ == other.vowel_ &&
         coda_ == other.coda_ && stress_ == other.stress_;
}

}  // namespace lyrra
}  // namespace speech
