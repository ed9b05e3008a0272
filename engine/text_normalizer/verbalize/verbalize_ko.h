// VerbalizeKo: the Korean verbaliser, registered as "VerbalizeKo". Each
// handler reads one text field of the token's "parse" or "re_match" group,
// rewrites it through one rule of the number grammar and writes the
// result's pieces as lexicon words: the first word ID the lexicon has for a
// piece's spelling, or an "EXL" word carrying the spelling.
//
// Rules required at Init: DATE, DATE_RANGE, DIGIT_SEQUENCE, EMAIL,
// ALPHABET_DIGIT_SEQUENCE, MEASURE, MONEY, NATIVE_CARDINAL_NUMBER_NAME,
// REAL_NUMBER, SINO_CARDINAL, TELEPHONE_NUMBER, TIME, URL, VERBATIM_GONG,
// WITH_COUNTER_WORD. SPOKEN_PHRASE (verbatim style "phrase") is optional.
//
// A missing field or a failed rewrite is a warning and leaves the token
// without words.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_KO_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_KO_H_

#include <string>

#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

class VerbalizeKo : public FstVerbalizer {
 public:
  VerbalizeKo(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeKo() override;

  void VerbalizeDigit(LinguisticUtterance* utterance, LinguisticItem* token,
                      bool unused) override;
  void VerbalizeCardinal(LinguisticUtterance* utterance, LinguisticItem* token,
                         bool unused) override;
  void VerbalizeDecimal(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  // Counter words (re_match "with_counter").
  void VerbalizeOrdinal(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  void VerbalizeMeasure(LinguisticUtterance* utterance,
                        LinguisticItem* token) override;
  // Korean percent tokens get no words.
  void VerbalizePercent(LinguisticUtterance*, LinguisticItem*) override {}
  // EMAIL, then URL when EMAIL fails.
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
  // Season date ranges, time ranges, connectors and counted number ranges.
  void VerbalizeRange(LinguisticUtterance* utterance,
                      LinguisticItem* token) override;
  void VerbalizeTelephone(LinguisticUtterance* utterance,
                          LinguisticItem* token) override;
  // By parse "style": none (VERBATIM_GONG), "phrase" (SPOKEN_PHRASE) or
  // "address".
  void VerbalizeVerbatim(LinguisticUtterance* utterance,
                         LinguisticItem* token) override;

  // True when the token's feature map `group` holds `field`; a field that
  // is not a text is replaced by its text form. When it is missing, false,
  // after the warning "Token %s does not have %s.%s" if `warn`.
  bool ParseFieldAsString(LinguisticItem* token, const std::string& group,
                          const std::string& field, bool warn = true) const;
  // *output = `input` rewritten through `rule`; false after a warning when
  // the rule rejects it.
  bool ApplyRule(const std::string& rule, const std::string& input,
                 std::string* output) const;
  // One word under `token` per blank-separated piece of `text`, named by
  // the lexicon's first word ID for the piece, or "EXL" with the piece as
  // "spelling". The last word; null when `text` has no piece.
  LinguisticItem* AppendLexiconWords(LinguisticUtterance* utterance,
                                     LinguisticItem* token,
                                     const std::string& text);

 protected:
  // True when the grammar holds every required rule; stops at the first
  // missing one.
  bool LoadGrammarRules() override;

 private:
  // ParseFieldAsString, then *text = the field's text.
  bool FieldText(LinguisticItem* token, const std::string& group,
                 const std::string& field, std::string* text,
                 bool warn = true) const;
  // *words = the field's text through `rule`, with the text of
  // `suffix_field` of the same group (when it has one) fused to the last
  // word; no suffix when `suffix_field` is empty.
  bool RuleWords(LinguisticItem* token, const std::string& group,
                 const std::string& field, const std::string& rule,
                 const std::string& suffix_field, std::string* words) const;
  // RuleWords, then the words under the token.
  void SpeakField(LinguisticUtterance* utterance, LinguisticItem* token,
                  const std::string& group, const std::string& field,
                  const std::string& rule,
                  const std::string& suffix_field = "");
  void VerbalizeAddress(LinguisticUtterance* utterance, LinguisticItem* token);
  void VerbalizeCountedRange(LinguisticUtterance* utterance,
                             LinguisticItem* token);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_KO_H_
