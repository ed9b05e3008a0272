// The German handlers of digit, cardinal, decimal, ordinal, percent and
// fraction tokens.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/verbalize/number_digits.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_de.h"

namespace speech {
namespace lyrra {

namespace {

// Replaces the last occurrence of `pattern` and everything after it.
bool ReplaceLastToEnd(std::string* word, const std::string& pattern,
                      const std::string& replacement) {
  const size_t at = word->rfind(pattern);
  if (at == std::string::npos) return false;
  // Everything from the last match to the end is replaced, for example "dreitel" at the end of a
  // word becomes "drittel".
  word->replace(at, std::string::npos, replacement);
  return true;
}

// The text the digit handler reads: "digit_seq", else the decimal digits;
// false when neither is a non-empty text.
bool DigitHandlerText(const LinguisticItem* token, std::string* text) {
  // "digit_seq" is preferred whenever it is non-empty, and only otherwise are the decimal digits
  // read.
  return NonEmptyParseString(token, "digit_seq", text) ||
         (DecimalDigitsField(token, text) && !text->empty());
}

}  // namespace

void VerbalizeDe::SpeakNegativeSign(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  // Markup keeps the sign of a decimal or percent apart from its number.
  if (ParseFlag(token, "negative")) AppendWords(utterance, token, "minus");
}

void VerbalizeDe::SpeakName(LinguisticUtterance* utterance,
                            LinguisticItem* token) {
  // A token without a text "name" speaks nothing here.
  const Val* name = TokenFeature(token, "name", Val::STRING);
  if (name != nullptr) {
    AppendWords(utterance, token, WordIdsForText(name->GetString()));
  }
}

void VerbalizeDe::SpeakFractionDigits(LinguisticUtterance* utterance,
                                      LinguisticItem* token,
                                      const std::string& text) {
  // Read digit by digit, so that runs past 32 bits keep every digit.
  const std::string digits = LeadingDigits(text);
  std::string rest;
  // The zeros are split off so they can be spoken as "null" one at a time, for example "05" gives
  // "null" and then the word for 5.
  const size_t zeros = SplitLeadingZeros(digits, true, &rest);
  for (size_t i = 0; i < zeros; ++i) AppendWords(utterance, token, "null");
  AppendWords(utterance, token, DigitTextWords(rest));
}

void VerbalizeDe::VerbalizeDigit(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool /*full_one*/) {
  std::string text;
  if (!DigitHandlerText(token, &text)) return;
  for (char c : text) {
    if (c == '-') {
      AppendWords(utterance, token, "bindestrich");
    } else if (c == '.') {
      AppendWords(utterance, token, "punkt");
    } else if (c >= '0' && c <= '9') {
      // Each digit character is passed as a single-digit number, so it gives exactly one word.
      AppendWords(utterance, token, DigitWords(c - '0'));
    } else {
      // Any other byte is logged and skipped, and reading goes on with the next.
      LYRRA_LOG_WARNING("Unhandled character in digit string [%c]", c);
    }
  }
}

void VerbalizeDe::VerbalizeCardinal(LinguisticUtterance* utterance,
                                    LinguisticItem* token, bool full_one) {
  std::string article;
  if (NonEmptyParseString(token, "article", &article)) {
    SpeakName(utterance, token);
  }
  int64_t number = 0, range = 0;
  if (OptionalParseInt(token, "number", &number)) {
    AppendWords(utterance, token, CardinalWords(number, full_one));
  }
  if (OptionalParseInt(token, "range", &range)) {
    AppendWords(utterance, token, "bis");
    // The range is spoken negated, so -7 gives "bis" with the words of 7.
    AppendWords(utterance, token, NegatedCardinalWords(range, full_one));
  }
}

void VerbalizeDe::VerbalizeDecimal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t number = 0;
  if (!ParseInt(token, "number", &number)) return;
  SpeakNegativeSign(utterance, token);
  // The whole part takes the full one, and its sign comes only from the "negative" flag.
  AppendWords(utterance, token, CardinalWords(number, true));
  std::string digits;
  // Without a digit after it the separator would end the reading.
  if (DecimalDigitsField(token, &digits) && !LeadingDigits(digits).empty()) {
    AppendWords(utterance, token,
                HasParseField(token, "dot") ? "punkt" : "komma");
    SpeakFractionDigits(utterance, token, digits);
  }
}

void VerbalizeDe::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  // The tag is decided in steps, each overriding the last: ".", then the article, then an
  // "ordinal_mod" other than "." or "IGNORE", and finally a name field with its spoken article.
  std::string tag = ".";
  std::string text;
  if (NonEmptyParseString(token, "article", &text)) tag = text;
  if (OptionalParseString(token, "ordinal_mod", &text) && text != "." &&
      text != "IGNORE") {
    tag = text;
  }
  if (HasParseField(token, "female_name")) {
    AppendWords(utterance, token, WordIdsForText("die"));
    tag = ". __FEM,NOM";
  } else if (HasParseField(token, "male_name")) {
    AppendWords(utterance, token, WordIdsForText("der"));
    tag = ". __MAS,NOM,WK";
  }
  int64_t number = 0;
  if (OptionalParseInt(token, "number", &number)) {
    AppendWords(utterance, token, OrdinalWords(number, tag));
  }
  if (NonEmptyParseString(token, "ordinal_context", &text)) {
    AppendWords(utterance, token, text);
  }
}

void VerbalizeDe::VerbalizePercent(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t number = 0;
  if (!ParseInt(token, "number", &number)) return;
  SpeakNegativeSign(utterance, token);
  // Unlike the decimal handler, the percent reads 1 as the short "ein".
  AppendWords(utterance, token, CardinalWords(number, false));
  std::string digits, text;
  // The separator only before digits the digit handler speaks.
  if (DecimalDigitsField(token, &digits) && DigitHandlerText(token, &text)) {
    AppendWords(utterance, token, "komma");
    VerbalizeDigit(utterance, token, false);
  }
  if (NonEmptyParseString(token, "magnitude", &text)) {
    AppendWords(utterance, token, text);
  }
}

void VerbalizeDe::VerbalizeFraction(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  std::string fraction_char;
  // A fraction character is spoken as written after the optional number, without numerator or
  // denominator.
  if (OptionalParseString(token, "fraction_char", &fraction_char)) {
    int64_t number = 0;
    if (OptionalParseInt(token, "number", &number)) {
      AppendWords(utterance, token, CardinalWords(number, false));
    }
    AppendWords(utterance, token, fraction_char);
    return;
  }
  int64_t numerator = 0, denominator = 0;
  if (!ParseInt(token, "numerator", &numerator) ||
      !ParseInt(token, "denominator", &denominator)) {
    return;
  }
  std::string word;
  // Denominators 1 and 2 have their own words, chosen by whether the numerator is 1. For example,
  // 3/2 gives "halbe".
  if (denominator == 1) {
    word = numerator == 1 ? "ganzes" : "ganze";
  } else if (denominator == 2) {
    word = numerator == 1 ? "halb" : "halbe";
  } else {
    word = DenominatorWords(denominator);
    // The corrections are tried in order, and the first that matches ends the search. A
    // denominator such as 103 has a rest of 3 and takes "tel", so a cardinal ending in "drei"
    // comes out as "dreitel" and is fixed here.
    if (!ReplaceLastToEnd(&word, "enstel", "stel") &&
        !ReplaceLastToEnd(&word, "milliardestel", "milliardstel")) {
      ReplaceLastToEnd(&word, "dreitel", "drittel");
    }
  }
  // The numerator uses the short one, so 1/4 reads "ein" before the denominator word.
  AppendWords(utterance, token, CardinalWords(numerator, false) + " " + word);
}

}  // namespace lyrra
}  // namespace speech
