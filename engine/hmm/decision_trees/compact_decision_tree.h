// CompactDecisionTree: the bit-packed, read-only form of one regular tree.
//
// Positions are the slots of a level-order walk from the root (position 0)
// in which every node has two child slots, yes first: a tree of n nodes has
// B = 2n + 1 positions. Bit p is set when position p holds a node; the node
// at p has index r = rank(p), its children sit at 2r + 1 and 2r + 2, and
// values[r] is its question id (internal node) or PDF index (leaf).
//
// Record (little-endian): the RankedBitVector form of the B bits, then the
// node count n (uint16) and n values (uint16). A loaded record is used in
// place; its arrays need not be aligned.

#ifndef ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_H_
#define ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/common/core/decision_tree.h"
#include "engine/common/core/file_resource.h"
#include "engine/common/core/ranked_bit_vector.h"
#include "engine/hmm/decision_trees/compact_decision_tree_questions.h"

namespace speech {
namespace lyrra {
namespace hmm {

class CompactDecisionTree {
 public:
  // Positions are kept in 16 bits.
  static constexpr int kMaxNodes = 32767;

  CompactDecisionTree() = default;
  // n nodes, clear bits, every value 0xffff.
  explicit CompactDecisionTree(uint16_t n);
  CompactDecisionTree(const CompactDecisionTree&) = delete;
  CompactDecisionTree& operator=(const CompactDecisionTree&) = delete;

  // Encodes a tree of RegularTreeNodes; false, with one error, for a leaf
  // PDF outside 1..65533, a bad internal node or a tree too large.
  bool Build(const DecisionTreeBase& regular,
             const CompactQuestionRegistry& registry);

  // The PDF index of the leaf `label` reaches; false for an empty tree.
  bool Evaluate(const char* label, const CompactDecisionTreeQuestions& questions,
                uint16_t* pdf) const;

  uint32_t Rank(uint32_t position) const {
    const uint32_t size = structure_.size();
    if (size == 0) return 0;
    if (position >= size) position = size - 1;
    return structure_.Rank(position);
  }

  bool Save(FileResource* resource) const;
  // Reads the record in place from a memory resource.
  bool Load(FileResource* resource);
  // After Load: false, with one error, unless the record is a well-formed
  // tree whose question ids are below `question_count`. Evaluate may then
  // run without checks.
  bool Validate(uint16_t question_count) const;
  uint32_t SerializedSize() const;

  uint16_t node_count() const { return node_count_; }
  const RankedBitVector& structure() const { return structure_; }
  uint16_t value(uint32_t r) const {
    uint16_t v;
    std::memcpy(&v, values_ + 2 * r, sizeof(v));
    return v;
  }
  // Whether position p holds a node.
  bool HasNode(uint32_t p) const {
    return p < structure_.size() && structure_.Get(p);
  }

 private:
  uint16_t node_count_ = 0;
  RankedBitVector structure_;
  const uint8_t* values_ = nullptr;
  std::vector<uint16_t> own_values_;
};

// Compares a compact tree with the regular tree it was built from: same
// node count, and the same pre-order text of "NODE<id> " and "LEAF<pdf> "
// tokens. Logs why when they differ.
bool ValidateCompactTree(const DecisionTreeBase& regular,
                         const CompactDecisionTree& compact,
                         const CompactQuestionRegistry& registry);
void DescribeRegularTree(const DecisionTreeNodeBase* node,
                         const CompactQuestionRegistry& registry,
                         std::string* text);
void DescribeCompactTree(const CompactDecisionTree& tree, uint32_t position,
                         std::string* text);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_H_
