// The English money and measure handlers.

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace lyrra {

void VerbalizeEn::VerbalizeMoney(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string code;
  // With no currency code the token gets no words.
  if (!ParseString(token, "currency", &code)) return;
  std::vector<std::string> names;
  // `names` holds five words. Entry 0 is spoken between the number and the major name in style
  // "s3". Entries 1 and 2 are the singular and plural major names, and 3 and 4 the minor names. A
  // failed lookup empties the minor names, so no minor unit word follows.
  if (!LookupCurrency(TokenFeature(token, "parse", Val::FEATS)->GetFeats(), 5,
                      &names)) {
    names[3].clear();
    names[4].clear();
  }
  std::string style;
  if (!OptionalParseString(token, "style", &style)) style = "s1";
  int64_t minor = 0;
  const bool has_minor = ParseMinorAmount(token, &minor);
  int64_t major = 0;
  const bool has_major = OptionalParseInt(token, "major", &major);
  const std::string& major_name = names[has_major && major == 1 ? 1 : 2];
  // A zero major amount is spoken only when there is no minor amount: 0.50 gives just the minor
  // reading, while 0 alone gives "zero" and the plural major name.
  const bool speak_major = has_major && (major != 0 || !has_minor);
  if (speak_major) {
    const std::string words = CardinalWords(major);
    AppendWords(utterance, token,
                style == "s3" ? words + " " + names[0] + " " + major_name
                              : words + " " + major_name);
  }
  if (!has_minor) return;
  // Style "s2" drops "and" and the minor name after a spoken major amount. Major 3 and minor 50
  // read "three", plural major, "fifty". Other styles read "three", plural major, "and fifty",
  // plural minor.
  if (style != "s2" && speak_major) AppendWords(utterance, token, "and");
  AppendWords(utterance, token, CardinalWords(minor));
  if (style != "s2" || !speak_major) {
    AppendWords(utterance, token, names[minor == 1 ? 3 : 4]);
  }
}

void VerbalizeEn::AppendUnitWords(LinguisticUtterance* utterance,
                                  LinguisticItem* token,
                                  const std::string& prefix_key,
                                  const std::string& unit_key, bool singular) {
  std::string unit, prefix;
  if (!OptionalParseString(token, unit_key, &unit)) return;
  OptionalParseString(token, prefix_key, &prefix);
  // Blanks become underscores before the measure lookup; entry 0 is the singular form and entry 1
  // the plural.
  ReplaceAll(&unit, " ", "_");
  const std::vector<std::string>* entry = MeasureEntry(unit, 2);
  // With an unknown unit only the prefix is spoken.
  if (entry == nullptr) {
    AppendWords(utterance, token, prefix);
    return;
  }
  const std::string& word = (*entry)[singular ? 0 : 1];
  const std::string joined = prefix + word;
  // The prefix and unit become one word when the lexicon has its pronunciation for the language;
  // otherwise they are spoken as two words.
  if (lexicon()->ContainsPron(joined, params()->Get("language")->GetString())) {
    AppendWords(utterance, token, joined);
  } else {
    AppendWords(utterance, token, prefix);
    AppendWords(utterance, token, word);
  }
}

void VerbalizeEn::VerbalizeMeasure(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  if (!HasParseField(token, "units")) {
    LYRRA_LOG_ERROR("Measure does not contain 'units' definition.");
    return;
  }
  // The unit stays singular only for a number of exactly 1 with no fraction: 1.5 takes the plural.
  bool singular = true;
  int64_t number = 0;
  if (OptionalParseInt(token, "number", &number)) {
    AppendWords(utterance, token, CardinalWords(number));
    singular = number == 1;
  }
  std::string fraction;
  if (NonEmptyParseString(token, "fraction", &fraction)) {
    AppendWords(utterance, token, "point");
    AppendWords(utterance, token, DigitWords(fraction, false));
    singular = false;
  }
  AppendUnitWords(utterance, token, "units_prefix", "units", singular);
  const Val* per = OptionalParseField(token, "per", Val::BOOL);
  if (per != nullptr && per->GetBool()) AppendWords(utterance, token, "per");
  // The "per" unit is always singular, as in "per hour".
  AppendUnitWords(utterance, token, "per_units_prefix", "per_units", true);
}

}  // namespace lyrra
}  // namespace speech
