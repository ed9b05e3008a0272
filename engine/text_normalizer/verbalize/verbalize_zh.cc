/*
 * Mandarin number reading. A grammar rule rewrites a digit text into a run of simplified
 * characters. ApplyRule then cuts that run into blank-separated word IDs with ordered text
 * replacements, and picks the tone of 一 from the unit after it, the style and the rule. The shared
 * base reaches ApplyRule through Reading and the cardinal styles through CardinalStyle. The tables
 * here give the words the base inserts and the rules LoadGrammarRules demands.
 */
#include "engine/text_normalizer/verbalize/verbalize_zh.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

namespace {

// LoadGrammarRules stops at the first of these the grammar lacks, so this order decides which rule
// a grammar that lacks several fails on.
const char* const kZhRequiredRules[] = {
    "CARDINAL_2_LIANG3", "CARDINAL_NUMBER_NAME_ER4", "ORDINAL_NUMBER_NAME",
    "DECIMAL_NUMBER",    "GENERAL_CARDINAL_NUMBER",  "DIGIT_STRING"};

// Copied into the base's words_ at construction. two_rule makes a money amount of exactly "2" read
// through CARDINAL_2_LIANG3. digit_yao1 lets VerbalizeDigit pass that style on.
const ChineseWords kZhWords = {
    "负",                 // minus
    "分_fen4 之",         // fraction_join
    "时",                 // hour
    "分_fen1",            // minute
    "秒",                 // second
    "年",                 // year
    "日",                 // day
    "比",                 // score
    "CARDINAL_2_LIANG3",  // two_rule
    true,                 // digit_yao1
};

// In order: the first four take 一 out before the units that fix its tone,
// leaving a mark; the rest end each character's word.
const char* const kSteps[][2] = {
    {"一百", "_yi4 百 "}, {"一千", "_yi4 千 "},   {"一万", "_yi2 万"},
    {"一亿", "_yi2 亿 "}, {"零", "零 "},          {"二", "二 "},
    {"两", "两 "},        {"三", "三 "},          {"四", "四 "},
    {"五", "五 "},        {"六", "六_liu4 "},     {"七", "七 "},
    {"八", "八 "},        {"九", "九 "},          {"十", "十 "},
    {"百", "百 "},        {"千", "千 "},          {"万", "万_wan4 "},
    {"亿", "亿 "},        {"兆", "兆 "},          {"点", "点 "},
    {"负", "负 "},        {"分之", "分_fen4 之 "}};

}  // namespace

VerbalizeZh::VerbalizeZh(TreeMap* params, Lexicon* lexicon)
    : VerbalizeZhBase(params, lexicon, kZhWords) {}

VerbalizeZh::~VerbalizeZh() = default;

bool VerbalizeZh::LoadGrammarRules() {
  for (const char* rule : kZhRequiredRules) {
    if (!grammar()->HasRule(rule)) return false;
  }
  return true;
}

std::string VerbalizeZh::ApplyRule(const std::string& input,
                                   const std::string& rule,
                                   const std::string& style) const {
  std::string text;
  if (!grammar()->Rewrite(rule, input, &text)) {
    LYRRA_LOG_ERROR("Failure in FST, rule %s for input %s", rule.c_str(),
                    input.c_str());
    return "";
  }
  // Each step sees the output of the earlier ones. "一万" becomes "_yi2 万" with no blank because the
  // later 万 step adds "_wan4 ", so 12301 yields "_yi2 万_wan4 二 千 三 百 零 一" before the bare 一 is
  // handled.
  for (const auto& step : kSteps) ReplaceAll(&text, step[0], step[1]);
  if (style == "cardinal_yi2") {
    ReplaceAll(&text, "一", "_yi2 ");
  } else if (style == "digit_yao1") {
    ReplaceAll(&text, "一", "幺 ");
  } else if (rule == "ORDINAL_NUMBER_NAME") {
    ReplaceAll(&text, "一", "一_yi1 ");
    ReplaceAll(&text, "第", "第 ");
  } else {
    ReplaceAll(&text, "一", "一_yi1 ");
  }
  // Runs after every 一 replacement above, which would otherwise rewrite the restored 一 as well:
  // "_yi4 百" becomes "一_yi4 百".
  ReplaceAll(&text, "_yi4", "一_yi4");
  ReplaceAll(&text, "_yi2", "一_yi2");
  return text;
}

// cardinal_liang3 passes its own style on, which ApplyRule reads like the default tone-1 一.
bool VerbalizeZh::CardinalStyle(const std::string& style, std::string* rule,
                                std::string* reading_style) const {
  if (style == "cardinal_yi2") {
    *rule = "DECIMAL_NUMBER";
  } else if (style == "cardinal_liang3") {
    *rule = "CARDINAL_2_LIANG3";
  } else {
    return false;
  }
  *reading_style = style;
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeZh);

}  // namespace lyrra
}  // namespace speech
