// The compact trees of one stream, one per HMM state.

#ifndef ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_SET_H_
#define ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_SET_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/hmm/decision_trees/compact_decision_tree.h"

namespace speech {
namespace lyrra {
namespace hmm {

class CompactDecisionTreeRegistry;

class CompactDecisionTreeSet {
 public:
  // `states` empty trees, filled in place by Build or Load.
  explicit CompactDecisionTreeSet(int states) : trees_(states) {}

  // The PDF index the tree of `state` gives `label`, with the registry's
  // questions. An out-of-range state fails with an error.
  bool FindPdf(const CompactDecisionTreeRegistry& registry,
               const std::string& label, uint16_t state, uint16_t* pdf) const;

  std::vector<CompactDecisionTree>& trees() { return trees_; }
  const std::vector<CompactDecisionTree>& trees() const { return trees_; }

 private:
  std::vector<CompactDecisionTree> trees_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_SET_H_
