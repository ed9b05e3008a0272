// The German date and clock-time handlers and their styles.

#include <string>

#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_de.h"

namespace speech {
namespace lyrra {

namespace {

// This is the inflection tag appended to a day's ordinal when the token has no article, for
// example "3. __MAS,NOM,WK".
const char kDefaultTag[] = ". __MAS,NOM,WK";

// The time of the 12-hour styles: false when the parse lacks the hours or
// the minutes; an hour after noon is brought onto the 12-hour clock, and
// *morning tells which half of the day it was.
bool ParseTwelveHourClock(const LinguisticItem* token, int64_t* h,
                          int64_t* m, bool* morning) {
  // 12 counts as morning and keeps its value, while 13 to 23 drop by 12. For example, 18:30 gives
  // h 6, m 30 and morning false.
  ClockTime time;
  if (!ParseClockTime(token, &time) || !time.has_minutes) return false;
  *morning = time.hours <= 12;
  *h = *morning ? time.hours : time.hours - 12;
  *m = time.minutes;
  return true;
}

const char* PeriodWord(int64_t h, bool morning) {
  if (morning) return "morgens";
  // Every morning hour gives "morgens". After noon, 17:00 (h 5) gives "nachmittags" and 18:00 (h
  // 6) gives "abends".
  return h < 6 ? "nachmittags" : "abends";
}

// Whether the token has the fields its date reading needs (each missing
// one logged).
bool HasDateFields(const LinguisticItem* token) {
  int64_t value = 0;
  std::string text;
  // The checks follow the same order as VerbalizeDate's branches, so each branch finds the fields
  // it reads.
  if (HasParseField(token, "ordinal_mod")) {
    // The number is parsed before the context so that both are tried, and each missing one gets
    // logged. The day is read before the month at 370 for the same reason.
    const bool number = ParseInt(token, "number", &value);
    return ParseString(token, "ordinal_context", &text) && number;
  }
  if (HasParseField(token, "year_prep") ||
      HasParseField(token, "year_christ") || HasParseField(token, "year2")) {
    return ParseInt(token, "year", &value);
  }
  // A plain day or month date needs no field.
  if (!HasParseField(token, "year")) return true;
  if (!ParseInt(token, "year", &value)) return false;
  const std::string style = StyleOrDefault(token);
  if (style == "s2" || style == "s3" || style == "s4") {
    const bool day = ParseInt(token, "day", &value);
    return ParseInt(token, "month", &value) && day;
  }
  return true;
}

}  // namespace

void VerbalizeDe::VerbalizeDate(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  if (!HasDateFields(token)) return;
  std::string tag = kDefaultTag;
  std::string text;
  // An article speaks the token's name first, and the article text then serves as the ordinal tag.
  if (NonEmptyParseString(token, "article", &text)) {
    SpeakName(utterance, token);
    tag = text;
  }
  int64_t number = 0, year = 0;
  if (HasParseField(token, "ordinal_mod")) {
    // The result goes unchecked because HasDateFields has already required the number.
    ParseInt(token, "number", &number);
    AppendWords(utterance, token, OrdinalWords(number, tag));
    if (ParseString(token, "ordinal_context", &text)) {
      AppendWords(utterance, token, text);
    }
    if (OptionalParseString(token, "year_christ", &text)) {
      AppendWords(utterance, token, text);
    }
    return;
  }
  if (HasParseField(token, "year_prep") ||
      HasParseField(token, "year_christ") || HasParseField(token, "year2")) {
    if (OptionalParseString(token, "year_prep", &text)) {
      AppendWords(utterance, token, WordIdsForText(text));
    }
    ParseInt(token, "year", &year);
    AppendWords(utterance, token, YearWords(year));
    if (OptionalParseString(token, "year2", &text)) {
      EraseAllOf(&text, ' ');
      // Blanks are removed and both connectives become a dash, so "bis 1945" turns into "-1945".
      // The parsed value is negated to get the second year, and a value of 0 speaks no range.
      ReplaceAll(&text, "bis", "-");
      ReplaceAll(&text, "und", "-");
      const int64_t second = -static_cast<int64_t>(StringToInt(text));
      if (second != 0) {
        AppendWords(utterance, token, "bis");
        AppendWords(utterance, token, YearWords(second));
      }
    }
    if (OptionalParseString(token, "year_christ", &text)) {
      AppendWords(utterance, token, text);
    }
    return;
  }
  // A year date with an unknown style speaks nothing.
  if (HasParseField(token, "year")) {
    const std::string style = StyleOrDefault(token);
    if (style == "s1") {
      DateStyle1(utterance, token, tag);
    } else if (style == "s2") {
      DateDayMonth(utterance, token, tag, true, false);
    } else if (style == "s3") {
      DateDayMonth(utterance, token, tag, false, true);
    } else if (style == "s4") {
      DateDayMonth(utterance, token, tag, false, false);
    }
    return;
  }
  if (OptionalParseString(token, "genealogy", &text)) {
    AppendWords(utterance, token, text);
    // After a genealogy word, the day ordinal takes the dative tag instead of the article or the
    // default.
    tag = ". DAT,WK";
  }
  int64_t value = 0;
  if (OptionalParseInt(token, "day", &value)) {
    AppendWords(utterance, token, OrdinalWords(value, tag));
  }
  if (OptionalParseInt(token, "month", &value)) {
    AppendWords(utterance, token, MonthName(value));
  }
}

void VerbalizeDe::DateStyle1(LinguisticUtterance* utterance,
                             LinguisticItem* token, const std::string& tag) {
  int64_t day = 0, month = 0, year = 0;
  if (!ParseInt(token, "year", &year)) return;
  // Day and month are optional here, but the year is always spoken, last, by YearWords.
  if (OptionalParseInt(token, "day", &day)) {
    AppendWords(utterance, token, OrdinalWords(day, tag));
  }
  if (OptionalParseInt(token, "month", &month)) {
    AppendWords(utterance, token, MonthName(month));
  }
  AppendWords(utterance, token, YearWords(year));
}

void VerbalizeDe::DateDayMonth(LinguisticUtterance* utterance,
                               LinguisticItem* token, const std::string& tag,
                               bool month_name, bool full_year) {
  int64_t day = 0, month = 0, year = 0;
  if (!ParseInt(token, "day", &day) || !ParseInt(token, "month", &month)) {
    return;
  }
  // The month ordinal shares the day's tag. For example, style s4 with day 3, month 10 and year
  // 2005 gives two ordinals and then "null" with the words for 5.
  AppendWords(utterance, token, OrdinalWords(day, tag));
  AppendWords(utterance, token,
              month_name ? MonthName(month) : OrdinalWords(month, tag));
  if (OptionalParseInt(token, "year", &year)) {
    AppendWords(utterance, token,
                full_year ? YearWords(year) : TwoDigitYearWords(year));
  }
}

void VerbalizeDe::VerbalizeTime(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  int64_t hours = 0;
  if (!ParseInt(token, "hours", &hours)) return;
  if (!HasParseField(token, "minutes")) {
    // An hour without minutes gives "N uhr", with 1 as "ein uhr".
    AppendWords(utterance, token, CardinalWords(hours, false));
    AppendWords(utterance, token, "uhr");
    return;
  }
  const std::string style = StyleOrDefault(token);
  // An unknown style speaks nothing.
  if (style == "s1") {
    TimeStyle1(utterance, token);
  } else if (style == "s2") {
    TimeStyle2(utterance, token);
  } else if (style == "s3") {
    TimeStyle3(utterance, token);
  } else if (style == "s4") {
    TimeStyle4(utterance, token);
  }
}

void VerbalizeDe::TimeStyle1(LinguisticUtterance* utterance,
                             LinguisticItem* token) {
  ClockTime time;
  if (!ParseClockTime(token, &time) || !time.has_minutes) return;
  AppendWords(utterance, token, CardinalWords(time.hours, false));
  AppendWords(utterance, token, "uhr");
  // The 24-hour reading leaves out zero minutes, so 13:00 gives only the hour and "uhr".
  if (time.minutes > 0) {
    AppendWords(utterance, token, CardinalWords(time.minutes, true));
  }
}

void VerbalizeDe::TimeStyle2(LinguisticUtterance* utterance,
                             LinguisticItem* token) {
  int64_t h = 0, m = 0;
  bool morning = true;
  if (!ParseTwelveHourClock(token, &h, &m, &morning)) return;
  if (m == 0) {
    AppendWords(utterance, token, CardinalWords(h, false));
    AppendWords(utterance, token, "uhr");
    return;
  }
  // With last_past 19, a time of 10:20 already counts from the half hour.
  ColloquialTime(utterance, token, h, m, 19);
}

int64_t VerbalizeDe::ColloquialTime(LinguisticUtterance* utterance,
                                    LinguisticItem* token, int64_t hours,
                                    int64_t minutes, int64_t last_past) {
  // The phrases after the half hour name the next hour; after 12 it is 1.
  int64_t hour = NextClockHour(hours);
  // The cases are checked in order, so 15, 30 and 45 take their fixed phrases before the last_past
  // limit is tested. Only "viertel nach" and phrases up to last_past minutes keep the current
  // hour.
  if (minutes == 15) {
    AppendWords(utterance, token, "viertel nach");
    hour = hours;
  } else if (minutes == 30) {
    AppendWords(utterance, token, "halb");
  } else if (minutes == 45) {
    AppendWords(utterance, token, "viertel vor");
  } else if (minutes <= last_past) {
    AppendWords(utterance, token, CardinalWords(minutes, true) + " nach");
    hour = hours;
  } else if (minutes < 30) {
    AppendWords(utterance, token,
                CardinalWords(30 - minutes, true) + " vor halb");
  } else if (minutes <= 40) {
    AppendWords(utterance, token,
                CardinalWords(minutes - 30, true) + " nach halb");
  } else {
    AppendWords(utterance, token, CardinalWords(60 - minutes, true) + " vor");
  }
  // The hour uses the full one, so a time before one o'clock ends with the word for 1 rather than
  // "ein".
  AppendWords(utterance, token, CardinalWords(hour, true));
  return hour;
}

void VerbalizeDe::TimeStyle3(LinguisticUtterance* utterance,
                             LinguisticItem* token) {
  int64_t h = 0, m = 0;
  bool morning = true;
  if (!ParseTwelveHourClock(token, &h, &m, &morning)) return;
  // This rounds to the nearest five minutes, with 2 rounding down and 3 rounding up. For example,
  // 22 gives 20, 23 gives 25, and 58 gives 60, which becomes 0 of the next hour.
  int64_t r = 5 * ((m + 2) / 5);
  if (r > 59) {
    r -= 60;
    h = NextClockHour(h);
  }
  // "circa" is spoken only when rounding changed the minutes.
  if (r != m) AppendWords(utterance, token, "circa");
  if (r == 0) {
    AppendWords(utterance, token, CardinalWords(h, false));
    AppendWords(utterance, token, "uhr");
    AppendWords(utterance, token, PeriodWord(h, morning));
    return;
  }
  // Rounded, twenty past is "zwanzig nach", not "zehn vor halb".
  const int64_t hour = ColloquialTime(utterance, token, h, r, 20);
  // The part of the day follows the hour that was spoken, so 17:40 names 6 and gives "abends".
  AppendWords(utterance, token, PeriodWord(hour, morning));
}

void VerbalizeDe::TimeStyle4(LinguisticUtterance* utterance,
                             LinguisticItem* token) {
  int64_t h = 0, m = 0;
  bool morning = true;
  if (!ParseTwelveHourClock(token, &h, &m, &morning)) return;
  // Zero minutes are left out, so 18:00 gives the words for 6, "uhr" and "abends".
  AppendWords(utterance, token, CardinalWords(h, false));
  AppendWords(utterance, token, "uhr");
  if (m > 0) AppendWords(utterance, token, CardinalWords(m, true));
  AppendWords(utterance, token, PeriodWord(h, morning));
}

}  // namespace lyrra
}  // namespace speech
