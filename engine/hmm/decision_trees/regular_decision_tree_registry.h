// The regular trees of a flexible HMM voice, stored as its TREES section:
//
//   <TREES>
//   <dur>
//   ...the set's text...
//   </dur>
//   ...one block per listed stream, in list order...
//   </TREES>

#ifndef ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_REGISTRY_H_
#define ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_REGISTRY_H_

#include <vector>

#include "engine/hmm/decision_trees/decision_tree_registry.h"
#include "engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace lyrra {
namespace hmm {

class RegularDecisionTreeRegistry
    : public DecisionTreeRegistry<RegularDecisionTreeSet> {
 public:
  // The blocks must come in list order; a stream listed twice keeps the set
  // read first. Sets read before a failure stay.
  bool Load(FileResource* resource,
            const std::vector<ModelType>& model_types) override;
  // Fails, with an error, for a listed stream that has no set.
  bool Save(FileResource* resource,
            const std::vector<ModelType>& model_types) const override;
  // Building a regular registry from another is not supported: false.
  bool Compile(const RegularDecisionTreeRegistry& regular);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_REGISTRY_H_
