// The compact trees of a compressed HMM voice and their stored form, which
// lies right after the voice header and is used in place:
//
//   E (uint32)            bytes of what follows, up to the padding
//   question block        CompactDecisionTreeQuestions
//   stream count (uint8)
//   per stream, ascending: id (uint8), tree count T (uint16), T tree records
//   padding               zero bytes up to a multiple of 4 of E
//
// Load checks every count, offset and index once against the bytes it has;
// a registry that loads is safe to evaluate without further checks.

#ifndef ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_REGISTRY_H_
#define ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/hmm/decision_trees/compact_decision_tree_questions.h"
#include "engine/hmm/decision_trees/compact_decision_tree_set.h"
#include "engine/hmm/decision_trees/decision_tree_registry.h"
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"

namespace speech {
namespace lyrra {
namespace hmm {

class CompactDecisionTreeRegistry
    : public DecisionTreeRegistry<CompactDecisionTreeSet> {
 public:
  CompactDecisionTreeRegistry() = default;

  // Builds every set of `regular` and checks each tree against its source.
  bool Compile(const RegularDecisionTreeRegistry& regular);
  // Reads every stored stream; `model_types` is not used. From a memory
  // resource the trees point into it, which must outlive the registry;
  // from any other the encoding is copied.
  bool Load(FileResource* resource,
            const std::vector<ModelType>& model_types) override;
  // Writes every set of the map; `model_types` is not used.
  bool Save(FileResource* resource,
            const std::vector<ModelType>& model_types) const override;
  bool LoadFile(const std::string& path);

  // Same encoding size and bytes.
  bool Equals(const CompactDecisionTreeRegistry& other) const;
  uint32_t EncodingSize() const;

  const CompactDecisionTreeQuestions& questions() const { return questions_; }

 private:
  bool LoadEncoding(FileResource* resource);

  std::unique_ptr<CompactQuestionRegistry> question_registry_;
  CompactDecisionTreeQuestions questions_;
  uint32_t encoding_size_ = 0;
  const char* encoding_ = nullptr;
  std::unique_ptr<char[]> own_encoding_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_REGISTRY_H_
