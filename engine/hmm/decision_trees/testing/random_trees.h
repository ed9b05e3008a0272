// Random question sets, regular trees and labels from a seed, for property
// tests, fuzz seeds and benchmarks of the decision trees.
//
// Labels look like full-context labels ("^a-b+c=/A:3:/B:x:"); the patterns
// are made of the same pieces ("*-b+*", "*/A:3:*", "^a-*", "*B:?:*"), so
// questions answer both ways.

#ifndef ENGINE_HMM_DECISION_TREES_TESTING_RANDOM_TREES_H_
#define ENGINE_HMM_DECISION_TREES_TESTING_RANDOM_TREES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/hmm/core/model_type.h"

namespace speech {
namespace lyrra {
namespace hmm {

struct RandomTreeOptions {
  int questions = 50;
  // Internal nodes of each tree; a tree has one more leaf.
  int question_nodes = 20;
  int states = 5;
  std::vector<ModelType> streams = {kDur, kMcp, kMe, kLf0};
};

// A TREES section holding one block per stream of `options`; question names
// start with the stream's name.
std::string RandomTreesSection(uint32_t seed, const RandomTreeOptions& options);

// `count` labels of about `pieces` feature pieces each.
std::vector<std::string> RandomLabels(uint32_t seed, int count, int pieces);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DECISION_TREES_TESTING_RANDOM_TREES_H_
