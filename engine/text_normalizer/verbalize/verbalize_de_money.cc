// The German money handler.

#include <string>
#include <vector>

#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_de.h"

namespace speech {
namespace lyrra {

void VerbalizeDe::VerbalizeMoney(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string code;
  if (!ParseString(token, "currency", &code)) return;
  std::vector<std::string> fields;
  // The six fields are the qualifier, the unit and the minor unit, each given as singular then
  // plural. A failed lookup empties the qualifiers and minor units but keeps fields 2 and 3.
  if (!LookupCurrency(TokenFeature(token, "parse", Val::FEATS)->GetFeats(), 6,
                      &fields)) {
    fields[0].clear();
    fields[1].clear();
    fields[4].clear();
    fields[5].clear();
  }
  // Markup always sends a style, empty when none was asked for.
  const std::string style = StyleOrDefault(token);
  int64_t major = 0;
  const bool has_major = OptionalParseInt(token, "major", &major);
  // The choice between singular and plural depends on the amount being exactly 1, in both this
  // lookup and the minor one.
  const std::string unit = has_major ? fields[major == 1 ? 2 : 3] : "";
  const std::string qualifier = has_major ? fields[major == 1 ? 0 : 1] : "";
  int64_t minor = 0;
  const bool has_minor = ParseMinorAmount(token, &minor);
  const std::string minor_unit = has_minor ? fields[minor == 1 ? 4 : 5] : "";
  const std::string minor_words = has_minor ? CardinalWords(minor, false) : "";
  const bool spoken_major = has_major && major != 0;
  // A major amount that is absent or 0 is spoken as the literal "null".
  const std::string major_words =
      spoken_major ? CardinalWords(major, false) : "null";
  std::string abbreviation;
  NonEmptyParseString(token, "number_abbreviation", &abbreviation);

  // An abbreviation takes precedence over any style and reads "major komma minor abbreviation
  // unit".
  if (!abbreviation.empty()) {
    AppendWords(utterance, token, major_words);
    if (!minor_words.empty()) {
      AppendWords(utterance, token, "komma");
      AppendWords(utterance, token, minor_words);
    }
    AppendWords(utterance, token, abbreviation);
    AppendWords(utterance, token, unit);
  } else if (style == "s1") {
    AppendWords(utterance, token, major_words + " " + unit);
    if (!minor_words.empty()) {
      // Style s1 reads the minor amount with the full one and without its unit.
      AppendWords(utterance, token, CardinalWords(minor, true));
    }
  } else if (style == "s2") {
    // Style s2 leaves out a null major amount and says "und" only when both amounts are spoken.
    if (major_words != "null") {
      AppendWords(utterance, token, major_words + " " + unit);
    }
    if (!minor_words.empty()) {
      if (major_words != "null") AppendWords(utterance, token, "und");
      AppendWords(utterance, token, minor_words + " " + minor_unit);
    }
  } else if (style == "s3") {
    // Style s3 puts the qualifier between the amount and the unit. Any other style without an
    // abbreviation speaks nothing.
    AppendWords(utterance, token, major_words + " " + qualifier + " " + unit);
    if (!minor_words.empty()) {
      AppendWords(utterance, token, " und " + minor_words + " " + minor_unit);
    }
  }
}

}  // namespace lyrra
}  // namespace speech
