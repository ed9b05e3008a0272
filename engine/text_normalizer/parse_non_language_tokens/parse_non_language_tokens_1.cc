#include "engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"

#include <cstdint>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

std::string NameOf(const LinguisticItem* token) {
  return TextOf(*token->features().Get(n::kName));
}

// The token's "parse", made when missing, after marking it read.
TreeMap* StartParse(LinguisticItem* token) {
  TreeMap& features = token->features();
  const auto it = features.features().find(n::kParse);
  if (it == features.features().end() || it->second->type() != Val::FEATS) {
    features.Set(n::kParse, new Val(Val::FEATS, new TreeMap));
  }
  features.SetString(n::kStatus, n::kStatusRead);
  return features.Get(n::kParse)->GetFeats();
}

void SetInt64(TreeMap* tree, const char* name, int64_t value) {
  tree->Set(name, Val::NewInt(value));
}

}  // namespace

void ParseNonLanguageTokens1::ParseNumberFromName(LinguisticItem** token) const {
  const std::string name = NameOf(*token);
  SetInt64(StartParse(*token), "number", StringToInt(name));
}

void ParseNonLanguageTokens1::ParseNumberAsZero(LinguisticItem** token) const {
  SetInt64(StartParse(*token), "number", 0);
}

void ParseNonLanguageTokens1::ParseTime(LinguisticItem** token) const {
  const std::string name = NameOf(*token);
  TreeMap* parse = StartParse(*token);
  SetInt64(parse, "hours", StringToInt(SubstringBefore(name, ":")));
  SetInt64(parse, "minutes", StringToInt(SubstringAfter(name, ":")));
}

void ParseNonLanguageTokens1::ParseMeasure(LinguisticItem** token) const {
  const std::string name = NameOf(*token);
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') {
    ++digits;
  }
  TreeMap* parse = StartParse(*token);
  SetInt64(parse, "number", StringToInt(name.substr(0, digits)));
  parse->SetString("measure", StringToLower(name.substr(digits)));
}

void ParseNonLanguageTokens1::ParseDate(LinguisticItem** token) const {
  LinguisticItem* first = *token;
  const int64_t span = first->features().Get(n::kSpan)->GetInt();
  int64_t day = -1;
  int64_t year = -1;
  // A span past the last token takes in only the tokens there are.
  LinguisticItem* second = span >= 2 ? first->next() : nullptr;
  LinguisticItem* third =
      span >= 3 && second != nullptr ? second->next() : nullptr;
  if (second != nullptr) {
    day = StringToInt(NameOf(second));
    *token = second;
  }
  if (third != nullptr) {
    year = StringToInt(NameOf(third));
    *token = third;
  }
  TreeMap* parse = StartParse(first);
  SetInt64(parse, "day", day);
  SetInt64(parse, "month", -1);
  if (second != nullptr) {
    second->features().SetString(n::kStatus, n::kStatusSkip);
  }
  if (third != nullptr) {
    third->features().SetString(n::kStatus, n::kStatusSkip);
    SetInt64(parse, "year", year);
  }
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
}

bool ParseNonLanguageTokens1::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  typedef void (ParseNonLanguageTokens1::*Step)(LinguisticItem**) const;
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
  for (LinguisticItem* token = output->utterance->token_stream()->head();
       token != nullptr; token = token->next()) {
    TreeMap& features = token->features();
    if (TextOf(*features.Get(n::kType)) != n::kTypeNaw) continue;
    const auto no_tokens = features.features().find(n::kNoTokens);
    if (no_tokens != features.features().end() &&
        no_tokens->second->type() == Val::BOOL &&
        no_tokens->second->GetBool()) {
      continue;
    }
    const std::string semiotic_class =
        TextOf(*features.Get(n::kSemioticClass));
    bool found = semiotic_class == "misc";
    for (const auto& entry : kSteps) {
      if (semiotic_class == entry.semiotic_class) {
        (this->*entry.step)(&token);
        found = true;
        break;
      }
    }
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
