/*
 * Gives NAW tokens a "parse" set by semiotic class, read from the token's "name". Process walks
 * the token stream, skips non-NAW tokens and those flagged no_tokens, and dispatches each class
 * through kSteps to a step that writes integers into "parse" and marks the token read. Steps get
 * the token and position by pointer, so the date step can consume the later tokens of its span and
 * move the walk past them. A missing required feature logs an error and makes Process fail; an
 * unlisted class is only logged.
 */
#include "engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"

#include <cstdint>
#include <string>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

// The feature `name` of the token at `position`; null, logged, when it is
// missing. Markup and earlier modules may leave any of them out, and a
// request must not end the process.
const Val* Needed(const LinguisticItem* token, const char* name,
                  int position) {
  const Val* value = FindFeature(token, name);
  if (value == nullptr) {
    LYRRA_LOG_ERROR("Token %d has no '%s'", position, name);
  }
  return value;
}

// The token's "name"; false, logged, when it has none.
bool NameOf(const LinguisticItem* token, int position, std::string* name) {
  const Val* value = Needed(token, n::kName, position);
  if (value == nullptr) return false;
  *name = TextOf(*value);
  return true;
}

// The token's "parse", made when missing, after marking it read.
TreeMap* StartParse(LinguisticItem* token) {
  TreeMap& features = token->features();
  TreeMap* parse = FindFeats(features, n::kParse);
  // An existing "parse" is reused, so values set by earlier modules stay beside the new ones.
  if (parse == nullptr) {
    parse = new TreeMap;
    features.Set(n::kParse, new Val(Val::FEATS, parse));
  }
  // Status is set even when the set already existed, so every step that starts a parse marks its
  // token read.
  features.SetString(n::kStatus, n::kStatusRead);
  return parse;
}

void SetInt64(TreeMap* tree, const char* name, int64_t value) {
  tree->Set(name, Val::NewInt(value));
}

}  // namespace

bool ParseNonLanguageTokens1::ParseNumberFromName(LinguisticItem** token,
                                                  int* position) const {
  std::string name;
  if (!NameOf(*token, *position, &name)) return false;
  SetInt64(StartParse(*token), "number", StringToInt(name));
  return true;
}

bool ParseNonLanguageTokens1::ParseNumberAsZero(LinguisticItem** token,
                                                int* /*position*/) const {
  SetInt64(StartParse(*token), "number", 0);
  return true;
}

bool ParseNonLanguageTokens1::ParseTime(LinguisticItem** token,
                                        int* position) const {
  std::string name;
  if (!NameOf(*token, *position, &name)) return false;
  TreeMap* parse = StartParse(*token);
  // A name like "12:30" gives hours 12 and minutes 30.
  SetInt64(parse, "hours", StringToInt(SubstringBefore(name, ":")));
  SetInt64(parse, "minutes", StringToInt(SubstringAfter(name, ":")));
  return true;
}

bool ParseNonLanguageTokens1::ParseMeasure(LinguisticItem** token,
                                           int* position) const {
  std::string name;
  if (!NameOf(*token, *position, &name)) return false;
  // Counts leading ASCII digits, so "10KM" gives number 10 and measure "km".
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') {
    ++digits;
  }
  TreeMap* parse = StartParse(*token);
  SetInt64(parse, "number", StringToInt(name.substr(0, digits)));
  parse->SetString("measure", StringToLower(name.substr(digits)));
  return true;
}

bool ParseNonLanguageTokens1::ParseDate(LinguisticItem** token,
                                        int* position) const {
  LinguisticItem* first = *token;
  const Val* span_value = Needed(first, n::kSpan, *position);
  if (span_value == nullptr) return false;
  // A "span" that is no integer takes in no token.
  const int64_t span =
      span_value->type() == Val::INT ? span_value->GetInt() : 0;
  // A span past the last token takes in only the tokens there are.
  LinguisticItem* second = span >= 2 ? first->next() : nullptr;
  LinguisticItem* third =
      span >= 3 && second != nullptr ? second->next() : nullptr;
  std::string day_name;
  std::string year_name;
  // Both names are read before anything is written, so a missing name fails the step with the
  // first token unchanged.
  if ((second != nullptr && !NameOf(second, *position + 1, &day_name)) ||
      (third != nullptr && !NameOf(third, *position + 2, &year_name))) {
    return false;
  }
  // Day -1 marks a span of one; month is always stored as -1 here.
  const int64_t day = second != nullptr ? StringToInt(day_name) : -1;
  TreeMap* parse = StartParse(first);
  SetInt64(parse, "day", day);
  SetInt64(parse, "month", -1);
  if (second != nullptr) {
    second->features().SetString(n::kStatus, n::kStatusSkip);
    *token = second;
    // Moving *token and *position onto the last consumed token lets Process's own next() and
    // ++position resume after the span. For example, a span of 3 at position 4 leaves position 6,
    // and the loop goes on at 7.
    ++*position;
  }
  if (third != nullptr) {
    third->features().SetString(n::kStatus, n::kStatusSkip);
    SetInt64(parse, "year", StringToInt(year_name));
    *token = third;
    ++*position;
  }
  // A token that already has a style gets the configured default instead. A missing default is
  // fatal, unlike the logged failures above.
  if (first->features().Contains(n::kStyle)) {
    const char kDefaultStyle[] = "text_norm.date.default_style";
    const Val* style =
        params()->HasPath(kDefaultStyle) ? params()->GetPath(kDefaultStyle)
                                         : nullptr;
    if (style == nullptr) {
      LYRRA_LOG_FATAL("Feature '%s' not defined!", kDefaultStyle);
    }
    first->features().SetString(n::kStyle, TextOf(*style));
  }
  return true;
}

bool ParseNonLanguageTokens1::Process(SynthesisOutput* output) {
  // No utterance means there are no tokens, which counts as success.
  if (output->utterance == nullptr) return true;
  typedef bool (ParseNonLanguageTokens1::*Step)(LinguisticItem**, int*) const;
  // Classes are matched by exact text; "currency", "fraction" and "telephone" get a number of 0
  // whatever their name.
  static const struct {
    const char* semiotic_class;
    Step step;
  } kSteps[] = {
      {"cardinal", &ParseNonLanguageTokens1::ParseNumberFromName},
      {"currency", &ParseNonLanguageTokens1::ParseNumberAsZero},
      {"date", &ParseNonLanguageTokens1::ParseDate},
      {"fraction", &ParseNonLanguageTokens1::ParseNumberAsZero},
      {"measure", &ParseNonLanguageTokens1::ParseMeasure},
      {"ordinal", &ParseNonLanguageTokens1::ParseNumberFromName},
      {"percentage", &ParseNonLanguageTokens1::ParseNumberFromName},
      {"telephone", &ParseNonLanguageTokens1::ParseNumberAsZero},
      {"time", &ParseNonLanguageTokens1::ParseTime},
  };
  int position = 0;
  for (LinguisticItem* token = output->utterance->token_stream()->head();
       token != nullptr; token = token->next(), ++position) {
    // A token without "type" aborts the whole walk, leaving the earlier tokens already parsed.
    const Val* type = Needed(token, n::kType, position);
    if (type == nullptr) return false;
    if (TextOf(*type) != n::kTypeNaw) continue;
    const Val* no_tokens = FindFeature(token, n::kNoTokens);
    if (no_tokens != nullptr && no_tokens->type() == Val::BOOL &&
        no_tokens->GetBool()) {
      continue;
    }
    const Val* class_value = Needed(token, n::kSemioticClass, position);
    if (class_value == nullptr) return false;
    const std::string semiotic_class = TextOf(*class_value);
    // "misc" counts as handled without any step, so it is neither parsed nor logged.
    bool found = semiotic_class == "misc";
    for (const auto& entry : kSteps) {
      if (semiotic_class == entry.semiotic_class) {
        // The step may have moved token and position onto the last token it consumed.
        if (!(this->*entry.step)(&token, &position)) return false;
        found = true;
        break;
      }
    }
    // An unknown class is logged and the token is left as it is; the walk continues.
    if (!found) {
      LYRRA_LOG_ERROR("No rules defnied for parsing semiotic type %s\n",
                      semiotic_class.c_str());
    }
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ParseNonLanguageTokens1);

}  // namespace lyrra
}  // namespace speech
