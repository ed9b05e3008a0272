// VerbalizeFr: the French verbaliser, registered as "VerbalizeFr". Number
// words come from six rules of the grammar, all required at Init:
// SINGLE_DIGIT, DOUBLE_DIGIT and TRIPLE_DIGIT (one, two or three digit
// bytes, for digit sequences and telephone groups), CARDINAL_NUMBER_NAME
// (plain digits), CARDINAL_NUMBER_NAME_INFLECTED (digits and a gender mark,
// "5 __FEM") and ORDINAL_NUMBER_NAME (digits and a suffix, "1er", "21e").
//
// The lexicon writes "é" as "e>" and "è" as "e<" ("ze>ro"); rule outputs
// are converted, the handlers' own words are written so already.
//
// Params read besides the controller's: "text_norm.verbalize.fr.date.months"
// (13 word IDs, entry 0 unused); currency entries of 9 texts (unused, major
// singular and plural, minor singular and plural, the major's and the
// minor's gender mark, the text after a whole number of millions of each);
// measure entries of 3 (singular, plural, gender mark).
//
// Every helper returns a blank-separated text for AppendWords; a failed
// rewrite is logged and gives the empty text, so that piece adds no words.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_FR_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_FR_H_

#include <cstdint>
#include <string>

#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

class VerbalizeFr : public FstVerbalizer {
 public:
  VerbalizeFr(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeFr() override;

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
  // Electronic and score tokens get no French words.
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

  // The input through `rule`, without gender marks and in the lexicon's
  // accent notation; empty (logged) when the rule rejects it.
  std::string ApplyRule(const std::string& input,
                        const std::string& rule) const;
  std::string SingleDigitWords(const std::string& digits) const;
  std::string DoubleDigitWords(const std::string& digits) const;
  std::string TripleDigitWords(const std::string& digits) const;
  std::string CardinalWordsForDigits(const std::string& digits) const;
  // The SINGLE_DIGIT words of each byte, each followed by a blank.
  std::string DigitSequenceWords(const std::string& digits) const;
  // The digits of |n| and `suffix` through `rule`; "moins_adverb" first
  // for a negative n.
  std::string NumberWords(int64_t n, const std::string& rule,
                          const std::string& suffix = "") const;
  std::string CardinalWords(int64_t n) const;
  // The cardinal agreeing with `mark` (" __FEM", " __MAS").
  std::string InflectedCardinalWords(int64_t n, const std::string& mark) const;
  std::string OrdinalWords(int64_t n, const std::string& suffix) const;
  // The digits after a decimal separator: "ze>ro" for each leading zero,
  // the rest as one cardinal.
  std::string FractionWords(const std::string& fraction) const;

  // "premier" for 1, else the cardinal; empty (logged) outside 1 to 31.
  std::string DayWords(int64_t day) const;
  // The month's word IDs from the params; empty (logged) when unknown.
  std::string MonthName(int64_t month) const;
  // The year as the style reads it: "s2" in hundreds from 1100 to 1999,
  // "s3" by its last two digits from 1940 to 1999; years up to 19 are of
  // the 2000s except in "s4".
  std::string YearWords(int64_t year, const std::string& style) const;

 protected:
  // True when the grammar holds all six rules; stops at the first missing.
  bool LoadGrammarRules() override;

 private:
  // The time styles: "s1" (with "heures" and "minutes"), "s2" and the
  // default (24-hour), "s3" (12-hour with the period of the day), "s4"
  // (rounded to five minutes, with quarters and halves).
  void TimeWithUnits(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimeTwentyFourHour(LinguisticUtterance* utterance,
                          LinguisticItem* token);
  void TimeTwelveHour(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimeRounded(LinguisticUtterance* utterance, LinguisticItem* token);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_FR_H_
