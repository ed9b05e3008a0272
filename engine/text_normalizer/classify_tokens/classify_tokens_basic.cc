/*
 * Gives each token a "type" in one pass over the token stream. A token with a word_id and no type
 * becomes WORD, together with the tokens of its span. Tokens already typed PUNCT or NAW are kept,
 * a phrase-break token becomes PUNCT, and any other token is looked up by its lower-cased name.
 * Setup compiles the legal-word pattern, so it must run before Process.
 */
#include "engine/text_normalizer/classify_tokens/classify_tokens_basic.h"

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

std::string LanguageOf(const TreeMap* params) {
  return TextOf(*params->Get("language"));
}

}  // namespace

ClassifyTokensBasic::ClassifyTokensBasic(TreeMap* params, Lexicon* lexicon)
    : TextNormalizerModule(params, lexicon),
      language_(LanguageOf(params)),
      case_converter_(language_) {}

// The C library's classification is not used here, so unlike the tokenizer
// no locale is selected for "text_norm.encoding".
bool ClassifyTokensBasic::Setup() {
  std::string pattern = "[A-Za-z']+";
  if (params()->HasPath("text_norm.class_tokens.legal_word")) {
    pattern = TextOf(*params()->GetPath("text_norm.class_tokens.legal_word"));
  }
  if (!legal_word_.Init(pattern)) {
    LYRRA_LOG_ERROR("Error compiling regexp '%s' for legal words",
                    pattern.c_str());
    return false;
  }
  return true;
}

// Keeps only the IDs that have a pronunciation in the constructor's language. An ID pronounced
// only in another language is dropped, so its spelling can fall to the EXL or NAW branch.
std::vector<std::string> ClassifyTokensBasic::WordIds(
    const Lexicon& lexicon, const std::string& spelling) const {
  std::vector<std::string> kept;
  for (const std::string& id : lexicon.GetWordIdsForSpelling(spelling)) {
    if (lexicon.ContainsPron(id, language_)) kept.push_back(id);
  }
  return kept;
}

void ClassifyTokensBasic::ClassifyByLexicon(const SynthesisOutput& output,
                                            LinguisticItem* token) const {
  TreeMap& features = token->features();
  const std::string lower =
      case_converter_.ToLower(TextOf(*features.Get(n::kName)));
  // The user lexicon is asked first and the main lexicon only when that yields no IDs in the
  // language, so user entries hide the main lexicon's.
  std::vector<std::string> ids = WordIds(output.user_lexicon, lower);
  if (ids.empty() && lexicon() != nullptr) ids = WordIds(*lexicon(), lower);
  // One ID gives WORD with that ID. Several give HOM with all of the IDs and the lower-cased
  // spelling. None gives EXL when the legal-word pattern matches, and NAW otherwise.
  if (ids.size() == 1) {
    features.SetString(n::kType, n::kTypeWord);
    features.SetString(n::kWordId, ids[0]);
  } else if (ids.size() > 1) {
    features.SetString(n::kType, n::kTypeHomograph);
    features.SetStringList(n::kHomographs, ids);
    features.SetString(n::kSpelling, lower);
  } else if (legal_word_.PartialMatch(lower)) {
    features.SetString(n::kSpelling, lower);
    features.SetString(n::kType, n::kTypeExl);
  } else {
    features.SetString(n::kType, n::kTypeNaw);
  }
}

bool ClassifyTokensBasic::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  LinguisticItem* token = output->utterance->token_stream()->head();
  while (token != nullptr) {
    TreeMap& features = token->features();
    features.Get(n::kName);
    if (features.Contains(n::kWordId)) {
      if (features.Contains(n::kType)) {
        token = token->next();
        continue;
      }
      if (!features.Contains(n::kSpan)) {
        LYRRA_LOG_ERROR(
            "'span' definition missing in semiotic class definition from XML");
      }
      // For a span of 3, this marks the token and the next two as WORD, overwriting their types,
      // and leaves token on the one after. A span of 0 or 1 still marks the first token, because
      // the test comes after the body.
      const LinguisticItem* first = token;
      int marked = 0;
      // A span past the last token stops at the end of the stream.
      do {
        token->features().SetString(n::kType, n::kTypeWord);
        token = token->next();
        ++marked;
      } while (token != nullptr &&
               marked < first->features().Get(n::kSpan)->GetInt());
      // token already points past the span, so it is not advanced again and the marked tokens are
      // not classified a second time.
      continue;
    }
    if (features.Contains(n::kType)) {
      const std::string type = TextOf(*features.Get(n::kType));
      // Only PUNCT and NAW are kept; a token typed WORD or EXL without a word_id is looked up
      // again.
      if (type == n::kTypePunct || type == n::kTypeNaw) {
        token = token->next();
        continue;
      }
    }
    // A phrase break makes the token PUNCT without a lexicon lookup.
    if (features.Contains(n::kPhraseBreak)) {
      features.SetString(n::kType, n::kTypePunct);
    } else {
      ClassifyByLexicon(*output, token);
    }
    token = token->next();
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ClassifyTokensBasic);

}  // namespace lyrra
}  // namespace speech
