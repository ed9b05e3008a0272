// The Spanish money, measure and telephone handlers.

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_es.h"

namespace speech {
namespace lyrra {

// Builds the amount from the parse's major and minor parts and the currency entry. As in the test
// params, the entry's eight words are: unused, major singular, major plural, minor singular, minor
// plural, the major's word for one, the minor's word for one, unused.
void VerbalizeEs::VerbalizeMoney(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string code;
  if (!ParseString(token, "currency", &code)) return;
  std::vector<std::string> c;
  // When the lookup fails, both words for one fall back to "un". Per the tests, an unknown code is
  // still read, with its name spelled letter by letter.
  if (!LookupCurrency(TokenFeature(token, "parse", Val::FEATS)->GetFeats(), 8,
                      &c)) {
    c[5] = "un";
    c[6] = "un";
  }
  std::string style;
  // Only a missing style becomes "s1". An empty style from markup is not "s1", so it takes the "y"
  // form below.
  if (!OptionalParseString(token, "style", &style)) style = "s1";
  int64_t major = 0, minor = 0;
  const bool has_major = OptionalParseInt(token, "major", &major);
  // A major amount of zero says nothing, so 0 euros 50 reads "cincuenta ce^ntimos".
  const bool major_counts = has_major && major != 0;
  const bool minor_counts = ParseMinorAmount(token, &minor);
  // An amount above one agrees with the unit's word for one.
  auto amount_words = [this](int64_t amount, const std::string& one) {
    // An amount of one uses the unit's own word, "una" for pounds and "un" for euros. Larger
    // amounts pass a gender mark, so 21 pounds gives "veintiuna libras".
    if (amount <= 1) return one;
    return InflectedCardinalWords(amount, one == "una" ? "__FEM" : "__MAS");
  };
  const std::string major_name = major_counts ? c[major == 1 ? 1 : 2] : "";
  const std::string minor_name = minor_counts ? c[minor == 1 ? 3 : 4] : "";
  std::string major_words = major_counts ? amount_words(major, c[5]) : "";
  const std::string minor_words = minor_counts ? amount_words(minor, c[6]) : "";
  // Whole millions take "de" before the unit: 2000000 gives "dos millones de euros".
  if (has_major && major > 0 && major % 1000000 == 0) major_words += " de";

  // With no major words only the minor part is read, and with no minor words only the major part.
  if (major_words.empty()) {
    AppendWords(utterance, token, minor_words + " " + minor_name);
  } else if (minor_words.empty()) {
    AppendWords(utterance, token, major_words + " " + major_name);
  } else if (style == "s1") {
    AppendWords(utterance, token,
                major_words + " " + major_name + " " + minor_words);
    // In "s1" the minor unit is named only for 9 and below: 3.05 reads "tres euros cinco
    // ce^ntimos" but 3.50 reads "tres euros cincuenta".
    if (minor <= 9) AppendWords(utterance, token, " " + minor_name);
  } else {
    AppendWords(utterance, token,
                major_words + " " + major_name + " y " + minor_words + " " +
                    minor_name);
  }
}

// Logs every missing mandatory field before giving up, then reads the number, an optional fraction
// and the unit. An entry needs three words: singular, plural and the word for one. An absent or
// shorter entry appends nothing.
void VerbalizeEs::VerbalizeMeasure(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  bool complete = true;
  for (const char* field : {"number", "units"}) {
    if (!HasParseField(token, field)) {
      LYRRA_LOG_ERROR("Params does not contain '%s' definition\n", field);
      complete = false;
    }
  }
  int64_t number = 0;
  std::string units;
  if (!complete || !ParseInt(token, "number", &number) ||
      !ParseString(token, "units", &units)) {
    return;
  }
  // Only exactly one takes the entry's word for one and the singular unit, even with a fraction:
  // "un con dos cinco séis kilo^metro".
  const bool one = number == 1;
  const std::vector<std::string>* found = MeasureEntry(units, 3);
  if (found == nullptr) return;
  const std::vector<std::string>& entry = *found;
  AppendWords(utterance, token, one ? entry[2] : CardinalWords(number));
  std::string fraction;
  if (OptionalParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, "con");
    // Only the first three fraction digits are read, each as a digit: "2567" gives "dos cinco
    // séis".
    AppendWords(utterance, token, DigitWords(fraction.substr(0, 3)));
  }
  AppendWords(utterance, token, entry[one ? 0 : 1]);
}

void VerbalizeEs::VerbalizeTelephone(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  // A missing part is skipped, "part0" as well as the later ones.
  bool first = true;
  // Only four parts are looked up, so part4 and beyond are ignored. "sil" goes between the parts
  // that are present.
  for (const char* part : {"part0", "part1", "part2", "part3"}) {
    std::string digits;
    if (!OptionalParseString(token, part, &digits)) continue;
    if (!first) AppendWords(utterance, token, "sil");
    AppendWords(utterance, token, DigitWords(digits));
    first = false;
  }
}

}  // namespace lyrra
}  // namespace speech
