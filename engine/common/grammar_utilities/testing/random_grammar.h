// Random grammar-like transducers and input strings for tests and
// benchmarks of the grammar types.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_TESTING_RANDOM_GRAMMAR_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_TESTING_RANDOM_GRAMMAR_H_

#include <cstdint>
#include <random>
#include <vector>

#include <fst/vector-fst.h>

namespace fst {
namespace grm_utils {
namespace testing {

struct RandomGrammarOptions {
  int num_states = 50;
  int arcs_per_state = 3;
  // Distinct non-epsilon labels per side; label k is `label_base + 37 * k`,
  // so labels are large but few.
  int num_labels = 30;
  int label_base = 1000;
  // Chance of an epsilon on either side of an arc.
  double epsilon_rate = 0.1;
  uint32_t seed = 1;
};

// An acyclic transducer (arcs lead from a state to a later one), with
// weights that half precision keeps exactly, several final states, and
// arcs sorted by input label.
VectorFst<StdArc> RandomGrammar(const RandomGrammarOptions& options);

// A random label of the grammar's pool, or now and then one outside it.
int RandomLabel(const RandomGrammarOptions& options, std::mt19937* random);

// The labels of one side of a random path of the acyclic `grammar`
// (epsilons left out), one label now and then replaced by RandomLabel.
std::vector<int> RandomString(const Fst<StdArc>& grammar,
                              const RandomGrammarOptions& options,
                              bool input_side, std::mt19937* random);

// The linear transducer that maps `labels` to themselves.
VectorFst<StdArc> StringFst(const std::vector<int>& labels);

// The language of `fst` on one side (input or output, with the weights) as
// a minimal deterministic acceptor, for comparing composition results.
VectorFst<StdArc> CanonicalLanguage(const Fst<StdArc>& fst, bool output_side);

}  // namespace testing
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_TESTING_RANDOM_GRAMMAR_H_
