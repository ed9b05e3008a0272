// The German measure handler: quantities with units, ranges and durations.

#include <string>
#include <vector>

#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/verbalize_de.h"

namespace speech {
namespace lyrra {

namespace {

// Count and unit word of one duration part; only a count of one is
// singular ("eine stunde", "null stunden").
std::string DurationUnit(int64_t count, const char* singular,
                         const char* plural) {
  return count == 1 ? singular : plural;
}

}  // namespace

// Only one unit reading is chosen, in this order: "units_long", "time_unit", the "h" field for
// hours, minutes and seconds, and finally the "units" table.
void VerbalizeDe::VerbalizeMeasure(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  // The fields the chosen reading needs are read first, so that a token
  // lacking one gets no words at all.
  std::string digits, units_long, time_unit, units;
  const bool decimal = DecimalDigitsField(token, &digits);
  int64_t number = 0;
  const bool has_number = OptionalParseInt(token, "number", &number);
  // A decimal measure also needs its whole part, and a token without one speaks nothing.
  if (decimal && !ParseInt(token, "number", &number)) return;
  const bool has_long = NonEmptyParseString(token, "units_long", &units_long);
  const bool has_time_unit =
      !has_long && OptionalParseString(token, "time_unit", &time_unit);
  // The presence of "h" chooses this reading, but the values come from "hours", "minutes" and
  // "seconds", and all three are needed.
  const bool has_hms = !has_long && !has_time_unit && HasParseField(token, "h");
  int64_t major = 0, minor = 0;
  int64_t hms[3] = {0, 0, 0};
  if (has_time_unit) {
    if (!ParseInt(token, "time_major", &major)) return;
    // An hour unit needs only "time_major". A minute or second unit also needs "time_minor".
    if ((time_unit == "m" || time_unit == "s") &&
        !ParseInt(token, "time_minor", &minor)) {
      return;
    }
  } else if (has_hms) {
    if (!ParseInt(token, "hours", &hms[0]) ||
        !ParseInt(token, "minutes", &hms[1]) ||
        !ParseInt(token, "seconds", &hms[2])) {
      return;
    }
  } else if (!has_long && !ParseString(token, "units", &units)) {
    return;
  }

  std::string text;
  if (NonEmptyParseString(token, "article", &text)) SpeakName(utterance, token);
  if (decimal) {
    AppendWords(utterance, token, CardinalWords(number, true));
    AppendWords(utterance, token, "komma");
    // The digits after "komma" are read one by one through the digit handler, which prefers
    // "digit_seq".
    VerbalizeDigit(utterance, token, false);
  } else if (has_number) {
    AppendWords(utterance, token, CardinalWords(number, false));
  }
  if (NonEmptyParseString(token, "number2", &text)) {
    EraseAllOf(&text, ' ');
    ReplaceAll(&text, "bis", "-");
    // Only the first dash and the first dot are removed. For example, "bis 1.000" becomes "-1.000"
    // and then "1000".
    size_t at = text.find('-');
    if (at != std::string::npos) text.erase(at, 1);
    at = text.find('.');
    if (at != std::string::npos) text.erase(at, 1);
    AppendWords(utterance, token, "bis");
    AppendWords(utterance, token, CardinalWords(StringToInt(text), false));
  }
  if (NonEmptyParseString(token, "units_suffix", &text)) {
    AppendWords(utterance, token, text);
  }
  if (NonEmptyParseString(token, "units_prefix", &text)) {
    AppendWords(utterance, token, text);
  }

  if (has_long) {
    AppendWords(utterance, token, WordIdsForText(units_long));
  } else if (has_time_unit) {
    AppendWords(utterance, token,
                CardinalWords(major, false) + (major == 1 ? "e" : ""));
    if (time_unit == "h") {
      AppendWords(utterance, token, DurationUnit(major, "stunde", "stunden"));
    } else if (time_unit == "m" || time_unit == "s") {
      AppendWords(utterance, token, DurationUnit(major, "minute", "minuten"));
    }
    if (time_unit == "s") {
      AppendWords(utterance, token,
                  minor == 1 ? CardinalWords(minor, false) + "e"
                             : CardinalWords(minor, true));
      AppendWords(utterance, token, DurationUnit(minor, "sekunde", "sekunden"));
    } else if (time_unit == "m") {
      // A minute unit speaks its minor count without a unit word.
      AppendWords(utterance, token, CardinalWords(minor, true));
    }
  } else if (has_hms) {
    static const char* const kSingular[] = {"stunde", "minute", "sekunde"};
    static const char* const kPlural[] = {"stunden", "minuten", "sekunden"};
    for (int i = 0; i < 3; ++i) {
      // "und" comes only before the seconds, and all three parts are spoken even when they are
      // zero.
      if (i == 2) AppendWords(utterance, token, "und");
      AppendWords(utterance, token,
                  CardinalWords(hms[i], false) + (hms[i] == 1 ? "e" : ""));
      AppendWords(utterance, token,
                  DurationUnit(hms[i], kSingular[i], kPlural[i]));
    }
  } else {
    const bool singular = has_number && number == 1;
    // Entry 0 is the singular word and entry 1 the plural. Only a parsed number equal to 1 is
    // singular, and an unknown unit adds no word.
    const std::vector<std::string>* entry = MeasureEntry(units, 2);
    if (entry != nullptr) {
      AppendWords(utterance, token, (*entry)[singular ? 0 : 1]);
    }
  }
}

}  // namespace lyrra
}  // namespace speech
