/*
 * Turns Italian semiotic tokens into words: each handler reads parse fields from the token, makes
 * number spellings through the grammar's rules and maps those spellings to lexicon word IDs with
 * ToWordIds before AppendWords. LoadGrammarRules requires SINGLE_DIGIT, DOUBLE_DIGIT,
 * ORDINAL_NUMBER_NAME and CARDINAL_NUMBER_NAME. A failed rewrite is logged and gives the empty
 * text, so that piece adds no words. IndefiniteArticle and SplitDigitRuns work on their arguments
 * alone. The class is registered as a text-normalizer module at the end.
 */
#include "engine/text_normalizer/verbalize/verbalize_it.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/month_names.h"
#include "engine/text_normalizer/verbalize/number_digits.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"

namespace speech {
namespace lyrra {

namespace {

const char kSingleDigitRule[] = "SINGLE_DIGIT";
const char kDoubleDigitRule[] = "DOUBLE_DIGIT";
const char kItOrdinalRule[] = "ORDINAL_NUMBER_NAME";
const char kItCardinalRule[] = "CARDINAL_NUMBER_NAME";

// Ordinal suffixes in UTF-8; VerbalizeOrdinal maps written suffixes onto the first two before
// calling the ordinal rule.
const char kMasculine[] = "\xC2\xBA";  // º
const char kFeminine[] = "\xC2\xAA";   // ª
const char kDegree[] = "\xC2\xB0";     // °

}  // namespace

VerbalizeIt::VerbalizeIt(TreeMap* params, Lexicon* lexicon)
    : FstVerbalizer(params, lexicon) {}

VerbalizeIt::~VerbalizeIt() = default;

// Checks in the listed order and returns false at the first rule the grammar lacks, without
// logging.
bool VerbalizeIt::LoadGrammarRules() {
  for (const char* rule :
       {kSingleDigitRule, kDoubleDigitRule, kItOrdinalRule, kItCardinalRule}) {
    if (!grammar()->HasRule(rule)) return false;
  }
  return true;
}

std::string VerbalizeIt::RewriteWithRule(const std::string& input,
                                         const std::string& rule) const {
  std::string words;
  if (!grammar()->Rewrite(rule, input, &words)) {
    LYRRA_LOG_ERROR("Failure in %s FST for %s", rule.c_str(), input.c_str());
    return "";
  }
  return words;
}

std::string VerbalizeIt::RewriteNumberWithRule(int64_t n,
                                               const std::string& rule) const {
  // to_string writes a '-' for a negative; CardinalWords handles the sign before it gets here.
  return RewriteWithRule(std::to_string(n), rule);
}

std::string VerbalizeIt::CardinalWords(int64_t n) const {
  // The magnitude is taken unsigned, so INT64_MIN has one.
  if (n < 0) return "meno " + CardinalWordsFromText(MagnitudeText(n));
  return RewriteNumberWithRule(n, kItCardinalRule);
}

std::string VerbalizeIt::CardinalWordsFromText(
    const std::string& digits) const {
  return RewriteWithRule(digits, kItCardinalRule);
}

std::string VerbalizeIt::TwoDigitWords(int32_t n) const {
  // The last two digits, with zero before a value under 10: 2005 gives zero and the cardinal of 5,
  // 42 the cardinal of 42.
  const int32_t rest = n % 100;
  return (rest < 10 ? "zero " : "") + CardinalWords(rest);
}

std::string VerbalizeIt::DigitWords(const std::string& digits) const {
  std::string words;
  for (char c : digits) {
    // One word per byte, each followed by a blank; a byte the rule rejects is logged and leaves
    // just the blank.
    words += RewriteWithRule(std::string(1, c), kSingleDigitRule) + " ";
  }
  return words;
}

std::string VerbalizeIt::DecimalWords(int64_t n,
                                      const std::string& fraction) const {
  return CardinalWords(n) + " virgola " + FractionWords(fraction);
}

std::string VerbalizeIt::FractionWords(const std::string& fraction) const {
  // Empty input or more than three digits is read digit by digit; otherwise each leading zero
  // reads zero and the rest one cardinal, so 05 gives zero and the cardinal of 5, and 1234 gives
  // four single digits.
  if (fraction.empty() || fraction.size() > 3) return DigitWords(fraction);
  std::string words, rest;
  const size_t zeros = SplitLeadingZeros(fraction, false, &rest);
  for (size_t i = 0; i < zeros; ++i) words += "zero ";
  if (!rest.empty()) words += CardinalWordsFromText(rest);
  return words;
}

std::string VerbalizeIt::OrdinalWords(int64_t n,
                                      const std::string& suffix) const {
  const std::string input = std::to_string(n) + suffix;
  std::string words;
  if (!grammar()->Rewrite(kItOrdinalRule, input, &words)) {
    LYRRA_LOG_ERROR("Unable to parse input string %s", input.c_str());
    return "";
  }
  return words;
}

std::string VerbalizeIt::MasculineOrdinalWords(int64_t n) const {
  return OrdinalWords(n, kMasculine);
}

std::string VerbalizeIt::ToWordIds(const std::string& spellings) const {
  std::string ids;
  for (const std::string& piece : SplitString(spellings, ' ')) {
    // A piece with an apostrophe as its second byte, like l'..., is looked up without its two-byte
    // prefix, which is put back in front of the found ID; a piece of only two bytes is looked up
    // whole.
    const bool elided = piece.size() > 2 && piece[1] == '\'';
    const std::string spelling = elided ? piece.substr(2) : piece;
    const std::vector<std::string> found =
        lexicon()->GetWordIdsForSpelling(spelling);
    // A spelling the lexicon lacks is logged and dropped; otherwise its first ID is used, followed
    // by a blank.
    if (found.empty()) {
      LYRRA_LOG_ERROR("No word_id found for %s", piece.c_str());
      continue;
    }
    if (elided) ids += piece.substr(0, 2);
    ids += found[0] + " ";
  }
  return ids;
}

std::string VerbalizeIt::MonthName(int32_t month) const {
  return MonthNameFromParams(*params(), "it", month);
}

std::string VerbalizeIt::IndefiniteArticle(const std::string& word,
                                           const std::string& gender) {
  // Any gender but __FEM, written without a leading blank, counts as masculine; masculine words
  // starting with gn, z, pn, ps, x or i and a vowel take uno.
  if (gender == "__FEM") return "una";
  for (const char* prefix :
       {"gn", "z", "pn", "ps", "x", "ia", "ie", "io", "iu"}) {
    if (StartsWith(word, prefix)) return "uno";
  }
  // s and a vowel take un, s and anything else, or s alone, take uno: sole gives un, studente uno.
  if (StartsWith(word, "s")) {
    for (const char* prefix : {"sa", "se", "si", "so", "su"}) {
      if (StartsWith(word, prefix)) return "un";
    }
    return "uno";
  }
  return "un";
}

std::vector<std::string> VerbalizeIt::SplitDigitRuns(
    const std::string& digits) {
  std::vector<std::string> groups;
  std::string group;
  // Examples: 100 gives 1, 0, 0; 1111 gives 11, 11; 11111 gives 11, 111; 1112 gives 111, 2.
  for (size_t i = 0; i < digits.size(); ++i) {
    const char c = digits[i];
    // A new group starts at a different digit and at every 0, so each zero stands alone.
    if (!group.empty() && (c != group[0] || c == '0')) {
      groups.push_back(group);
      group.clear();
    } else if (group.size() == 2 && i + 1 < digits.size() &&
               digits[i + 1] == c) {
      // A run goes on in pairs; only its end takes three.
      groups.push_back(group);
      group.clear();
    }
    group += c;
  }
  if (!group.empty()) groups.push_back(group);
  return groups;
}

void VerbalizeIt::VerbalizeDigit(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool /*zero*/) {
  std::string digits;
  if (ParseString(token, "digit_seq", &digits)) {
    AppendWords(utterance, token, ToWordIds(DigitWords(digits)));
  }
}

void VerbalizeIt::VerbalizeCardinal(LinguisticUtterance* utterance,
                                    LinguisticItem* token, bool /*full_one*/) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  std::string words = CardinalWords(n);
  std::string style;
  // In style s2 each e standing between blanks is removed from the spellings before the word-ID
  // lookup.
  if (NonEmptyParseString(token, "style", &style) && style == "s2") {
    ReplaceAll(&words, " e ", " ");
  }
  AppendWords(utterance, token, ToWordIds(words));
}

void VerbalizeIt::VerbalizeDecimal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  // A markup decimal without fraction digits is its integer; a bare
  // separator would cut the reading off.
  std::string fraction;
  std::string words = NonEmptyParseString(token, "fraction", &fraction)
                          ? DecimalWords(n, fraction)
                          : CardinalWords(n);
  // Markup keeps the sign apart from the number.
  if (ParseFlag(token, "negative")) words = "meno " + words;
  AppendWords(utterance, token, ToWordIds(words));
}

void VerbalizeIt::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  std::string suffix;
  // An absent suffix, a degree sign or one ending in o reads masculine, one ending in a feminine;
  // any other suffix, empty included, goes to the rule as written.
  if (!OptionalParseString(token, "suffix", &suffix)) {
    suffix = kMasculine;
  } else if (suffix == kDegree) {
    suffix = kMasculine;
  } else if (!suffix.empty() && suffix.back() == 'o') {
    suffix = kMasculine;
  } else if (!suffix.empty() && suffix.back() == 'a') {
    suffix = kFeminine;
  }
  AppendWords(utterance, token, ToWordIds(OrdinalWords(n, suffix)));
}

void VerbalizeIt::VerbalizePercent(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  // Markup stores the number as an integer, the classifier as a text.
  std::string words, digits;
  const Val* number = ParseValue(token, "number");
  if (number != nullptr && number->type() == Val::INT) {
    words = CardinalWords(number->GetInt());
  } else if (ParseString(token, "number", &digits)) {
    words = CardinalWordsFromText(digits);
  } else {
    return;
  }
  // The sign comes before the integer words and the fraction after virgola.
  if (ParseFlag(token, "negative")) words = "meno " + words;
  std::string fraction;
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    words += " virgola " + FractionWords(fraction);
  }
  AppendWords(utterance, token, ToWordIds(words));
}

void VerbalizeIt::VerbalizeLetters(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  std::string letters;
  if (!ParseString(token, "letters", &letters)) return;
  // Each byte is lowered and appended as its own letter word, e.g. AB gives a_letter then
  // b_letter.
  for (char c : StringToLower(letters)) {
    AppendWords(utterance, token, std::string(1, c) + "_letter");
  }
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeIt);

}  // namespace lyrra
}  // namespace speech
