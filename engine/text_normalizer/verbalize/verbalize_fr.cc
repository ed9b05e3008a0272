/*
 * Reads French numbers, decimals, percents, ordinals, letters and telephone numbers into words
 * through the grammar's rewrite rules. LoadGrammarRules must find all six rules. Every reading
 * goes through ApplyRule, which logs and returns empty on a failed rewrite; otherwise it strips
 * gender marks and turns two accented byte sequences into the lexicon's notation. The number
 * helpers pass the magnitude of a signed value plus an optional suffix or mark, and the sign
 * becomes a separate "moins_adverb" word. The token handlers read fields from the parse and append
 * the resulting words to the utterance.
 */
#include "engine/text_normalizer/verbalize/verbalize_fr.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/number_digits.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"

namespace speech {
namespace lyrra {

namespace {

const char kSingleDigitRule[] = "SINGLE_DIGIT";
const char kDoubleDigitRule[] = "DOUBLE_DIGIT";
const char kTripleDigitRule[] = "TRIPLE_DIGIT";
const char kFrOrdinalRule[] = "ORDINAL_NUMBER_NAME";
const char kFrCardinalRule[] = "CARDINAL_NUMBER_NAME";
const char kFrInflectedRule[] = "CARDINAL_NUMBER_NAME_INFLECTED";

// The decimal separator: the parse's "punct_name", else "virgule".
std::string Separator(const LinguisticItem* token) {
  std::string separator;
  if (!OptionalParseString(token, "punct_name", &separator)) {
    separator = "virgule";
  }
  return separator;
}

}  // namespace

VerbalizeFr::VerbalizeFr(TreeMap* params, Lexicon* lexicon)
    : FstVerbalizer(params, lexicon) {}

VerbalizeFr::~VerbalizeFr() = default;

// Returns false at the first rule the grammar lacks, without logging.
bool VerbalizeFr::LoadGrammarRules() {
  for (const char* rule : {kSingleDigitRule, kDoubleDigitRule, kTripleDigitRule,
                           kFrOrdinalRule, kFrCardinalRule, kFrInflectedRule}) {
    if (!grammar()->HasRule(rule)) return false;
  }
  return true;
}

std::string VerbalizeFr::ApplyRule(const std::string& input,
                                   const std::string& rule) const {
  std::string words;
  if (!grammar()->Rewrite(rule, input, &words)) {
    LYRRA_LOG_ERROR("Failure in %s FST for %s", rule.c_str(), input.c_str());
    return "";
  }
  // Gender marks are dropped together with the space before them.
  ReplaceAll(&words, " __FEM", "");
  ReplaceAll(&words, " __MAS", "");
  // Turns two UTF-8 accented letters into the lexicon's "e>" and "e<" spellings.
  ReplaceAll(&words, "\xC3\xA9", "e>");
  ReplaceAll(&words, "\xC3\xA8", "e<");
  return words;
}

std::string VerbalizeFr::SingleDigitWords(const std::string& digits) const {
  return ApplyRule(digits, kSingleDigitRule);
}

std::string VerbalizeFr::DoubleDigitWords(const std::string& digits) const {
  return ApplyRule(digits, kDoubleDigitRule);
}

std::string VerbalizeFr::TripleDigitWords(const std::string& digits) const {
  return ApplyRule(digits, kTripleDigitRule);
}

std::string VerbalizeFr::CardinalWordsForDigits(
    const std::string& digits) const {
  return ApplyRule(digits, kFrCardinalRule);
}

// Each digit is rewritten on its own and followed by a space, so the result ends in a space, and a
// failed digit leaves only its space.
std::string VerbalizeFr::DigitSequenceWords(const std::string& digits) const {
  std::string words;
  for (char c : digits) words += SingleDigitWords(std::string(1, c)) + " ";
  return words;
}

// The suffix is appended to the digits before the rewrite: an ordinal passes "er" or "e", and the
// inflected cardinal passes a gender mark. A failed rewrite still yields "moins_adverb " for a
// negative n.
std::string VerbalizeFr::NumberWords(int64_t n, const std::string& rule,
                                     const std::string& suffix) const {
  // The magnitude is taken unsigned, so INT64_MIN has one.
  const std::string words = ApplyRule(MagnitudeText(n) + suffix, rule);
  return n < 0 ? "moins_adverb " + words : words;
}

std::string VerbalizeFr::CardinalWords(int64_t n) const {
  return NumberWords(n, kFrCardinalRule);
}

std::string VerbalizeFr::InflectedCardinalWords(int64_t n,
                                                const std::string& mark) const {
  return NumberWords(n, kFrInflectedRule, mark);
}

std::string VerbalizeFr::OrdinalWords(int64_t n,
                                      const std::string& suffix) const {
  return NumberWords(n, kFrOrdinalRule, suffix);
}

// The count of leading zeros from SplitLeadingZeros is read as that many "ze>ro" words, then the
// remainder as one cardinal. If nothing remains, only the zeros are read.
std::string VerbalizeFr::FractionWords(const std::string& fraction) const {
  std::string rest;
  const size_t zeros = SplitLeadingZeros(fraction, false, &rest);
  std::string words;
  for (size_t i = 0; i < zeros; ++i) words += "ze>ro ";
  if (!rest.empty()) words += CardinalWordsForDigits(rest);
  return words;
}

// The zero flag is ignored, and a missing digit_seq appends nothing.
void VerbalizeFr::VerbalizeDigit(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool /*zero*/) {
  std::string digits;
  if (ParseString(token, "digit_seq", &digits)) {
    AppendWords(utterance, token, DigitSequenceWords(digits));
  }
}

// The full_one flag is ignored, so every number goes through the plain cardinal rule.
void VerbalizeFr::VerbalizeCardinal(LinguisticUtterance* utterance,
                                    LinguisticItem* token, bool /*full_one*/) {
  int64_t n = 0;
  if (ParseInt(token, "number", &n)) {
    AppendWords(utterance, token, CardinalWords(n));
  }
}

void VerbalizeFr::VerbalizeDecimal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  // Checking the field first means a missing number logs a warning. The ParseInt failure below
  // returns with no warning from this method.
  if (!HasParseField(token, "number")) {
    LYRRA_LOG_WARNING("Missing mandatory field(s) for a real.");
    return;
  }
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  // Markup keeps the sign apart from the number.
  if (ParseFlag(token, "negative")) {
    AppendWords(utterance, token, "moins_adverb");
  }
  AppendWords(utterance, token, CardinalWords(n));
  // A markup decimal without fraction digits is its integer; a bare
  // separator would cut the reading off.
  std::string fraction;
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, Separator(token));
    AppendWords(utterance, token, FractionWords(fraction));
  }
}

// Unlike decimals, the fraction is read whenever the field is present. A non-empty magnitude word
// is appended unchanged after everything else.
void VerbalizeFr::VerbalizePercent(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  if (ParseFlag(token, "negative")) {
    AppendWords(utterance, token, "moins_adverb");
  }
  AppendWords(utterance, token, CardinalWords(n));
  std::string fraction, magnitude;
  if (OptionalParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, Separator(token));
    AppendWords(utterance, token, FractionWords(fraction));
  }
  if (NonEmptyParseString(token, "magnitude", &magnitude)) {
    AppendWords(utterance, token, magnitude);
  }
}

void VerbalizeFr::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t number = 0;
  if (!ParseInt(token, "number", &number)) return;
  const int32_t n = static_cast<int32_t>(number);
  std::string suffix;
  if (!OptionalParseString(token, "suffix", &suffix)) {
    // Without a parse suffix, the ordinal uses "er" for 1 and "e" otherwise; a given suffix is
    // passed through unchanged.
    suffix = n == 1 ? "er" : "e";
  }
  AppendWords(utterance, token, OrdinalWords(n, suffix));
}

void VerbalizeFr::VerbalizeLetters(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  // Markup tokens are all named "EMPTY" and keep their text in the parse.
  std::string letters;
  if (!OptionalParseString(token, "letters", &letters)) {
    const Val* name = TokenFeature(token, "name", Val::STRING);
    if (name == nullptr) return;
    letters = name->GetString();
  }
  // Letters are lower-cased, and each becomes its own "<letter>_letter" word.
  for (char c : StringToLower(letters)) {
    AppendWords(utterance, token, std::string(1, c) + "_letter");
  }
}

void VerbalizeFr::VerbalizeTelephone(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  // Looks up part0 through part9 in order and skips missing ones. Unlike the Spanish reading, no
  // pause word goes between the parts.
  for (char i = '0'; i <= '9'; ++i) {
    std::string digits;
    if (!OptionalParseString(token, std::string("part") + i, &digits)) continue;
    std::string words;
    // A part of one to three digits is read as a single group by the rule for its length.
    if (digits.size() == 1) {
      words = SingleDigitWords(digits);
    } else if (digits.size() == 2) {
      words = DoubleDigitWords(digits);
    } else if (digits.size() == 3) {
      words = TripleDigitWords(digits);
    } else {
      // Longer parts are read in pairs from the left, with an odd last digit read alone: "12345"
      // gives "12", "34" and "5". Each group is preceded by a space.
      for (size_t k = 0; k < digits.size(); k += 2) {
        words += " ";
        words += k + 1 < digits.size() ? DoubleDigitWords(digits.substr(k, 2))
                                       : SingleDigitWords(digits.substr(k));
      }
    }
    AppendWords(utterance, token, words);
  }
}

// Registers the class as a text normalizer module.
LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeFr);

}  // namespace lyrra
}  // namespace speech
