#include "engine/text_normalizer/resolve_homographs/homograph_words.h"

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/core/log_text.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace homographs {

std::vector<std::string> StringsOf(const Val* value) {
  if (value == nullptr) return {};
  if (value->type() == Val::STRING_LIST) return *value->GetStringList();
  if (value->type() == Val::STRING) return {value->GetString()};
  return {};
}

const Val* Find(const TreeMap& tree, const std::string& name) {
  const auto it = tree.features().find(name);
  return it == tree.features().end() ? nullptr : it->second;
}

bool Candidates(const LinguisticItem& word, int position,
                std::vector<std::string>* ids) {
  *ids = StringsOf(word.features().Get(normalizer::kHomographs));
  if (ids->empty()) {
    LYRRA_LOG_ERROR("Homograph word %d without candidates left unresolved",
                    position);
    LYRRA_LOG_DEBUG("Homograph word without candidates left unresolved: %s",
                    LogText(word.features().ToString()).c_str());
    return false;
  }
  return true;
}

}  // namespace homographs
}  // namespace lyrra
}  // namespace speech
