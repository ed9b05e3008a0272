#include "engine/common/grammar_utilities/grammar_sorted_matcher.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fst/arcsort.h>
#include <fst/equal.h>
#include <fst/matcher.h>
#include <fst/vector-fst.h>
#include <gtest/gtest.h>

#include "engine/common/grammar_utilities/grammar_compact_fst.h"
#include "engine/common/grammar_utilities/testing/random_grammar.h"

namespace fst {
namespace grm_utils {
namespace {

using Compact = GrammarCompactFst<uint8, uint8>;
using internal::GrammarSortedMatcher;

// What a matcher gives for one label: Find's result and the arcs it then
// walks, or the position a lower bound leaves.
template <class M>
std::string Walk(M* matcher, StdArc::Label label, bool lower_bound) {
  std::string out;
  if (lower_bound) {
    matcher->LowerBound(label);
    out = "at " + std::to_string(matcher->Position());
  } else {
    out = matcher->Find(label) ? "found:" : "none:";
  }
  for (; !matcher->Done(); matcher->Next()) {
    const StdArc& arc = matcher->Value();
    // Weights in hexadecimal, so that they are compared bit for bit.
    char weight[32];
    std::snprintf(weight, sizeof(weight), "%a", arc.weight.Value());
    out += " " + std::to_string(arc.ilabel) + "/" + std::to_string(arc.olabel) +
           "/" + weight + "/" + std::to_string(arc.nextstate);
    // A lower bound walks to the end; a few arcs show where it stands.
    if (lower_bound && out.size() > 200) break;
  }
  return out;
}

// Every state of `fst`, every label of its pool and some outside it, after
// the states in turn and out of order: the grammar matcher answers as the
// library's sorted matcher over the same compact transducer.
void ExpectSameAsSortedMatcher(const VectorFst<StdArc>& fst,
                               MatchType match_type,
                               const std::vector<StdArc::Label>& labels) {
  const Compact compact(fst);
  ASSERT_FALSE(compact.Properties(kError, false));
  ASSERT_TRUE(Equal(fst, compact));
  SortedMatcher<Compact> theirs(compact, match_type);
  GrammarSortedMatcher<Compact> ours(compact, match_type);
  ASSERT_EQ(theirs.Type(false), ours.Type(false));
  const StdArc::StateId n = fst.NumStates();
  for (StdArc::StateId k = 0; k < 2 * n; ++k) {
    // The first pass in order, the second jumping about.
    const StdArc::StateId s = k < n ? k : (k * 7919) % n;
    const StdArc::StateId other = (s + 1) % n;
    theirs.SetState(s);
    ours.SetState(s);
    ASSERT_EQ(theirs.Final(other), ours.Final(other)) << other;
    ASSERT_EQ(theirs.Priority(other), ours.Priority(other)) << other;
    ASSERT_EQ(theirs.Final(s), ours.Final(s)) << s;
    ASSERT_EQ(theirs.Priority(s), ours.Priority(s)) << s;
    for (const StdArc::Label label : labels) {
      for (const bool lower_bound : {false, true}) {
        ASSERT_EQ(Walk(&theirs, label, lower_bound),
                  Walk(&ours, label, lower_bound))
            << "state " << s << " label " << label << " lower bound "
            << lower_bound;
      }
    }
  }
  // Copies start afresh and answer alike.
  std::unique_ptr<GrammarSortedMatcher<Compact>> copy(ours.Copy());
  copy->SetState(0);
  theirs.SetState(0);
  EXPECT_EQ(Walk(&theirs, labels.back(), false), Walk(copy.get(), labels.back(), false));
}

TEST(GrammarSortedMatcherTest, AnswersAsTheSortedMatcher) {
  // Out-degrees 3 (states decoded whole), 40 (read through cursors) and
  // 90 (beyond the labels the matcher keeps), epsilons on both sides.
  for (const int arcs_per_state : {3, 40, 90}) {
    testing::RandomGrammarOptions options;
    options.num_states = 30;
    options.arcs_per_state = arcs_per_state;
    options.num_labels = 20;
    options.epsilon_rate = 0.2;
    options.seed = arcs_per_state;
    const VectorFst<StdArc> by_input = testing::RandomGrammar(options);
    VectorFst<StdArc> by_output(by_input);
    ArcSort(&by_output, OLabelCompare<StdArc>());
    // kNoLabel, epsilon, labels below, between and above the pool's.
    std::vector<StdArc::Label> labels = {kNoLabel, 0, 1, 7, 999};
    for (int k = 0; k < options.num_labels; ++k) {
      labels.push_back(options.label_base + 37 * k);
      labels.push_back(options.label_base + 37 * k + 1);
    }
    SCOPED_TRACE(arcs_per_state);
    ExpectSameAsSortedMatcher(by_input, MATCH_INPUT, labels);
    ExpectSameAsSortedMatcher(by_output, MATCH_OUTPUT, labels);
  }
}

}  // namespace
}  // namespace grm_utils
}  // namespace fst
