/*
 * Rewrites an input transducer through named rules held in fsts_, and can return the best output
 * as bytes. A rule is applied by plain composition, by pushdown composition with parenthesis pairs
 * read from a parens rule, or, when an assignments rule is also named, by composition with two
 * stacks. Pushdown results are built lazily and copied out by ExpandBounded, which gives up past
 * kMaxExpandedStates states. RewriteBytes compiles bytes into a string transducer and passes it to
 * RewriteFstToBytes, which rewrites, rejects lattices with a negative-weight cycle, takes the
 * shortest path and prints it as bytes. SortRuleInputLabels replaces each rule not known to be
 * input-sorted with a sorted copy.
 */
#include "engine/common/compat/grammar/abstract_grm_manager.h"

#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fst/arcsort.h>
#include <fst/compose.h>
#include <fst/connect.h>
#include <fst/extensions/mpdt/compose.h>
#include <fst/extensions/pdt/compose.h>
#include <fst/shortest-path.h>
#include <fst/string.h>
#include <fst/vector-fst.h>

#include "base/logging.h"
#include "engine/common/compat/grammar/negative_cycle_check.h"

namespace nlp_grm_language {
namespace {

template <class Arc>
using Parens =
    std::vector<std::pair<typename Arc::Label, typename Arc::Label>>;

// The arcs of `fst` whose labels are both non-zero, as (input, output).
template <class Arc>
Parens<Arc> LabelPairs(const fst::Fst<Arc>& fst) {
  // Pairs come out in state order, then arc order, and that order is the order of parens[i] that
  // StackAssignments follows.
  Parens<Arc> pairs;
  for (fst::StateIterator<fst::Fst<Arc>> siter(fst); !siter.Done();
       siter.Next()) {
    for (fst::ArcIterator<fst::Fst<Arc>> aiter(fst, siter.Value());
         !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      // A pair with an epsilon on either side is not usable as a parenthesis, so it is dropped
      // with a warning instead of failing the rewrite.
      if (arc.ilabel == 0 || arc.olabel == 0) {
        LOG(WARNING) << "Skipping label pair with an epsilon: " << arc.ilabel
                     << " " << arc.olabel;
        continue;
      }
      pairs.emplace_back(arc.ilabel, arc.olabel);
    }
  }
  return pairs;
}

// The stack of each pair's opening parenthesis from the (parenthesis,
// stack) pairs of the assignments rule; false when one has none, or one
// the two stacks of the composition do not have.
template <class Arc>
bool StackAssignments(const Parens<Arc>& parens,
                      const Parens<Arc>& assignment_pairs,
                      std::vector<typename Arc::Label>* assignments) {
  std::unordered_map<typename Arc::Label, typename Arc::Label> stacks;
  // A parenthesis listed twice keeps the stack from its last pair.
  for (const auto& pair : assignment_pairs) stacks[pair.first] = pair.second;
  assignments->clear();
  for (const auto& pair : parens) {
    const auto it = stacks.find(pair.first);
    // The composition has only stacks 1 and 2, so any other number is refused, as is an opening
    // parenthesis with no entry.
    if (it == stacks.end() || it->second < 1 || it->second > 2) {
      LOG(ERROR) << "Parenthesis " << pair.first << " has no valid stack.";
      return false;
    }
    // Parallel to parens: parens {(10, 11)} with assignment pairs {(10, 2)} gives assignments {2}.
    assignments->push_back(it->second);
  }
  return true;
}

// *out becomes the part of the lazy `fst` reachable from its start, unless
// that exceeds `max_states` states: a pushdown expansion, unlike an
// ordinary composition with a string, need not be finite.
template <class Arc>
bool ExpandBounded(const fst::Fst<Arc>& fst, int64_t max_states,
                   fst::MutableFst<Arc>* out) {
  using StateId = typename Arc::StateId;
  // Cleared first, so every failing return leaves *out empty.
  out->DeleteStates();
  const StateId start = fst.Start();
  // No start state yields an empty output, which counts as success unless the lazy composition has
  // set its error property.
  if (start == fst::kNoStateId) return !fst.Properties(fst::kError, false);
  std::unordered_map<StateId, StateId> ids;
  std::deque<StateId> queue;
  // New states get ids in order of discovery and are queued once, so each state of `fst` is
  // expanded at most once.
  auto id_of = [&](StateId s) {
    const auto inserted = ids.emplace(s, out->NumStates());
    if (inserted.second) {
      out->AddState();
      queue.push_back(s);
    }
    return inserted.first->second;
  };
  out->SetStart(id_of(start));
  while (!queue.empty()) {
    // NumStates counts states already discovered, not only expanded ones; with max_states 2, a
    // start with three distinct successors gives 4 after its expansion and stops the loop.
    if (out->NumStates() > max_states) {
      LOG(ERROR) << "Pushdown expansion exceeds " << max_states << " states.";
      out->DeleteStates();
      return false;
    }
    const StateId s = queue.front();
    queue.pop_front();
    // s was entered into ids when it was queued, so this lookup never adds a state.
    const StateId from = ids[s];
    out->SetFinal(from, fst.Final(s));
    for (fst::ArcIterator<fst::Fst<Arc>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      Arc arc = aiter.Value();
      arc.nextstate = id_of(arc.nextstate);
      out->AddArc(from, arc);
    }
  }
  // The lazy composition can set its error bit only while states are expanded, so it is checked
  // after the walk.
  if (fst.Properties(fst::kError, false)) {
    out->DeleteStates();
    return false;
  }
  // Drops expanded states from which no final state can be reached.
  fst::Connect(out);
  return true;
}

}  // namespace

template <class Arc>
const fst::Fst<Arc>* AbstractGrmManager<Arc>::GetFst(
    const std::string& name) const {
  const auto it = fsts_.find(name);
  // Null for an unknown name; the manager keeps ownership of what it returns.
  return it == fsts_.end() ? nullptr : it->second.get();
}

template <class Arc>
std::unique_ptr<fst::Fst<Arc>> AbstractGrmManager<Arc>::GetFstCopy(
    const std::string& name) const {
  const fst::Fst<Arc>* rule = GetFst(name);
  // Copy(true) asks the library for a copy that can be used apart from the rule it copies.
  return std::unique_ptr<fst::Fst<Arc>>(rule ? rule->Copy(true) : nullptr);
}

template <class Arc>
bool AbstractGrmManager<Arc>::Rewrite(
    const std::string& rule, const fst::Fst<Arc>& input,
    fst::MutableFst<Arc>* output, const std::string& pdt_parens_rule,
    const std::string& mpdt_assignments_rule) const {
  // Every named rule is looked up before any composition, so a missing one fails with nothing
  // written to *output.
  const std::unique_ptr<fst::Fst<Arc>> rule_fst = GetFstCopy(rule);
  if (rule_fst == nullptr) {
    LOG(ERROR) << "Rule " << rule << " not found.";
    return false;
  }
  std::unique_ptr<fst::Fst<Arc>> parens_fst;
  if (!pdt_parens_rule.empty()) {
    parens_fst = GetFstCopy(pdt_parens_rule);
    if (parens_fst == nullptr) {
      LOG(ERROR) << "PDT parentheses rule " << pdt_parens_rule
                 << " not found.";
      return false;
    }
  }
  std::unique_ptr<fst::Fst<Arc>> assignments_fst;
  if (!mpdt_assignments_rule.empty()) {
    assignments_fst = GetFstCopy(mpdt_assignments_rule);
    if (assignments_fst == nullptr) {
      LOG(ERROR) << "MPDT assignments rule " << mpdt_assignments_rule
                 << " not found.";
      return false;
    }
  }
  // Without a parens rule, an assignments rule is fetched but not used.
  if (parens_fst == nullptr) {
    // The true argument connects the result; the filter is the library's alternating sequence
    // filter.
    fst::Compose(input, *rule_fst, output,
                 fst::ComposeOptions(true, fst::ALT_SEQUENCE_FILTER));
    return true;
  }
  const Parens<Arc> parens = LabelPairs(*parens_fst);
  // The parentheses are expanded and taken out of the result, so *output holds no parenthesis
  // labels.
  constexpr bool kExpand = true;
  constexpr bool kKeepParens = false;
  if (assignments_fst == nullptr) {
    fst::PdtComposeFstOptions<Arc, false> options(input, *rule_fst, parens,
                                                  kExpand, kKeepParens);
    options.gc_limit = 0;
    return ExpandBounded(fst::ComposeFst<Arc>(input, *rule_fst, options),
                         kMaxExpandedStates, output);
  }
  std::vector<typename Arc::Label> assignments;
  // Assignments are built from the same pairs order as parens; a parenthesis without a valid stack
  // fails the rewrite before any composition.
  if (!StackAssignments<Arc>(parens, LabelPairs(*assignments_fst),
                             &assignments)) {
    return false;
  }
  fst::MPdtComposeFstOptions<Arc, false> options(
      input, *rule_fst, parens, assignments, kExpand, kKeepParens);
  options.gc_limit = 0;
  return ExpandBounded(fst::ComposeFst<Arc>(input, *rule_fst, options),
                       kMaxExpandedStates, output);
}

template <class Arc>
bool AbstractGrmManager<Arc>::RewriteFstToBytes(
    const std::string& rule, const fst::Fst<Arc>& input, std::string* output,
    const std::string& pdt_parens_rule,
    const std::string& mpdt_assignments_rule) const {
  fst::VectorFst<Arc> lattice;
  if (!Rewrite(rule, input, &lattice, pdt_parens_rule,
               mpdt_assignments_rule)) {
    return false;
  }
  // Checked before ShortestPath, which has no best path to give under the tropical semiring when a
  // negative-weight cycle can be repeated.
  if (speech::lyrra::compat::NegativeArcOnCycle(lattice)) {
    LOG(ERROR) << "Rewrite through rule " << rule
               << " has a cycle of negative weight.";
    return false;
  }
  fst::VectorFst<Arc> path;
  fst::ShortestPath(lattice, &path);
  // Each arc label on the best path is printed as one byte.
  const fst::StringPrinter<Arc> printer(fst::TokenType::BYTE);
  return printer(path, output);
}

template <class Arc>
bool AbstractGrmManager<Arc>::RewriteBytes(
    const std::string& rule, const std::string& input, std::string* output,
    const std::string& pdt_parens_rule,
    const std::string& mpdt_assignments_rule) const {
  // Each byte of the input becomes one arc label of a linear transducer.
  const fst::StringCompiler<Arc> compiler(fst::TokenType::BYTE);
  fst::VectorFst<Arc> input_fst;
  if (!compiler(input, &input_fst)) return false;
  return RewriteFstToBytes(rule, input_fst, output, pdt_parens_rule,
                           mpdt_assignments_rule);
}

template <class Arc>
void AbstractGrmManager<Arc>::SortRuleInputLabels() {
  for (auto& entry : fsts_) {
    // The second argument false asks only for properties already known, so a rule whose sorting is
    // unknown is sorted as well.
    if (entry.second->Properties(fst::kILabelSorted, false)) continue;
    VLOG(1) << "Updating FST " << entry.second.get()
            << " with input label sorted version.";
    // Copied into a VectorFst because ArcSort needs a mutable transducer and a loaded rule may be
    // of an immutable type.
    auto sorted = std::make_unique<fst::VectorFst<Arc>>(*entry.second);
    fst::ArcSort(sorted.get(), fst::ILabelCompare<Arc>());
    entry.second = std::move(sorted);
  }
}

// Only StdArc is instantiated here, so the methods above exist for that arc type alone.
template class AbstractGrmManager<fst::StdArc>;

}  // namespace nlp_grm_language
