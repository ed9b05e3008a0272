/*
 * Walks regular decision trees. A leaf is found by asking each node's question of a predictee and
 * following the yes or no child, optionally recording the path taken. Question nodes and their
 * leaf children are collected in a fixed number order, so that a set can merge the leaf names of
 * all its states into one map, shifting each state's PDFs by the leaves counted before it. Small
 * helpers build and print stream lists and make pattern-match questions.
 */
#include "engine/hmm/decision_trees/regular_decision_tree.h"

#include <algorithm>
#include <unordered_map>

#include "engine/common/core/logger.h"
#include "engine/hmm/labels/patt_match_question.h"

namespace speech {
namespace lyrra {
namespace hmm {

const RegularTreeNode* RegularDecisionTree::FindLeaf(
    const Predictee& predictee) const {
  const RegularTreeNode* node = root_node();
  // An empty tree has no leaf, so the set-level FindPdf methods fail on it.
  if (node == nullptr) return nullptr;
  while (!node->IsLeaf()) {
    node = node->Ask(predictee) ? node->yes_node() : node->no_node();
  }
  return node;
}

const RegularTreeNode* RegularDecisionTree::FindLeafWithPath(
    const Predictee& predictee, std::vector<std::string>* question_names,
    std::vector<bool>* answers) const {
  const RegularTreeNode* node = root_node();
  if (node == nullptr) return nullptr;
  while (!node->IsLeaf()) {
    const bool answer = node->Ask(predictee);
    // The path is appended, not reset; FindPdfIndex clears both vectors before calling this.
    question_names->push_back(node->QuestionName());
    answers->push_back(answer);
    node = answer ? node->yes_node() : node->no_node();
  }
  return node;
}

void CollectQuestionNodes(const RegularTreeNode* root,
                          std::vector<const RegularTreeNode*>* nodes) {
  nodes->clear();
  std::unordered_map<int32_t, const RegularTreeNode*> by_number;
  std::vector<const RegularTreeNode*> stack;
  if (root != nullptr) stack.push_back(root);
  while (!stack.empty()) {
    const RegularTreeNode* node = stack.back();
    stack.pop_back();
    // A node counts as a question node when it has a yes child. The map keeps one node per number,
    // and the last one visited wins.
    if (node->yes() != nullptr) by_number[node->number] = node;
    // No child pushed first: the yes subtree is visited first.
    if (node->no() != nullptr) stack.push_back(node->no_node());
    if (node->yes() != nullptr) stack.push_back(node->yes_node());
  }
  for (const auto& entry : by_number) nodes->push_back(entry.second);
  std::sort(nodes->begin(), nodes->end(),
            [](const RegularTreeNode* a, const RegularTreeNode* b) {
              const bool a_low = a->number <= 0;
              const bool b_low = b->number <= 0;
              if (a_low != b_low) return a_low;
              // Numbers of 0 or below come first, in descending order, then positive numbers in
              // ascending order: 3, -2, 0, 1, -1 sorts as 0, -1, -2, 1, 3.
              return a_low ? a->number > b->number : a->number < b->number;
            });
}

bool CollectLeaves(const RegularTreeNode* root,
                   std::map<int32_t, std::string>* leaves) {
  std::vector<const RegularTreeNode*> nodes;
  CollectQuestionNodes(root, &nodes);
  for (const RegularTreeNode* node : nodes) {
    // A question node that lacks either child makes the whole collection fail.
    if (node->yes() == nullptr || node->no() == nullptr) return false;
    for (const RegularTreeNode* child : {node->no_node(), node->yes_node()}) {
      // Children that are leaves are recorded by PDF; emplace keeps the first name when a PDF
      // repeats.
      if (child->IsLeaf()) leaves->emplace(child->pdf, child->name);
    }
  }
  return true;
}

bool MakeStreamRange(std::vector<int32_t>* streams, int32_t first,
                     int32_t last) {
  streams->clear();
  // Counting in int64_t lets last be INT32_MAX without overflow. When first is greater than last
  // the list is empty; the function returns true in both cases.
  for (int64_t s = first; s <= last; ++s) {
    streams->push_back(static_cast<int32_t>(s));
  }
  return true;
}

bool StreamListContains(const std::vector<int32_t>& streams, int32_t value) {
  return std::find(streams.begin(), streams.end(), value) != streams.end();
}

std::string JoinStreamList(const std::vector<int32_t>& streams) {
  std::string text;
  for (size_t i = 0; i < streams.size(); ++i) {
    if (i > 0) text += ",";
    text += std::to_string(streams[i]);
  }
  return text;
}

bool RegularDecisionTreeSet::FindPdf(const RegularDecisionTreeRegistry*,
                                     const std::string& label, uint16_t state,
                                     int32_t* pdf) const {
  // An out-of-range state or a null tree fails here without logging.
  if (state >= trees_.size() || trees_[state] == nullptr) return false;
  const PattMatchPredictee predictee(&label);
  const RegularTreeNode* leaf = trees_[state]->FindLeaf(predictee);
  if (leaf == nullptr) return false;
  *pdf = leaf->pdf;
  return true;
}

bool RegularDecisionTreeSet::FindPdfIndex(
    const RegularDecisionTreeRegistry*, const std::string& label,
    uint16_t state, int32_t* pdf, std::vector<std::string>* question_names,
    std::vector<bool>* answers) const {
  question_names->clear();
  answers->clear();
  if (state >= trees_.size() || trees_[state] == nullptr) return false;
  const PattMatchPredictee predictee(&label);
  const RegularTreeNode* leaf =
      trees_[state]->FindLeafWithPath(predictee, question_names, answers);
  if (leaf == nullptr) return false;
  *pdf = leaf->pdf;
  return true;
}

bool RegularDecisionTreeSet::CollectLeafNames(
    std::map<int32_t, std::string>* names) const {
  // Keys are shifted by the number of leaves in earlier states. For example, state 0 with PDFs 1
  // to 3 gives keys 1 to 3, and state 1 with PDFs 1 and 2 then gives keys 4 and 5.
  int64_t offset = 0;
  for (size_t i = 0; i < trees_.size(); ++i) {
    std::map<int32_t, std::string> leaves;
    if (trees_[i] != nullptr && !CollectLeaves(trees_[i]->root_node(), &leaves)) {
      LYRRA_LOG_ERROR("Failed to collect leafs for state %d",
                      static_cast<int>(i));
      return false;
    }
    for (const auto& leaf : leaves) {
      const int32_t key = static_cast<int32_t>(offset + leaf.first);
      // A key that is already taken, from any state, stops the merge with an error.
      if (!names->emplace(key, leaf.second).second) {
        LYRRA_LOG_ERROR("PDF %d already exits in the container!", key);
        return false;
      }
    }
    offset += leaves.size();
  }
  return true;
}

std::unique_ptr<PattMatchQuestion> MakePattMatchQuestion(
    const std::string& name, const std::vector<std::string>& patterns) {
  return std::make_unique<PattMatchQuestion>(name, patterns);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
