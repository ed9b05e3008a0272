// The Spanish date and clock-time handlers and their styles.

#include <string>

#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_es.h"

namespace speech {
namespace lyrra {

namespace {

// The 12-hour reading: the hour spoken and whether it is afternoon.
void TwelveHour(int64_t hours, int64_t* h, bool* afternoon) {
  *afternoon = hours > 12;
  *h = *afternoon ? hours - 12 : hours;
}

}  // namespace

// Dispatches on the token's style to one of four time readings. Any other style appends nothing,
// as the test with "s5" shows, and per the tests a time with no style gets the 24-hour reading.
void VerbalizeEs::VerbalizeTime(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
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

// Reads the hour as a cardinal, then the minutes after "y". The minutes are left out when they are
// zero or absent from the parse. The hour's "uno" becomes "una" to agree with the feminine hour,
// so 1:30 reads "una y treinta". Only that exact word is swapped, so 21 stays "veintiuno".
void VerbalizeEs::TimeTwentyFourHour(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  ClockTime time;
  if (!ParseClockTime(token, &time)) return;
  const std::string words = CardinalWords(time.hours);
  AppendWords(utterance, token, words == "uno" ? "una" : words);
  if (time.minutes > 0) {
    AppendWords(utterance, token, "y");
    AppendWords(utterance, token, CardinalWords(time.minutes));
  }
}

// Always reads the minutes, even zero, and ends with the spaced letters "a m" or "p m": 13:00
// gives hour 1 and "uno y cero p m". Unlike the 24-hour reading, the hour's "uno" is not made
// feminine.
void VerbalizeEs::TimeTwelveHour(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  ClockTime time;
  if (!ParseClockTime(token, &time)) return;
  int64_t h = 0;
  bool afternoon = false;
  TwelveHour(time.hours, &h, &afternoon);
  AppendWords(utterance, token, CardinalWords(h));
  AppendWords(utterance, token, "y");
  AppendWords(utterance, token, CardinalWords(time.minutes));
  AppendWords(utterance, token, afternoon ? "p" : "a");
  AppendWords(utterance, token, "m");
}

// Reads the time against the nearest hour on a 12-hour clock. It uses "cuarto" for 15 and "media"
// for 30; past 30 it names the next hour less the minutes left, so 2:50 gives "tres menos diez a
// m".
void VerbalizeEs::TimePastTo(LinguisticUtterance* utterance,
                             LinguisticItem* token) {
  ClockTime time;
  if (!ParseClockTime(token, &time)) return;
  const int64_t m = time.minutes;
  int64_t h = 0;
  bool afternoon = false;
  // The afternoon flag comes from the parsed hour, so it does not change when the reading names
  // the next hour.
  TwelveHour(time.hours, &h, &afternoon);
  if (m == 0) {
    AppendWords(utterance, token, CardinalWords(h));
  } else if (m == 15) {
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "y cuarto");
  } else if (m == 30) {
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "y media");
  } else if (m == 45) {
    // At 45 the next hour is named with "menos cuarto": 2:45 reads "tres menos cuarto a m".
    AppendWords(utterance, token, CardinalWords(NextClockHour(h)));
    AppendWords(utterance, token, "menos cuarto");
  } else if (m < 30) {
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "y " + CardinalWords(m));
  } else {
    AppendWords(utterance, token, CardinalWords(NextClockHour(h)));
    // 60 - m is the minutes still to go, between 1 and 29 here, since 30 and 45 were handled
    // above.
    AppendWords(utterance, token, "menos " + CardinalWords(60 - m));
  }
  AppendWords(utterance, token, afternoon ? "p" : "a");
  AppendWords(utterance, token, "m");
}

// Rounds the minutes to a multiple of five and names the part of the day instead of "a m" or "p
// m". It adds "ma^s o menos" whenever rounding changed the minutes.
void VerbalizeEs::TimeRounded(LinguisticUtterance* utterance,
                              LinguisticItem* token) {
  ClockTime time;
  if (!ParseClockTime(token, &time)) return;
  const int64_t m = time.minutes;
  int64_t h = 0;
  bool afternoon = false;
  TwelveHour(time.hours, &h, &afternoon);
  // Rounds to the nearest multiple of five, and remainders of three or more go up: 44 gives (46 /
  // 5) * 5 = 45, 42 gives 40, and 58 gives 60.
  int64_t r = 5 * ((m + 2) / 5);
  // A round-up to 60 becomes minute 0 of the next hour. The r == 0 branch then names that hour
  // without moving it again.
  if (r > 59) {
    r -= 60;
    h = NextClockHour(h);
  }
  if (r == 0) {
    AppendWords(utterance, token, CardinalWords(h));
  } else if (r == 15) {
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "y cuarto");
  } else if (r == 30) {
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "y media");
  } else if (r == 45) {
    // h itself is advanced, not just the words, so the part-of-day choice below sees the hour
    // actually spoken.
    h = NextClockHour(h);
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "menos cuarto");
  } else if (r < 30) {
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "y " + CardinalWords(r));
  } else {
    h = NextClockHour(h);
    AppendWords(utterance, token, CardinalWords(h));
    AppendWords(utterance, token, "menos " + CardinalWords(60 - r));
  }
  AppendWords(utterance, token, "de la");
  // Any hour not past 12 is "man^ana". After that it is "tarde" while the spoken hour is below 6,
  // else "noche". Tracing 17:44: h = 5, r = 45, h becomes 6, so the reading is "seis menos cuarto
  // de la noche".
  AppendWords(utterance, token,
              !afternoon ? "man^ana"
              : h < 6    ? "tarde"
                         : "noche");
  // Compares with the unrounded minutes, so a wrap from 58 to 0 also counts as approximate.
  if (r != m) AppendWords(utterance, token, "ma^s o menos");
}

// Chooses among three date readings by style, and an unknown style such as "s4" appends nothing.
// Per the tests, an empty style gives the day-of-month reading.
void VerbalizeEs::VerbalizeDate(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  const std::string style = StyleOrDefault(token);
  if (style == "s1") {
    DateDayOfMonth(utterance, token);
  } else if (style == "s2") {
    DateShortYear(utterance, token);
  } else if (style == "s3") {
    DateNumeric(utterance, token);
  }
}

// Reads "el <day> de <month> de[l] <year>", each part only when the parse has it. One value
// variable is reused for every field, so each field is read right after it is parsed.
void VerbalizeEs::DateDayOfMonth(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  int64_t value = 0;
  if (OptionalParseInt(token, "day", &value)) {
    AppendWords(utterance, token, "el");
    AppendWords(utterance, token, CardinalWords(value));
    // This "de" goes with the day, not the month, so a date without a month still links day and
    // year: "el cinco de dos mil cinco".
    AppendWords(utterance, token, "de");
  }
  const bool has_month = OptionalParseInt(token, "month", &value);
  // An illegal month number yields an empty name and a logged error, which leaves "el cinco de"
  // for day 5, month 13.
  if (has_month) AppendWords(utterance, token, MonthName(value));
  if (OptionalParseInt(token, "year", &value)) {
    // The year gets its own link word only after a month: "de" before 2000 and "del" from 2000 on.
    // So 1999 gives "de mil novecientos noventa y nueve" and 2005 gives "del dos mil cinco".
    if (has_month) AppendWords(utterance, token, value >= 2000 ? "del" : "de");
    AppendWords(utterance, token, CardinalWords(value));
  }
}

// Reads the year by its last two digits for 1921 to 1999 and in full otherwise. So 1921 gives "de
// mayo del veintiuno" and 1920 gives "de mayo del mil novecientos veinte".
void VerbalizeEs::DateShortYear(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  int64_t value = 0;
  if (OptionalParseInt(token, "day", &value)) {
    AppendWords(utterance, token, "el");
    AppendWords(utterance, token, CardinalWords(value));
  }
  const bool has_month = OptionalParseInt(token, "month", &value);
  if (has_month) {
    // Here "de" belongs to the month, so without a month the day runs straight into the year with
    // no link word.
    AppendWords(utterance, token, "de");
    AppendWords(utterance, token, MonthName(value));
  }
  if (OptionalParseInt(token, "year", &value)) {
    // Unlike the day-of-month reading, the link word is "del" for every year.
    if (has_month) AppendWords(utterance, token, "del");
    AppendWords(utterance, token,
                value >= 1921 && value <= 1999 ? TwoDigitWords(value)
                                               : CardinalWords(value));
  }
}

// Reads the parts present as bare numbers in day, month, year order, with the year cut to two
// digits: 5/12/2005 gives "cinco doce cero cinco".
void VerbalizeEs::DateNumeric(LinguisticUtterance* utterance,
                              LinguisticItem* token) {
  int64_t value = 0;
  if (OptionalParseInt(token, "day", &value)) {
    AppendWords(utterance, token, CardinalWords(value));
  }
  if (OptionalParseInt(token, "month", &value)) {
    AppendWords(utterance, token, CardinalWords(value));
  }
  if (OptionalParseInt(token, "year", &value)) {
    AppendWords(utterance, token, TwoDigitWords(value));
  }
}

}  // namespace lyrra
}  // namespace speech
