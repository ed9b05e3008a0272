/*
 * Turns each Spanish token's parse fields into word IDs and appends them to the utterance. Numbers
 * go through grammar rewrites: cardinals, gender-inflected cardinals, ordinals and single digits.
 * Accented vowels in the results are rewritten into the lexicon's "^" notation. A failed rewrite
 * is logged and yields empty text, so that piece adds no words. Init requires only the cardinal
 * rule, and the module is registered under its class name.
 */
#include "engine/text_normalizer/verbalize/verbalize_es.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/month_names.h"
#include "engine/text_normalizer/verbalize/number_digits.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"

namespace speech {
namespace lyrra {

namespace {

// Rule names looked up in the loaded grammar; only the first is checked at load.
const char kEsCardinalRule[] = "CARDINAL_NUMBER_NAME";
const char kInflectedRule[] = "CARDINAL_NUMBER_NAME_INFLECTED";
const char kEsOrdinalRule[] = "ORDINAL_NUMBER_NAME";
const char kDigitRule[] = "SINGLE_DIGIT";

// The lexicon writes an accented vowel as the vowel and "^".
// The plural of an ordinal's last word; nothing for a failed ordinal.
std::string Plural(const std::string& words) {
  // The "s" goes on the end of the whole text, so only its last word is pluralised. Empty text
  // stays empty, so a failed ordinal adds nothing.
  return words.empty() ? words : words + "s";
}

std::string ToAccentNotation(std::string words) {
  // Each two-byte sequence is replaced by its plain vowel followed by "^". Bytes outside these
  // five pairs are left as they are.
  static const char* const kAccents[][2] = {{"\xC3\xA1", "a^"},
                                            {"\xC3\xA9", "e^"},
                                            {"\xC3\xAD", "i^"},
                                            {"\xC3\xB3", "o^"},
                                            {"\xC3\xBA", "u^"}};
  for (const auto& accent : kAccents) ReplaceAll(&words, accent[0], accent[1]);
  return words;
}

}  // namespace

VerbalizeEs::VerbalizeEs(TreeMap* params, Lexicon* lexicon)
    : FstVerbalizer(params, lexicon) {}

VerbalizeEs::~VerbalizeEs() = default;

bool VerbalizeEs::LoadGrammarRules() {
  // A missing inflected, ordinal or digit rule only shows later, as a logged failed rewrite and
  // empty words.
  return grammar()->HasRule(kEsCardinalRule);
}

// Each byte is rewritten on its own. A byte the rule rejects is logged but still gets its blank,
// so "07" yields the name of 0, a blank, the name of 7 and a blank.
std::string VerbalizeEs::DigitWords(const std::string& digits) const {
  std::string words;
  for (char c : digits) {
    std::string name;
    if (grammar()->Rewrite(kDigitRule, std::string(1, c), &name)) {
      words += name;
    } else {
      LYRRA_LOG_ERROR("Failure in SINGLE_DIGIT FST for %c", c);
    }
    words += ' ';
  }
  return words;
}

std::string VerbalizeEs::CardinalWords(int64_t n) const {
  // The grammar gets the number text from MagnitudeText, and the sign is added back here as
  // "menos"; for example, -5 gives "menos" and the words of 5.
  const std::string words = CardinalWordsFromText(MagnitudeText(n));
  // A failed cardinal drops its sign too.
  return n < 0 && !words.empty() ? "menos " + words : words;
}

std::string VerbalizeEs::CardinalWordsFromText(
    const std::string& digits) const {
  std::string words;
  if (!grammar()->Rewrite(kEsCardinalRule, digits, &words)) {
    LYRRA_LOG_ERROR("Failure in CARDINAL_NUMBER_NAME FST for %s",
                    digits.c_str());
    return "";
  }
  return ToAccentNotation(words);
}

std::string VerbalizeEs::InflectedCardinalWords(int64_t n,
                                                const std::string& mark) const {
  // The rule takes the number, a blank and the gender mark, as in "21 __FEM".
  const std::string input = std::to_string(n) + " " + mark;
  std::string words;
  if (!grammar()->Rewrite(kInflectedRule, input, &words)) {
    LYRRA_LOG_ERROR("Failure in CARDINAL_NUMBER_NAME_INFLECTED FST for %s",
                    input.c_str());
    return "";
  }
  words = ToAccentNotation(words);
  // The marks may still be in the output after the rewrite, each preceded by a blank, so they are
  // stripped after the accent rewrite.
  ReplaceAll(&words, " __MAS", "");
  ReplaceAll(&words, " __FEM", "");
  return words;
}

std::string VerbalizeEs::OrdinalWords(int64_t n,
                                      const std::string& suffix) const {
  // Only "a" or the feminine mark itself give the feminine input; any other suffix, including the
  // default "o", gives the masculine one.
  const bool feminine = suffix == "a" || suffix == "\xC2\xAA";
  const std::string input =
      std::to_string(n) + (feminine ? "\xC2\xAA" : "\xC2\xBA");
  std::string words;
  if (!grammar()->Rewrite(kEsOrdinalRule, input, &words)) {
    LYRRA_LOG_ERROR("Failure in ORDINAL_NUMBER_NAME FST for %s", input.c_str());
    return "";
  }
  return ToAccentNotation(words);
}

std::string VerbalizeEs::MonthName(int64_t month) const {
  // Unknown months speak nothing rather than the word "error".
  return MonthNameFromParams(*params(), "es", month);
}

std::string VerbalizeEs::TwoDigitWords(int64_t year) const {
  // For example, 2005 leaves 5, which is read as the word of 0 then the word of 5, while 1984
  // leaves 84, which is read as one cardinal.
  const int64_t rest = year % 100;
  if (rest < 10) return CardinalWords(0) + " " + CardinalWords(rest);
  return CardinalWords(rest);
}

void VerbalizeEs::VerbalizeDigit(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool /*zero*/) {
  std::string digits;
  // A token without digit_seq speaks nothing.
  if (ParseString(token, "digit_seq", &digits)) {
    AppendWords(utterance, token, DigitWords(digits));
  }
}

void VerbalizeEs::VerbalizeCardinal(LinguisticUtterance* utterance,
                                    LinguisticItem* token, bool /*full_one*/) {
  int64_t n = 0;
  if (ParseInt(token, "number", &n)) {
    AppendWords(utterance, token, CardinalWords(n));
  }
}

void VerbalizeEs::VerbalizeDecimal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  // Markup keeps the sign apart from the number.
  if (ParseFlag(token, "negative")) AppendWords(utterance, token, "menos");
  AppendWords(utterance, token, CardinalWords(n));
  // Without fraction digits the separator would cut the reading off.
  std::string fraction;
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, "punto");
    AppendWords(utterance, token, DigitWords(fraction));
  }
}

void VerbalizeEs::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  int64_t n = 0;
  if (!ParseInt(token, "number", &n)) return;
  std::string suffix = "o";
  OptionalParseString(token, "suffix", &suffix);
  AppendWords(utterance, token, OrdinalWords(n, suffix));
}

void VerbalizeEs::VerbalizePercent(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  // Markup stores the number as an integer, the classifier as a text.
  std::string words, digits;
  // An integer number is read through CardinalWords, so its own sign becomes "menos". A text
  // number goes straight to the grammar.
  const Val* number = ParseValue(token, "number");
  if (number != nullptr && number->type() == Val::INT) {
    words = CardinalWords(number->GetInt());
  } else if (ParseString(token, "number", &digits)) {
    words = CardinalWordsFromText(digits);
  } else {
    return;
  }
  if (ParseFlag(token, "negative")) AppendWords(utterance, token, "menos");
  AppendWords(utterance, token, words);
  std::string fraction;
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, "punto");
    AppendWords(utterance, token, DigitWords(fraction));
  }
  // "por ciento" closes every reading, with or without a fraction.
  AppendWords(utterance, token, "por ciento");
}

void VerbalizeEs::VerbalizeFraction(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  int64_t n = 0, d = 0;
  if (!ParseInt(token, "numerator", &n) ||
      !ParseInt(token, "denominator", &d)) {
    return;
  }
  // Halves and thirds have their own nouns, with gender taken from the noun. For 4 to 9 the noun
  // is the feminine ordinal plus "parte"; for example, 3/5 is feminine 3, the plural ordinal of 5
  // and "partes". A numerator of 1 or less takes the singular.
  if (d == 2) {
    AppendWords(utterance, token, InflectedCardinalWords(n, "__FEM"));
    AppendWords(utterance, token, n == 1 ? "mitad" : "mitades");
  } else if (d == 3) {
    AppendWords(utterance, token, InflectedCardinalWords(n, "__MAS"));
    AppendWords(utterance, token, n == 1 ? "tercio" : "tercios");
  } else if (d >= 4 && d <= 9) {
    AppendWords(utterance, token, InflectedCardinalWords(n, "__FEM"));
    if (n > 1) {
      AppendWords(utterance, token, Plural(OrdinalWords(d, "a")));
      AppendWords(utterance, token, "partes");
    } else {
      AppendWords(utterance, token, OrdinalWords(d, "a"));
      AppendWords(utterance, token, "parte");
    }
  } else if (d == 100 || d == 1000 || d == 1000000 || d == 1000000000) {
    AppendWords(utterance, token, InflectedCardinalWords(n, "__FEM"));
    const std::string ordinal = OrdinalWords(d, "a");
    AppendWords(utterance, token, n == 1 ? ordinal : Plural(ordinal));
  } else {
    // Any other denominator is read as "n sobre d", with both numbers as plain cardinals.
    AppendWords(utterance, token, CardinalWords(n));
    AppendWords(utterance, token, "sobre");
    AppendWords(utterance, token, CardinalWords(d));
  }
}

void VerbalizeEs::VerbalizeLetters(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  // Markup tokens carry the letters in "parse", their name is a
  // placeholder.
  std::string letters;
  if (!OptionalParseString(token, "letters", &letters)) {
    const Val* name = TokenFeature(token, "name", Val::STRING);
    if (name == nullptr) return;
    letters = name->GetString();
  }
  // Each byte of the lower-cased letters becomes its own "<letter>_letter" word.
  for (char c : StringToLower(letters)) {
    AppendWords(utterance, token, std::string(1, c) + "_letter");
  }
}

// Registers the class with the module registry so the verbaliser can be created by the name
// "VerbalizeEs".
LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeEs);

}  // namespace lyrra
}  // namespace speech
