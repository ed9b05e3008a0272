// The Chinese date and time handlers.

#include "engine/text_normalizer/verbalize/verbalize_zh_base.h"

namespace speech {
namespace lyrra {

namespace {

const char kZhDatesDecimalRule[] = "DECIMAL_NUMBER";
const char kZhDatesDigitRule[] = "DIGIT_STRING";

}  // namespace

void VerbalizeZhBase::VerbalizeTime(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  int64_t hours = 0, minutes = 0, seconds = 0;
  const bool has_hours = OptionalParseInt(token, "hours", &hours);
  const bool has_minutes = OptionalParseInt(token, "minutes", &minutes);
  if (has_hours) {
    AppendWords(utterance, token, Plain(std::to_string(hours), kZhDatesDecimalRule));
    AppendWords(utterance, token, words_.hour);
  }
  if (has_minutes) {
    const std::string m = std::to_string(minutes);
    // A minute after an hour is read as two digits, a full hour's 0 not.
    if (has_hours && minutes <= 9 && minutes != 0) {
      AppendWords(utterance, token, Plain("0" + m, kZhDatesDigitRule));
    } else {
      AppendWords(utterance, token, Plain(m, kZhDatesDecimalRule));
    }
    AppendWords(utterance, token, words_.minute);
  }
  if (!OptionalParseInt(token, "seconds", &seconds)) return;
  const std::string s = std::to_string(seconds);
  // Seconds below 10 after an hour or minute always take two digits, 0 included: seconds 0 gives
  // "00", read 零 零, while seconds 7 alone reads 七.
  if (seconds <= 9 && (has_hours || has_minutes)) {
    AppendWords(utterance, token, Plain("0" + s, kZhDatesDigitRule));
  } else {
    AppendWords(utterance, token, Plain(s, kZhDatesDecimalRule));
  }
  AppendWords(utterance, token, words_.second);
}

void VerbalizeZhBase::VerbalizeDate(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  int64_t year = 0, month = 0, day = 0;
  // Under date_year_number the year reads as a number only when it ends in 00 or its last three
  // digits are at most 9. 2000 gives 二千 and 2008 gives 二千零八, while 2012 stays the digit run 二零一二.
  if (OptionalParseInt(token, "year", &year)) {
    std::string style;
    // Round years are numbers under this style; others are digit runs.
    const bool number = OptionalParseString(token, "style", &style) &&
                        style == "date_year_number" &&
                        (year % 100 == 0 || year % 1000 <= 9);
    AppendWords(
        utterance, token,
        Plain(std::to_string(year), number ? kZhDatesDecimalRule : kZhDatesDigitRule));
    std::string word;
    // A non-empty "word" suppresses the year word; an empty one still appends it.
    if (!NonEmptyParseString(token, "word", &word)) {
      AppendWords(utterance, token, words_.year);
    }
  }
  if (OptionalParseInt(token, "month", &month)) {
    // An invalid month appends the empty name after MonthName logs, so the day still follows.
    AppendWords(utterance, token, MonthName(month));
  }
  if (OptionalParseInt(token, "day", &day)) {
    AppendWords(utterance, token, Plain(std::to_string(day), kZhDatesDecimalRule));
    AppendWords(utterance, token, words_.day);
  }
}

}  // namespace lyrra
}  // namespace speech
