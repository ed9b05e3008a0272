/*
 * Answers one PDF look-up by picking the tree for the state and evaluating the label against the
 * question block that all of the registry's sets share. A state past the tree count is rejected
 * with a logged error.
 */
#include "engine/hmm/decision_trees/compact_decision_tree_set.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/decision_trees/compact_decision_tree_registry.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool CompactDecisionTreeSet::FindPdf(const CompactDecisionTreeRegistry& registry,
                                     const std::string& label, uint16_t state,
                                     uint16_t* pdf) const {
  // The state count itself is already out of range: five trees accept states 0 to 4.
  if (state >= trees_.size()) {
    LYRRA_LOG_ERROR(
        "[hmm decision tree] Invalid state ID %d (models have %d states)",
        state, static_cast<int>(trees_.size()));
    return false;
  }
  return trees_[state].Evaluate(label.c_str(), registry.questions(), pdf);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
