// The French date and clock-time handlers and their styles.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/verbalize/month_names.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_fr.h"

namespace speech {
namespace lyrra {

namespace {

// Feminine gender mark, with the leading blank the inflecting rule reads; heure, minute and
// seconde are feminine, so every counted unit below agrees with it.
const char kFeminine[] = " __FEM";

}  // namespace

// Only the range is checked, so day 31 passes for any month; an out-of-range day gives the empty
// text and VerbalizeDate still reads the month and year.
std::string VerbalizeFr::DayWords(int64_t day) const {
  if (day < 1 || day > 31) {
    LYRRA_LOG_ERROR("Illegal day value %lld: must be between 1 and 31",
                    static_cast<long long>(day));
    return "";
  }
  return day == 1 ? "premier" : CardinalWords(day);
}

std::string VerbalizeFr::MonthName(int64_t month) const {
  return MonthNameFromParams(*params(), "fr", month);
}

std::string VerbalizeFr::YearWords(int64_t year,
                                   const std::string& style) const {
  std::string words;
  // Outside s4 a year up to 19 is read in the 2000s, e.g. 5 gives deux mille cinq; this never
  // overlaps the s2 and s3 ranges, so words is still empty when those apply.
  if (style != "s4" && year <= 19) words = "deux mille ";
  if (style == "s2" && year >= 1100 && year <= 1999) {
    const int64_t rest = year % 100;
    // 1984 gives dix-neuf, then cent and the cardinal of 84; 1900 gives dix-neuf cents.
    words += " " + CardinalWords(year / 100);
    words += rest == 0 ? " cents" : " cent " + CardinalWords(rest);
    return words;
  }
  // 1984 gives quatre-vingt-quatre; 1939 is below the range and falls through to the full
  // cardinal.
  if (style == "s3" && year >= 1940 && year <= 1999) {
    return words + " " + CardinalWords(year % 100);
  }
  // A year not above zero that already has deux mille gets no cardinal, so year 0 reads deux mille
  // alone.
  if (words.empty() || year > 0) words += CardinalWords(year);
  return words;
}

void VerbalizeFr::VerbalizeDate(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  std::string words;
  int64_t value = 0;
  // Each part is optional; an absent or rejected part adds nothing and the others are still read.
  if (OptionalParseInt32(token, "day", &value)) words = DayWords(value);
  if (OptionalParseInt32(token, "month", &value)) {
    words += " " + MonthName(value);
  }
  if (OptionalParseInt32(token, "year", &value)) {
    words += " " + YearWords(value, StyleOrDefault(token));
  }
  AppendWords(utterance, token, words);
}

void VerbalizeFr::VerbalizeTime(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  std::string style;
  // Seconds force the units reading whatever the style; a missing or empty style reads like s2,
  // and an unknown style appends nothing.
  if (HasParseField(token, "seconds")) {
    TimeWithUnits(utterance, token);
  } else if (!NonEmptyParseString(token, "style", &style) || style == "s2") {
    TimeTwentyFourHour(utterance, token);
  } else if (style == "s1") {
    TimeWithUnits(utterance, token);
  } else if (style == "s3") {
    TimeTwelveHour(utterance, token);
  } else if (style == "s4") {
    TimeRounded(utterance, token);
  }
}

void VerbalizeFr::TimeWithUnits(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  int64_t h = 0, m = 0, s = 0;
  if (!ParseInt32(token, "hours", &h)) return;
  const bool has_seconds = OptionalParseInt32(token, "seconds", &s);
  // Zero and one keep the singular noun; other counts take the feminine cardinal and the plural.
  std::string words = h == 0 ? "ze>ro heure "
                      : h == 1
                          ? "une heure "
                          : InflectedCardinalWords(h, kFeminine) + " heures ";
  if (OptionalParseInt32(token, "minutes", &m)) {
    // Only one et is said: before the minutes when there are no seconds, else before the seconds.
    if (!has_seconds) words += "et ";
    words += m == 0   ? "ze>ro minute "
             : m == 1 ? "une minute "
                      : InflectedCardinalWords(m, kFeminine) + " minutes_noun ";
  }
  if (has_seconds) {
    words += "et ";
    words += s == 0   ? "ze>ro seconde"
             : s == 1 ? "une seconde"
                      : InflectedCardinalWords(s, kFeminine) + " secondes_noun";
  }
  AppendWords(utterance, token, words);
}

void VerbalizeFr::TimeTwentyFourHour(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  int64_t h = 0, m = 0;
  if (!ParseInt32(token, "hours", &h)) return;
  // Hours 0 and 24 both read minuit; minutes are a bare feminine cardinal added only above zero,
  // so 12:00 is just midi.
  std::string words = h == 24 || h == 0 ? "minuit"
                      : h == 1          ? "une heure"
                      : h == 12
                          ? "midi"
                          : InflectedCardinalWords(h, kFeminine) + " heures";
  if (OptionalParseInt32(token, "minutes", &m) && m > 0) {
    words += " " + InflectedCardinalWords(m, kFeminine);
  }
  AppendWords(utterance, token, words);
}

void VerbalizeFr::TimeTwelveHour(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  int64_t h = 0, m = 0;
  if (!ParseInt32(token, "hours", &h)) return;
  std::string words, period;
  if (h == 24 || h == 0) {
    words = "minuit";
  } else if (h == 12) {
    words = "midi";
  } else {
    // 1 to 11 are morning; 13 to 17 become 1 to 5 in the afternoon and 18 to 23 become 6 to 11 in
    // the evening, e.g. 21:10 gives neuf heures dix du soir.
    if (h <= 11) {
      period = "du matin";
    } else {
      h -= 12;
      period = h <= 5 ? "de l'apre<s-midi" : "du soir";
    }
    words = h == 1 ? "une heure" : CardinalWords(h) + " heures";
  }
  if (OptionalParseInt32(token, "minutes", &m) && m > 0) {
    words += " " + InflectedCardinalWords(m, kFeminine);
  }
  if (!period.empty()) words += " " + period;
  AppendWords(utterance, token, words);
}

void VerbalizeFr::TimeRounded(LinguisticUtterance* utterance,
                              LinguisticItem* token) {
  int64_t h = 0, m = 0, r = 0;
  if (!ParseInt32(token, "hours", &h)) return;
  if (OptionalParseInt32(token, "minutes", &m)) {
    // Rounds to the nearest five: 7 gives 5, 33 gives 35, 58 gives 60; from 35 the time is read
    // against the next hour, and 60 becomes 0 of that hour, so 12:58 reads une heure.
    r = (m + 2) / 5 * 5;
    if (r >= 60) {
      r -= 60;
      ++h;
    } else if (r > 30) {
      ++h;
    }
  }
  std::string words;
  if (h == 24 || h == 0) {
    words = "minuit";
  } else if (h == 12) {
    words = "midi";
  } else {
    // No period is said: 14:45, carried to 15, reads trois heures moins_adverb le quart, and
    // 23:58, carried to 24, reads minuit.
    if (h >= 13) h -= 12;
    words = h == 1 ? "une heure" : CardinalWords(h) + " heures";
  }
  switch (r) {
    case 5:
    case 10:
    case 20:
    case 25:
      words += " " + InflectedCardinalWords(r, kFeminine);
      break;
    case 15:
      words += " et quart";
      break;
    case 30:
      words += " et demi";
      break;
    case 35:
    case 40:
    case 50:
    case 55:
      words += " moins_adverb " + InflectedCardinalWords(60 - r, kFeminine);
      break;
    case 45:
      words += " moins_adverb le quart";
      break;
    // Zero, from a rounded 60 or from absent minutes, adds no minute words.
    default:
      break;
  }
  AppendWords(utterance, token, words);
}

}  // namespace lyrra
}  // namespace speech
