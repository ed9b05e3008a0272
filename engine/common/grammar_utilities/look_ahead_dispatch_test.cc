#include "engine/common/grammar_utilities/look_ahead_dispatch.h"

#include <memory>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>
#include <string>

#include <fst/equal.h>
#include <fst/vector-fst.h>
#include <gtest/gtest.h>

#include "engine/common/grammar_utilities/testing/random_grammar.h"

namespace fst {
namespace grm_utils {
namespace {

using testing::RandomGrammar;
using testing::RandomGrammarOptions;

const char kILabel1124[] =
    "compact_low_order_label_densifying_1124_shrunk_array_ilabel_lookahead";
const char kOLabel2124[] =
    "compact_low_order_label_densifying_2124_shrunk_array_olabel_lookahead";

std::unique_ptr<Fst<StdArc>> Grammar(const std::string& type) {
  return std::unique_ptr<Fst<StdArc>>(Convert(RandomGrammar({}), type));
}

// A chain with one arc per state, labelled from `arcs`, both symbol tables
// set.
VectorFst<StdArc> Chain(const std::vector<std::pair<int, int>>& arcs) {
  VectorFst<StdArc> fst;
  fst.SetStart(fst.AddState());
  for (const auto& labels : arcs) {
    const auto next = fst.AddState();
    fst.AddArc(next - 1, StdArc(labels.first, labels.second, 0, next));
  }
  fst.SetFinal(fst.NumStates() - 1, 0);
  SymbolTable symbols("labels");
  fst.SetInputSymbols(&symbols);
  fst.SetOutputSymbols(&symbols);
  return fst;
}

// Labels 1000 + 37k as in the grammars, 7 and 8 unknown to them, and
// epsilons, on both sides.
VectorFst<StdArc> Target() {
  return Chain({{1000, 7}, {7, 1037}, {0, 8}, {8, 0}, {1074, 7}});
}

// The labels of one side of every arc, in state and arc order.
std::vector<int> SideLabels(const Fst<StdArc>& fst, bool input_side) {
  std::vector<int> labels;
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      labels.push_back(input_side ? aiter.Value().ilabel
                                  : aiter.Value().olabel);
    }
  }
  return labels;
}

TEST(LookAheadDispatchTest, OtherTypesAreLeftAlone) {
  const VectorFst<StdArc> vector_fst = RandomGrammar({});
  const std::unique_ptr<Fst<StdArc>> plain =
      Grammar("compact_low_order_label_densifying_1124_shrunk_array");
  const std::vector<const Fst<StdArc>*> fsts = {&vector_fst, plain.get()};
  for (const Fst<StdArc>* fst : fsts) {
    VectorFst<StdArc> target = Target();
    EXPECT_FALSE(RelabelForLookAhead(*fst, &target));
    EXPECT_TRUE(Equal(target, Target()));
    EXPECT_EQ(MakeLookAheadMatcherFst(*fst), nullptr);
  }
}

// An input-side grammar relabels the target's output side, an output-side
// one its input side. Epsilons stay; known labels get their indices, the
// same in every call; unknown labels get indices above them, equal for
// equal labels within a call, and are not kept in the grammar's map.
TEST(LookAheadDispatchTest, RelabelsOnlyTheSideTheGrammarMatches) {
  for (const bool input_side_grammar : {true, false}) {
    const std::unique_ptr<Fst<StdArc>> grammar =
        Grammar(input_side_grammar ? kILabel1124 : kOLabel2124);
    const bool relabel_input = !input_side_grammar;
    VectorFst<StdArc> target = Target();
    ASSERT_TRUE(RelabelForLookAhead(*grammar, &target));
    EXPECT_EQ(SideLabels(target, !relabel_input),
              SideLabels(Target(), !relabel_input));
    EXPECT_TRUE(
        target.Properties(relabel_input ? kILabelSorted : kOLabelSorted, true));
    EXPECT_EQ(relabel_input ? target.InputSymbols() : target.OutputSymbols(),
              nullptr);
    EXPECT_NE(relabel_input ? target.OutputSymbols() : target.InputSymbols(),
              nullptr);

    // Relabelled labels by the position of their arcs in Target().
    const std::vector<int> original = SideLabels(Target(), relabel_input);
    const std::vector<int> relabelled = SideLabels(target, relabel_input);
    std::map<int, int> index;
    for (size_t i = 0; i < original.size(); ++i) {
      const auto inserted = index.emplace(original[i], relabelled[i]);
      EXPECT_EQ(inserted.first->second, relabelled[i]) << original[i];
    }
    EXPECT_EQ(index[0], 0);
    int largest_known = 0;
    for (const int known : {1000, 1037, 1074}) {
      if (index.count(known)) largest_known = std::max(largest_known, index[known]);
    }
    EXPECT_GT(largest_known, 0);
    EXPECT_GT(index[7], largest_known);
    EXPECT_GT(index[8], largest_known);
    EXPECT_NE(index[7], index[8]);

    // A call that meets 9 first does not change what 7 becomes later.
    VectorFst<StdArc> nine = Chain({{9, 9}});
    ASSERT_TRUE(RelabelForLookAhead(*grammar, &nine));
    VectorFst<StdArc> again = Target();
    ASSERT_TRUE(RelabelForLookAhead(*grammar, &again));
    EXPECT_TRUE(Equal(again, target));
  }
}

TEST(LookAheadDispatchTest, ExpandedGrammarMatchesAndOutlivesTheCompactOne) {
  std::unique_ptr<Fst<StdArc>> compact = Grammar(kOLabel2124);
  std::unique_ptr<Fst<StdArc>> expanded(MakeLookAheadMatcherFst(*compact));
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(expanded->Type(), kOLabel2124);
  EXPECT_TRUE(Equal(*compact, *expanded));
  VectorFst<StdArc> by_compact = Target();
  RelabelForLookAhead(*compact, &by_compact);
  const VectorFst<StdArc> copy(*compact);
  compact.reset();
  VectorFst<StdArc> by_expanded = Target();
  ASSERT_TRUE(RelabelForLookAhead(*expanded, &by_expanded));
  EXPECT_TRUE(Equal(by_compact, by_expanded));
  EXPECT_TRUE(Equal(copy, *expanded));
  // An expanded grammar expands again.
  std::unique_ptr<Fst<StdArc>> again(MakeLookAheadMatcherFst(*expanded));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Equal(copy, *again));
}

}  // namespace
}  // namespace grm_utils
}  // namespace fst
