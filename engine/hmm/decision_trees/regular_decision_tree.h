// Regular decision trees: pointer trees of pattern questions, one per HMM
// state of a stream, that map a full-context label to a PDF number
// (counted from 1). A RegularDecisionTreeSet holds the trees of one stream
// and the questions they ask, and reads and writes them as text:
//
//   QS NAME { "P1","P2" }                a question
//   {*}[STATE].stream[S1,S2]             a tree header (stream part optional)
//   "dur_s2_7"                           a body that is a single leaf, or
//   {
//     0 QNAME   -1   "mcp_s2_1"          number, question, no child, yes child
//    -1 QNAME2  "mcp_s2_2" "mcp_s2_3"
//   }
//
// A child made of digits and '-' is a question node of that number; any
// other is a leaf, whose PDF is the number after the last '_' of its name.

#ifndef ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_H_
#define ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/decision_tree.h"
#include "engine/common/core/file_resource.h"
#include "engine/hmm/labels/question_list.h"

namespace speech {
namespace lyrra {
namespace hmm {

class RegularDecisionTreeRegistry;

class RegularTreeNode : public DecisionTreeNodeBase {
 public:
  RegularTreeNode* yes_node() const {
    return static_cast<RegularTreeNode*>(yes());
  }
  RegularTreeNode* no_node() const {
    return static_cast<RegularTreeNode*>(no());
  }

  // Link of the tree's list of every node read, newest first (not owned).
  RegularTreeNode* next = nullptr;
  // 0 for the root and every leaf; question nodes below the root carry the
  // number the text gives them.
  int32_t number = 0;
  // A leaf's PDF number and name.
  int32_t pdf = 0;
  std::string name;
  // Distance from the root; bounds the depth of trees read from a file.
  int depth = 0;
};

class RegularDecisionTree : public DecisionTreeBase {
 public:
  RegularTreeNode* root_node() const {
    return static_cast<RegularTreeNode*>(root());
  }
  // The leaf a walk from the root reaches; null without a root.
  const RegularTreeNode* FindLeaf(const Predictee& predictee) const;
  // FindLeaf that appends each asked question's name and answer.
  const RegularTreeNode* FindLeafWithPath(
      const Predictee& predictee, std::vector<std::string>* question_names,
      std::vector<bool>* answers) const;

  int32_t state = -1;
  std::vector<int32_t> streams;
  // The text before the first '_' of the first leaf read as a no child.
  std::string leaf_prefix;
  RegularTreeNode* nodes = nullptr;
  // When set, saving omits the stream list.
  bool hide_streams = false;
};

// The internal nodes in canonical order: numbers 0, -1, -2, ..., then the
// positive numbers upward (one node per number, the last one met).
void CollectQuestionNodes(const RegularTreeNode* root,
                          std::vector<const RegularTreeNode*>* nodes);
// Adds pdf -> name for the tree's leaves (the first name of a pdf stays);
// false when a question node lacks a child.
bool CollectLeaves(const RegularTreeNode* root,
                   std::map<int32_t, std::string>* leaves);

// Replaces `streams` by first, first + 1, ..., last.
bool MakeStreamRange(std::vector<int32_t>* streams, int32_t first,
                     int32_t last);
bool StreamListContains(const std::vector<int32_t>& streams, int32_t value);
std::string JoinStreamList(const std::vector<int32_t>& streams);

class RegularDecisionTreeSet {
 public:
  RegularDecisionTreeSet() = default;
  RegularDecisionTreeSet(const RegularDecisionTreeSet&) = delete;
  RegularDecisionTreeSet& operator=(const RegularDecisionTreeSet&) = delete;

  // The PDF of the leaf the tree at position `state` gives `label`. False,
  // with *pdf untouched, when there is no such tree or it has no root.
  // `registry` is not used; the call has the compact set's shape.
  bool FindPdf(const RegularDecisionTreeRegistry* registry,
               const std::string& label, uint16_t state, int32_t* pdf) const;
  // FindPdf that also records the path: the arrays are emptied first.
  bool FindPdfIndex(const RegularDecisionTreeRegistry* registry,
                    const std::string& label, uint16_t state, int32_t* pdf,
                    std::vector<std::string>* question_names,
                    std::vector<bool>* answers) const;

  // Set-wide pdf -> leaf name: each tree's pdfs offset by the number of
  // distinct pdfs of the trees before it.
  bool CollectLeafNames(std::map<int32_t, std::string>* names) const;

  // Reads questions and trees until the end of the input or the token
  // `end_marker` (not looked for when empty). A malformed input fails with
  // one error; what was read before stays.
  bool Load(FileResource* resource, const std::string& end_marker);
  bool Save(FileResource* resource, bool write_stream_lists) const;

  QuestionList& questions() { return questions_; }
  const QuestionList& questions() const { return questions_; }
  std::vector<std::unique_ptr<RegularDecisionTree>>& trees() { return trees_; }
  const std::vector<std::unique_ptr<RegularDecisionTree>>& trees() const {
    return trees_;
  }

 private:
  // Declared first so that the trees, which point at the questions, go
  // first.
  QuestionList questions_;
  std::vector<std::unique_ptr<RegularDecisionTree>> trees_;
};

// A new question with that name and those patterns.
std::unique_ptr<PattMatchQuestion> MakePattMatchQuestion(
    const std::string& name, const std::vector<std::string>& patterns);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_H_
