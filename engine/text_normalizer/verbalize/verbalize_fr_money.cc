// The French money, measure and fraction handlers.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_fr.h"

namespace speech {
namespace lyrra {

void VerbalizeFr::VerbalizeMoney(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string code;
  // The currency code is required; LookupCurrency is asked for the code's entry of 9 texts.
  if (!ParseString(token, "currency", &code)) return;
  std::vector<std::string> v;
  // When no entry is found, both gender marks fall back to masculine and the text after whole
  // millions to de.
  if (!LookupCurrency(TokenFeature(token, "parse", Val::FEATS)->GetFeats(), 9,
                      &v)) {
    // With its leading blank, as the inflecting rule reads every mark.
    v[5] = " __MAS";
    v[6] = " __MAS";
    v[7] = "de ";
    v[8] = "de ";
  }
  std::string style;
  // Only an absent style counts as s1; a present but empty style does not, so markup reads 2,50
  // with et and centimes.
  if (!OptionalParseString(token, "style", &style)) style = "s1";

  int64_t major = 0;
  OptionalParseInt(token, "major", &major);
  std::string major_unit, major_words;
  if (major != 0) {
    // Singular only for exactly 1; a whole number of millions adds the text after millions, so
    // 1000000 gives un million de euros.
    major_unit = v[major == 1 ? 1 : 2];
    major_words = InflectedCardinalWords(major, v[5]) + " ";
    if (major % 1000000 == 0) major_words += v[7];
  }

  int64_t parsed = 0;
  std::string minor_unit, minor_words;
  if (ParseMinorAmount(token, &parsed)) {
    int64_t mn = parsed;
    if (major != 0) {
      int64_t zeros = 0;
      // Without the zeros count the whole token gets no words; parsed keeps the unscaled amount
      // for the style test below, and a minor part alone is never scaled.
      if (!ParseMinorZeros(token, &zeros)) return;
      // One written digit after the separator counts tenths.
      if (static_cast<int32_t>(zeros) == 0 && mn < 10) mn *= 10;
    }
    // An empty minor gender mark reads a plain cardinal and never adds the text after millions.
    if (v[6].empty()) {
      minor_words = CardinalWords(mn) + " ";
    } else {
      minor_words = InflectedCardinalWords(mn, v[6]) + " ";
      if (mn % 1000000 == 0) minor_words += v[8];
    }
    minor_unit = v[mn == 1 ? 3 : 4];
  }

  std::string words;
  if (major == 0) {
    if (!minor_words.empty()) words = minor_words + minor_unit;
  } else if (minor_words.empty()) {
    words = major_words + major_unit;
  } else if (major >= 20) {
    words = major_words + " virgule " + minor_words + major_unit;
  } else if (minor_unit.empty() || (style == "s1" && parsed >= 10)) {
    words = major_words + major_unit + " " + minor_words;
  } else {
    words = major_words + major_unit + " et " + minor_words + minor_unit;
  }
  AppendWords(utterance, token, words);
}

void VerbalizeFr::VerbalizeMeasure(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  std::string units;
  if (!ParseString(token, "units", &units)) return;
  int64_t number = 0;
  const bool has_number = OptionalParseInt(token, "number", &number);
  const TreeMap::FeatureMap& table = measure_table()->features();
  auto it = table.find(units);
  // An unknown unit, or one whose entry is not a text list, still reads the number as a plain
  // cardinal before the warning.
  if (it == table.end() || it->second->type() != Val::STRING_LIST) {
    if (has_number) AppendWords(utterance, token, CardinalWords(number));
    LYRRA_LOG_WARNING("Params does not contain a definition for measure %s",
                      units.c_str());
    return;
  }
  // A short entry reads its missing texts as empty.
  std::vector<std::string> entry = *it->second->GetStringList();
  entry.resize(3);
  if (has_number) {
    AppendWords(utterance, token, InflectedCardinalWords(number, entry[2]));
  }
  std::string fraction;
  if (OptionalParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, "virgule");
    AppendWords(utterance, token, FractionWords(fraction));
  }
  // Singular for 0 and 1 and when there is no number, plural otherwise, negatives included; a
  // fraction does not change it, so 1,5 reads kilome<tre.
  const int32_t count = static_cast<int32_t>(number);
  std::string unit = entry[has_number && count != 0 && count != 1 ? 1 : 0];
  std::string prefix;
  if (NonEmptyParseString(token, "units_prefix", &prefix)) {
    unit = prefix + unit;
    // The prefixed unit drops the tag after the last '_' of its first word.
    const size_t end = std::min(unit.find(' '), unit.size());
    const size_t tag = unit.rfind('_', end == 0 ? 0 : end - 1);
    if (tag != std::string::npos && tag != 0) unit.erase(tag, end - tag);
  }
  AppendWords(utterance, token, unit);
  std::string number2;
  if (OptionalParseString(token, "number2", &number2)) {
    // The second number goes through DOUBLE_DIGIT, e.g. 30 after un kilome<tre gives trente.
    AppendWords(utterance, token, DoubleDigitWords(number2));
  }
}

void VerbalizeFr::VerbalizeFraction(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  int64_t n = 0, d = 0;
  if (OptionalParseInt(token, "numerator", &n) &&
      OptionalParseInt(token, "denominator", &d)) {
    n = static_cast<int32_t>(n);
    d = static_cast<int32_t>(d);
    // 2, 3 and 4 have their own words; other denominators take the ordinal with suffix e, e.g. 8
    // gives huitie<me, and any numerator but 1, zero included, makes it plural.
    std::string denominator = d == 2   ? "demi"
                              : d == 3 ? "tiers"
                              : d == 4 ? "quart"
                                       : OrdinalWords(d, "e");
    // A failed ordinal stays without words rather than a lone "s".
    if (d != 3 && n != 1 && !denominator.empty()) denominator += "s";
    AppendWords(utterance, token, CardinalWords(n));
    AppendWords(utterance, token, denominator);
    return;
  }
  // Without both numbers the token's glyphs are read as written; a lone numerator gives no words.
  std::string glyphs;
  if (OptionalParseString(token, "glyphs", &glyphs)) {
    AppendWords(utterance, token, glyphs);
  }
}

}  // namespace lyrra
}  // namespace speech
