// The Chinese handlers of numbers, digits, letters and measures.

#include "engine/text_normalizer/verbalize/verbalize_zh_base.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/month_names.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"

namespace speech {
namespace lyrra {

namespace {

// Shared by cardinals, decimals, fractions and measures; both languages' LoadGrammarRules require
// it.
const char kDecimalRule[] = "DECIMAL_NUMBER";
const char kZhBaseDigitRule[] = "DIGIT_STRING";

}  // namespace

VerbalizeZhBase::VerbalizeZhBase(TreeMap* params, Lexicon* lexicon,
                                 const ChineseWords& words)
    : FstVerbalizer(params, lexicon), words_(words) {}

VerbalizeZhBase::~VerbalizeZhBase() = default;

// ParseInt fills a 64-bit value, so std::to_string keeps amounts past 32 bits. It writes a leading
// '-' for negatives, which the grammar reads: -5 gives "负 五".
bool VerbalizeZhBase::IntText(const LinguisticItem* token,
                              const std::string& name, std::string* text) {
  int64_t value = 0;
  if (!ParseInt(token, name, &value)) return false;
  *text = std::to_string(value);
  return true;
}

std::string VerbalizeZhBase::SignedText(const LinguisticItem* token,
                                        const std::string& number) {
  // Markup keeps the sign apart; the grammar reads it as it reads the
  // classifier's negative numbers.
  return ParseFlag(token, "negative") ? "-" + number : number;
}

std::string VerbalizeZhBase::MonthName(int64_t month) const {
  // Cantonese reads the Mandarin list.
  return MonthNameFromParams(*params(), "zh", month);
}

// With no style or "default" the field reads through DECIMAL_NUMBER. Any other style goes through
// the language's CardinalStyle, and a style it rejects appends nothing: "number 3 ; number2 5"
// under an unknown style reads only 至.
void VerbalizeZhBase::AppendCardinalField(LinguisticUtterance* utterance,
                                          LinguisticItem* token,
                                          const std::string& field) {
  std::string text;
  if (!IntText(token, field, &text)) return;
  std::string style;
  if (!OptionalParseString(token, "style", &style) || style == "default") {
    AppendWords(utterance, token, Plain(text, kDecimalRule));
    return;
  }
  std::string rule, reading_style;
  if (CardinalStyle(style, &rule, &reading_style)) {
    AppendWords(utterance, token, Reading(text, rule, reading_style));
  }
}

// The callback rebuilds a one-character spelling from the value SpellBytes hands it and looks it
// up in the verbatim table. A miss logs a warning and yields the empty string, so "a1x" reads
// "a_letter yi_digit" with nothing for x.
std::string VerbalizeZhBase::VerbatimWords(const std::string& text) const {
  return SpellBytes(text, [this](int digit) {
    const std::string spelling(1, static_cast<char>('0' + digit));
    const std::string* word_id = VerbatimWordId(spelling);
    if (word_id != nullptr) return *word_id;
    LYRRA_LOG_WARNING("Failed to find verbatim rule for character %s",
                      spelling.c_str());
    return std::string();
  });
}

void VerbalizeZhBase::VerbalizeCardinal(LinguisticUtterance* utterance,
                                        LinguisticItem* token,
                                        bool /*unused*/) {
  // Without an integer "number" the token reads nothing, not even a "number2" it carries.
  if (ParseField(token, "number", Val::INT) == nullptr) return;
  AppendCardinalField(utterance, token, "number");
  if (HasParseField(token, "number2")) {
    AppendWords(utterance, token, "\xE8\x87\xB3");  // 至
    AppendCardinalField(utterance, token, "number2");
  }
}

void VerbalizeZhBase::VerbalizeLetters(LinguisticUtterance* utterance,
                                       LinguisticItem* token) {
  std::string letters;
  if (ParseString(token, "letters", &letters)) {
    // Lowercased first, so "AbC" matches the lowercase spellings a, b and c.
    AppendWords(utterance, token, VerbatimWords(StringToLower(letters)));
  }
}

void VerbalizeZhBase::VerbalizeDigit(LinguisticUtterance* utterance,
                                     LinguisticItem* token, bool /*unused*/) {
  std::string digits;
  if (!ParseString(token, "digit_seq", &digits)) return;
  std::string style;
  if (!OptionalParseString(token, "style", &style) || style == "default") {
    AppendWords(utterance, token, Plain(digits, kZhBaseDigitRule));
  } else if (style == "digit_yao1" && words_.digit_yao1) {
    AppendWords(utterance, token, Reading(digits, kZhBaseDigitRule, style));
  } else if (style == "digit_zero_single") {
    // The leading 0 makes a single digit read as two: "5" becomes "05", read 零 五.
    AppendWords(utterance, token, Plain("0" + digits, kZhBaseDigitRule));
  }
}

void VerbalizeZhBase::VerbalizeDecimal(LinguisticUtterance* utterance,
                                       LinguisticItem* token) {
  std::string number, fraction;
  // The integer part comes from an int field and so has no leading zeros. The fraction is read as
  // a string, so "05" keeps its zero: 3 and "05" give "3.05".
  if (!IntText(token, "number", &number)) return;
  // A markup decimal without fraction digits is its integer; a bare
  // separator would cut the reading off.
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    number += "." + fraction;
  }
  AppendWords(utterance, token,
              Plain(SignedText(token, number), kDecimalRule));
}

void VerbalizeZhBase::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                       LinguisticItem* token) {
  std::string number;
  if (IntText(token, "number", &number)) {
    AppendWords(utterance, token, Plain(number, "ORDINAL_NUMBER_NAME"));
  }
}

void VerbalizeZhBase::VerbalizeFraction(LinguisticUtterance* utterance,
                                        LinguisticItem* token) {
  std::string numerator, denominator;
  // Both parts are needed before anything is appended. A part the grammar rejects still leaves the
  // other words: numerator 4 gives "三 分_fen4 之".
  if (!IntText(token, "numerator", &numerator) ||
      !IntText(token, "denominator", &denominator)) {
    return;
  }
  std::string minus;
  // Only a non-empty "minus" string adds the minus word; an empty one reads as positive.
  if (NonEmptyParseString(token, "minus", &minus)) {
    AppendWords(utterance, token, words_.minus);
  }
  AppendWords(utterance, token, Plain(denominator, kDecimalRule));
  AppendWords(utterance, token, words_.fraction_join);
  AppendWords(utterance, token, Plain(numerator, kDecimalRule));
}

void VerbalizeZhBase::VerbalizePercent(LinguisticUtterance* utterance,
                                       LinguisticItem* token) {
  std::string number;
  if (!IntText(token, "number", &number)) return;
  std::string fraction;
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    number += "." + fraction;
  }
  // The sign goes before the number and the whole text, such as "12.5%", is read by one rule; with
  // the test tables this puts 百分之 first.
  AppendWords(utterance, token, Plain(SignedText(token, number) + "%",
                                      "GENERAL_CARDINAL_NUMBER"));
}

void VerbalizeZhBase::VerbalizeMeasure(LinguisticUtterance* utterance,
                                       LinguisticItem* token) {
  // A token with both number and units takes this branch even when it also has "per", whose 每 is
  // then not read.
  if (HasParseField(token, "number") && HasParseField(token, "units")) {
    std::string number, units;
    if (!IntText(token, "number", &number) ||
        !ParseString(token, "units", &units)) {
      return;
    }
    std::string fraction;
    if (NonEmptyParseString(token, "fraction", &fraction)) {
      number += "." + fraction;
    }
    AppendWords(utterance, token, Plain(number, kDecimalRule));
    // Only the entry's first word is used, so "km" reads 公里. An empty or unknown entry appends no
    // unit, leaving just the number.
    if (const std::vector<std::string>* entry = MeasureEntry(units, 1)) {
      AppendWords(utterance, token, entry->front());
    }
  } else if (HasParseField(token, "per")) {
    AppendWords(utterance, token, "\xE6\xAF\x8F");  // 每
  } else {
    LYRRA_LOG_ERROR("Need 'number'&'units' or 'per' for MEASURE.");
  }
}

}  // namespace lyrra
}  // namespace speech
