#ifndef ENGINE_COMMON_CORE_DECISION_TREE_H_
#define ENGINE_COMMON_CORE_DECISION_TREE_H_

#include <string>

namespace speech {
namespace lyrra {

// The common shape of the engine's yes/no decision trees. Derived trees read
// their nodes and questions from their own file formats and walk from the
// root: ask the node, take yes() on true and no() on false, stop at a leaf.

// What a tree is asked about.
class Predictee {
 public:
  Predictee() = default;
  virtual ~Predictee() = default;
};

// A yes/no question about a predictee.
class QuestionBase {
 public:
  QuestionBase() = default;
  virtual ~QuestionBase() = default;

  virtual bool Answer(const Predictee& predictee) const = 0;
  virtual std::string Name() const = 0;
};

// A node: a question and two children. A node owns nothing: the tree deletes
// the nodes and whoever made the questions deletes those, after every tree
// that uses them.
class DecisionTreeNodeBase {
 public:
  DecisionTreeNodeBase() = default;
  DecisionTreeNodeBase(const DecisionTreeNodeBase&) = delete;
  DecisionTreeNodeBase& operator=(const DecisionTreeNodeBase&) = delete;
  virtual ~DecisionTreeNodeBase() = default;

  const QuestionBase* question() const { return question_; }
  DecisionTreeNodeBase* yes() const { return yes_; }
  DecisionTreeNodeBase* no() const { return no_; }

  // The setters store the pointer; nothing is freed or taken over.
  void set_question(const QuestionBase* question) { question_ = question; }
  void set_yes(DecisionTreeNodeBase* yes) { yes_ = yes; }
  void set_no(DecisionTreeNodeBase* no) { no_ = no; }

  bool IsLeaf() const { return yes_ == nullptr && no_ == nullptr; }

  // The question's answer; false for a node without a question.
  bool Ask(const Predictee& predictee) const;
  // The question's name; empty for a node without a question.
  std::string QuestionName() const;

 private:
  const QuestionBase* question_ = nullptr;
  DecisionTreeNodeBase* yes_ = nullptr;
  DecisionTreeNodeBase* no_ = nullptr;
};

// Deletes the node and everything below it, children before parents and the
// yes side first; nothing for null.
void DeleteSubtree(DecisionTreeNodeBase* node);

// Holds the root and owns every node below it.
class DecisionTreeBase {
 public:
  DecisionTreeBase() = default;
  DecisionTreeBase(const DecisionTreeBase&) = delete;
  DecisionTreeBase& operator=(const DecisionTreeBase&) = delete;
  virtual ~DecisionTreeBase();

  DecisionTreeNodeBase* root() const { return root_; }
  // Stores the root; a previous root is not freed.
  void set_root(DecisionTreeNodeBase* root) { root_ = root; }

  int NumNodes() const;
  int NumLeaves() const;

 private:
  DecisionTreeNodeBase* root_ = nullptr;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_DECISION_TREE_H_
