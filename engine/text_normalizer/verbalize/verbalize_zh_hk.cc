/*
 * Cantonese number reading. Ordered replacements split the grammar rule's run of traditional
 * characters into word IDs and attach Jyutping marks. 一 gets no tone choice and the style is not
 * used. The tables give the words the shared base inserts and the rules LoadGrammarRules requires.
 * CardinalStyle maps its one style onto the default reading.
 */
#include "engine/text_normalizer/verbalize/verbalize_zh_hk.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

namespace {

const char* const kZhHkRequiredRules[] = {"ORDINAL_NUMBER_NAME", "DECIMAL_NUMBER",
                                      "GENERAL_CARDINAL_NUMBER",
                                      "DIGIT_STRING"};

// two_rule is null, so AmountRule reads every money amount, 2 included, through DECIMAL_NUMBER.
// digit_yao1 is false, so that digit style reads nothing.
const ChineseWords kZhHkWords = {
    "負",          // minus
    "分_fan6 之",  // fraction_join
    "時",          // hour
    "分_fan1",     // minute
    "秒",          // second
    "年",          // year
    "日_jat6",     // day
    "比_bei2",     // score
    nullptr,       // two_rule
    false,         // digit_yao1
};

// In order; each ends a character's word.
const char* const kZhHkSteps[][2] = {
    {"零", "零_ling4 "},  {"一", "一 "},       {"二", "二_ji6 "},
    {"兩", "兩_leong5 "}, {"三", "三_saam1 "}, {"四", "四 "},
    {"五", "五 "},        {"六", "六 "},       {"七", "七 "},
    {"八", "八_baat3 "},  {"九", "九 "},       {"十", "十 "},
    {"百", "百 "},        {"千", "千 "},       {"萬", "萬 "},
    {"億", "億 "},        {"兆", "兆 "},       {"點", "點 "},
    {"負", "負 "}};

}  // namespace

VerbalizeZhHk::VerbalizeZhHk(TreeMap* params, Lexicon* lexicon)
    : VerbalizeZhBase(params, lexicon, kZhHkWords) {}

VerbalizeZhHk::~VerbalizeZhHk() = default;

bool VerbalizeZhHk::LoadGrammarRules() {
  for (const char* rule : kZhHkRequiredRules) {
    if (!grammar()->HasRule(rule)) return false;
  }
  return true;
}

std::string VerbalizeZhHk::ApplyRule(const std::string& input,
                                     const std::string& rule) const {
  std::string text;
  if (!grammar()->Rewrite(rule, input, &text)) {
    LYRRA_LOG_ERROR("Failure in FST, rule %s for input %s", rule.c_str(),
                    input.c_str());
    return "";
  }
  for (const auto& step : kZhHkSteps) ReplaceAll(&text, step[0], step[1]);
  // 分之 is split here only for percents; fractions get their 分_fan6 之 from kZhHkWords between two
  // separate readings. "12.5%" ends as "百 分_fan6 之 十 二_ji6 點 五 ".
  if (rule == "GENERAL_CARDINAL_NUMBER") {
    ReplaceAll(&text, "分之", "分_fan6 之 ");
  } else if (rule == "ORDINAL_NUMBER_NAME") {
    ReplaceAll(&text, "第", "第 ");
  }
  return text;
}

bool VerbalizeZhHk::CardinalStyle(const std::string& style, std::string* rule,
                                  std::string* reading_style) const {
  // Any other style, the Mandarin ones included, makes AppendCardinalField read nothing.
  if (style != "cardinal_leong5") return false;
  *rule = "DECIMAL_NUMBER";
  *reading_style = "default";
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeZhHk);

}  // namespace lyrra
}  // namespace speech
