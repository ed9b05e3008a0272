// VerbalizeZhHk: the Cantonese verbaliser, registered as "VerbalizeZhHk".
// Number readings are runs of traditional characters that ApplyRule cuts
// into word IDs with Jyutping tones; 一 has one reading.
//
// Rules required at Init, in this order: ORDINAL_NUMBER_NAME,
// DECIMAL_NUMBER, GENERAL_CARDINAL_NUMBER (percents) and DIGIT_STRING.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_HK_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_HK_H_

#include <string>

#include "engine/text_normalizer/verbalize/verbalize_zh_base.h"

namespace speech {
namespace lyrra {

class VerbalizeZhHk : public VerbalizeZhBase {
 public:
  VerbalizeZhHk(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeZhHk() override;

  // The word IDs of `input` through `rule`, blank-separated; the empty text
  // after an error when the rule rejects it.
  std::string ApplyRule(const std::string& input,
                        const std::string& rule) const;

 protected:
  bool LoadGrammarRules() override;
  std::string Reading(const std::string& input, const std::string& rule,
                      const std::string& /*style*/) const override {
    return ApplyRule(input, rule);
  }
  // "cardinal_leong5", read as the default.
  bool CardinalStyle(const std::string& style, std::string* rule,
                     std::string* reading_style) const override;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_HK_H_
