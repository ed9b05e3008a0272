/*
 * Tests the tree's node and leaf counts, the post-order deletion its destructor does, and that a
 * node frees neither its children nor its question.
 */
#include "engine/common/core/decision_tree.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

struct NumberPredictee : public Predictee {
  explicit NumberPredictee(int v) : value(v) {}
  int value;
};

class IsEven : public QuestionBase {
 public:
  bool Answer(const Predictee& p) const override {
    // Assumes every predictee asked is a NumberPredictee.
    return static_cast<const NumberPredictee&>(p).value % 2 == 0;
  }
  std::string Name() const override { return "is_even"; }
};

// Records the order in which nodes are destroyed.
class NamedNode : public DecisionTreeNodeBase {
 public:
  NamedNode(std::string name, std::vector<std::string>* deleted)
      : name_(std::move(name)), deleted_(deleted) {}
  // Logs its name on destruction so tests can check which nodes were deleted and in what order.
  ~NamedNode() override { deleted_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* deleted_;
};

TEST(DecisionTreeTest, EmptyTree) {
  DecisionTreeBase tree;
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_EQ(tree.NumNodes(), 0);
  EXPECT_EQ(tree.NumLeaves(), 0);
}

TEST(DecisionTreeTest, CountsAndDeletion) {
  std::vector<std::string> deleted;
  {
    DecisionTreeBase tree;
    tree.set_root(new NamedNode("root", &deleted));
    EXPECT_EQ(tree.NumNodes(), 1);
    EXPECT_EQ(tree.NumLeaves(), 1);

    tree.root()->set_yes(new NamedNode("y", &deleted));
    EXPECT_EQ(tree.NumNodes(), 2);
    // The root with only a yes child is no longer a leaf, so the lone leaf is y.
    EXPECT_EQ(tree.NumLeaves(), 1);

    tree.root()->set_no(new NamedNode("n", &deleted));
    for (const char* side : {"y", "n"}) {
      DecisionTreeNodeBase* inner =
          side[0] == 'y' ? tree.root()->yes() : tree.root()->no();
      inner->set_yes(new NamedNode(std::string(side) + "y", &deleted));
      inner->set_no(new NamedNode(std::string(side) + "n", &deleted));
    }
    // Three levels: 1 + 2 + 4 = 7 nodes, the bottom 4 of them leaves.
    EXPECT_EQ(tree.NumNodes(), 7);
    EXPECT_EQ(tree.NumLeaves(), 4);
    EXPECT_TRUE(deleted.empty());
  }
  // Post-order, yes side first: each inner node after both its children, the root last.
  EXPECT_EQ(deleted, (std::vector<std::string>{"yy", "yn", "y", "ny", "nn", "n",
                                               "root"}));
}

TEST(DecisionTreeTest, NodeAsksItsQuestionAndOwnsNothing) {
  std::vector<std::string> deleted;
  IsEven question;
  auto* node = new NamedNode("node", &deleted);
  EXPECT_FALSE(node->Ask(NumberPredictee(2)));
  EXPECT_EQ(node->QuestionName(), "");

  node->set_question(&question);
  EXPECT_TRUE(node->Ask(NumberPredictee(2)));
  EXPECT_FALSE(node->Ask(NumberPredictee(3)));
  EXPECT_EQ(node->QuestionName(), "is_even");

  // On the stack: deleting node must not free it, or it would be freed twice at the end of the
  // scope.
  NamedNode child("child", &deleted);
  node->set_yes(&child);
  EXPECT_FALSE(node->IsLeaf());
  delete node;  // deletes neither its child nor its question
  EXPECT_EQ(deleted, std::vector<std::string>{"node"});
  // The question, owned by the test, is still usable after its node is gone.
  EXPECT_EQ(question.Name(), "is_even");
}

TEST(DecisionTreeTest, DeleteSubtreeOfNullDoesNothing) {
  DeleteSubtree(nullptr);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
