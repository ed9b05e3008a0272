/*
 * Defines, for each width pair, the grammar compactors' constructors from a transducer and their
 * readers, which the header declares. Construction first gives a compactor without index maps the
 * labels that CollectLabels finds in the source transducer, then builds the store through
 * StoreIfFits. Reading goes through ReadCheckedCompactor. It reads the arc compactor and then the
 * store, and tests every stored element against the arc compactor. It requires a start state
 * whenever there are states. Before returning a new compactor, it compares the header's properties
 * with those computed over a temporary transducer.
 */
#include "engine/common/grammar_utilities/grammar_compact_fst.h"

#include <utility>

#include <fst/properties.h>
#include <fst/test-properties.h>

#include "base/logging.h"
#include "engine/common/compat/compact_data_check.h"

namespace fst {

// Visits every arc of every state once, and the sets drop duplicates, so a label carried by many
// arcs appears once. Nothing is cleared first, so callers pass empty sets to get only the labels
// of `fst`.
void CollectLabels(const Fst<StdArc>& fst, std::set<StdArc::Label>* ilabels,
                   std::set<StdArc::Label>* olabels) {
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      ilabels->insert(aiter.Value().ilabel);
      olabels->insert(aiter.Value().olabel);
    }
  }
}

namespace {

// `arc_compactor` when it can compact, else one with the labels of `fst`.
template <class ArcCompactor>
std::shared_ptr<ArcCompactor> WithLabelsOf(
    const Fst<StdArc>& fst, std::shared_ptr<ArcCompactor> arc_compactor) {
  // A compactor that already has index maps is returned as given, and its tables are not
  // recomputed from `fst`.
  if (arc_compactor->HasIndexMaps()) return arc_compactor;
  std::set<StdArc::Label> ilabels;
  std::set<StdArc::Label> olabels;
  CollectLabels(fst, &ilabels, &olabels);
  return std::make_shared<ArcCompactor>(ilabels, olabels);
}

// Overload for the library's default store, whose elements are read directly by index.
template <class ArcCompactor, class Element>
bool LabelIndicesFit(const ArcCompactor& arc_compactor,
                     const CompactArcStore<Element, uint32>& store) {
  // Stops at the first element that does not fit, so one bad element fails the whole store.
  for (size_t i = 0; i < store.NumCompacts(); ++i) {
    if (!arc_compactor.ElementFits(store.Compacts(i))) return false;
  }
  return true;
}

// Overload for the shrunk-array store: its columns are compressed, so elements are decoded through
// one reader set, initialised once and reused for every index in increasing order.
template <class ArcCompactor, class Element>
bool LabelIndicesFit(const ArcCompactor& arc_compactor,
                     const ShrunkArrayFstData<Element, uint32>& store) {
  typename ShrunkArrayFstData<Element, uint32>::ReaderSet readers;
  store.InitReaders(&readers);
  for (size_t i = 0; i < store.NumCompacts(); ++i) {
    if (!arc_compactor.ElementFits(store.ReadElement(&readers, i))) {
      return false;
    }
  }
  return true;
}

// Returns a newly allocated compactor that the caller owns, or null after an error line. Every
// check below runs before a compactor is handed out, so a damaged file never yields a usable one.
template <class Compactor>
Compactor* ReadCheckedCompactor(std::istream& strm, const FstReadOptions& opts,
                                const FstHeader& hdr) {
  using ArcCompactor = typename Compactor::ArcCompactor;
  using Store = typename Compactor::CompactStore;
  // The store's reader takes the arc compactor, so the compactor section is read first, as the
  // stream holds it.
  std::shared_ptr<ArcCompactor> arc_compactor(ArcCompactor::Read(strm));
  if (arc_compactor == nullptr) return nullptr;
  std::shared_ptr<Store> store(Store::Read(strm, opts, hdr, *arc_compactor));
  if (store == nullptr) return nullptr;
  // Arc probing uses a stored label index directly as a position in the label tables, so an index
  // past a table's end must be refused here.
  if (!LabelIndicesFit(*arc_compactor, *store)) {
    LOG(ERROR) << "Read: Corrupt compact data: label index out of range: "
               << opts.source;
    return nullptr;
  }
  // The library's property computation assumes a start state wherever
  // there are states.
  if (store->NumStates() > 0 && store->Start() == kNoStateId) {
    LOG(ERROR) << "Read: Corrupt compact data: states without a start state: "
               << opts.source;
    return nullptr;
  }
  // The library trusts the properties of the header (and asserts that
  // what it computes later agrees): they must hold for the data.
  auto compactor = std::make_shared<Compactor>(arc_compactor, store);
  // A temporary transducer that exists only to compute properties over the data just read.
  const CompactFst<StdArc, Compactor> fst(compactor);
  uint64 known = 0;
  // ComputeProperties marks in `known` the bits it determined; masking with `known` drops the
  // undetermined bits, so they are not taken as false.
  const uint64 computed =
      internal::ComputeProperties(fst, kFstProperties, &known) & known;
  // A compact transducer is never mutable, and a file holds no error.
  if ((hdr.Properties() & (kMutable | kError)) != 0 ||
      !internal::CompatProperties(hdr.Properties() & kTrinaryProperties,
                                  computed & kTrinaryProperties)) {
    LOG(ERROR) << "Read: Corrupt compact data: properties do not hold: "
               << opts.source;
    return nullptr;
  }
  // A separate compactor over the same shared arc compactor and store, because the caller receives
  // a raw pointer, while the checked compactor belongs to the temporary transducer's shared
  // pointer.
  return new Compactor(arc_compactor, store);
}

}  // namespace

// Defines, for one width pair, the two constructors from a transducer, the two compactor readers
// and the default store's reader. Both constructors build the store from the compactor that
// WithLabelsOf returns, not from the one passed in, so a compactor without maps gets the labels of
// `fst` first.
#define GRAMMAR_COMPACT_FST_DEFINITIONS(I, O)                                 \
  template <>                                                                 \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,              \
                      grm_utils::GrammarShrunkArrayStore<I, O>>::             \
      CompactArcCompactor(                                                    \
          const Fst<StdArc>& fst,                                             \
          std::shared_ptr<grm_utils::GrammarCompactor<I, O>> arc_compactor)   \
      : arc_compactor_(WithLabelsOf(fst, std::move(arc_compactor))),          \
        compact_store_(                                                       \
            StoreIfFits<grm_utils::GrammarShrunkArrayStore<I, O>>(            \
                fst, *arc_compactor_)) {}                                     \
  template <>                                                                 \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,              \
                      grm_utils::GrammarDefaultStore<I, O>>::                 \
      CompactArcCompactor(                                                    \
          const Fst<StdArc>& fst,                                             \
          std::shared_ptr<grm_utils::GrammarCompactor<I, O>> arc_compactor)   \
      : arc_compactor_(WithLabelsOf(fst, std::move(arc_compactor))),          \
        compact_store_(StoreIfFits<grm_utils::GrammarDefaultStore<I, O>>(     \
            fst, *arc_compactor_)) {}                                         \
  template <>                                                                 \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,              \
                      grm_utils::GrammarShrunkArrayStore<I, O>>*              \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,              \
                      grm_utils::GrammarShrunkArrayStore<I, O>>::Read(        \
      std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr) { \
    return ReadCheckedCompactor<CompactArcCompactor>(strm, opts, hdr);        \
  }                                                                           \
  template <>                                                                 \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,              \
                      grm_utils::GrammarDefaultStore<I, O>>*                  \
  CompactArcCompactor<grm_utils::GrammarCompactor<I, O>, uint32,              \
                      grm_utils::GrammarDefaultStore<I, O>>::Read(            \
      std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr) { \
    return ReadCheckedCompactor<CompactArcCompactor>(strm, opts, hdr);        \
  }                                                                           \
  template <>                                                                 \
  template <>                                                                 \
  grm_utils::GrammarDefaultStore<I, O>*                                       \
  grm_utils::GrammarDefaultStore<I, O>::Read<                                 \
      grm_utils::GrammarCompactor<I, O>>(                                     \
      std::istream & strm, const FstReadOptions& opts, const FstHeader& hdr,  \
      const grm_utils::GrammarCompactor<I, O>&)                               \
      CHECKED_COMPACT_ARC_STORE_READ_BODY

// One expansion for each of the five width pairs that the header specialises; a pair declared
// there needs its definitions here as well.
GRAMMAR_COMPACT_FST_DEFINITIONS(uint8, uint8)
GRAMMAR_COMPACT_FST_DEFINITIONS(uint8, uint16)
GRAMMAR_COMPACT_FST_DEFINITIONS(uint16, uint8)
GRAMMAR_COMPACT_FST_DEFINITIONS(uint16, uint16)
GRAMMAR_COMPACT_FST_DEFINITIONS(uint32, uint32)

#undef GRAMMAR_COMPACT_FST_DEFINITIONS

}  // namespace fst
