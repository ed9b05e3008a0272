// The label-densifying compact transducers of the grammars: a
// LabelDensifyingCompactor over one of two stores, for five width pairs.
//
//   "compact_low_order_label_densifying_<widths>"               the
//       library's default store (offsets, then an array of elements)
//   "compact_low_order_label_densifying_<widths>_shrunk_array"  five
//       compressed columns (ShrunkArrayFstData)
//
// with <widths> one of 1124, 1224, 2124, 2224, 4424 (byte widths of input
// index, output index, weight and next state). The shrunk-array ones are
// also the transducers inside the look-ahead types (look_ahead_fst.h).
//
// Converting a transducer to one of these types (its constructor from any
// transducer, the registry's converter) takes each side's label table from
// the labels that occur on that side. A transducer with more distinct
// labels on a side than the width allows, or with next states that do not
// fit, gives a transducer with the error property after the lines
// "Incompatible input label ..." (or output label, target state id) and
// "CompactFstImpl: Input Fst incompatible with compactor", never an end of
// the process.
//
// Reading bounds every count by the bytes the stream holds, checks the
// store's structure, every stored label index against its table and that
// a transducer with states has a start state, and fails (null, error
// lines) on anything a damaged file can hold.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_COMPACT_FST_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_COMPACT_FST_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <set>

#include <fst/compact-fst.h>
#include <fst/fst.h>

#include "engine/common/compat/shrunk_array_fst_data.h"
#include "engine/common/grammar_utilities/grammar_arc_state.h"
#include "engine/common/grammar_utilities/label_densifying_compactor.h"

namespace fst {

// The labels that occur on the input and the output side of `fst`'s arcs.
void CollectLabels(const Fst<StdArc>& fst, std::set<StdArc::Label>* ilabels,
                   std::set<StdArc::Label>* olabels);

namespace grm_utils {

template <class I, class O>
using GrammarCompactor = LabelDensifyingCompactor<StdArc, I, O, uint16, uint32>;

template <class I, class O>
using GrammarElement = typename GrammarCompactor<I, O>::Element;

template <class I, class O>
using GrammarShrunkArrayStore = ShrunkArrayFstData<GrammarElement<I, O>, uint32>;

template <class I, class O>
using GrammarDefaultStore = CompactArcStore<GrammarElement<I, O>, uint32>;

// The grammar compact transducer of a width pair: the shrunk-array store.
template <class I, class O>
using GrammarCompactFst =
    CompactArcFst<StdArc, GrammarCompactor<I, O>, uint32,
                  GrammarShrunkArrayStore<I, O>>;

// The same over the library's default store.
template <class I, class O>
using GrammarDefaultStoreFst =
    CompactArcFst<StdArc, GrammarCompactor<I, O>, uint32,
                  GrammarDefaultStore<I, O>>;

}  // namespace grm_utils

// The grammar types over the shrunk-array store read their states through
// GrammarArcState (grammar_arc_state.h), which decodes a state's elements
// only when an arc is read.
#define GRAMMAR_ARC_STATE_SPECIALIZATION(I, O)                          \
  template <>                                                           \
  class CompactArcState<grm_utils::GrammarCompactor<I, O>, uint32,      \
                        grm_utils::GrammarShrunkArrayStore<I, O>>       \
      : public grm_utils::internal::GrammarArcState<                    \
            grm_utils::GrammarCompactor<I, O>> {                        \
   public:                                                              \
    using grm_utils::internal::GrammarArcState<                         \
        grm_utils::GrammarCompactor<I, O>>::GrammarArcState;            \
  };

GRAMMAR_ARC_STATE_SPECIALIZATION(uint8, uint8)
GRAMMAR_ARC_STATE_SPECIALIZATION(uint8, uint16)
GRAMMAR_ARC_STATE_SPECIALIZATION(uint16, uint8)
GRAMMAR_ARC_STATE_SPECIALIZATION(uint16, uint16)
GRAMMAR_ARC_STATE_SPECIALIZATION(uint32, uint32)

#undef GRAMMAR_ARC_STATE_SPECIALIZATION

// The library builds a compact transducer's store from the arc compactor it
// is given, compacting every arc, before it asks whether the transducer
// fits. For the grammar compactors these constructors first give a
// compactor without label maps the labels of `fst`, and then build the
// store only when every arc fits, leaving it empty otherwise for the
// library to refuse the transducer.
//
// The compactor readers read the compactor section and the store and then
// check every stored label index against the tables; the default store's
// reader bounds its counts by the stream and checks the store's structure.
#define GRAMMAR_COMPACT_FST_SPECIALIZATIONS(I, O)                            \
  template <>                                                                \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,             \
                      grm_utils::GrammarShrunkArrayStore<I, O>>::            \
      CompactArcCompactor(                                                   \
          const Fst<StdArc>& fst,                                            \
          std::shared_ptr<grm_utils::GrammarCompactor<I, O>> arc_compactor); \
  template <>                                                                \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,             \
                      grm_utils::GrammarDefaultStore<I, O>>::                \
      CompactArcCompactor(                                                   \
          const Fst<StdArc>& fst,                                            \
          std::shared_ptr<grm_utils::GrammarCompactor<I, O>> arc_compactor); \
  template <>                                                                \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,             \
                      grm_utils::GrammarShrunkArrayStore<I, O>>*             \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,             \
                      grm_utils::GrammarShrunkArrayStore<I, O>>::Read(       \
      std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr); \
  template <>                                                                \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,             \
                      grm_utils::GrammarDefaultStore<I, O>>*                 \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,             \
                      grm_utils::GrammarDefaultStore<I, O>>::Read(           \
      std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr); \
  template <>                                                                \
  template <>                                                                \
  grm_utils::GrammarDefaultStore<I, O>*                                      \
  grm_utils::GrammarDefaultStore<I, O>::Read<                                \
      grm_utils::GrammarCompactor<I, O>>(                                    \
      std::istream & strm, const FstReadOptions& opts, const FstHeader& hdr, \
      const grm_utils::GrammarCompactor<I, O>& arc_compactor);

GRAMMAR_COMPACT_FST_SPECIALIZATIONS(uint8, uint8)
GRAMMAR_COMPACT_FST_SPECIALIZATIONS(uint8, uint16)
GRAMMAR_COMPACT_FST_SPECIALIZATIONS(uint16, uint8)
GRAMMAR_COMPACT_FST_SPECIALIZATIONS(uint16, uint16)
GRAMMAR_COMPACT_FST_SPECIALIZATIONS(uint32, uint32)

#undef GRAMMAR_COMPACT_FST_SPECIALIZATIONS

}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_COMPACT_FST_H_
