// VerbalizeEs: the Spanish verbaliser, registered as "VerbalizeEs". Number
// words come from the grammar's CARDINAL_NUMBER_NAME (required at Init),
// CARDINAL_NUMBER_NAME_INFLECTED (input "21 __FEM": the cardinal agreeing
// with a gender mark), ORDINAL_NUMBER_NAME (input "3º" or "3ª") and
// SINGLE_DIGIT (one digit byte). Accented vowels of the number words are
// written as the plain vowel and "^" ("dieciséis" is "diecise^is"), as the
// lexicon's word IDs are.
//
// Params read besides the controller's: "text_norm.verbalize.es.date.months"
// (13 word IDs, entry 0 unused).
//
// Every helper returns a blank-separated text for AppendWords; a failed
// rewrite is logged and gives the empty text, so that piece adds no words.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ES_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ES_H_

#include <cstdint>
#include <string>

#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

class VerbalizeEs : public FstVerbalizer {
 public:
  VerbalizeEs(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeEs() override;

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
  // Electronic and score tokens get no Spanish words.
  void VerbalizeElectronic(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeScore(LinguisticUtterance*, LinguisticItem*) override {}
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
  void VerbalizeTelephone(LinguisticUtterance* utterance,
                          LinguisticItem* token) override;

  // The SINGLE_DIGIT name of each byte, each followed by a blank.
  std::string DigitWords(const std::string& digits) const;
  // Cardinal words of n, "menos" first for a negative number.
  std::string CardinalWords(int64_t n) const;
  // Cardinal words of a text of decimal digits; empty (logged) when the
  // grammar rejects it.
  std::string CardinalWordsFromText(const std::string& digits) const;
  // Cardinal words of n agreeing with the mark "__MAS" or "__FEM".
  std::string InflectedCardinalWords(int64_t n, const std::string& mark) const;
  // Ordinal words of n: feminine for the suffix "a" or "ª", else
  // masculine.
  std::string OrdinalWords(int64_t n, const std::string& suffix) const;
  // The month's word ID from the params; empty (logged) when unknown.
  std::string MonthName(int64_t month) const;
  // The cardinal of the last two digits, with the word of 0 before a
  // single digit.
  std::string TwoDigitWords(int64_t year) const;

 protected:
  // True when the grammar holds CARDINAL_NUMBER_NAME.
  bool LoadGrammarRules() override;

 private:
  void TimeTwentyFourHour(LinguisticUtterance* utterance,
                          LinguisticItem* token);
  void TimeTwelveHour(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimePastTo(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimeRounded(LinguisticUtterance* utterance, LinguisticItem* token);
  void DateDayOfMonth(LinguisticUtterance* utterance, LinguisticItem* token);
  void DateShortYear(LinguisticUtterance* utterance, LinguisticItem* token);
  void DateNumeric(LinguisticUtterance* utterance, LinguisticItem* token);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ES_H_
