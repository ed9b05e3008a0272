/*
 * Makes one word per named token between the boundary tokens, adding a "sil" word at each end
 * unless the first or last real token already is one.
 */
#include "engine/text_normalizer/core/brutal_tokens_to_words.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

std::string NameOf(const LinguisticItem* token) {
  return RequiredText(token, n::kName);
}

void AppendWord(LinguisticUtterance* utterance, const std::string& name) {
  LinguisticItem* word = utterance->word_stream()->AppendNew();
  word->features().SetString(n::kSpelling, name);
  word->features().SetString(n::kName, name);
}

}  // namespace

bool BrutalTokensToWords::Process(SynthesisOutput* output) {
  LinguisticUtterance* utterance = output->utterance.get();
  if (utterance == nullptr) return false;
  const LinguisticStream& tokens = *utterance->token_stream();
  // Without two boundary tokens there is no second or second-to-last token.
  if (tokens.head() == nullptr || tokens.head() == tokens.tail()) {
    LYRRA_LOG_ERROR("BrutalTokensToWords needs at least two tokens");
    return false;
  }
  // Looks past the leading boundary: tokens boundary, "sil", "a", boundary get no extra leading
  // "sil".
  if (NameOf(tokens.head()->next()) != n::kSilence) {
    AppendWord(utterance, n::kSilence);
  }
  // The walk starts after the head but reaches the tail too; a tail whose name is empty adds no
  // word.
  for (const LinguisticItem* token = tokens.head()->next(); token != nullptr;
       token = token->next()) {
    const std::string name = NameOf(token);
    if (!name.empty()) AppendWord(utterance, name);
  }
  if (NameOf(tokens.tail()->prev()) != n::kSilence) {
    AppendWord(utterance, n::kSilence);
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(BrutalTokensToWords);

}  // namespace lyrra
}  // namespace speech
