// Look-ahead composition of 1000 strings with a grammar: the grammar types
// (compact, and expanded as the tokenizer uses them) beside the transducer
// library's own label look-ahead types. Two cases: a 10k-state grammar
// with the strings of random paths, and a 50k-state grammar with strings
// of 20 to 40 labels, whose compositions are long enough to measure the
// look-ahead rather than the set-up. Before timing, each benchmark checks
// that its first compositions give the library's languages.

#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/compose.h>
#include <fst/equal.h>
#include <fst/matcher-fst.h>
#include <fst/vector-fst.h>

#include "engine/common/grammar_utilities/grammar_fst_types.h"
#include "engine/common/grammar_utilities/look_ahead_dispatch.h"
#include "engine/common/grammar_utilities/testing/random_grammar.h"

namespace fst {
namespace {

using grm_utils::testing::RandomGrammarOptions;

constexpr int kStrings = 1000;
constexpr int kCheckedStrings = 20;

struct Setup {
  Setup(bool input_side, int num_states, size_t min_length,
        size_t max_length) {
    RandomGrammarOptions options;
    options.num_states = num_states;
    options.arcs_per_state = 4;
    options.num_labels = 200;
    grammar = grm_utils::testing::RandomGrammar(options);
    std::mt19937 random(3);
    // Paths of other lengths are drawn again, a bounded number of times;
    // with a length asked for, so are strings the grammar does not accept.
    for (int tries = 0; strings.size() < kStrings && tries < 1000 * kStrings;
         ++tries) {
      const std::vector<int> labels = grm_utils::testing::RandomString(
          grammar, options, input_side, &random);
      if (labels.size() < min_length || labels.size() > max_length) continue;
      VectorFst<StdArc> string = grm_utils::testing::StringFst(labels);
      if (min_length > 0) {
        VectorFst<StdArc> composed;
        if (input_side) {
          Compose(string, grammar, &composed);
        } else {
          Compose(grammar, string, &composed);
        }
        if (composed.Start() == kNoStateId) continue;
      }
      strings.push_back(std::move(string));
    }
  }
  VectorFst<StdArc> grammar;
  std::vector<VectorFst<StdArc>> strings;
};

const Setup& GetSetup(bool input_side, bool large) {
  static const Setup* const setups[2][2] = {
      {new Setup(false, 10000, 0, ~size_t{0}), new Setup(false, 50000, 20, 40)},
      {new Setup(true, 10000, 0, ~size_t{0}), new Setup(true, 50000, 20, 40)}};
  return *setups[input_side][large];
}

// Composes string i, relabelled with `relabel`, with `grammar` on the
// grammar's look-ahead side.
template <class Relabel>
VectorFst<StdArc> ComposeOne(const Setup& setup, size_t i,
                             const Fst<StdArc>& grammar, bool input_side,
                             Relabel relabel) {
  VectorFst<StdArc> relabelled(setup.strings[i]);
  relabel(&relabelled);
  VectorFst<StdArc> composed;
  if (input_side) {
    Compose(relabelled, grammar, &composed);
  } else {
    Compose(grammar, relabelled, &composed);
  }
  return composed;
}

// The library's look-ahead type of a setup's grammar, made once.
template <class LookAheadFst>
const LookAheadFst& LibraryGrammar(const Setup& setup) {
  static auto* const grammars =
      new std::map<const Setup*, std::unique_ptr<const LookAheadFst>>;
  std::unique_ptr<const LookAheadFst>& grammar = (*grammars)[&setup];
  if (grammar == nullptr) grammar.reset(new LookAheadFst(setup.grammar));
  return *grammar;
}

template <class LookAheadFst>
VectorFst<StdArc> LibraryComposeOne(const Setup& setup, size_t i,
                                    bool input_side) {
  const LookAheadFst& grammar = LibraryGrammar<LookAheadFst>(setup);
  return ComposeOne(setup, i, grammar, input_side,
                    [&](MutableFst<StdArc>* fst) {
                      LabelLookAheadRelabeler<StdArc>::Relabel(fst, grammar,
                                                               !input_side);
                    });
}

// Whether the first compositions through `grammar` have the languages, on
// both sides, of the library's.
template <class Relabel>
bool AgreesWithLibrary(const Setup& setup, const Fst<StdArc>& grammar,
                       bool input_side, Relabel relabel) {
  using grm_utils::testing::CanonicalLanguage;
  for (size_t i = 0; i < setup.strings.size() && i < kCheckedStrings; ++i) {
    const VectorFst<StdArc> ours =
        ComposeOne(setup, i, grammar, input_side, relabel);
    const VectorFst<StdArc> theirs =
        input_side ? LibraryComposeOne<StdILabelLookAheadFst>(setup, i, true)
                   : LibraryComposeOne<StdOLabelLookAheadFst>(setup, i, false);
    for (const bool output_side : {false, true}) {
      if (!Equal(CanonicalLanguage(ours, output_side),
                 CanonicalLanguage(theirs, output_side), 1e-3)) {
        return false;
      }
    }
  }
  return true;
}

// Composes every string as ComposeOne does, once per iteration.
template <class Relabel>
void ComposeAll(benchmark::State& state, const Setup& setup,
                const Fst<StdArc>& grammar, bool input_side,
                Relabel relabel) {
  if (!AgreesWithLibrary(setup, grammar, input_side, relabel)) {
    state.SkipWithError("compositions differ from the library's");
    return;
  }
  size_t states = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < setup.strings.size(); ++i) {
      states += ComposeOne(setup, i, grammar, input_side, relabel).NumStates();
    }
  }
  benchmark::DoNotOptimize(states);
  state.SetItemsProcessed(state.iterations() * setup.strings.size());
  state.counters["strings"] = setup.strings.size();
  state.counters["states_per_string"] =
      static_cast<double>(states) /
      (state.iterations() * setup.strings.size());
}

void BM_Grammar(benchmark::State& state, bool input_side, bool expanded,
                bool large) {
  const Setup& setup = GetSetup(input_side, large);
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
void Library(benchmark::State& state, bool input_side, bool large) {
  const Setup& setup = GetSetup(input_side, large);
  const LookAheadFst& grammar = LibraryGrammar<LookAheadFst>(setup);
  ComposeAll(state, setup, grammar, input_side, [&](MutableFst<StdArc>* fst) {
    LabelLookAheadRelabeler<StdArc>::Relabel(fst, grammar, !input_side);
  });
}

void BM_Library(benchmark::State& state, bool input_side, bool large) {
  if (input_side) {
    Library<StdILabelLookAheadFst>(state, true, large);
  } else {
    Library<StdOLabelLookAheadFst>(state, false, large);
  }
}

#define LOOK_AHEAD_BENCHMARKS(side, input_side, large, suffix)              \
  BENCHMARK_CAPTURE(BM_Grammar, side##_compact_1124##suffix, input_side,   \
                    false, large)                                          \
      ->Unit(benchmark::kMillisecond);                                     \
  BENCHMARK_CAPTURE(BM_Grammar, side##_expanded_1124##suffix, input_side,  \
                    true, large)                                           \
      ->Unit(benchmark::kMillisecond);                                     \
  BENCHMARK_CAPTURE(BM_Library, side##_library##suffix, input_side, large) \
      ->Unit(benchmark::kMillisecond)

LOOK_AHEAD_BENCHMARKS(ilabel, true, false, );
LOOK_AHEAD_BENCHMARKS(olabel, false, false, );
LOOK_AHEAD_BENCHMARKS(ilabel, true, true, _50k);
LOOK_AHEAD_BENCHMARKS(olabel, false, true, _50k);

}  // namespace
}  // namespace fst
