// VerbalizeIt: the Italian verbaliser, registered as "VerbalizeIt". Number
// words come from the grammar's SINGLE_DIGIT (one digit byte),
// CARDINAL_NUMBER_NAME (plain digits) and ORDINAL_NUMBER_NAME (digits and
// "º", "ª" or the token's suffix); DOUBLE_DIGIT is required at Init as
// well.
//
// The rules and the handlers write Italian spellings; most handlers turn
// them into the lexicon's word IDs with ToWordIds, which keeps an elided
// article glued to the front ("l'otto" is "l'" and the ID of "otto").
// Clock times are appended as spellings, letters as letter word IDs.
//
// Params read besides the controller's: "text_norm.verbalize.it.date.months"
// (13 spellings, entry 0 unused); currency entries of 7 texts (unused,
// major singular and plural, minor singular and plural, the major's and
// the minor's gender mark "__FEM" or other); measure entries of 3
// (singular, plural, gender mark).

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_IT_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_IT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

class VerbalizeIt : public FstVerbalizer {
 public:
  VerbalizeIt(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeIt() override;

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
  // Electronic and score tokens get no Italian words.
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

  // The input through `rule`; empty (logged) when the rule rejects it.
  std::string RewriteWithRule(const std::string& input,
                              const std::string& rule) const;
  // The decimal text of n (a '-' first when negative) through `rule`.
  std::string RewriteNumberWithRule(int64_t n, const std::string& rule) const;
  // Cardinal words of n, "meno " first for a negative n.
  std::string CardinalWords(int64_t n) const;
  std::string CardinalWordsFromText(const std::string& digits) const;
  // The cardinal of the last two digits, "zero " first below 10.
  std::string TwoDigitWords(int32_t n) const;
  // The SINGLE_DIGIT name of each byte, each followed by a blank.
  std::string DigitWords(const std::string& digits) const;
  // n, " virgola " and the fraction: up to three digits as leading
  // "zero"s and one cardinal, longer ones digit by digit.
  std::string DecimalWords(int64_t n, const std::string& fraction) const;
  // The digits after " virgola ", read as DecimalWords reads them.
  std::string FractionWords(const std::string& fraction) const;
  // The digits of n and `suffix` through ORDINAL_NUMBER_NAME; empty
  // (logged) on failure.
  std::string OrdinalWords(int64_t n, const std::string& suffix) const;
  std::string MasculineOrdinalWords(int64_t n) const;
  // Each blank-separated spelling as the lexicon's first word ID, followed
  // by a blank; an unknown spelling is logged and dropped.
  std::string ToWordIds(const std::string& spellings) const;
  // The month's spelling from the params; empty (logged) when unknown.
  std::string MonthName(int32_t month) const;

  // "una" for the mark "__FEM", "uno" before "gn", "z", "pn", "ps", "x",
  // "ia", "ie", "io", "iu" and "s" followed by a consonant, else "un".
  static std::string IndefiniteArticle(const std::string& word,
                                       const std::string& gender);
  // The digit groups of a telephone part: every zero alone, runs of one
  // digit in pairs with an odd run ending in three.
  static std::vector<std::string> SplitDigitRuns(const std::string& digits);

 protected:
  // True when the grammar holds SINGLE_DIGIT, DOUBLE_DIGIT,
  // ORDINAL_NUMBER_NAME and CARDINAL_NUMBER_NAME.
  bool LoadGrammarRules() override;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_IT_H_
