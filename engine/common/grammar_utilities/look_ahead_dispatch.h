// Acting on a look-ahead grammar known only as an Fst<StdArc>, by its type
// name (one of the ten of look_ahead_fst.h):
//
//   std::unique_ptr<fst::StdFst> grammar = ...;  // read by name
//   std::unique_ptr<fst::StdFst> matcher_fst(
//       fst::grm_utils::MakeLookAheadMatcherFst(*grammar));
//   ...
//   fst::grm_utils::RelabelForLookAhead(*matcher_fst, &input);
//   fst::ComposeFst<fst::StdArc> composed(input, *matcher_fst);
//
// The expanded transducer (AlterMatcherFst) is a constant transducer with
// the same states and arcs and the same type name, sharing the grammar's
// reachability data, so it outlives the grammar and relabels as it does.
// Neither function takes a lock: a grammar, its expanded copy and their
// data are used by one thread at a time.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_LOOK_AHEAD_DISPATCH_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_LOOK_AHEAD_DISPATCH_H_

#include <fst/const-fst.h>
#include <fst/fst.h>
#include <fst/matcher-fst.h>
#include <fst/mutable-fst.h>

#include "engine/common/grammar_utilities/grammar_fst_types.h"

namespace fst {
namespace grm_utils {

// Relabels `fst` into the label space of the look-ahead grammar
// `lookahead_fst`, so that the two compose with look-ahead: the output
// labels for an input-side grammar (the right operand), the input labels
// for an output-side one (the left operand). Epsilon stays 0; a label the
// grammar's map does not know gets an index above every index of the map,
// the same for equal labels within one call. The grammar's map is not
// changed, so unknown labels never accumulate. `fst` ends sorted on the
// relabelled side, that side's symbol table removed. Returns false and
// leaves `fst` untouched when `lookahead_fst` is not a look-ahead grammar.
bool RelabelForLookAhead(const Fst<StdArc>& lookahead_fst,
                         MutableFst<StdArc>* fst);

// A new constant matcher transducer equal to the look-ahead grammar `fst`
// (owned by the caller), or null when `fst` is not a look-ahead grammar.
Fst<StdArc>* MakeLookAheadMatcherFst(const Fst<StdArc>& fst);

namespace internal {

// The expanded counterpart of a look-ahead type: a constant transducer
// with the library's standard look-ahead flags over the shared data; it is
// built with an existing add-on and never recomputes or relabels anything.
template <class T, uint32 flags, const char* Name>
using AlterMatcherFst = MatcherFst<
    ConstFst<StdArc, uint32>,
    GrammarLookAheadMatcher<ConstFst<StdArc, uint32>, flags, T>, Name,
    NullMatcherFstInit<
        GrammarLookAheadMatcher<ConstFst<StdArc, uint32>, flags, T>>,
    ReachableDataPair<T>>;

constexpr uint32 kStdILabelLookAheadFlags =
    kILabelLookAheadFlags & ~kLookAheadKeepRelabelData;  // 1744
constexpr uint32 kStdOLabelLookAheadFlags =
    kOLabelLookAheadFlags & ~kLookAheadKeepRelabelData;  // 1760

template <class I, class O>
using ILabelAlterMatcherFst = AlterMatcherFst<
    I, kStdILabelLookAheadFlags,
    LookAheadCompactFstHelper<GrammarCompactFst<I, O>>::ilabel_lookahead_name>;

template <class I, class O>
using OLabelAlterMatcherFst = AlterMatcherFst<
    O, kStdOLabelLookAheadFlags,
    LookAheadCompactFstHelper<GrammarCompactFst<I, O>>::olabel_lookahead_name>;

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_LOOK_AHEAD_DISPATCH_H_
