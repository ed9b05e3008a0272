// The Italian money, measure, fraction and telephone handlers.

#include <string>
#include <vector>

#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_it.h"

namespace speech {
namespace lyrra {

// The currency entry holds the unit spellings at indexes 1 to 4 and the gender marks at 5 and 6.
// Each amount picks the singular unit only when it is exactly 1. Without "style" the reading is
// s1, which names both units; any other style drops the minor unit.
void VerbalizeIt::VerbalizeMoney(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string code;
  if (!ParseString(token, "currency", &code)) return;
  std::vector<std::string> c;
  if (!LookupCurrency(TokenFeature(token, "parse", Val::FEATS)->GetFeats(), 7,
                      &c)) {
    c[5] = "__MAS";
    c[6] = "__MAS";
  }
  std::string style;
  if (!OptionalParseString(token, "style", &style)) style = "s1";

  // Markup leaves out a missing major: no major part.
  int64_t major = 0;
  OptionalParseInt(token, "major", &major);
  std::string major_unit, major_words;
  if (major != 0) {
    major_unit = c[major == 1 ? 1 : 2];
    major_words = CardinalWords(major);
    // A count of one becomes the unit's article: "lira", marked "__FEM", gives "una lira", and
    // "scellino" gives "uno scellino".
    if (major_words == "uno") major_words = IndefiniteArticle(major_unit, c[5]);
  }

  int64_t minor = 0;
  std::string minor_unit, minor_words;
  if (ParseMinorAmount(token, &minor)) {
    minor_unit = c[minor == 1 ? 3 : 4];
    minor_words = CardinalWords(minor);
    // In s2 with a major part, the minor unit is not spoken, so one stays "uno" and is read as
    // "zero uno".
    if (minor_words == "uno" && !(style == "s2" && major != 0)) {
      minor_words = IndefiniteArticle(minor_unit, c[6]);
    }
  }

  // Whole millions take "di": 2000000 gives "due milioni di euro". Zero also matches this test,
  // but then there are no major words to join.
  const std::string join = major % 1000000 == 0 ? " di " : " ";
  std::string words;
  if (major_words.empty()) {
    words = minor_words + " " + minor_unit;
  } else if (minor_words.empty()) {
    words = major_words + join + major_unit;
  } else if (style == "s1") {
    words = major_words + join + major_unit + " e " + minor_words + " " +
            minor_unit;
  } else {
    // Minor amounts below 10 get a leading "zero": 5 cents gives "tre euro e zero cinque".
    words = major_words + join + major_unit + " e " +
            (minor < 10 ? "zero " : "") + minor_words;
  }
  AppendWords(utterance, token, ToWordIds(words));
}

// A number of 1 without a fraction is read as the article, not the numeral. A fraction makes the
// unit plural, as in "uno virgola cinque metri". A unit with no entry leaves only the number
// words.
void VerbalizeIt::VerbalizeMeasure(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  const Val* parse = TokenFeature(token, "parse", Val::FEATS);
  if (parse == nullptr ||
      !CheckRequiredParams(*parse->GetFeats(), "number units")) {
    return;
  }
  int64_t number = 0;
  std::string units;
  if (!ParseInt(token, "number", &number) ||
      !ParseString(token, "units", &units)) {
    return;
  }
  std::string fraction;
  const bool has_fraction = OptionalParseString(token, "fraction", &fraction);
  const bool singular = number == 1 && !has_fraction;
  std::string prefix;
  OptionalParseString(token, "units_prefix", &prefix);

  std::string unit, gender;
  if (const std::vector<std::string>* entry = MeasureEntry(units, 3)) {
    // The prefix is glued before the spelling, but the gender comes from the base unit: "centi"
    // and "metro" give "un centimetro".
    unit = prefix + (*entry)[singular ? 0 : 1];
    gender = (*entry)[2];
  }

  std::string words;
  if (has_fraction) {
    words = DecimalWords(number, fraction);
  } else if (singular && !unit.empty()) {
    words = IndefiniteArticle(unit, gender);
  } else {
    words = CardinalWords(number);
  }
  AppendWords(utterance, token, ToWordIds(words));
  if (!unit.empty()) AppendWords(utterance, token, ToWordIds(unit));
}

// In s1 the denominator is a masculine ordinal. For any numerator other than one it is made plural
// by turning its last letter into 'i' ("quarto" becomes "quarti"), and 2 uses "mezzo" or "mezzi".
// In s2 the two numbers are joined by "fratto". Other styles append nothing.
void VerbalizeIt::VerbalizeFraction(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  int64_t n = 0, d = 0;
  if (!ParseInt(token, "numerator", &n) ||
      !ParseInt(token, "denominator", &d)) {
    return;
  }
  const std::string style = StyleOrDefault(token);
  std::string words;
  if (style == "s1") {
    std::string denominator;
    if (d == 2) {
      denominator = n == 1 ? "mezzo" : "mezzi";
    } else {
      denominator = MasculineOrdinalWords(d);
      // A failed ordinal gives no word, not the lone plural ending.
      if (n != 1 && !denominator.empty()) denominator.back() = 'i';
    }
    words = n == 1 ? "un " + denominator : CardinalWords(n) + " " + denominator;
  } else if (style == "s2") {
    words = CardinalWords(n) + " fratto " + CardinalWords(d);
  } else {
    return;
  }
  AppendWords(utterance, token, ToWordIds(words));
}

// There are up to four parts, each read only when present. The first part reads a three-digit
// "X00" as one cardinal outside s1, so "800" gives "ottocento", while "080" goes digit by digit.
// Later parts go digit by digit in s1, by runs in s2 and by pairs in s3. In s3, a pair starting
// with 0, or a lone last digit, is read digit by digit: "123" gives "dodici tre".
void VerbalizeIt::VerbalizeTelephone(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  std::string words;
  for (const char* name : {"part0", "part1", "part2", "part3"}) {
    std::string part, style;
    if (!OptionalParseString(token, name, &part)) continue;
    // A present part with no style ends the whole token before anything is appended.
    if (!ParseString(token, "style", &style)) return;
    // Markup writes an empty style for none: the first reading.
    if (style.empty()) style = "s1";
    if (name[4] == '0') {
      if (part.size() == 3 && part.find("00") == 1 && style != "s1") {
        words += CardinalWordsFromText(part) + " ";
      } else {
        words += DigitWords(part);
      }
    } else if (style == "s1") {
      words += DigitWords(part);
    } else if (style == "s2") {
      for (const std::string& group : SplitDigitRuns(part)) {
        words += CardinalWordsFromText(group) + " ";
      }
    } else if (style == "s3") {
      for (size_t i = 0; i < part.size(); i += 2) {
        const std::string pair = part.substr(i, 2);
        if (pair.size() == 2 && pair[0] != '0') {
          words += CardinalWordsFromText(pair) + " ";
        } else {
          words += DigitWords(pair);
        }
      }
    }
  }
  AppendWords(utterance, token, ToWordIds(words));
}

}  // namespace lyrra
}  // namespace speech
