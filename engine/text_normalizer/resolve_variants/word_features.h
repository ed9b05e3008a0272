// Reading helpers shared by the resolvers: word names, feature texts and
// configured lists, read the way the resolvers' configuration writes them.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_WORD_FEATURES_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_WORD_FEATURES_H_

#include <set>
#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {
namespace normalizer {

// A string value's text, an integer's decimal text; empty for other kinds.
std::string ValueText(const Val& value);

// Inserts the texts that ListTexts (feature_reads.h) reads from `value`.
void InsertListTexts(const Val& value, std::set<std::string>* set);

// The ValueText of `name` on `features`; a missing feature ends the
// process ("Feature '%s' not defined!").
std::string RequiredValueText(const TreeMap& features,
                              const std::string& name);

// The ValueText of `name` on `features`, or empty when absent.
std::string OptionalText(const TreeMap& features, const std::string& name);

bool HasFeature(const LinguisticItem& item, const std::string& name);

}  // namespace normalizer
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_WORD_FEATURES_H_
