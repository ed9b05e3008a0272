// VerbalizeZhBase: what the Mandarin (VerbalizeZh) and Cantonese
// (VerbalizeZhHk) verbalisers share. Every number is read through the
// language's number reading: a digit text rewritten by a grammar rule into
// a run of characters, which the language cuts into word IDs. The handlers
// are the same for both languages; they differ in the words they insert
// (ChineseWords) and in the styles and rules the language knows.
//
// Params read besides the controller's: "text_norm.verbalize.zh.date.months"
// (13 texts of word IDs, entry 0 unused), for both languages.
//
// Numbers are read as 64-bit values, so that markup amounts beyond 32 bits
// keep their value.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_BASE_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_BASE_H_

#include <cstdint>
#include <string>

#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

// The word IDs a language inserts between number readings.
struct ChineseWords {
  const char* minus;          // before a negative fraction
  const char* fraction_join;  // between denominator and numerator
  const char* hour;
  const char* minute;
  const char* second;
  const char* year;
  const char* day;
  const char* score;  // between two scores
  // The rule of an amount of exactly "2" in money; null for "DECIMAL_NUMBER".
  const char* two_rule;
  // Whether digit sequences know the style "digit_yao1".
  bool digit_yao1;
};

class VerbalizeZhBase : public FstVerbalizer {
 public:
  VerbalizeZhBase(TreeMap* params, Lexicon* lexicon, const ChineseWords& words);
  ~VerbalizeZhBase() override;

  void VerbalizeDigit(LinguisticUtterance* utterance, LinguisticItem* token,
                      bool unused) override;
  // "number", and "至" and "number2" when the token has one.
  void VerbalizeCardinal(LinguisticUtterance* utterance, LinguisticItem* token,
                         bool unused) override;
  void VerbalizeDecimal(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizeOrdinal(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizeMeasure(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizePercent(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  // Electronic and telephone tokens are silent in Chinese.
  void VerbalizeElectronic(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeTelephone(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeScore(LinguisticUtterance* utterance,
                      LinguisticItem* token) override;
  void VerbalizeDate(LinguisticUtterance* utterance,
                     LinguisticItem* token) override;
  void VerbalizeTime(LinguisticUtterance* utterance,
                     LinguisticItem* token) override;
  // Denominator first: "3分之2".
  void VerbalizeFraction(LinguisticUtterance* utterance,
                         LinguisticItem* token) override;
  void VerbalizeLetters(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizeMoney(LinguisticUtterance* utterance,
                      LinguisticItem* token) override;

  // The month's word IDs from the params; empty (logged) outside 1 to 12
  // or when the list is missing.
  std::string MonthName(int64_t month) const;
  // The integer parse field `field` read by the token's style: nothing for
  // a style the language does not know.
  void AppendCardinalField(LinguisticUtterance* utterance,
                           LinguisticItem* token, const std::string& field);
  // The verbatim table's word ID of each byte, each followed by a blank;
  // bytes it lacks are logged and skipped.
  std::string VerbatimWords(const std::string& text) const;

 protected:
  // The language's number reading of `input` through `rule`; the empty
  // text (logged) when the rule rejects it. Cantonese ignores `style`.
  virtual std::string Reading(const std::string& input, const std::string& rule,
                              const std::string& style) const = 0;
  // For a cardinal style other than "default": true, with the rule and the
  // reading's style, when the language knows it.
  virtual bool CardinalStyle(const std::string& style, std::string* rule,
                             std::string* reading_style) const = 0;

 private:
  // A reading with the style "default".
  std::string Plain(const std::string& input, const std::string& rule) const {
    return Reading(input, rule, "default");
  }
  // The money rule of an amount text.
  std::string AmountRule(const std::string& amount) const;
  // The decimal text of an integer parse field; false (logged) when it is
  // missing.
  static bool IntText(const LinguisticItem* token, const std::string& name,
                      std::string* text);
  // The number text with a '-' first when the markup's "negative" is true.
  static std::string SignedText(const LinguisticItem* token,
                                const std::string& number);

  const ChineseWords words_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_BASE_H_
