// The English date and clock-time handlers and their styles.

#include <string>

#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace lyrra {

namespace {

// A 12-hour reading of a time: the hour spoken and whether it is p.m.
struct Clock {
  // Set by ReadTwelveHourClock: 0 becomes 12, and an hour above 12 has 12 taken off, except when
  // an "a" suffix keeps the hour as written (14 with "am" stays 14).
  int64_t hour = 0;
  bool pm = false;
  // Minutes are meaningful only when this is true; readers use 0 otherwise.
  bool has_minutes = false;
  int64_t minutes = 0;
};

// The token's time read on a 12-hour clock; an "a" suffix keeps the hour
// as written unless `am_suffix_reduces`.
bool ReadTwelveHourClock(const LinguisticItem* token, bool am_suffix_reduces,
                         Clock* clock) {
  // On a parse failure the clock is left unset and false is returned, so callers add no words.
  ClockTime time;
  if (!ParseClockTime(token, &time)) return false;
  const int64_t hours = time.hours;
  clock->has_minutes = time.has_minutes;
  clock->minutes = time.minutes;
  std::string suffix;
  const bool has_suffix = OptionalParseString(token, "suffix", &suffix);
  // Only a suffix starting with 'a' or 'A' counts as a.m.; any other non-empty suffix counts as
  // p.m.
  const bool am =
      has_suffix && (FirstChar(suffix) == 'a' || FirstChar(suffix) == 'A');
  // Examples: 14 with "pm" gives 2 p.m., 9 with "pm" gives 9 p.m. With no suffix, or an "a" suffix
  // when `am_suffix_reduces` is set, p.m. means above 12, so 12 reads as 12 a.m. and 14 as 2 p.m.
  if (has_suffix && am && !am_suffix_reduces) {
    clock->pm = false;
    clock->hour = hours;
  } else if (has_suffix && !am) {
    clock->pm = true;
    clock->hour = hours > 12 ? hours - 12 : hours;
  } else {
    clock->pm = hours > 12;
    clock->hour = hours > 12 ? hours - 12 : hours;
  }
  if (clock->hour == 0) clock->hour = 12;
  return true;
}

}  // namespace

void VerbalizeEn::SpeakZone(LinguisticUtterance* utterance,
                            LinguisticItem* token) {
  std::string zone;
  if (OptionalParseString(token, "zone", &zone)) {
    AppendWords(utterance, token, SpellCharacters(zone));
  }
}

void VerbalizeEn::VerbalizeTime(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  // A style other than "s1" to "s4" adds no words.
  const std::string style = StyleOrDefault(token);
  if (style == "s1") {
    TimeTwentyFourHour(utterance, token);
  } else if (style == "s2") {
    TimeTwelveHour(utterance, token);
  } else if (style == "s3") {
    TimePastTo(utterance, token);
  } else if (style == "s4") {
    TimeRounded(utterance, token);
  }
}

void VerbalizeEn::TimeTwentyFourHour(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  ClockTime time;
  if (!ParseClockTime(token, &time)) return;
  std::string suffix;
  // A non-"a" suffix moves hours 0 to 11 into the afternoon, so 3 with "pm" reads fifteen. Hours
  // 12 and up are left as they are.
  if (OptionalParseString(token, "suffix", &suffix) &&
      FirstChar(suffix) != 'a' && FirstChar(suffix) != 'A' &&
      time.hours <= 11) {
    time.hours += 12;
  }
  AppendWords(utterance, token, CardinalWords(time.hours));
  // Minutes 1 to 9 get "oh" (9:05 reads "nine oh five"). Zero or absent minutes give "hundred
  // hours" (14:00 reads "fourteen hundred hours").
  if (time.minutes > 0) {
    if (time.minutes <= 9) AppendWords(utterance, token, "oh");
    AppendWords(utterance, token, CardinalWords(time.minutes));
  } else {
    AppendWords(utterance, token, "hundred hours");
  }
  SpeakZone(utterance, token);
}

void VerbalizeEn::TimeTwelveHour(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  Clock clock;
  // With false, an "a" suffix keeps the hour, so 0 with "am" reads "twelve a_letter m_letter".
  if (!ReadTwelveHourClock(token, false, &clock)) return;
  AppendWords(utterance, token, CardinalWords(clock.hour));
  // Zero minutes are not spoken: 15:00 reads "three p_letter m_letter".
  if (clock.has_minutes && clock.minutes > 0) {
    if (clock.minutes <= 9) AppendWords(utterance, token, "oh");
    AppendWords(utterance, token, CardinalWords(clock.minutes));
  }
  AppendWords(utterance, token, clock.pm ? "p_letter" : "a_letter");
  AppendWords(utterance, token, "m_letter");
  SpeakZone(utterance, token);
}

void VerbalizeEn::TimePastTo(LinguisticUtterance* utterance,
                             LinguisticItem* token) {
  Clock clock;
  // With true, an "a" suffix acts like no suffix, and p.m. is decided by the hour being above 12.
  if (!ReadTwelveHourClock(token, true, &clock)) return;
  const int64_t h = clock.hour;
  const int64_t m = clock.has_minutes ? clock.minutes : 0;
  // Examples: 3:20 reads "twenty past three". 3:40 reads twenty "to" and the hour from
  // NextClockHour(3). Quarters and half hours use their fixed phrases.
  if (m == 0) {
    AppendWords(utterance, token, CardinalWords(h));
  } else if (m == 15) {
    AppendWords(utterance, token, "a_determiner quarter past");
    AppendWords(utterance, token, CardinalWords(h));
  } else if (m == 30) {
    AppendWords(utterance, token, "half past");
    AppendWords(utterance, token, CardinalWords(h));
  } else if (m == 45) {
    AppendWords(utterance, token, "a_determiner quarter to");
    AppendWords(utterance, token, CardinalWords(NextClockHour(h)));
  } else if (m < 30) {
    AppendWords(utterance, token, CardinalWords(m) + " past");
    AppendWords(utterance, token, CardinalWords(h));
  } else {
    AppendWords(utterance, token, CardinalWords(60 - m) + " to");
    AppendWords(utterance, token, CardinalWords(NextClockHour(h)));
  }
  // The a.m./p.m. letters come from the written hour, even when the following hour is spoken.
  AppendWords(utterance, token, clock.pm ? "p_letter" : "a_letter");
  AppendWords(utterance, token, "m_letter");
  SpeakZone(utterance, token);
}

void VerbalizeEn::TimeRounded(LinguisticUtterance* utterance,
                              LinguisticItem* token) {
  Clock clock;
  if (!ReadTwelveHourClock(token, true, &clock)) return;
  int64_t h = clock.hour;
  int64_t spoken = h;
  if (!clock.has_minutes) {
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "o'clock");
  } else {
    const int64_t m = clock.minutes;
    // Rounds to the nearest five minutes, with 2 rounding down and 3 up. 7 gives (9/5)*5 = 5. 58
    // gives 60, which wraps to 0 on the next hour.
    int64_t r = 5 * ((m + 2) / 5);
    if (r > 59) {
      r -= 60;
      h = NextClockHour(h);
    }
    // "about" marks that the rounding changed the minutes.
    if (r != m) AppendWords(utterance, token, "about");
    // `spoken` tracks the hour actually said, because the part-of-day word depends on it.
    spoken = h;
    if (r == 0) {
      AppendWords(utterance, token, CardinalWords(h));
      AppendWords(utterance, token, "o'clock");
    } else if (r == 15) {
      AppendWords(utterance, token, "a_determiner quarter past");
      AppendWords(utterance, token, CardinalWords(h));
    } else if (r == 30) {
      AppendWords(utterance, token, "half past");
      AppendWords(utterance, token, CardinalWords(h));
    } else if (r == 45) {
      spoken = NextClockHour(h);
      AppendWords(utterance, token, "a_determiner quarter to");
      AppendWords(utterance, token, CardinalWords(spoken));
    } else if (r < 30) {
      AppendWords(utterance, token, CardinalWords(r) + " past");
      AppendWords(utterance, token, CardinalWords(h));
    } else {
      spoken = NextClockHour(h);
      AppendWords(utterance, token, CardinalWords(60 - r) + " to");
      AppendWords(utterance, token, CardinalWords(spoken));
    }
  }
  AppendWords(utterance, token, "in the");
  // If not p.m., the word is "morning". A p.m. spoken hour below 6 gives "afternoon", and any
  // other p.m. hour "evening". For example, 17:20 with no suffix has hour 5, p.m., r = 5*(22/5) =
  // 20, and reads "twenty past five in the afternoon".
  AppendWords(utterance, token,
              !clock.pm    ? "morning"
              : spoken < 6 ? "afternoon"
                           : "evening");
  SpeakZone(utterance, token);
}

void VerbalizeEn::SpeakWeekday(LinguisticUtterance* utterance,
                               LinguisticItem* token) {
  std::string weekday;
  if (OptionalParseString(token, "weekday", &weekday)) {
    // The weekday is spoken as its lowercased text.
    AppendWords(utterance, token, StringToLower(weekday));
  }
}

void VerbalizeEn::SpeakYear(LinguisticUtterance* utterance,
                            LinguisticItem* token, bool two_digit) {
  int64_t year = 0;
  // A parse field "s" marks a decade, read through PluralYearWords. Otherwise an optional year is
  // read whole, or by its last two digits when `two_digit` is set.
  if (HasParseField(token, "s")) {
    if (ParseInt(token, "year", &year)) {
      AppendWords(utterance, token, PluralYearWords(year));
    }
  } else if (OptionalParseInt(token, "year", &year)) {
    AppendWords(utterance, token,
                two_digit ? TwoDigitYearWords(year) : YearWords(year));
  }
}

void VerbalizeEn::VerbalizeDate(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  int64_t year = 0;
  // A decade needs its year; without it the token gets no words.
  if (HasParseField(token, "s") && !ParseInt(token, "year", &year)) return;
  // The four styles differ as follows. "s1" reads "the" day "of" month. "s2" reads month then day.
  // "s3" reads month, "the", day. "s4" reads numbers with a two-digit year.
  const std::string style = StyleOrDefault(token);
  if (style == "s1") {
    DateDayOfMonth(utterance, token);
  } else if (style == "s2") {
    DateMonthDay(utterance, token, false);
  } else if (style == "s3") {
    DateMonthDay(utterance, token, true);
  } else if (style == "s4") {
    DateNumeric(utterance, token);
  }
}

void VerbalizeEn::DateDayOfMonth(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  SpeakWeekday(utterance, token);
  int64_t value = 0;
  if (OptionalParseInt(token, "day", &value)) {
    // "the" and "of" are added only when a day is present, so a month alone is just its name.
    AppendWords(utterance, token, "the");
    AppendWords(utterance, token, OrdinalWords(value));
    AppendWords(utterance, token, "of");
  }
  if (OptionalParseInt(token, "month", &value)) {
    AppendWords(utterance, token, MonthName(value));
  }
  SpeakYear(utterance, token, false);
}

void VerbalizeEn::DateMonthDay(LinguisticUtterance* utterance,
                               LinguisticItem* token, bool the) {
  SpeakWeekday(utterance, token);
  int64_t value = 0;
  if (OptionalParseInt(token, "month", &value)) {
    AppendWords(utterance, token, MonthName(value));
  }
  if (OptionalParseInt(token, "day", &value)) {
    // Only style "s3" adds "the", as in "july the fourth".
    if (the) AppendWords(utterance, token, "the");
    AppendWords(utterance, token, OrdinalWords(value));
  }
  SpeakYear(utterance, token, false);
}

void VerbalizeEn::DateNumeric(LinguisticUtterance* utterance,
                              LinguisticItem* token) {
  SpeakWeekday(utterance, token);
  int64_t value = 0;
  if (OptionalParseInt(token, "day", &value)) {
    // Day and month are read as cardinals, not ordinals, and in that order whatever the written
    // order.
    AppendWords(utterance, token, CardinalWords(value));
  }
  if (OptionalParseInt(token, "month", &value)) {
    AppendWords(utterance, token, CardinalWords(value));
  }
  SpeakYear(utterance, token, true);
}

}  // namespace lyrra
}  // namespace speech
