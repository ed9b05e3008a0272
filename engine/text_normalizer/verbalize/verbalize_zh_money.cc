// The Chinese money and score handlers.

#include <string>
#include <vector>

#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_zh_base.h"

namespace speech {
namespace lyrra {

namespace {

const char kZhMoneyDecimalRule[] = "DECIMAL_NUMBER";

}  // namespace

// Only the exact text "2" together with a non-null two_rule picks the special rule, so in Mandarin
// 2 reads 两 but 12 reads 十二.
std::string VerbalizeZhBase::AmountRule(const std::string& amount) const {
  return words_.two_rule != nullptr && amount == "2" ? words_.two_rule
                                                     : kZhMoneyDecimalRule;
}

void VerbalizeZhBase::VerbalizeMoney(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  std::string code;
  if (!ParseString(token, "currency", &code)) return;
  std::string style;
  if (!ParseString(token, "style", &style)) return;
  // Markup leaves out an absent major or minor and sends an empty style.
  if (style.empty()) style = "default";
  int64_t major = 0, minor = 0;
  OptionalParseInt(token, "major", &major);
  ParseMinorAmount(token, &minor);

  std::vector<std::string> v;
  // On a false return the minor unit words are cleared, so an unknown code reads its minor amount
  // with no unit word, while v[1] still follows the major amount.
  if (!LookupCurrency(TokenFeature(token, "parse", Val::FEATS)->GetFeats(), 4,
                      &v)) {
    v[2].clear();
    v[3].clear();
  }
  const std::string m = std::to_string(major);
  if (minor == 0) {
    // Readings end in a blank, so appending the unit word v[1] directly yields "三 元". A zero minor
    // reads only the major amount, whatever the style.
    AppendWords(utterance, token, Plain(m, AmountRule(m)) + v[1]);
    return;
  }
  std::string mn = std::to_string(minor);
  int64_t zeros = 0;
  if (style == "default") {
    if (!ParseMinorZeros(token, &zeros)) return;
    // Minor 5 with one zero gives "3.05"; any other zero count adds no padding.
    if (zeros == 1) mn = "0" + mn;
    AppendWords(utterance, token, Plain(m + "." + mn, kZhMoneyDecimalRule) + v[1]);
  } else if (style == "money_major_minor") {
    if (!ParseMinorZeros(token, &zeros)) return;
    AppendWords(utterance, token, Plain(m, AmountRule(m)) + v[1]);
    // One written digit after the separator counts tenths.
    if (zeros == 0 && mn.size() == 1) mn += "0";
    // Minor 5 written as one digit has become 50, read 五十 before v[3]. The minor also goes through
    // AmountRule, so a minor 2 reads 两.
    AppendWords(utterance, token, Plain(mn, AmountRule(mn)) + v[3]);
  }
}

void VerbalizeZhBase::VerbalizeScore(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  std::string score1, score2;
  if (!ParseString(token, "score1", &score1) ||
      !ParseString(token, "score2", &score2)) {
    return;
  }
  AppendWords(utterance, token, Plain(score1, kZhMoneyDecimalRule));
  AppendWords(utterance, token, words_.score);
  AppendWords(utterance, token, Plain(score2, kZhMoneyDecimalRule));
}

}  // namespace lyrra
}  // namespace speech
