// VerbalizeDe: the German verbaliser, registered as "VerbalizeDe". Its
// handlers speak German semiotic tokens as lexicon word IDs: number words
// come from the grammar's CARDINAL_NUMBER_NAME (required at Init) and
// ORDINAL_NUMBER_NAME as German spellings and are looked up in the lexicon
// (WordIdsForText); the literal words the handlers name ("minus", "ein",
// "komma", "uhr", ...) and the params' entries are word IDs as written.
//
// Params read besides the controller's: "text_norm.verbalize.de.date.months"
// (13 word IDs, entry 0 unused).
//
// Every helper returns a blank-separated text for AppendWords; a failed
// rewrite is logged and gives the empty text, so that piece adds no words.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_DE_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_DE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

class VerbalizeDe : public FstVerbalizer {
 public:
  VerbalizeDe(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeDe() override;

  void VerbalizeDigit(LinguisticUtterance* utterance, LinguisticItem* token,
                      bool full_one) override;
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
  void VerbalizeElectronic(LinguisticUtterance* utterance,
                           LinguisticItem* token) override;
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
  void VerbalizeTelephone(LinguisticUtterance* utterance,
                          LinguisticItem* token) override;

  // The first word ID of each blank-separated word (ASCII lower-cased); a
  // word the lexicon lacks is logged and left out.
  std::string WordIdsForText(const std::string& text) const;
  // Cardinal words of n; 1 is the short "ein" unless `full_one`; negative
  // numbers start with "minus".
  std::string CardinalWords(int64_t n, bool full_one) const;
  // Ordinal words of n with the ending the inflection tag asks for (for
  // example ". __MAS,NOM,WK").
  std::string OrdinalWords(int64_t n, const std::string& tag) const;
  // The cardinal word of each decimal digit of |n|.
  std::string DigitWords(int64_t n) const;
  // The same for each byte of a text of decimal digits ('0' to '9').
  std::string DigitTextWords(const std::string& digits) const;
  // 1100 to 1999 in two pairs around "hundert", any other year whole.
  std::string YearWords(int64_t year) const;
  // The last two digits, "null" first when they are below 10.
  std::string TwoDigitYearWords(int64_t year) const;
  // The fraction-denominator word ("drittel", "viertel", "zwanzigstel").
  std::string DenominatorWords(int64_t denominator) const;
  // The month's word ID from the params; empty (logged) when unknown.
  std::string MonthName(int64_t month) const;
  // Removes every '+', '(', ')' and '"'.
  static std::string StripPhonePunctuation(std::string text);

  // One word per byte: digits as cardinals, other bytes through the
  // verbatim table (a byte it lacks is logged and skipped).
  std::string SpellCharacters(const std::string& text) const;
  // An address part as lexicon words (or spelled letters), digit runs read
  // as years and the separators '.', '_' and '-' spelled.
  std::string SpellElectronicText(const std::string& text) const;

  // The date styles of a token with a year, with the inflection tag of its
  // ordinals: "s1", and "s2" to "s4", which need the day and the month and
  // read the month by name ("s2") or as an ordinal, the year in full ("s3")
  // or by its last two digits.
  void DateStyle1(LinguisticUtterance* utterance, LinguisticItem* token,
                  const std::string& tag);
  void DateDayMonth(LinguisticUtterance* utterance, LinguisticItem* token,
                    const std::string& tag, bool month_name, bool full_year);
  // Clock-time styles of a token with "hours" and "minutes": 24-hour,
  // colloquial ("viertel nach", "halb"), colloquial to five minutes with
  // the part of the day, 12-hour with the part of the day.
  void TimeStyle1(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimeStyle2(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimeStyle3(LinguisticUtterance* utterance, LinguisticItem* token);
  void TimeStyle4(LinguisticUtterance* utterance, LinguisticItem* token);
  // The colloquial phrase of `minutes` (1 to 59) past the 12-hour clock's
  // `hours`, then the hour it names: `hours` at a quarter past and up to
  // `last_past` minutes past, else the next one. Returns that hour.
  int64_t ColloquialTime(LinguisticUtterance* utterance, LinguisticItem* token,
                         int64_t hours, int64_t minutes, int64_t last_past);
  // One digit group of a telephone number, with "doppel" and "dreimal"
  // for runs of zeros and of equal digits.
  void TelephoneGroupWords(LinguisticUtterance* utterance,
                           LinguisticItem* token, const std::string& group);

 protected:
  // True when the grammar holds CARDINAL_NUMBER_NAME.
  bool LoadGrammarRules() override;

 private:
  // The cardinal word of each digit (0 to 9); empty, logged, when the
  // grammar rejects one.
  std::string DigitListWords(const std::vector<int>& digits) const;
  // CardinalWords of -n, INT64_MIN included.
  std::string NegatedCardinalWords(int64_t n, bool full_one) const;
  // The cardinal words of a magnitude's decimal text.
  std::string CardinalText(bool negative, const std::string& digits,
                           bool full_one) const;
  // The lexicon words of the token's "name" (a word with its article).
  void SpeakName(LinguisticUtterance* utterance, LinguisticItem* token);
  // "minus" for a markup number whose "negative" is true.
  void SpeakNegativeSign(LinguisticUtterance* utterance, LinguisticItem* token);
  // "null" per leading zero, then each digit: the digits after a decimal
  // comma.
  void SpeakFractionDigits(LinguisticUtterance* utterance,
                           LinguisticItem* token, const std::string& digits);
  // The telephone groups of one part's text, split at blanks and '-'.
  void SpeakTelephonePart(LinguisticUtterance* utterance, LinguisticItem* token,
                          const std::string& text);
};

// The digits after the decimal separator: "number_seq", or the markup's
// "fraction" when it is absent. False when neither is a text.
bool DecimalDigitsField(const LinguisticItem* token, std::string* digits);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_DE_H_
