// VerbalizeController: the text-normaliser module that turns the tokens of
// a sentence into words, with everything every language shares: the
// language's verbalisation params, the walk over the tokens (Process), the
// dispatch of each semiotic token to one handler per class, and
// AppendWords, through which every handler adds its words.
//
// A language derives from FstVerbalizer (which adds the number grammar),
// fills in the handlers and registers itself:
//
//   class VerbalizeDe : public FstVerbalizer { ... };
//   LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeDe);
//
// Params read by Setup, under "text_norm.verbalize.<language_code>":
// "measure" and "currency" (maps, required), "phrase_punct",
// "phrase_punct_spaced", "negative_number_wordid", "verbatim_spellings"
// and "verbatim_wordids".
//
// Token features come from the page, so the walk and the handlers read
// them through TokenFeature and ParseField: a missing or mistyped feature
// is logged and the token gets no words, where a configuration mistake
// stays fatal.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_CONTROLLER_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_CONTROLLER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/common/core/utf8_case_converter.h"
#include "engine/common/core/val.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/phonology/lexicon/lexicon.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

// The token's feature `name` when it holds a value of kind `type`
// (Val::Type); null after one error line otherwise.
const Val* TokenFeature(const LinguisticItem* token, const std::string& name,
                        int type);
// The same for the field `name` of the token's "parse" map.
const Val* ParseField(const LinguisticItem* token, const std::string& name,
                      int type);
// The text of a STRING parse field; false (logged) when it has none.
bool ParseString(const LinguisticItem* token, const std::string& name,
                 std::string* value);
// The value of an INT parse field; false (logged) when it has none.
bool ParseInt(const LinguisticItem* token, const std::string& name,
              int64_t* value);

// Optional parse fields. Whether the parse map holds `name`, of any kind;
// silent.
bool HasParseField(const LinguisticItem* token, const std::string& name);
// The field `name` of any kind; null, silently, when it is absent.
const Val* ParseValue(const LinguisticItem* token, const std::string& name);
// The field `name` of kind `type`: null, silently, when it is absent; null
// after one error line when it holds another kind.
const Val* OptionalParseField(const LinguisticItem* token,
                              const std::string& name, int type);
// True, *value set, when the field is present with its kind.
bool OptionalParseInt(const LinguisticItem* token, const std::string& name,
                      int64_t* value);
bool OptionalParseString(const LinguisticItem* token, const std::string& name,
                         std::string* value);
// True when the STRING field is present and not empty.
bool NonEmptyParseString(const LinguisticItem* token, const std::string& name,
                         std::string* value);

class VerbalizeController : public TextNormalizerModule {
 public:
  // Makes the case converter for the params' "language" (a missing one is
  // fatal).
  VerbalizeController(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeController() override;

  // Reads the language's tables; false when "language_code", the
  // language's subtree, "measure" or "currency" is missing, or when the
  // verbatim lists differ in length.
  bool Setup() override;
  // Builds the word and phrase streams from the token stream. False when a
  // word token's spelling is in no lexicon (the walk stops there).
  bool Process(SynthesisOutput* output) override;

  // Splits `text` at blanks and appends one word per piece under `token`,
  // with the piece as "name" and the token's "type". The last word
  // appended; null when `text` holds no piece.
  LinguisticItem* AppendWords(LinguisticUtterance* utterance,
                              LinguisticItem* token, const std::string& text);
  // *fields = the `count` texts of the currency table for the parse map's
  // "currency" (lower-cased), cut or padded with empty texts. For a code
  // the table lacks, `count` copies of the code spelled letter by letter
  // (" u_letter s_letter d_letter") and false.
  bool LookupCurrency(const TreeMap* parse, int count,
                      std::vector<std::string>* fields);
  // A capitalised "name" (first byte an ASCII capital, no later one) of a
  // token that is not the first of its stream.
  static bool IsProperName(const LinguisticItem* token);
  // Deletes every word other than "EXL" and "HOM" that neither lexicon
  // holds; *removed lists them, each followed by a blank. True when none
  // was removed.
  bool CheckWordIds(SynthesisOutput* output, std::string* removed);

  // The handlers of the semiotic classes. Each adds the token's words with
  // AppendWords, or logs and adds none.
  virtual void VerbalizeDigit(LinguisticUtterance* utterance,
                              LinguisticItem* token, bool full_one) = 0;
  virtual void VerbalizeCardinal(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool full_one) = 0;
  virtual void VerbalizeDecimal(LinguisticUtterance* utterance,
                                LinguisticItem* token) = 0;
  virtual void VerbalizeOrdinal(LinguisticUtterance* utterance,
                                LinguisticItem* token) = 0;
  virtual void VerbalizeMeasure(LinguisticUtterance* utterance,
                                LinguisticItem* token) = 0;
  virtual void VerbalizePercent(LinguisticUtterance* utterance,
                                LinguisticItem* token) = 0;
  virtual void VerbalizeElectronic(LinguisticUtterance* utterance,
                                   LinguisticItem* token) = 0;
  virtual void VerbalizeScore(LinguisticUtterance* utterance,
                              LinguisticItem* token) = 0;
  virtual void VerbalizeDate(LinguisticUtterance* utterance,
                             LinguisticItem* token) = 0;
  virtual void VerbalizeTime(LinguisticUtterance* utterance,
                             LinguisticItem* token) = 0;
  virtual void VerbalizeFraction(LinguisticUtterance* utterance,
                                 LinguisticItem* token) = 0;
  virtual void VerbalizeLetters(LinguisticUtterance* utterance,
                                LinguisticItem* token) = 0;
  virtual void VerbalizeMoney(LinguisticUtterance* utterance,
                              LinguisticItem* token) = 0;
  // Default: logs that ranges cannot be verbalised.
  virtual void VerbalizeRange(LinguisticUtterance* utterance,
                              LinguisticItem* token);
  virtual void VerbalizeTelephone(LinguisticUtterance* utterance,
                                  LinguisticItem* token) = 0;
  // Default: each UTF-8 character of "parse.verbatim" through the verbatim
  // table; characters it lacks are logged and skipped.
  virtual void VerbalizeVerbatim(LinguisticUtterance* utterance,
                                 LinguisticItem* token);

 protected:
  const TreeMap* currency_table() const { return currency_table_; }
  const TreeMap* measure_table() const { return measure_table_; }
  const std::string& negative_number_wordid() const {
    return negative_number_wordid_;
  }
  const Utf8CaseConverter& case_converter() const { return *case_converter_; }
  // The measure table's list for `units` when it holds at least
  // `min_size` texts; null after the warning "Params does not contain a
  // definition for measure" otherwise.
  const std::vector<std::string>* MeasureEntry(const std::string& units,
                                               size_t min_size) const;
  // One word per byte of `text`, each followed by a blank: a digit's
  // through `digit_words`, any other byte's through the verbatim table (a
  // byte it lacks is logged and skipped).
  std::string SpellBytes(
      const std::string& text,
      const std::function<std::string(int digit)>& digit_words) const;
  // The verbatim table's word ID for `spelling`; null when it has none.
  const std::string* VerbatimWordId(const std::string& spelling) const;

 private:
  // Sends a semiotic token to its class's handler.
  void Dispatch(LinguisticUtterance* utterance, LinguisticItem* token,
                const std::string& semiotic_class);
  // Whether a punctuation token gets a "sil" word.
  bool IsSilence(const LinguisticUtterance& utterance,
                 const LinguisticItem* token) const;
  // The word IDs of a lower-cased spelling: the user lexicon's when it
  // indexes the spelling, otherwise the main lexicon's.
  std::vector<std::string> WordIdsForSpelling(SynthesisOutput* output,
                                              const std::string& spelling);
  void CarryAlternatives(LinguisticUtterance* utterance);
  void MakePhrases(LinguisticUtterance* utterance);

  const TreeMap* currency_table_ = nullptr;
  const TreeMap* measure_table_ = nullptr;
  std::set<std::string> phrase_punct_;
  std::set<std::string> phrase_punct_spaced_;
  std::string negative_number_wordid_;
  std::unordered_map<std::string, std::string> verbatim_table_;
  std::unique_ptr<Utf8CaseConverter> case_converter_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_CONTROLLER_H_
