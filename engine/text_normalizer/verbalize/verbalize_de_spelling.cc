// German character spelling: letter sequences and electronic addresses.

#include <string>

#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/verbalize_de.h"

namespace speech {
namespace lyrra {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string VerbalizeDe::SpellCharacters(const std::string& text) const {
  // Digits inside the spelled text are read with the standalone cardinal form (the true flag), so
  // "1" becomes "eins" rather than "ein". The test expects "a1" to give "a_letter eins " with a
  // trailing blank.
  return SpellBytes(text,
                    [this](int digit) { return CardinalWords(digit, true); });
}

// Cuts the text into letter words, digit runs and the separators '.', '_' and '-'. A word becomes
// lexicon word ids when WordIdsForText finds any; otherwise it is spelled. A digit run of up to
// nine digits is read as a year, so "web1984" gives "web neunzehn hundert vierund achtzig". Each
// separator is spelled with blanks around it.
std::string VerbalizeDe::SpellElectronicText(const std::string& text) const {
  std::string result, word, digits;
  auto flush_word = [&] {
    const std::string words = WordIdsForText(word);
    result += words.empty() ? SpellCharacters(word) : words;
    word.clear();
  };
  auto flush_digits = [&] {
    // A run too long for 32 bits is read digit by digit.
    result += digits.size() > 9 ? DigitTextWords(digits)
                                : YearWords(StringToInt(digits));
    digits.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      if (!word.empty()) {
        flush_word();
        result += ' ';
      }
      digits += c;
      // The flush after the loop handles only the word, so a digit run that ends the text must be
      // flushed here or it would be lost.
      if (i + 1 == text.size()) {
        flush_digits();
        result += ' ';
      }
      continue;
    }
    // Any non-digit ends the pending digit run before it is handled.
    if (!digits.empty()) {
      flush_digits();
      result += ' ';
    }
    if (c == '.' || c == '_' || c == '-') {
      flush_word();
      result += ' ' + SpellCharacters(std::string(1, c)) + ' ';
    } else {
      word += c;
    }
  }
  flush_word();
  return result;
}

void VerbalizeDe::VerbalizeLetters(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  std::string letters;
  // A missing "letters" field gives no words. Lowercasing lets "ABC" match the lowercase verbatim
  // spellings.
  if (!ParseString(token, "letters", &letters)) return;
  AppendWords(utterance, token, SpellCharacters(StringToLower(letters)));
}

void VerbalizeDe::VerbalizeElectronic(LinguisticUtterance* utterance,
                                      LinguisticItem* token) {
  std::string hostname, text;
  if (!ParseString(token, "hostname", &hostname)) return;
  // local_part takes precedence over protocol: with both present, only "local_part at hostname" is
  // spoken. A protocol is spelled letter by letter and is not split at separators.
  if (OptionalParseString(token, "local_part", &text)) {
    AppendWords(utterance, token, SpellElectronicText(text));
    AppendWords(utterance, token, "at");
  } else if (OptionalParseString(token, "protocol", &text)) {
    AppendWords(utterance, token, SpellCharacters(text));
  }
  AppendWords(utterance, token, SpellElectronicText(hostname));
}

}  // namespace lyrra
}  // namespace speech
