// The English handlers of digit, cardinal, decimal, ordinal, percent and
// fraction tokens.

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace lyrra {

namespace {

const char kEnNumbersCardinalRule[] = "CARDINAL_NUMBER_NAME";
const char kHundredsRule[] = "HUNDREDS_CARDINAL_NUMBER_NAME";

}  // namespace

void VerbalizeEn::VerbalizeDigit(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool zero) {
  std::string digits;
  if (ParseString(token, "digit_seq", &digits)) {
    // Each byte of `digit_seq` is spoken on its own. `zero` chooses "zero" over "o_letter" for 0.
    AppendWords(utterance, token, DigitWords(digits, zero));
  }
}

void VerbalizeEn::VerbalizeCardinal(LinguisticUtterance* utterance,
                                    LinguisticItem* token, bool /*full_one*/) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  std::string style;
  if (!OptionalParseString(token, "style", &style)) style = "s1";
  std::string words;
  // Style "s1" follows the language's rule. "s2" always uses CARDINAL_NUMBER_NAME and drops each
  // "hundred" that is not the last word, so "nine hundred fifty" becomes "nine fifty" while "nine
  // hundred" stays. "s3" uses the hundreds rule. Any other style leaves `words` empty and adds
  // nothing.
  if (style == "s1") {
    words = CardinalWords(n);
  } else if (style == "s2") {
    const std::vector<std::string> pieces =
        SplitString(CardinalWordsWithRule(n, kEnNumbersCardinalRule), ' ');
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i] == "hundred" && i + 1 < pieces.size()) continue;
      if (!words.empty()) words += ' ';
      words += pieces[i];
    }
  } else if (style == "s3") {
    words = CardinalWordsWithRule(n, kHundredsRule);
  }
  if (ParseFlag(token, "possessive") && !words.empty()) {
    // "'s" is joined to the last word only when the lexicon holds the longer word.
    words = WithLexiconForm(words, "'s");
  }
  AppendWords(utterance, token, words);
}

void VerbalizeEn::VerbalizeDecimal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  // The negative word comes from the flag, before the cardinal of `number`.
  if (ParseFlag(token, "negative")) {
    AppendWords(utterance, token, negative_number_wordid());
  }
  AppendWords(utterance, token, CardinalWords(n));
  std::string fraction, style;
  if (!OptionalParseString(token, "fraction", &fraction)) return;
  // All zeros read "zero", zeros among other digits "o_letter".
  const bool zero = fraction.find_first_not_of('0') == std::string::npos;
  AppendWords(utterance, token, "point");
  // The informal style reads a trailing run of four or more equal digits as that digit and
  // "recurring": "3333" reads "three recurring".
  const bool informal =
      OptionalParseString(token, "style", &style) && style == "informal";
  AppendWords(utterance, token,
              informal ? RecurringDigitWords(fraction, zero)
                       : DigitWords(fraction, zero));
}

void VerbalizeEn::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  // "the" is added unless the previous item's wordid is already "the", which avoids "the the".
  // With no previous item, no "the" is added at all.
  if (ParseFlag(token, "definite_article") && token->prev() != nullptr) {
    const TreeMap::FeatureMap& before = token->prev()->features().features();
    auto it = before.find("wordid");
    if (it == before.end() || it->second->type() != Val::STRING ||
        it->second->GetString() != "the") {
      AppendWords(utterance, token, "the");
    }
  }
  AppendWords(utterance, token,
              OrdinalWords(n, ParseFlag(token, "possessive")));
}

void VerbalizeEn::VerbalizePercent(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  if (ParseFlag(token, "negative")) {
    AppendWords(utterance, token, negative_number_wordid());
  }
  AppendWords(utterance, token, CardinalWords(n));
  std::string fraction;
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, "point");
    // Unlike the decimal handler, zeros here always read "o_letter".
    AppendWords(utterance, token, DigitWords(fraction, false));
  }
  AppendWords(utterance, token, "percent");
}

void VerbalizeEn::VerbalizeFraction(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  if (ParseFlag(token, "negative")) {
    AppendWords(utterance, token, negative_number_wordid());
  }
  int64_t whole = 0;
  const bool has_whole = OptionalParseInt(token, "number", &whole);
  if (has_whole) {
    AppendWords(utterance, token, CardinalWords(whole));
    AppendWords(utterance, token, "and");
  }
  std::string fraction_char;
  // A fraction character is appended as its own text, after the whole part and "and" when there is
  // one.
  if (OptionalParseString(token, "fraction_char", &fraction_char)) {
    AppendWords(utterance, token, fraction_char);
    return;
  }
  int64_t p = 0, q = 0;
  if (!OptionalParseInt(token, "numerator", &p) ||
      !OptionalParseInt(token, "denominator", &q)) {
    LYRRA_LOG_ERROR("Fraction semclass found without numerator/denominator.");
    return;
  }
  std::string denominator;
  // Halves and quarters have fixed words. Other denominators use the ordinal, with "s" added for a
  // numerator other than 1 when the lexicon holds that form.
  if (q == 2) {
    denominator = p == 1 ? "half" : "halves";
  } else if (q == 4) {
    denominator = p == 1 ? "quarter" : "quarters";
  } else {
    denominator = OrdinalWords(q);
    if (p != 1) denominator = WithLexiconForm(denominator, "s");
  }
  // With a whole part, a numerator of 1 becomes an article: "an" before a denominator starting
  // with 'e' ("an eighth"), else "a_determiner". Without a whole part, 1/3 reads "one third".
  if (has_whole && p == 1) {
    AppendWords(utterance, token,
                FirstChar(denominator) == 'e' ? "an" : "a_determiner");
  } else {
    AppendWords(utterance, token, CardinalWords(p));
  }
  AppendWords(utterance, token, denominator);
}

}  // namespace lyrra
}  // namespace speech
