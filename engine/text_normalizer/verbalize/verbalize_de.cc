/*
 * Turns numbers into German lexicon word IDs for the VerbalizeDe handlers. A number becomes its
 * decimal text, a grammar rule rewrites that text into German spellings, and WordIdsForText
 * lower-cases each spelled word and swaps it for the lexicon's first word ID. A few words
 * ("minus", "ein", "hundert", "null" and the denominator endings) are inserted as written rather
 * than looked up. Each helper that rewrites logs a failure and returns the empty text, which the
 * handlers pass on to AppendWords unchanged.
 */
#include "engine/text_normalizer/verbalize/verbalize_de.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/month_names.h"
#include "engine/text_normalizer/verbalize/number_digits.h"

namespace speech {
namespace lyrra {

namespace {
const char kCardinalRule[] = "CARDINAL_NUMBER_NAME";
const char kOrdinalRule[] = "ORDINAL_NUMBER_NAME";
}  // namespace

VerbalizeDe::VerbalizeDe(TreeMap* params, Lexicon* lexicon)
    : FstVerbalizer(params, lexicon) {}

VerbalizeDe::~VerbalizeDe() = default;

// Only the cardinal rule is checked here.
bool VerbalizeDe::LoadGrammarRules() {
  return grammar()->HasRule(kCardinalRule);
}

// Empty pieces from repeated or leading blanks are dropped before lookup. This matters because
// DigitListWords builds its text with a blank before every digit word.
std::string VerbalizeDe::WordIdsForText(const std::string& text) const {
  std::vector<std::string> pieces;
  for (const std::string& piece : SplitString(text, ' ')) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  std::string result;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string spelling = StringToLower(pieces[i]);
    const std::vector<std::string> ids =
        lexicon()->GetWordIdsForSpelling(spelling);
    if (ids.empty()) {
      LYRRA_LOG_ERROR("No word_ids found for %s", spelling.c_str());
      continue;
    }
    // Only the first of several word IDs for a spelling is used.
    result += ids[0];
    if (i + 1 < pieces.size()) result += ' ';
  }
  return result;
}

std::string VerbalizeDe::CardinalWords(int64_t n, bool full_one) const {
  // MagnitudeText gives the digits without a sign, and the sign is passed on separately, so 0
  // never gets "minus".
  return CardinalText(n < 0, MagnitudeText(n), full_one);
}

std::string VerbalizeDe::NegatedCardinalWords(int64_t n, bool full_one) const {
  // The sign test is reversed instead of negating n, so INT64_MIN needs no negation that would
  // overflow. For example, -7 gives the words of 7, and 7 gives "minus" plus the words of 7.
  return CardinalText(n > 0, MagnitudeText(n), full_one);
}

std::string VerbalizeDe::CardinalText(bool negative, const std::string& digits,
                                      bool full_one) const {
  const std::string prefix = negative ? "minus " : "";
  // The short "ein" skips both the grammar and the lexicon. For example, -1 with full_one false
  // gives "minus ein".
  if (digits == "1" && !full_one) return prefix + "ein";
  std::string words;
  if (!grammar()->Rewrite(kCardinalRule, digits, &words)) {
    LYRRA_LOG_ERROR("Failure in cardinal FST");
    // The "minus" prefix is lost along with the number.
    return "";
  }
  return prefix + WordIdsForText(words);
}

std::string VerbalizeDe::OrdinalWords(int64_t n, const std::string& tag) const {
  std::string words;
  // The tag is appended straight after the digits, so 3 with the default date tag rewrites "3.
  // __MAS,NOM,WK".
  if (!grammar()->Rewrite(kOrdinalRule, std::to_string(n) + tag, &words)) {
    LYRRA_LOG_ERROR("Failure in ordinal FST");
    return "";
  }
  // The search is for any single 'D' or '_' character, not for the two-character text. When the
  // rewritten words contain either one, everything from the last blank onward is removed before
  // lookup.
  const bool marked = words.find_first_of("D_") != std::string::npos;
  const size_t blank = words.rfind(' ');
  if (marked && blank != std::string::npos) words.erase(blank);
  return WordIdsForText(words);
}

std::string VerbalizeDe::DigitWords(int64_t n) const {
  std::vector<int> digits;
  SplitDigits(&digits, n);
  return DigitListWords(digits);
}

std::string VerbalizeDe::DigitTextWords(const std::string& digits) const {
  std::vector<int> values;
  // Every byte is expected to be '0' to '9'; no other byte is checked.
  for (char c : digits) values.push_back(c - '0');
  return DigitListWords(values);
}

std::string VerbalizeDe::DigitListWords(const std::vector<int>& digits) const {
  std::string collected;
  for (int digit : digits) {
    std::string words;
    // Each digit is rewritten on its own, so 105 reads as the three words for 1, 0 and 5 rather
    // than as one number. A single rejected digit empties the whole result.
    if (!grammar()->Rewrite(kCardinalRule, std::to_string(digit), &words)) {
      LYRRA_LOG_ERROR("Unable to parse input string");
      return "";
    }
    collected += ' ' + words;
  }
  return WordIdsForText(collected);
}

std::string VerbalizeDe::YearWords(int64_t year) const {
  // For example, 1984 gives CardinalWords(19) + " hundert " + CardinalWords(84). The second pair
  // is spoken even when it is 0 or 1, and 1 gives the short "ein". Years outside this range, such
  // as 2024, are read whole with the full one.
  if (year >= 1100 && year <= 1999) {
    return CardinalWords(year / 100, false) + " hundert " +
           CardinalWords(year % 100, false);
  }
  return CardinalWords(year, true);
}

std::string VerbalizeDe::TwoDigitYearWords(int64_t year) const {
  const int64_t rest = year % 100;
  // For example, 2005 leaves rest 5 and gives "null" followed by the words for 5.
  if (rest < 10) return "null " + CardinalWords(rest, true);
  return CardinalWords(rest, true);
}

std::string VerbalizeDe::DenominatorWords(int64_t denominator) const {
  if (denominator == 3) return "drittel";
  if (denominator == 7) return "siebtel";
  if (denominator == 8) return "achtel";
  // Here 1 takes the short "ein", and the three irregular denominators above never reach the
  // suffix rules.
  std::string words = CardinalWords(denominator, false);
  // A failed cardinal has no last character to cut.
  if (words.empty()) return "";
  // The suffix depends on the last two digits. For 4 or 119 the rest is 2 to 19, which gives
  // "tel". For 20 or 100 it is anything else, which gives "stel". For 101 the rest is 1, so the
  // last character of the cardinal is cut before "tel". A rest of 3 yields an ending that
  // VerbalizeFraction corrects afterward.
  const int64_t rest = denominator % 100;
  if (rest >= 2 && rest <= 19) return words + "tel";
  if (rest == 1) {
    // Since words holds word IDs, the cut and the suffix both act on the last word ID.
    words.pop_back();
    return words + "tel";
  }
  return words + "stel";
}

std::string VerbalizeDe::MonthName(int64_t month) const {
  // Unknown months speak nothing rather than the word "error".
  return MonthNameFromParams(*params(), "de", month);
}

// The text is taken by value, so the caller's copy is left untouched.
std::string VerbalizeDe::StripPhonePunctuation(std::string text) {
  for (char c : {'+', '(', ')', '"'}) EraseAllOf(&text, c);
  return text;
}

void VerbalizeDe::VerbalizeScore(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  int64_t first = 0, second = 0;
  // A token lacking either score speaks nothing at all, rather than half a score.
  if (!OptionalParseInt(token, "score1", &first) ||
      !OptionalParseInt(token, "score2", &second)) {
    return;
  }
  // Both scores use the full one, with "zu" placed between them.
  AppendWords(utterance, token, CardinalWords(first, true));
  AppendWords(utterance, token, "zu");
  AppendWords(utterance, token, CardinalWords(second, true));
}

bool DecimalDigitsField(const LinguisticItem* token, std::string* digits) {
  // Markup decimals carry their digits as "fraction".
  if (HasParseField(token, "number_seq")) {
    // When "number_seq" is present but not a text, the result is false, and "fraction" is not
    // tried.
    return OptionalParseString(token, "number_seq", digits);
  }
  return OptionalParseString(token, "fraction", digits);
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeDe);

}  // namespace lyrra
}  // namespace speech
