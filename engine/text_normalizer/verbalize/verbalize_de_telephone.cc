// The German telephone handler: digit groups with "doppel" and "dreimal".

#include <algorithm>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/number_digits.h"
#include "engine/text_normalizer/verbalize/verbalize_de.h"

namespace speech {
namespace lyrra {

namespace {

// The text of a telephone part given as a text or a number; false, logged,
// for any other kind.
bool PartText(const LinguisticItem* token, const std::string& name,
              std::string* text) {
  const Val* val = ParseValue(token, name);
  if (val == nullptr) return false;
  // A number part becomes its decimal text, so both kinds go through the same digit handling. An
  // int cannot carry leading zeros.
  if (val->type() == Val::INT) {
    *text = std::to_string(val->GetInt());
    return true;
  }
  if (val->type() == Val::STRING) {
    *text = val->GetString();
    return true;
  }
  LYRRA_LOG_ERROR("Telephone part \"%s\" is neither a text nor a number",
                  name.c_str());
  return false;
}

std::string TrimmedDigits(const std::string& text) {
  // Leading blanks are skipped before the leading digits are taken.
  size_t start = 0;
  while (start < text.size() && IsBlankChar(text[start])) ++start;
  return LeadingDigits(text.substr(start));
}

}  // namespace

void VerbalizeDe::TelephoneGroupWords(LinguisticUtterance* utterance,
                                      LinguisticItem* token,
                                      const std::string& group) {
  // The group is read from its text, so groups past 32 bits keep their
  // digits.
  std::string rest;
  // Leading zeros are spoken in pairs while more than three remain, then as "dreimal", "doppel" or
  // a single "null". For "00000", 5 gives "doppel null", and the remaining 3 give "dreimal null".
  size_t zeros = SplitLeadingZeros(TrimmedDigits(group), false, &rest);
  while (zeros > 3) {
    AppendWords(utterance, token, "doppel null");
    zeros -= 2;
  }
  if (zeros == 3) AppendWords(utterance, token, "dreimal null");
  if (zeros == 2) AppendWords(utterance, token, "doppel null");
  if (zeros == 1) AppendWords(utterance, token, "null");
  if (rest.empty()) return;
  // A short group is read as a cardinal only when it has no leading zeros. "12" gives "zwölf", but
  // "0042" gives "doppel null vier zwei" because its zeros send "42" to the digit path.
  if (zeros == 0 && rest.size() <= 2) {
    AppendWords(utterance, token, CardinalWords(StringToInt(rest), true));
    return;
  }
  std::vector<int> digits;
  for (char c : rest) digits.push_back(c - '0');
  for (size_t i = 0; i < digits.size();) {
    // A run longer than six equal digits goes on as a new run.
    const int repeats = std::min(CountRepeats(digits, i), 5);
    const std::string word = DigitWords(digits[i]);
    static const char* const kGroups[6][2] = {
        {"", nullptr},           {"doppel ", nullptr},
        {"dreimal ", nullptr},   {"doppel ", "doppel "},
        {"doppel ", "dreimal "}, {"dreimal ", "dreimal "}};
    AppendWords(utterance, token, kGroups[repeats][0] + word);
    if (kGroups[repeats][1] != nullptr) {
      AppendWords(utterance, token, kGroups[repeats][1] + word);
    }
    i += static_cast<size_t>(repeats) + 1;
  }
}

void VerbalizeDe::SpeakTelephonePart(LinguisticUtterance* utterance,
                                     LinguisticItem* token,
                                     const std::string& text) {
  std::string groups = text;
  // Hyphens become blanks, so "030-12 34" splits into the groups "030", "12" and "34", which give
  // "null drei null", "zwölf" and "vierund dreißig".
  ReplaceAll(&groups, "-", " ");
  for (const std::string& group : SplitString(groups, ' ')) {
    TelephoneGroupWords(utterance, token, StripPhonePunctuation(group));
  }
}

void VerbalizeDe::VerbalizeTelephone(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  std::string text;
  // Markup numbers carry their country code apart and any number of
  // groups "part0", "part1", ..., each read in full.
  if (HasParseField(token, "country_code") || HasParseField(token, "part")) {
    int64_t country_code = 0;
    if (OptionalParseInt(token, "country_code", &country_code)) {
      const Val* plus = OptionalParseField(token, "use_plus", Val::BOOL);
      if (plus != nullptr && plus->GetBool()) {
        AppendWords(utterance, token, "plus");
      }
      AppendWords(utterance, token, DigitWords(country_code));
    }
    for (int i = 0; PartText(token, "part" + std::to_string(i), &text); ++i) {
      SpeakTelephonePart(utterance, token, text);
    }
    return;
  }
  if (PartText(token, "part0", &text)) {
    // Plain form: part0 is the prefix. Each of its leading zeros is a separate "null" with no
    // pairing, so "00" gives "null null"; the other digits follow as digit text.
    if (FirstChar(text) == '+') AppendWords(utterance, token, "plus");
    std::string rest;
    const size_t zeros = SplitLeadingZeros(
        TrimmedDigits(StripPhonePunctuation(text)), true, &rest);
    for (size_t i = 0; i < zeros; ++i) AppendWords(utterance, token, "null");
    AppendWords(utterance, token, DigitTextWords(rest));
  }
  // Only part1 follows the prefix in this form, grouped like the markup parts.
  if (PartText(token, "part1", &text)) {
    SpeakTelephonePart(utterance, token, text);
  }
}

}  // namespace lyrra
}  // namespace speech
