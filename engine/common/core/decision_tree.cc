/*
 * Recursive walks over a node tree: counting nodes and leaves, and deleting a subtree children
 * first; the recursion depth is the tree's depth.
 */
#include "engine/common/core/decision_tree.h"

namespace speech {
namespace lyrra {
namespace {

int CountNodes(const DecisionTreeNodeBase* node) {
  if (node == nullptr) return 0;
  return 1 + CountNodes(node->yes()) + CountNodes(node->no());
}

int CountLeaves(const DecisionTreeNodeBase* node) {
  if (node == nullptr) return 0;
  // A node with one child is not a leaf, so only childless nodes count.
  if (node->IsLeaf()) return 1;
  return CountLeaves(node->yes()) + CountLeaves(node->no());
}

}  // namespace

bool DecisionTreeNodeBase::Ask(const Predictee& predictee) const {
  // A node without a question answers false, which sends a walk to no().
  return question_ != nullptr && question_->Answer(predictee);
}

std::string DecisionTreeNodeBase::QuestionName() const {
  return question_ != nullptr ? question_->Name() : std::string();
}

void DeleteSubtree(DecisionTreeNodeBase* node) {
  if (node == nullptr) return;
  // Children go before the parent, since their pointers are read from it.
  DeleteSubtree(node->yes());
  DeleteSubtree(node->no());
  delete node;
}

DecisionTreeBase::~DecisionTreeBase() {
  DeleteSubtree(root_);
  root_ = nullptr;
}

int DecisionTreeBase::NumNodes() const { return CountNodes(root_); }

int DecisionTreeBase::NumLeaves() const { return CountLeaves(root_); }

}  // namespace lyrra
}  // namespace speech
