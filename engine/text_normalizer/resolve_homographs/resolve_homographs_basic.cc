/*
 * Resolves each "HOM" word by renaming it to one of its candidates. Setup copies the configured
 * default IDs into a set once. Process then walks the word stream and changes only "name", so the
 * "homographs" list stays on the word.
 */
#include "engine/text_normalizer/resolve_homographs/resolve_homographs_basic.h"

#include <vector>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_homographs/homograph_words.h"

namespace speech {
namespace lyrra {

namespace n = normalizer;
namespace h = homographs;

bool ResolveHomographsBasic::Setup() {
  if (!params()->HasPath("text_norm.homographs.defaults")) {
    LYRRA_LOG_ERROR(
        "Textnorm params does not contain definitions of defaultvariants "
        "textnorm.homographs.defaults = { \"a_determinant\", \"...\" }");
    return false;
  }
  for (const std::string& id :
       ListTexts(params()->GetPath("text_norm.homographs.defaults"))) {
    defaults_.insert(id);
  }
  return true;
}

bool ResolveHomographsBasic::Process(SynthesisOutput* output) {
  // An output without an utterance has nothing to resolve and still succeeds.
  if (output->utterance == nullptr) return true;
  // The position counts every word, not only homographs, so log lines give the word's index in the
  // stream.
  int position = 0;
  for (LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr; word = word->next(), ++position) {
    if (TextOf(*word->features().Get(n::kName)) != n::kWordHomograph) {
      continue;
    }
    std::vector<std::string> candidates;
    // An empty list has no first candidate to fall back on.
    if (!h::Candidates(*word, position, &candidates)) continue;
    // Candidate order decides, not the order of the defaults: candidates a b c with defaults {c,
    // b} give b, and candidates a d, neither of them a default, give a.
    std::string chosen = candidates[0];
    for (const std::string& id : candidates) {
      if (defaults_.count(id) != 0) {
        chosen = id;
        break;
      }
    }
    word->features().SetString(n::kName, chosen);
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveHomographsBasic);

}  // namespace lyrra
}  // namespace speech
