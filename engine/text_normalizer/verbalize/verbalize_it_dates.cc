// The Italian clock-time and date handlers.

#include <string>

#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_it.h"

namespace speech {
namespace lyrra {

// Styles s1 to s4 read the hour and any minutes: s1 and s2 fold hours from 13 up to a 12-hour
// clock, and s2 and s4 add "minuti". Style s5 rounds to five minutes and, past the half hour,
// counts back from the next hour. Any other style appends nothing. An hour of one is said "una".
void VerbalizeIt::VerbalizeTime(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  const std::string style = StyleOrDefault(token);
  ClockTime time;
  if (!ParseClockTime(token, &time)) return;
  const int64_t h = time.hours, m = time.minutes;
  auto hour_words = [this](int64_t hour) {
    const std::string words = CardinalWords(hour);
    return words == "uno" ? std::string("una") : words;
  };

  std::string words;
  if (style == "s1" || style == "s2" || style == "s3" || style == "s4") {
    const bool twelve_hour = style == "s1" || style == "s2";
    words = hour_words(twelve_hour && h >= 13 ? h - 12 : h);
    if (m != 0) {
      words += " e " + CardinalWords(m);
      if (style == "s2" || style == "s4") words += " minuti";
    }
  } else if (style == "s5") {
    // This rounds to the nearest multiple of five. For 33, (33 + 2) / 5 * 5 gives 35, which is
    // past 30, so the hour becomes 11 and the minutes 60 - 35 = 25: "undici meno venticinque". For
    // 58 the result is 60, so the next hour is read with no minutes.
    const int64_t rounded = 5 * ((m + 2) / 5);
    const bool to = rounded > 30;
    int64_t hour = to ? h + 1 : h;
    const int64_t minutes = to ? 60 - rounded : rounded;
    // For 23:50 the next hour is 24, which is said as 12. An hour of 0 stays 0.
    if (hour > 12) hour -= 12;
    words = hour_words(hour);
    if (minutes != 0) {
      words += to ? " meno " : " e ";
      words += minutes == 15   ? "un quarto"
               : minutes == 30 ? "mezza"
                               : CardinalWords(minutes);
    }
    // Only an inexact reading gets "circa": 12:45 reads "una meno un quarto" without it.
    if (rounded != m) words += " circa";
  } else {
    return;
  }
  AppendWords(utterance, token, words);
}

void VerbalizeIt::VerbalizeDate(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  const std::string style = StyleOrDefault(token);
  if (style != "s1" && style != "s2" && style != "s3" && style != "s4") return;
  // "s1" and "s3" name the month and the first day; "s3" and "s4" shorten
  // the year.
  const bool named = style == "s1" || style == "s3";
  const bool short_year = style == "s3" || style == "s4";
  std::string words;
  int64_t value = 0;
  // Day, month and year are each optional; a missing one adds no words.
  if (OptionalParseInt32(token, "day", &value)) {
    words = ToWordIds(named && value == 1 ? MasculineOrdinalWords(1)
                                          : CardinalWords(value));
  }
  if (OptionalParseInt32(token, "month", &value)) {
    words += " " + ToWordIds(named ? MonthName(value) : CardinalWords(value));
  }
  if (OptionalParseInt32(token, "year", &value)) {
    // Only the last two digits are read in a short year: 2005 gives "zero cinque".
    words += " " + ToWordIds(short_year ? TwoDigitWords(value)
                                        : CardinalWords(value));
  }
  AppendWords(utterance, token, words);
}

}  // namespace lyrra
}  // namespace speech
