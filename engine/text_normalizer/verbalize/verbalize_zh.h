// VerbalizeZh: the Mandarin verbaliser, registered as "VerbalizeZh". Number
// readings are runs of simplified characters that ApplyRule cuts into word
// IDs, choosing the tone of 一: tone 4 before 百 and 千, tone 2 before 万
// and 亿, elsewhere tone 1, tone 2 under the style "cardinal_yi2" or 幺
// under "digit_yao1".
//
// Rules required at Init, in this order: CARDINAL_2_LIANG3 (cardinals of
// style "cardinal_liang3", money amounts of 2), CARDINAL_NUMBER_NAME_ER4,
// ORDINAL_NUMBER_NAME, DECIMAL_NUMBER, GENERAL_CARDINAL_NUMBER (percents)
// and DIGIT_STRING.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_H_

#include <string>

#include "engine/text_normalizer/verbalize/verbalize_zh_base.h"

namespace speech {
namespace lyrra {

class VerbalizeZh : public VerbalizeZhBase {
 public:
  VerbalizeZh(TreeMap* params, Lexicon* lexicon);
  ~VerbalizeZh() override;

  // The word IDs of `input` through `rule`, blank-separated; the empty text
  // after an error when the rule rejects it.
  std::string ApplyRule(const std::string& input, const std::string& rule,
                        const std::string& style) const;

 protected:
  bool LoadGrammarRules() override;
  std::string Reading(const std::string& input, const std::string& rule,
                      const std::string& style) const override {
    return ApplyRule(input, rule, style);
  }
  // "cardinal_yi2" and "cardinal_liang3".
  bool CardinalStyle(const std::string& style, std::string* rule,
                     std::string* reading_style) const override;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_ZH_H_
