/*
 * Assigns a semiotic class to each "NAW" token by walking the token stream once. A run of two or
 * three all-digit tokens joined by "/" fillers becomes a date. Digits followed by a letter, as
 * judged by the module's locale, become a measure. Anything else becomes misc with status "say".
 * Tokens already classified by markup are skipped, but only if they also carry a span.
 */
#include "engine/text_normalizer/classify_naw/classify_naw_basic.h"

#include <ctype.h>

#include <string>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/tokenizer/ctype_locale.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

std::string StringFeature(const LinguisticItem* token, const char* name) {
  const Val* value = token->features().Get(name);
  // Values that are not strings are rendered with ToString, so a numeric name such as 12 still
  // compares as "12".
  return value->type() == Val::STRING ? value->GetString() : value->ToString();
}

// The feature's text; empty when there is no token or no such feature.
std::string OptionalText(const LinguisticItem* token, const char* name) {
  if (token == nullptr || !token->features().Contains(name)) return "";
  return StringFeature(token, name);
}

bool AllDigits(const std::string& text) {
  // An empty text is not all digits. This is what stops a missing next token, whose text is "",
  // from forming a date.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void Mark(LinguisticItem* token, const char* semiotic_class, int position) {
  token->features().SetString(n::kSemioticClass, semiotic_class);
  token->features().SetInt(n::kSemioticPos, position);
}

}  // namespace

ClassifyNAWBasic::ClassifyNAWBasic(TreeMap* params, Lexicon* lexicon)
    : TextNormalizerModule(params, lexicon),
      locale_(CtypeLocale::ForParams(params)) {}

// The loop counts the leading ASCII digits. For example, "3kg." stops at i=1 on 'k', which is a
// letter, so the result is true. "3.5kg" stops on '.', "a1" has no digits, and "12" has nothing
// after its digits, so all three are false.
bool ClassifyNAWBasic::DigitsThenLetters(const std::string& text) const {
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Bytes of 0x80 and up are passed as themselves, never as negative chars.
  return i > 0 && i < text.size() &&
         isalpha_l(static_cast<unsigned char>(text[i]), locale_);
}

bool ClassifyNAWBasic::Process(SynthesisOutput* output) {
  // An output without an utterance has nothing to classify and counts as success.
  if (output->utterance == nullptr) return true;
  LinguisticItem* token = output->utterance->token_stream()->head();
  while (token != nullptr) {
    TreeMap& features = token->features();
    if (StringFeature(token, n::kType) != n::kTypeNaw) {
      token = token->next();
      continue;
    }
    if (features.Contains(n::kSemioticClass)) {
      // Returning here leaves every later token unclassified.
      if (!features.Contains(n::kSpan)) {
        LYRRA_LOG_ERROR(
            "'span' definition missing in semiotic class definitionfrom XML");
        return false;
      }
      token = token->next();
      continue;
    }
    const std::string name = StringFeature(token, n::kName);
    LinguisticItem* second = token->next();
    LinguisticItem* third = second == nullptr ? nullptr : second->next();
    // For example, "12" with filler "/" followed by "05" starts a date. The second and third
    // tokens' types are not checked, so a "WORD" token can become part of a date.
    if (AllDigits(name) && OptionalText(token, n::kTrailingFiller) == "/" &&
        AllDigits(OptionalText(second, n::kName))) {
      // "12/05/2010" marks three tokens. If the third token is missing or not all digits, as in
      // "12/05/May", only two are marked.
      const bool three = OptionalText(second, n::kTrailingFiller) == "/" &&
                         AllDigits(OptionalText(third, n::kName));
      Mark(token, "date", 1);
      Mark(second, "date", 2);
      if (three) Mark(third, "date", 3);
      // The span is written only on the first token; the later tokens get only a position.
      features.SetInt(n::kSemioticSpan, three ? 3 : 2);
      // Jumps past the date so its later tokens are not classified again as misc or measure.
      token = three ? third->next() : second->next();
      continue;
    }
    if (DigitsThenLetters(name)) {
      Mark(token, "measure", 1);
    } else {
      Mark(token, "misc", 1);
      features.SetString(n::kStatus, n::kStatusSay);
    }
    features.SetInt(n::kSemioticSpan, 1);
    token = token->next();
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ClassifyNAWBasic);

}  // namespace lyrra
}  // namespace speech
