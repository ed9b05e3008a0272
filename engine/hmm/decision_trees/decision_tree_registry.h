// The decision trees of an HMM voice: one tree set per stream, found
// through the map's own operations and iterated "dur", "mcp", "me", "lf0".

#ifndef ENGINE_HMM_DECISION_TREES_DECISION_TREE_REGISTRY_H_
#define ENGINE_HMM_DECISION_TREES_DECISION_TREE_REGISTRY_H_

#include <map>
#include <memory>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/hmm/core/model_type.h"

namespace speech {
namespace lyrra {
namespace hmm {

template <typename Set>
class DecisionTreeRegistry : public std::map<ModelType, std::unique_ptr<Set>> {
 public:
  DecisionTreeRegistry() = default;
  DecisionTreeRegistry(const DecisionTreeRegistry&) = delete;
  DecisionTreeRegistry& operator=(const DecisionTreeRegistry&) = delete;
  virtual ~DecisionTreeRegistry() = default;

  // Read or write the sets of the listed streams in the registry's stored
  // form.
  virtual bool Load(FileResource* resource,
                    const std::vector<ModelType>& model_types) = 0;
  virtual bool Save(FileResource* resource,
                    const std::vector<ModelType>& model_types) const = 0;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_DECISION_TREE_REGISTRY_H_
