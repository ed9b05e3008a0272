/*
 * Turns classified Korean tokens into spoken words. Each Verbalize handler pulls text fields out
 * of the token's "parse" or "re_match" group and rewrites them through named rules of the number
 * grammar, sometimes joining several rewrites with fixed Korean connectors. The resulting
 * blank-separated text goes to AppendLexiconWords. FieldText reads through ParseFieldAsString,
 * which turns a field into text in place, so reading a field changes the token. LoadGrammarRules
 * covers only kRequiredRules, so SPOKEN_PHRASE can be absent and then fails only at run time, as
 * an ApplyRule warning.
 */
#include "engine/text_normalizer/verbalize/verbalize_ko.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"

namespace speech {
namespace lyrra {

namespace {

// LoadGrammarRules checks these in this order and stops at the first absent name, so when several
// are missing only the earliest listed is reported. SPOKEN_PHRASE is not listed, so a grammar
// without it still loads.
const char* const kRequiredRules[] = {"DATE",
                                      "DATE_RANGE",
                                      "DIGIT_SEQUENCE",
                                      "EMAIL",
                                      "ALPHABET_DIGIT_SEQUENCE",
                                      "MEASURE",
                                      "MONEY",
                                      "NATIVE_CARDINAL_NUMBER_NAME",
                                      "REAL_NUMBER",
                                      "SINO_CARDINAL",
                                      "TELEPHONE_NUMBER",
                                      "TIME",
                                      "URL",
                                      "VERBATIM_GONG",
                                      "WITH_COUNTER_WORD"};

// Names of the two feature groups a token can carry. Each handler reads a fixed one: for example,
// money and time read re_match, while measure and date read parse.
const char kParse[] = "parse";
const char kReMatch[] = "re_match";
const char kRealNumber[] = "REAL_NUMBER";
const char kSinoCardinal[] = "SINO_CARDINAL";
const char kTime[] = "TIME";
const char kWithCounter[] = "WITH_COUNTER_WORD";

// "대" between two scores.
const char kScoreJoin[] = " \xEB\x8C\x80 ";
// "분의" after a fraction's denominator.
const char kFractionJoin[] = "\xEB\xB6\x84\xEC\x9D\x98 ";
// "에서" between the two ends of a range.
const char kRangeJoin[] = "\xEC\x97\x90\xEC\x84\x9C ";
// "의" between the two street numbers of an address.
const char kStreetJoin[] = "\xEC\x9D\x98 ";

// Gives the token's name, for log text only. It returns "unknown" when there is no name feature or
// it is not a string, so a warning about an unnamed token still prints.
std::string NameForLog(const LinguisticItem* token) {
  const TreeMap::FeatureMap& features = token->features().features();
  auto it = features.find("name");
  if (it == features.end() || it->second->type() != Val::STRING) {
    return "unknown";
  }
  return it->second->GetString();
}

// The token's nested map `group`; null when it has none.
TreeMap* Group(LinguisticItem* token, const std::string& group) {
  auto it = token->features().features().find(group);
  // A group entry that exists but is not a nested map counts as absent, the same as a missing one.
  if (it == token->features().features().end() ||
      it->second->type() != Val::FEATS) {
    return nullptr;
  }
  return it->second->GetFeats();
}

}  // namespace

VerbalizeKo::VerbalizeKo(TreeMap* params, Lexicon* lexicon)
    : FstVerbalizer(params, lexicon) {}

VerbalizeKo::~VerbalizeKo() = default;

bool VerbalizeKo::LoadGrammarRules() {
  for (const char* rule : kRequiredRules) {
    if (!grammar()->HasRule(rule)) return false;
  }
  return true;
}

bool VerbalizeKo::ParseFieldAsString(LinguisticItem* token,
                                     const std::string& group,
                                     const std::string& field,
                                     bool warn) const {
  // The warning is reached both when the token lacks the group and when the group lacks the field.
  TreeMap* map = Group(token, group);
  if (map != nullptr) {
    auto it = map->features().find(field);
    if (it != map->features().end()) {
      // A non-text value such as a bare number 3 is overwritten by its ToString form. That lets
      // FieldText and later readers call GetString, and the token keeps the converted text.
      if (it->second->type() != Val::STRING) {
        map->SetString(field, it->second->ToString());
      }
      return true;
    }
  }
  if (warn) {
    LYRRA_LOG_WARNING("Token %s does not have %s.%s", NameForLog(token).c_str(),
                      group.c_str(), field.c_str());
  }
  return false;
}

bool VerbalizeKo::FieldText(LinguisticItem* token, const std::string& group,
                            const std::string& field, std::string* text,
                            bool warn) const {
  // A true return shows that the group and field exist and hold text, so the next line reads them
  // without null checks.
  if (!ParseFieldAsString(token, group, field, warn)) return false;
  *text = Group(token, group)->features().find(field)->second->GetString();
  return true;
}

bool VerbalizeKo::ApplyRule(const std::string& rule, const std::string& input,
                            std::string* output) const {
  // Callers use *output only after a true return.
  if (grammar()->Rewrite(rule, input, output)) return true;
  LYRRA_LOG_WARNING("Verbalize grammar cannot verbalize %s with method: %s",
                    input.c_str(), rule.c_str());
  return false;
}

LinguisticItem* VerbalizeKo::AppendLexiconWords(LinguisticUtterance* utterance,
                                                LinguisticItem* token,
                                                const std::string& text) {
  // Words the lexicon knows copy the token's type. When TokenFeature yields null for "type",
  // nothing is appended and null is returned.
  const Val* type = TokenFeature(token, "type", Val::STRING);
  if (type == nullptr) return nullptr;
  LinguisticItem* last = nullptr;
  for (const std::string& piece : SplitString(text, ' ')) {
    // Each piece becomes a new word in the utterance's word stream and is made the token's last
    // daughter, so the words stay in text order under the token.
    last = utterance->word_stream()->AppendNew();
    token->SetLastDaughter(last);
    // With no lexicon, every piece takes the EXL branch.
    const std::vector<std::string> ids =
        lexicon() == nullptr ? std::vector<std::string>()
                             : lexicon()->GetWordIdsForSpelling(piece);
    if (!ids.empty()) {
      last->features().SetString("type", type->GetString());
      last->features().SetString("name", ids.front());
    } else {
      // Pieces the lexicon lacks, including words with a suffix fused to them such as 킬로미터씩,
      // become EXL words that keep the raw spelling.
      last->features().SetString("type", "EXL");
      last->features().SetString("name", "EXL");
      last->features().SetString("spelling", piece);
    }
  }
  return last;
}

bool VerbalizeKo::RuleWords(LinguisticItem* token, const std::string& group,
                            const std::string& field, const std::string& rule,
                            const std::string& suffix_field,
                            std::string* words) const {
  std::string text;
  // A missing field and a rejected rewrite both warn, and either way nothing is written.
  if (!FieldText(token, group, field, &text) || !ApplyRule(rule, text, words)) {
    return false;
  }
  std::string suffix;
  // The suffix is optional and is read without a warning. It is appended with no blank, so it
  // fuses to the last word: measure "3km" with suffix "씩" ends in 킬로미터씩, which is one piece the
  // lexicon lacks.
  if (!suffix_field.empty() &&
      FieldText(token, group, suffix_field, &suffix, false)) {
    *words += suffix;
  }
  return true;
}

void VerbalizeKo::SpeakField(LinguisticUtterance* utterance,
                             LinguisticItem* token, const std::string& group,
                             const std::string& field, const std::string& rule,
                             const std::string& suffix_field) {
  std::string words;
  if (RuleWords(token, group, field, rule, suffix_field, &words)) {
    AppendLexiconWords(utterance, token, words);
  }
}

void VerbalizeKo::VerbalizeDigit(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool /*unused*/) {
  SpeakField(utterance, token, kParse, "digit_seq", "DIGIT_SEQUENCE");
}

void VerbalizeKo::VerbalizeLetters(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  SpeakField(utterance, token, kParse, "lseq", "ALPHABET_DIGIT_SEQUENCE");
}

void VerbalizeKo::VerbalizeDecimal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  std::string text, fraction, words, suffix;
  if (!FieldText(token, kParse, "number", &text)) return;
  // Markup keeps the fraction and the sign apart from the number; the
  // grammar reads them as it reads the classifier's number texts.
  if (FieldText(token, kParse, "fraction", &fraction, false)) {
    // With number 1 and fraction "5", the grammar sees "1.5", the same form as a number written
    // with its point. Only the local text gets the fraction; the token's number field does not.
    text += "." + fraction;
  }
  // The sign is added after the fraction, giving "-1.5" for the rule.
  if (ParseFlag(token, "negative")) text = "-" + text;
  if (!ApplyRule(kRealNumber, text, &words)) return;
  // The suffix fuses to the last word, as in RuleWords, but only once the sign and fraction are
  // in.
  if (FieldText(token, kParse, "suffix", &suffix, false)) words += suffix;
  AppendLexiconWords(utterance, token, words);
}

void VerbalizeKo::VerbalizeMeasure(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  SpeakField(utterance, token, kParse, "number_units", "MEASURE", "suffix");
}

void VerbalizeKo::VerbalizeMoney(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  SpeakField(utterance, token, kReMatch, "number", "MONEY", "suffix");
}

void VerbalizeKo::VerbalizeTelephone(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  SpeakField(utterance, token, kReMatch, "number", "TELEPHONE_NUMBER");
}

void VerbalizeKo::VerbalizeTime(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  SpeakField(utterance, token, kReMatch, "time", kTime);
}

void VerbalizeKo::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  SpeakField(utterance, token, kReMatch, "with_counter", kWithCounter);
}

void VerbalizeKo::VerbalizeElectronic(LinguisticUtterance* utterance,
                                      LinguisticItem* token) {
  std::string text, words;
  if (!FieldText(token, kReMatch, "email_url", &text)) return;
  if (ApplyRule("EMAIL", text, &words) || ApplyRule("URL", text, &words)) {
    AppendLexiconWords(utterance, token, words);
  }
}

void VerbalizeKo::VerbalizeCardinal(LinguisticUtterance* utterance,
                                    LinguisticItem* token, bool /*unused*/) {
  std::string number;
  if (!FieldText(token, kReMatch, "number", &number)) return;
  std::string style;
  // The style comes from parse while the number comes from re_match. A token with no parse group
  // also counts as having no style.
  if (!FieldText(token, kParse, "style", &style, false)) {
    style = "sino";
    LYRRA_LOG_WARNING("%s doesn't have a 'style' field. Defaulting into: %s",
                      NameForLog(token).c_str(), style.c_str());
    // Later modules read the reading chosen here.
    if (TreeMap* parse = token->features().AddFeats(kParse)) {
      parse->SetString("style", style);
    }
  }
  std::string rule;
  if (style == "native") {
    rule = "NATIVE_CARDINAL_NUMBER_NAME";
  } else if (style == "sino") {
    // The sino style is read by REAL_NUMBER, not SINO_CARDINAL.
    rule = kRealNumber;
  } else {
    // Any other style, such as "hanja", warns and leaves the token without words.
    LYRRA_LOG_WARNING("Cannot verbalize %s in %s style.",
                      NameForLog(token).c_str(), style.c_str());
    return;
  }
  std::string words;
  if (ApplyRule(rule, number, &words)) {
    AppendLexiconWords(utterance, token, words);
  }
}

void VerbalizeKo::VerbalizeScore(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string score1, score2, delimiter;
  // All three fields are required. Short-circuiting means the first missing one is the only one
  // that warns.
  if (!FieldText(token, kReMatch, "score1", &score1) ||
      !FieldText(token, kReMatch, "score2", &score2) ||
      !FieldText(token, kReMatch, "delimiter", &delimiter)) {
    return;
  }
  std::string first, second;
  if (!ApplyRule(kRealNumber, score1, &first) ||
      !ApplyRule(kRealNumber, score2, &second)) {
    return;
  }
  // Scores 3 and 2 give "삼 대 이" before the lexicon lookup. The connector carries its own blanks,
  // so it becomes a separate word.
  std::string words = first + kScoreJoin + second;
  std::string suffix;
  if (FieldText(token, kReMatch, "suffix", &suffix, false)) words += suffix;
  AppendLexiconWords(utterance, token, words);
}

void VerbalizeKo::VerbalizeFraction(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  std::string numerator, denominator;
  if (!FieldText(token, kReMatch, "numerator", &numerator) ||
      !FieldText(token, kReMatch, "denominator", &denominator)) {
    return;
  }
  std::string top, bottom;
  // The numerator is rewritten first. If it fails, the denominator is never tried, so one failure
  // gives one warning.
  if (!ApplyRule(kSinoCardinal, numerator, &top) ||
      !ApplyRule(kSinoCardinal, denominator, &bottom)) {
    return;
  }
  // The denominator is read first, so 2/3 becomes "삼분의 이", with the connector fused to the
  // denominator's last word.
  AppendLexiconWords(utterance, token, bottom + kFractionJoin + top);
}

void VerbalizeKo::VerbalizeDate(LinguisticUtterance* utterance,
                                LinguisticItem* token) {
  std::string style;
  // Only the exact style "date_season" switches fields. Any other style, or none, takes the plain
  // date path.
  if (FieldText(token, kParse, "style", &style, false) &&
      style == "date_season") {
    // The season path takes no suffix, so a "suffix" field on such a token is ignored.
    SpeakField(utterance, token, kParse, "date_season", "DATE");
  } else {
    SpeakField(utterance, token, kParse, "date", "DATE", "suffix");
  }
}

void VerbalizeKo::VerbalizeVerbatim(LinguisticUtterance* utterance,
                                    LinguisticItem* token) {
  std::string style;
  // A style other than "phrase" or "address", such as "spell", yields no words and no warning.
  if (!FieldText(token, kParse, "style", &style, false)) {
    SpeakField(utterance, token, kParse, "verbatim", "VERBATIM_GONG");
  } else if (style == "phrase") {
    // SPOKEN_PHRASE is not in kRequiredRules, so a grammar lacking it shows up only here, as an
    // ApplyRule warning.
    SpeakField(utterance, token, kParse, "verbatim", "SPOKEN_PHRASE");
  } else if (style == "address") {
    VerbalizeAddress(utterance, token);
  }
}

void VerbalizeKo::VerbalizeAddress(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  std::string prefix, area_number, area_suffix, street_a, street_b;
  // All five fields must exist, including area_number, which may be empty. A missing one warns and
  // ends the call.
  if (!FieldText(token, kParse, "prefix", &prefix) ||
      !FieldText(token, kParse, "area_number", &area_number) ||
      !FieldText(token, kParse, "area_suffix", &area_suffix) ||
      !FieldText(token, kParse, "street_number_a", &street_a) ||
      !FieldText(token, kParse, "street_number_b", &street_b)) {
    return;
  }
  std::string area;
  // An empty area number skips the rule and leaves area empty, rather than giving the grammar an
  // empty text.
  if (!area_number.empty() && !ApplyRule(kRealNumber, area_number, &area)) {
    return;
  }
  std::string first, second;
  if (!ApplyRule(kRealNumber, street_a, &first) ||
      !ApplyRule(kRealNumber, street_b, &second)) {
    return;
  }
  // Prefix, area reading and area suffix fuse into one piece before the blank. With prefix 서울,
  // area 2, suffix 동 and streets 12 and 3, the text is "서울이동 십이의 삼".
  AppendLexiconWords(
      utterance, token,
      prefix + area + area_suffix + " " + first + kStreetJoin + second);
}

void VerbalizeKo::VerbalizeRange(LinguisticUtterance* utterance,
                                 LinguisticItem* token) {
  std::string style;
  // No style means a counted number range. The other styles are matched exactly.
  if (!FieldText(token, kParse, "style", &style, false)) {
    VerbalizeCountedRange(utterance, token);
  } else if (style == "date_range_season") {
    SpeakField(utterance, token, kParse, "date_range_season", "DATE_RANGE");
  } else if (style == "time_range") {
    std::string start, end;
    if (!FieldText(token, kParse, "start", &start) ||
        !FieldText(token, kParse, "end", &end)) {
      return;
    }
    std::string from, to;
    // Both ends go through TIME. If the start fails, the end is not tried.
    if (ApplyRule(kTime, start, &from) && ApplyRule(kTime, end, &to)) {
      AppendLexiconWords(utterance, token, from + kRangeJoin + to);
    }
  } else if (style == "range_connector") {
    // A connector token speaks only the range connector, and its trailing blank adds no piece.
    AppendLexiconWords(utterance, token, kRangeJoin);
  } else if (style != "unspoken_range_connector") {
    LYRRA_LOG_WARNING("Unknown style: %s", style.c_str());
  }
}

void VerbalizeKo::VerbalizeCountedRange(LinguisticUtterance* utterance,
                                        LinguisticItem* token) {
  std::string start, end, start_metric, start_suffix, end_metric;
  // All five fields are required even when empty, and they are checked in this order. So a token
  // lacking start_suffix warns about it and stops there.
  if (!FieldText(token, kParse, "start", &start) ||
      !FieldText(token, kParse, "end", &end) ||
      !FieldText(token, kParse, "start_metric", &start_metric) ||
      !FieldText(token, kParse, "start_suffix", &start_suffix) ||
      !FieldText(token, kParse, "end_metric", &end_metric)) {
    return;
  }
  // The start metric must be a prefix of the end metric. For example, 개 with 개 or 개월 passes, while
  // 개월 with 개 and 개 with 층 both fail. An empty start metric always passes.
  if (!start_metric.empty() &&
      end_metric.compare(0, start_metric.size(), start_metric) != 0) {
    LYRRA_LOG_WARNING(
        "The first metric(%s) is different from the second one(%s).",
        start_metric.c_str(), end_metric.c_str());
    return;
  }
  std::string from, to;
  // Each end has its metric appended before WITH_COUNTER_WORD reads it, giving "3개" and "5개". A
  // start with an empty metric is read as the bare "3".
  if (!ApplyRule(kWithCounter, start + start_metric, &from) ||
      !ApplyRule(kWithCounter, end + end_metric, &to)) {
    return;
  }
  // An empty start suffix falls back to the range connector; otherwise the suffix plus a blank is
  // used. So "3개", "부터" and "5개" give "세 개부터 다섯 개".
  const std::string join =
      start_suffix.empty() ? std::string(kRangeJoin) : start_suffix + " ";
  AppendLexiconWords(utterance, token, from + join + to);
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(VerbalizeKo);

}  // namespace lyrra
}  // namespace speech
