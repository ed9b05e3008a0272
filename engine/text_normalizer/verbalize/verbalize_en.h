// VerbalizeEn: the English verbaliser, registered as "VerbalizeEn". Number
// words come from the grammar's cardinal rules as word IDs:
// CARDINAL_NUMBER_NAME (required at Init), UK_CARDINAL_NUMBER_NAME (for
// params "language" "en-GB"), PLURAL_CARDINAL_NUMBER_NAME (decades) and
// HUNDREDS_CARDINAL_NUMBER_NAME (cardinal style "s3"); ordinals, digits,
// years and the handlers' fixed words ("point", "o_letter", "half past",
// ...) are built here.
//
// Params read besides the controller's: "language" and
// "text_norm.verbalize.en.date.months" (13 word IDs, entry 0 unused).
//
// Every helper returns a blank-separated text for AppendWords; a failed
// rewrite is logged and gives the empty text, so that piece adds no words.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_H_

#include <cstdint>
#include <string>

#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

class VerbalizeEn : public FstVerbalizer {
 public:
  VerbalizeEn(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeEn() override;

  void VerbalizeDigit(LinguisticUtterance* utterance, LinguisticItem* token,
                      bool zero) override;
  void VerbalizeCardinal(LinguisticUtterance* utterance, LinguisticItem* token,
                         bool full_one) override;
  void VerbalizeDecimal(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizeOrdinal(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizeMeasure(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizePercent(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  // Electronic tokens get no English words.
  void VerbalizeElectronic(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeScore(LinguisticUtterance* utterance,
                      LinguisticItem* token) override;
  void VerbalizeDate(LinguisticUtterance* utterance,
                     LinguisticItem* token) override;
  void VerbalizeTime(LinguisticUtterance* utterance,
                     LinguisticItem* token) override;
  void VerbalizeFraction(LinguisticUtterance* utterance,
                         LinguisticItem* token) override;
  void VerbalizeLetters(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizeMoney(LinguisticUtterance* utterance,
                      LinguisticItem* token) override;
  void VerbalizeRange(LinguisticUtterance* utterance,
                      LinguisticItem* token) override;
  void VerbalizeTelephone(LinguisticUtterance* utterance,
                          LinguisticItem* token) override;

  // "zero" (or "o_letter" unless `zero`) and "one" to "nine"; empty for
  // any other value.
  static std::string DigitWord(int digit, bool zero);
  // A blank and DigitWord for each byte of the text.
  static std::string DigitWords(const std::string& digits, bool zero);
  // The same for the decimal digits of |n|.
  static std::string IntegerDigitWords(int64_t n, bool zero);
  // Digit by digit, with "double" and "triple" for runs of equal digits.
  static std::string GroupedDigitWords(const std::string& digits, bool zero);
  // DigitWords, or a trailing run of four or more equal digits read as its
  // first digit and "recurring".
  static std::string RecurringDigitWords(const std::string& digits, bool zero);
  // The rule's output for `input`; empty (logged) on failure.
  std::string RewriteWithRule(const std::string& rule,
                              const std::string& input) const;
  // Cardinal words of n by `rule`; negative numbers start with the
  // negative-number word ID.
  std::string CardinalWordsWithRule(int64_t n, const std::string& rule) const;
  // By the language's cardinal rule.
  std::string CardinalWords(int64_t n) const;
  // "zeroth" to "twentieth", the tens, and the scale ordinals; empty for
  // other values.
  static std::string OrdinalWord(uint64_t n);
  // Ordinal words of n; with `possessive` the form with "'s" when the
  // lexicon holds it for the language.
  std::string OrdinalWords(int64_t n, bool possessive = false) const;
  // A year read in pairs ("nineteen eighty four", "nineteen o_letter
  // five", "nineteen hundred"); 2000 to 2009 and the like whole.
  std::string YearWords(int64_t year) const;
  // The last two digits ("o_letter five", "o_letter o_letter").
  std::string TwoDigitYearWords(int64_t year) const;
  // A decade ("nineteen nineties").
  std::string PluralYearWords(int64_t year) const;
  // The month's word ID from the params; empty (logged) when unknown.
  std::string MonthName(int64_t month) const;
  // One word per byte: digits as cardinals, other bytes through the
  // verbatim table (a byte it lacks is logged and skipped).
  std::string SpellCharacters(const std::string& text) const;

 protected:
  // True when the grammar holds CARDINAL_NUMBER_NAME.
  bool LoadGrammarRules() override;

 private:
  // The cardinal words of a magnitude's decimal text by `rule`.
  std::string CardinalText(bool negative, const std::string& digits,
                           const std::string& rule) const;
  std::string CardinalOfMagnitude(uint64_t n) const;
  const std::string& Language() const;
  // The text with `suffix` added to its last word when the lexicon holds
  // the longer word for the language.
  std::string WithLexiconForm(const std::string& words,
                              const std::string& suffix) const;

  void TimeTwentyFourHour(LinguisticUtterance* utterance,
                          LinguisticItem* token);
  void TimeTwelveHour(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimePastTo(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimeRounded(LinguisticUtterance* utterance, LinguisticItem* token);
  void DateDayOfMonth(LinguisticUtterance* utterance, LinguisticItem* token);
  // The month, then the day's ordinal, with "the" before it when `the`.
  void DateMonthDay(LinguisticUtterance* utterance, LinguisticItem* token,
                    bool the);
  void DateNumeric(LinguisticUtterance* utterance, LinguisticItem* token);
  // The weekday, before every date reading.
  void SpeakWeekday(LinguisticUtterance* utterance, LinguisticItem* token);
  // The year part, after every date reading.
  void SpeakYear(LinguisticUtterance* utterance, LinguisticItem* token,
                 bool two_digit);
  // The zone spelled, after every time reading.
  void SpeakZone(LinguisticUtterance* utterance, LinguisticItem* token);

  void AppendUnitWords(LinguisticUtterance* utterance, LinguisticItem* token,
                       const std::string& prefix_key,
                       const std::string& unit_key, bool singular);
  // The telephone readings: digit by digit ("s1") or grouped ("s2").
  void TelephoneDigits(LinguisticUtterance* utterance, LinguisticItem* token);
  void TelephoneGrouped(LinguisticUtterance* utterance, LinguisticItem* token);
  void SpeakTelephone(LinguisticUtterance* utterance, LinguisticItem* token,
                      bool grouped);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_H_
