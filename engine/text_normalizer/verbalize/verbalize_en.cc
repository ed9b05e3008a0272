/*
 * Verbalizes English on top of FstVerbalizer. Cardinals come from grammar rules, with the
 * "language" param "en-GB" switching to the UK rule. Ordinals are built in code from cardinals of
 * the leading part plus a fixed table of ordinal words, and the lexicon decides whether an "'s"
 * form exists. Years, plural years, digit strings with double and triple grouping, recurring
 * decimals, letters, scores and range connectors build on these helpers. The class is registered
 * as a text normalizer module.
 */
#include "engine/text_normalizer/verbalize/verbalize_en.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/month_names.h"
#include "engine/text_normalizer/verbalize/number_digits.h"

namespace speech {
namespace lyrra {

namespace {

const char kEnCardinalRule[] = "CARDINAL_NUMBER_NAME";
const char kUkCardinalRule[] = "UK_CARDINAL_NUMBER_NAME";
const char kPluralRule[] = "PLURAL_CARDINAL_NUMBER_NAME";

// Index 0 is empty because DigitWord answers zero itself, with "zero" or the letter o.
const char* const kDigits[] = {"",     "one", "two",   "three", "four",
                               "five", "six", "seven", "eight", "nine"};

}  // namespace

VerbalizeEn::VerbalizeEn(TreeMap* params, Lexicon* lexicon)
    : FstVerbalizer(params, lexicon) {}

VerbalizeEn::~VerbalizeEn() = default;

bool VerbalizeEn::LoadGrammarRules() {
  // Only the main cardinal rule is required here. The UK and plural rules are not checked, so a
  // rewrite with a missing one fails when used and logs an error.
  return grammar()->HasRule(kEnCardinalRule);
}

const std::string& VerbalizeEn::Language() const {
  // The controller's constructor refused params without a text "language".
  return params()->Get("language")->GetString();
}

std::string VerbalizeEn::DigitWord(int digit, bool zero) {
  // An out-of-range digit gives "".
  if (digit == 0) return zero ? "zero" : "o_letter";
  if (digit < 0 || digit > 9) return "";
  return kDigits[digit];
}

std::string VerbalizeEn::DigitWords(const std::string& digits, bool zero) {
  std::string words;
  // Each word is preceded by a blank, so "12" gives " one two" with a leading blank.
  for (char c : digits) words += " " + DigitWord(c - '0', zero);
  return words;
}

std::string VerbalizeEn::IntegerDigitWords(int64_t n, bool zero) {
  return DigitWords(MagnitudeText(n), zero);
}

std::string VerbalizeEn::GroupedDigitWords(const std::string& digits,
                                           bool zero) {
  std::string words;
  for (size_t i = 0; i < digits.size();) {
    size_t run = 1;
    while (i + run < digits.size() && digits[i + run] == digits[i]) ++run;
    const std::string word = DigitWord(digits[i] - '0', zero);
    i += run;
    // Every six equal digits give "triple x triple x". The remainder then maps 1 to x, 2 to
    // double, 3 to triple, 4 to double plus double, and 5 to double plus triple. "7777777" gives
    // "triple seven triple seven seven ", ending with a blank.
    for (; run > 5; run -= 6) {
      words += "triple " + word + " triple " + word + " ";
    }
    static const char* const kRests[] = {"",        "",        "double ",
                                         "triple ", "double ", "double "};
    if (run == 0) continue;
    words += kRests[run] + word + " ";
    if (run == 4) words += "double " + word + " ";
    if (run == 5) words += "triple " + word + " ";
  }
  return words;
}

std::string VerbalizeEn::RecurringDigitWords(const std::string& digits,
                                             bool zero) {
  if (digits.empty()) return "";
  size_t run = 1;
  // The count of the trailing run includes the last digit. For "16666" the run is 4, so "16" is
  // kept with one copy of the repeated digit and gives " one six recurring". Runs shorter than
  // four are read plainly.
  while (run < digits.size() &&
         digits[digits.size() - 1 - run] == digits.back()) {
    ++run;
  }
  if (run < 4) return DigitWords(digits, zero);
  return DigitWords(digits.substr(0, digits.size() - run + 1), zero) +
         " recurring";
}

std::string VerbalizeEn::RewriteWithRule(const std::string& rule,
                                         const std::string& input) const {
  std::string output;
  // A failed rewrite logs the rule and the input and gives "".
  if (!grammar()->Rewrite(rule, input, &output)) {
    LYRRA_LOG_ERROR("Failure in FST, rule %s for input %s", rule.c_str(),
                    input.c_str());
    return "";
  }
  return output;
}

std::string VerbalizeEn::CardinalText(bool negative, const std::string& digits,
                                      const std::string& rule) const {
  std::string words;
  if (!grammar()->Rewrite(rule, digits, &words)) {
    LYRRA_LOG_ERROR("Failure in cardinal FST");
    return "";
  }
  // A negative number gets the negative word id in front of the rule's words for the magnitude.
  return negative ? negative_number_wordid() + " " + words : words;
}

std::string VerbalizeEn::CardinalWordsWithRule(int64_t n,
                                               const std::string& rule) const {
  return CardinalText(n < 0, MagnitudeText(n), rule);
}

std::string VerbalizeEn::CardinalWords(int64_t n) const {
  // "en-GB" selects the UK cardinal rule; every other language uses the plain one.
  return CardinalWordsWithRule(
      n, Language() == "en-GB" ? kUkCardinalRule : kEnCardinalRule);
}

std::string VerbalizeEn::CardinalOfMagnitude(uint64_t n) const {
  return CardinalText(false, std::to_string(n),
                      Language() == "en-GB" ? kUkCardinalRule : kEnCardinalRule);
}

std::string VerbalizeEn::OrdinalWord(uint64_t n) {
  static const char* const kSmall[] = {
      "zeroth",    "first",     "second",      "third",      "fourth",
      "fifth",     "sixth",     "seventh",     "eighth",     "ninth",
      "tenth",     "eleventh",  "twelfth",     "thirteenth", "fourteenth",
      "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth",
      "twentieth"};
  static const char* const kTens[] = {
      "",         "",         "",           "thirtieth", "fortieth",
      "fiftieth", "sixtieth", "seventieth", "eightieth", "ninetieth"};
  // Only 0 to 20, the round tens from 30 to 90 and the exact scales from hundred to trillion have
  // a word; anything else gives "". 20 is answered by kSmall, so the empty kTens entries below 30
  // are not reached.
  if (n <= 20) return kSmall[n];
  if (n < 100) return n % 10 == 0 ? kTens[n / 10] : "";
  switch (n) {
    case 100:
      return "hundredth";
    case 1000:
      return "thousandth";
    case 1000000:
      return "millionth";
    case 1000000000:
      return "billionth";
    case 1000000000000:
      return "trillionth";
    default:
      return "";
  }
}

std::string VerbalizeEn::WithLexiconForm(const std::string& words,
                                         const std::string& suffix) const {
  const size_t blank = words.rfind(' ');
  const std::string candidate =
      (blank == std::string::npos ? words : words.substr(blank + 1)) + suffix;
  if (!lexicon()->ContainsPron(candidate, Language())) return words;
  return (blank == std::string::npos ? "" : words.substr(0, blank + 1)) +
         candidate;
}

std::string VerbalizeEn::OrdinalWords(int64_t signed_n, bool possessive) const {
  if (signed_n == 0) return "zeroth";
  std::string text;
  // The negative word comes first with blanks on both sides, so the text starts with a blank.
  if (signed_n < 0) text = " " + negative_number_wordid() + " ";
  // The magnitude, INT64_MIN included.
  const uint64_t n = signed_n < 0 ? 0 - static_cast<uint64_t>(signed_n)
                                  : static_cast<uint64_t>(signed_n);
  // For a multiple of 100, the largest scale that divides n is found. Anything above the next
  // larger scale is spoken as a cardinal, and the remaining count takes the scale's ordinal word.
  // 2500 has scale 100 and upper 1000, which gives the cardinal of 2000 then "five hundredth".
  // 3000000 gives "three millionth".
  if (n % 100 == 0) {
    static const uint64_t kScales[] = {1000000000000, 1000000000, 1000000, 1000,
                                       100};
    size_t s = 0;
    while (n % kScales[s] != 0) ++s;
    const uint64_t scale = kScales[s];
    uint64_t count = n / scale;
    if (s > 0) {
      const uint64_t upper = kScales[s - 1];
      if (n > upper) text += CardinalOfMagnitude(n - n % upper) + " ";
      count = (n % upper) / scale;
    }
    text += CardinalOfMagnitude(count) + " " + OrdinalWord(scale);
  } else {
    const uint64_t tens = n % 100;
    // With units and tens past 19, as in 123, the cardinal of 120 is followed by "third".
    // Otherwise n over 99 takes " and " plus the word for its last two digits (105 gives the
    // cardinal of 100, then "and fifth"), and smaller n use the table alone.
    if (tens > 19 && tens % 10 != 0) {
      text += CardinalOfMagnitude(n - n % 10) + " " + OrdinalWord(n % 10);
    } else if (n > 99) {
      text += CardinalOfMagnitude(n - tens) + " and " + OrdinalWord(tens);
    } else {
      text += OrdinalWord(tens);
    }
  }
  if (!possessive) return text;
  // The "'s" form is used only when the lexicon has a pronunciation for it.
  const std::string candidate = text + "'s";
  return lexicon()->ContainsPron(candidate, Language()) ? candidate : text;
}

std::string VerbalizeEn::YearWords(int64_t year) const {
  const int64_t in_thousand = year % 1000;
  // A year with 0 to 9 inside its thousand, such as 2005 or 1000, is read as one cardinal. Year 0
  // is excluded and goes to the two-digit path, which gives "o_letter o_letter".
  if (in_thousand >= 0 && in_thousand <= 9 && year != 0) {
    return CardinalWords(year);
  }
  const int64_t century = year / 100;
  const int64_t rest = year % 100;
  if (century == 0) return TwoDigitYearWords(rest);
  // 1900 gives "nineteen hundred", 1905 gives "nineteen o_letter five", and 1984 gives the
  // cardinals of 19 and 84. Years below 100 use only the two-digit reading.
  if (rest == 0) return CardinalWords(century) + " hundred";
  if (rest >= 1 && rest <= 9) {
    return CardinalWords(century) + " o_letter " + CardinalWords(rest);
  }
  return CardinalWords(century) + " " + CardinalWords(rest);
}

std::string VerbalizeEn::TwoDigitYearWords(int64_t year) const {
  const int64_t rest = year % 100;
  if (rest == 0) return "o_letter o_letter";
  if (rest >= 1 && rest <= 9) return "o_letter " + CardinalWords(rest);
  return CardinalWords(rest);
}

std::string VerbalizeEn::PluralYearWords(int64_t year) const {
  // A round hundred is rewritten whole by the plural rule. Otherwise the century is read as a
  // plain cardinal and only the last two digits take the plural rule, so 1980 gives the cardinal
  // of 19 followed by the plural of 80.
  if (year % 100 == 0) {
    return RewriteWithRule(kPluralRule, std::to_string(year));
  }
  std::string words;
  if (year / 100 != 0) {
    words = RewriteWithRule(kEnCardinalRule, std::to_string(year / 100)) + " ";
  }
  return words + RewriteWithRule(kPluralRule, std::to_string(year % 100));
}

std::string VerbalizeEn::MonthName(int64_t month) const {
  // Unknown months speak nothing rather than the word "error".
  return MonthNameFromParams(*params(), "en", month);
}

std::string VerbalizeEn::SpellCharacters(const std::string& text) const {
  return SpellBytes(text, [this](int digit) { return CardinalWords(digit); });
}

void VerbalizeEn::VerbalizeLetters(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  std::string letters, plural;
  // An empty letters field gives no words.
  if (!ParseString(token, "letters", &letters) || letters.empty()) return;
  letters = StringToLower(letters);
  std::string words;
  for (size_t i = 0; i + 1 < letters.size(); ++i) {
    words += letters.substr(i, 1) + "_letter ";
  }
  // A non-empty plural field turns the last letter into its "'s_letter" form, so "ABC" becomes
  // "a_letter b_letter c's_letter".
  words +=
      letters.substr(letters.size() - 1) +
      (NonEmptyParseString(token, "plural", &plural) ? "'s_letter" : "_letter");
  AppendWords(utterance, token, words);
}

void VerbalizeEn::VerbalizeScore(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  int64_t scores[2];
  // Both scores are needed; a zero score is spoken as "nil", so 3 to 0 gives "three to nil".
  if (!OptionalParseInt(token, "score1", &scores[0]) ||
      !OptionalParseInt(token, "score2", &scores[1])) {
    return;
  }
  for (int i = 0; i < 2; ++i) {
    if (i == 1) AppendWords(utterance, token, "to");
    AppendWords(utterance, token,
                scores[i] == 0 ? "nil" : CardinalWords(scores[i]));
  }
}

void VerbalizeEn::VerbalizeRange(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string connector;
  // The connector text is spoken as it stands.
  if (ParseString(token, "connector", &connector)) {
    AppendWords(utterance, token, connector);
  }
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeEn);

}  // namespace lyrra
}  // namespace speech
