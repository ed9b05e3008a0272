/*
 * Turns a pointer-based decision tree into a bit vector of occupied level-order slots plus one
 * uint16 value per node, and walks that form to pick a PDF for a label. Build fills the bits and
 * values from a regular tree and then builds the rank index. Evaluate and the Describe helpers
 * move from the node with rank r to the slots 2r + 1 and 2r + 2. Save writes the record, and Load
 * points the values straight into a memory resource. Validate must pass on loaded data before
 * Evaluate runs on it. ValidateCompactTree checks a fresh build by printing both trees as the same
 * pre-order tokens and comparing the text.
 */
#include "engine/hmm/decision_trees/compact_decision_tree.h"

#include <deque>

#include "engine/common/core/logger.h"
#include "engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace lyrra {
namespace hmm {

CompactDecisionTree::CompactDecisionTree(uint16_t n)
    : node_count_(n), own_values_(n, 0xffff) {
  structure_.Resize(2 * n + 1, false);
  structure_.AllocateIndex(2 * n + 1);
  // value() reads these bytes, so own_values_ must not be resized without re-pointing values_, as
  // Build does after its assign.
  values_ = reinterpret_cast<const uint8_t*>(own_values_.data());
}

bool CompactDecisionTree::Build(const DecisionTreeBase& regular,
                                const CompactQuestionRegistry& registry) {
  const int n = regular.NumNodes();
  // kMaxNodes keeps positions within 16 bits: 32767 nodes give 65535 slots, and the last slot,
  // 65534, still fits the uint16 position that Evaluate walks with.
  if (n > kMaxNodes) {
    LYRRA_LOG_ERROR("[hmm decision tree] Tree of %d nodes is larger than %d",
                    n, kMaxNodes);
    return false;
  }
  node_count_ = static_cast<uint16_t>(n);
  own_values_.assign(n, 0xffff);
  // values_ is re-pointed after assign because assign may reallocate the vector.
  values_ = reinterpret_cast<const uint8_t*>(own_values_.data());
  structure_.Resize(2 * n + 1, false);
  structure_.AllocateIndex(2 * n + 1);

  // Breadth-first walk that also queues null children. Each dequeued entry, null or not, is one
  // slot p, and each node is value index k in the same order. Because every node pushes exactly
  // two entries, node k's children land at slots 2k + 1 and 2k + 2. Example: a root with two
  // leaves fills slots 0 to 2, and the leaves' four null children fill slots 3 to 6, which is 7 =
  // 2*3 + 1 slots.
  std::deque<const DecisionTreeNodeBase*> queue = {regular.root()};
  uint32_t p = 0;
  size_t k = 0;
  while (!queue.empty()) {
    const DecisionTreeNodeBase* base = queue.front();
    queue.pop_front();
    if (base != nullptr) {
      structure_.Set(p);
      const auto* node = static_cast<const RegularTreeNode*>(base);
      if (node->IsLeaf()) {
        // Leaf PDFs must lie in 1..65533; Validate applies the same range to loaded trees.
        if (node->pdf >= 65534) {
          LYRRA_LOG_ERROR("[hmm decision tree] PDF ID is too large. Use a "
                          "bigger type for nodes");
          return false;
        }
        if (node->pdf <= 0) {
          LYRRA_LOG_ERROR("[hmm decision tree] Invalid PDF for a leaf node");
          return false;
        }
        own_values_[k] = static_cast<uint16_t>(node->pdf);
      } else {
        if (node->number > 0) {
          LYRRA_LOG_ERROR("[hmm decision tree] Invalid non-leaf node index");
          return false;
        }
        if (node->question() == nullptr) {
          LYRRA_LOG_ERROR(
              "[hmm decision tree] Missing question at non-leaf node");
          return false;
        }
        // The node stores the id the registry gave its question's name, so the registry must have
        // been assembled from a set that contains this tree's questions.
        const std::string name = node->QuestionName();
        uint16_t id;
        if (!registry.FindQuestionId(name, &id)) {
          LYRRA_LOG_ERROR("[hmm decision tree] Missing compact version of "
                          "question \"%s\"",
                          name.c_str());
          return false;
        }
        own_values_[k] = id;
      }
      ++k;
      // Null children are queued as well, so that their empty slots are counted by p.
      queue.push_back(node->yes());
      queue.push_back(node->no());
    }
    // p advances for empty slots too, while k advances only for nodes.
    ++p;
  }
  // Rank answers are correct only once the index has been built over the final bits.
  structure_.BuildIndex();
  return true;
}

bool CompactDecisionTree::Evaluate(const char* label,
                                   const CompactDecisionTreeQuestions& questions,
                                   uint16_t* pdf) const {
  const uint32_t size = structure_.size();
  uint16_t p = 0;
  // A slot counts as internal when either child slot is set. Trees from Build, or trees that pass
  // Validate, hold both children or neither. The answer to question value(r) picks the yes or no
  // slot, and a node with no children returns its own value as the PDF.
  for (;;) {
    // Rank clamps positions past the end and returns 0 for an empty vector, so r is defined even
    // for an empty tree.
    const uint32_t r = Rank(p);
    const uint32_t yes = 2 * r + 1;
    const uint32_t no = 2 * r + 2;
    if ((yes < size && structure_.Get(yes)) ||
        (no < size && structure_.Get(no))) {
      p = static_cast<uint16_t>(questions.Answer(value(r), label) ? yes : no);
      continue;
    }
    // An empty tree has one clear slot and node_count_ 0, so it reaches here and returns false.
    if (p < size && node_count_ > 0) {
      *pdf = value(r);
      return true;
    }
    return false;
  }
}

bool CompactDecisionTree::Save(FileResource* resource) const {
  if (!structure_.Save(resource)) return false;
  if (resource->Write(&node_count_, 2, 1) != 1) return false;
  // The count is written even when it is 0 so that Load can read it. The values are skipped when
  // there are none, as in the question block's Save.
  return node_count_ == 0 ||
         resource->Write(values_, 2, node_count_) == node_count_;
}

bool CompactDecisionTree::Load(FileResource* resource) {
  // Everything is reset first, so a failed load leaves node_count_ at 0 and no values.
  own_values_.clear();
  values_ = nullptr;
  node_count_ = 0;
  if (!resource->IsMemoryResource() || !structure_.LoadMapped(resource)) {
    return false;
  }
  uint16_t n = 0;
  if (ReadValues16(resource, &n, 1, false) != 1) return false;
  // Checks that the n values lie within the data before values_ points at them.
  if (resource->Size() - resource->Tell() < 2 * static_cast<int64_t>(n)) {
    return false;
  }
  // values_ is the read position itself, so the resource must outlive the tree.
  values_ = reinterpret_cast<const uint8_t*>(resource->Data());
  if (n > 0 && !resource->Seek(1, 2 * static_cast<int64_t>(n))) return false;
  node_count_ = n;
  return true;
}

bool CompactDecisionTree::Validate(uint16_t question_count) const {
  const uint32_t n = node_count_;
  const uint32_t bits = structure_.size();
  // Because 2n + 1 is odd, it is never a multiple of 32 or 256. That makes bits / 32 + 1 and bits
  // / 256 + 1 the exact word and block counts; for example, n = 3 gives 7 bits, 1 word and 1
  // block.
  if (n > kMaxNodes || bits != 2 * n + 1 ||
      structure_.word_count() != bits / 32 + 1 ||
      structure_.block_count() != bits / 256 + 1 ||
      structure_.sub_block_count() != bits / 32 + 1) {
    LYRRA_LOG_ERROR("[hmm decision tree] Tree of %u nodes has %u bits", n,
                    bits);
    return false;
  }
  uint32_t ones = 0;
  for (uint32_t w = 0; w < structure_.word_count(); ++w) {
    const uint32_t word = structure_.Word(w);
    // used is the number of live bits in word w: 32 for full words and bits - 32w for the last
    // word. For example, 7 bits leave the 25 high bits of word 0, which must be clear.
    const uint32_t used = w * 32 + 32 <= bits ? 32 : bits - w * 32;
    if (used < 32 && (word >> used) != 0) {
      LYRRA_LOG_ERROR("[hmm decision tree] Bits set past the tree's end");
      return false;
    }
    ones += __builtin_popcount(word);
  }
  // Exactly n ones with the root bit set means every set slot has a rank below n, so value(r)
  // stays inside the values.
  if (ones != n || (n > 0 && !structure_.Get(0))) {
    LYRRA_LOG_ERROR("[hmm decision tree] Tree bits do not hold %u nodes", n);
    return false;
  }
  // The stored rank directory must be the one the bits give.
  uint32_t before = 0;
  for (uint32_t w = 0; w < structure_.word_count(); ++w) {
    // Blocks hold 8 words, or 256 bits. Each block rank must equal the ones before the block. Each
    // word's sub-block rank must equal the ones before that word, counted from the block's start.
    // Example: if word 0 holds 5 ones, block 0's rank must be 0 and word 1's sub-block rank must
    // be 5.
    const uint32_t block = w / 8;
    if (w % 8 == 0 && structure_.BlockRank(block) != before) {
      LYRRA_LOG_ERROR("[hmm decision tree] Tree rank directory is corrupt");
      return false;
    }
    if (structure_.SubBlockRank(w) != before - structure_.BlockRank(block)) {
      LYRRA_LOG_ERROR("[hmm decision tree] Tree rank directory is corrupt");
      return false;
    }
    before += __builtin_popcount(structure_.Word(w));
  }
  // Every node has both children or none, and its value fits its kind.
  for (uint32_t p = 0; p < bits; ++p) {
    if (!structure_.Get(p)) continue;
    // For a set slot, r < n, so 2r + 2 <= 2n stays inside the 2n + 1 bits.
    const uint32_t r = structure_.Rank(p);
    const bool yes = structure_.Get(2 * r + 1);
    const bool no = structure_.Get(2 * r + 2);
    if (yes != no) {
      LYRRA_LOG_ERROR("[hmm decision tree] Tree node %u has one child", r);
      return false;
    }
    const uint16_t v = value(r);
    // Internal values must be question ids that the loaded question table holds, so Answer can
    // index them. Leaf values keep Build's 1..65533 PDF range.
    if (yes ? v >= question_count : (v < 1 || v > 65533)) {
      LYRRA_LOG_ERROR("[hmm decision tree] Tree node %u holds bad value %u", r,
                      v);
      return false;
    }
  }
  return true;
}

uint32_t CompactDecisionTree::SerializedSize() const {
  // Must equal the bytes Save writes, since the registry's loader compares bytes read with the
  // stored size. The terms before 2 + 2n track the bit vector's record, and the last two terms are
  // the node count and the values. For n = 3 (one word, one block, one sub-block) this is 16 + 4 +
  // 4 + 1 + PaddingTo4(1) + 2 + 6.
  const uint32_t k = structure_.sub_block_count();
  return 16 + 4 * structure_.word_count() + 4 * structure_.block_count() + k +
         PaddingTo4(k) + 2 + 2 * node_count_;
}

void DescribeRegularTree(const DecisionTreeNodeBase* node,
                         const CompactQuestionRegistry& registry,
                         std::string* text) {
  // Tokens come out in pre-order, yes before no, and null children add nothing.
  if (node == nullptr) return;
  if (node->IsLeaf()) {
    *text += "LEAF" +
             std::to_string(static_cast<const RegularTreeNode*>(node)->pdf) +
             " ";
    return;
  }
  // A name with no id prints as NODEUNKNOWN, which no compact tree produces, so
  // ValidateCompactTree then fails.
  std::string id = "UNKNOWN";
  registry.QuestionIdString(node->QuestionName(), &id);
  *text += "NODE" + id + " ";
  DescribeRegularTree(node->yes(), registry, text);
  DescribeRegularTree(node->no(), registry, text);
}

void DescribeCompactTree(const CompactDecisionTree& tree, uint32_t position,
                         std::string* text) {
  const uint32_t size = tree.structure().size();
  // Mirrors DescribeRegularTree over slots. A slot is printed as a node when either child slot is
  // set, and child slots outside the bits are skipped.
  if (position >= size || tree.node_count() == 0) return;
  const uint32_t r = tree.Rank(position);
  if (tree.HasNode(2 * r + 1) || tree.HasNode(2 * r + 2)) {
    *text += "NODE" + std::to_string(tree.value(r)) + " ";
    if (2 * r + 1 < size) DescribeCompactTree(tree, 2 * r + 1, text);
    if (2 * r + 2 < size) DescribeCompactTree(tree, 2 * r + 2, text);
    return;
  }
  *text += "LEAF" + std::to_string(tree.value(r)) + " ";
}

bool ValidateCompactTree(const DecisionTreeBase& regular,
                         const CompactDecisionTree& compact,
                         const CompactQuestionRegistry& registry) {
  if (regular.NumNodes() != compact.node_count()) {
    LYRRA_LOG_ERROR("Number of nodes mismatch (%d <==> %d)",
                    regular.NumNodes(), compact.node_count());
    return false;
  }
  std::string regular_text;
  std::string compact_text;
  DescribeRegularTree(regular.root(), registry, &regular_text);
  DescribeCompactTree(compact, 0, &compact_text);
  // Example: a root asking question 4 with leaves 7 and 9 yields "NODE4 LEAF7 LEAF9 " on both
  // sides.
  if (regular_text == compact_text) return true;
  LYRRA_LOG_ERROR("Structural mismatch!");
  LYRRA_LOG_ERROR("[hmm decision tree] Validation failed!");
  return false;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
