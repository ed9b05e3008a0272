/*
 * Builds seeded random acyclic transducers over a small pool of widely spaced labels, and draws
 * one side of random paths through them as label strings. It also turns strings into linear
 * identity transducers and reduces a transducer's one-sided weighted language to a minimal
 * deterministic acceptor. RandomString and RandomLabel use a caller-owned generator and the same
 * RandomGrammarOptions as the grammar, so their strings come from the grammar's label pool and
 * repeat with the seed.
 */
#include "engine/common/grammar_utilities/testing/random_grammar.h"

#include <fst/arcsort.h>
#include <fst/determinize.h>
#include <fst/minimize.h>
#include <fst/project.h>
#include <fst/rmepsilon.h>

namespace fst {
namespace grm_utils {
namespace testing {
namespace {

// The k-th pool label; with label_base 1000, k = 2 gives 1074.
int PoolLabel(const RandomGrammarOptions& options, int k) {
  return options.label_base + 37 * k;
}

}  // namespace

VectorFst<StdArc> RandomGrammar(const RandomGrammarOptions& options) {
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> chance(0, 1);
  std::uniform_int_distribution<int> label(0, options.num_labels - 1);
  const float weights[] = {0, 0.25, 0.5, 1, 1.5, 2};
  std::uniform_int_distribution<int> weight(0, 5);
  VectorFst<StdArc> fst;
  for (int s = 0; s < options.num_states; ++s) fst.AddState();
  fst.SetStart(0);
  // The last state gets no arcs, and every arc leads to a higher state number, which keeps the
  // grammar acyclic.
  for (int s = 0; s + 1 < options.num_states; ++s) {
    std::uniform_int_distribution<int> later(s + 1, options.num_states - 1);
    for (int a = 0; a < options.arcs_per_state; ++a) {
      const int ilabel =
          chance(random) < options.epsilon_rate ? 0 : PoolLabel(options, label(random));
      const int olabel =
          chance(random) < options.epsilon_rate ? 0 : PoolLabel(options, label(random));
      // The first arc keeps the states connected in a chain.
      const int next = a == 0 ? s + 1 : later(random);
      fst.AddArc(s, StdArc(ilabel, olabel, weights[weight(random)], next));
    }
    if (chance(random) < 0.2) fst.SetFinal(s, weights[weight(random)]);
  }
  // Makes the end of the chain final, so at least one final state is reachable; num_states must be
  // at least 1.
  fst.SetFinal(options.num_states - 1, 0.5);
  ArcSort(&fst, ILabelCompare<StdArc>());
  return fst;
}

int RandomLabel(const RandomGrammarOptions& options, std::mt19937* random) {
  // k takes num_labels + 1 values, so the fixed label 7 is returned with chance 1 / (num_labels +
  // 1).
  std::uniform_int_distribution<int> label(0, options.num_labels);
  const int k = label(*random);
  // k == num_labels: a label that no arc carries.
  return k == options.num_labels ? 7 : PoolLabel(options, k);
}

std::vector<int> RandomString(const Fst<StdArc>& grammar,
                              const RandomGrammarOptions& options,
                              bool input_side, std::mt19937* random) {
  std::uniform_real_distribution<double> chance(0, 1);
  std::vector<int> labels;
  for (StdArc::StateId s = grammar.Start(); s != kNoStateId;) {
    const size_t num_arcs = grammar.NumArcs(s);
    // The walk stops at a state with no arcs or, with chance 0.3, at a final state; on an acyclic
    // grammar a dead end is always reached.
    if (num_arcs == 0 ||
        (grammar.Final(s) != StdArc::Weight::Zero() && chance(*random) < 0.3)) {
      break;
    }
    ArcIterator<Fst<StdArc>> aiter(grammar, s);
    aiter.Seek(std::uniform_int_distribution<size_t>(0, num_arcs - 1)(*random));
    const StdArc& arc = aiter.Value();
    const int label = input_side ? arc.ilabel : arc.olabel;
    if (label != 0) {
      labels.push_back(chance(*random) < 0.05 ? RandomLabel(options, random)
                                              : label);
    }
    s = arc.nextstate;
  }
  return labels;
}

VectorFst<StdArc> StringFst(const std::vector<int>& labels) {
  VectorFst<StdArc> fst;
  fst.SetStart(fst.AddState());
  for (const int label : labels) {
    const auto next = fst.AddState();
    // States are numbered from 0 in the order added, so next - 1 is the previous state. An empty
    // list gives a single final start state that accepts only the empty string.
    fst.AddArc(next - 1, StdArc(label, label, 0, next));
  }
  fst.SetFinal(fst.NumStates() - 1, 0);
  return fst;
}

VectorFst<StdArc> CanonicalLanguage(const Fst<StdArc>& fst, bool output_side) {
  VectorFst<StdArc> language(fst);
  Project(&language, output_side ? ProjectType::OUTPUT : ProjectType::INPUT);
  // Removing epsilons before determinizing lets transducers whose languages match but whose
  // epsilons sit differently reduce to the same minimal acceptor.
  RmEpsilon(&language);
  VectorFst<StdArc> canonical;
  Determinize(language, &canonical);
  Minimize(&canonical);
  return canonical;
}

}  // namespace testing
}  // namespace grm_utils
}  // namespace fst
