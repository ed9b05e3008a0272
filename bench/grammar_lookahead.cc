// Look-ahead composition of 1000 strings with a 10k-state grammar: the
// grammar types (compact, and expanded as the tokenizer uses them) beside
// the transducer library's own label look-ahead types.

#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/compose.h>
#include <fst/matcher-fst.h>
#include <fst/vector-fst.h>

#include "engine/common/grammar_utilities/grammar_fst_types.h"
#include "engine/common/grammar_utilities/look_ahead_dispatch.h"
#include "engine/common/grammar_utilities/testing/random_grammar.h"

namespace fst {
namespace {

using grm_utils::testing::RandomGrammarOptions;

constexpr int kStrings = 1000;

struct Setup {
  explicit Setup(bool input_side) {
    RandomGrammarOptions options;
    options.num_states = 10000;
    options.arcs_per_state = 4;
    options.num_labels = 200;
    grammar = grm_utils::testing::RandomGrammar(options);
    std::mt19937 random(3);
    for (int i = 0; i < kStrings; ++i) {
      strings.push_back(grm_utils::testing::StringFst(
          grm_utils::testing::RandomString(grammar, options, input_side,
                                           &random)));
    }
  }
  VectorFst<StdArc> grammar;
  std::vector<VectorFst<StdArc>> strings;
};

const Setup& InputSide() {
  static const Setup* const setup = new Setup(true);
  return *setup;
}

const Setup& OutputSide() {
  static const Setup* const setup = new Setup(false);
  return *setup;
}

// Relabels each string with `relabel` and composes it with `grammar` on
// the grammar's look-ahead side.
template <class Relabel>
void ComposeAll(benchmark::State& state, const Setup& setup,
                const Fst<StdArc>& grammar, bool input_side,
                Relabel relabel) {
  size_t states = 0;
  for (auto _ : state) {
    for (const VectorFst<StdArc>& string : setup.strings) {
      VectorFst<StdArc> relabelled(string);
      relabel(&relabelled);
      VectorFst<StdArc> composed;
      if (input_side) {
        Compose(relabelled, grammar, &composed);
      } else {
        Compose(grammar, relabelled, &composed);
      }
      states += composed.NumStates();
    }
  }
  benchmark::DoNotOptimize(states);
  state.SetItemsProcessed(state.iterations() * kStrings);
}

void BM_Grammar(benchmark::State& state, bool input_side, bool expanded) {
  const Setup& setup = input_side ? InputSide() : OutputSide();
  std::unique_ptr<Fst<StdArc>> compact(Convert(
      setup.grammar,
      input_side
          ? "compact_low_order_label_densifying_1124_shrunk_array_ilabel_lookahead"
          : "compact_low_order_label_densifying_1124_shrunk_array_olabel_lookahead"));
  std::unique_ptr<Fst<StdArc>> matcher_fst(
      grm_utils::MakeLookAheadMatcherFst(*compact));
  const Fst<StdArc>& grammar = expanded ? *matcher_fst : *compact;
  ComposeAll(state, setup, grammar, input_side, [&](MutableFst<StdArc>* fst) {
    grm_utils::RelabelForLookAhead(grammar, fst);
  });
}

template <class LookAheadFst>
void Library(benchmark::State& state, bool input_side) {
  const Setup& setup = input_side ? InputSide() : OutputSide();
  const LookAheadFst grammar(setup.grammar);
  ComposeAll(state, setup, grammar, input_side, [&](MutableFst<StdArc>* fst) {
    LabelLookAheadRelabeler<StdArc>::Relabel(fst, grammar, !input_side);
  });
}

void BM_Library(benchmark::State& state, bool input_side) {
  if (input_side) {
    Library<StdILabelLookAheadFst>(state, true);
  } else {
    Library<StdOLabelLookAheadFst>(state, false);
  }
}

BENCHMARK_CAPTURE(BM_Grammar, ilabel_compact_1124, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grammar, ilabel_expanded_1124, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, ilabel_library, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grammar, olabel_compact_1124, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grammar, olabel_expanded_1124, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, olabel_library, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fst
