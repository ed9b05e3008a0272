// Checks of compact transducer data read from files. Transducer files
// arrive from outside, and the compact transducers trust their data on
// every access (an arc's next state is used as an index, a final-weight
// element stands first in its state), so every reader bounds its counts by
// the bytes it has before it allocates, checks the data once right after
// reading, and fails the load when either does not hold.

#ifndef ENGINE_COMMON_COMPAT_COMPACT_DATA_CHECK_H_
#define ENGINE_COMMON_COMPAT_COMPACT_DATA_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <string>

#include <fst/compact-fst.h>
#include <fst/fst.h>
#include <fst/mapped-file.h>
#include <fst/util.h>

#include "base/logging.h"
#include "base/bytes_left_in_stream.h"
#include "engine/common/compat/low_order_compactor.h"

namespace fst {

// The most states, or arcs, a compressed transducer may declare per byte
// left in its file: 8 per bit, far denser than any real transducer stores.
constexpr int64_t kMaxCountPerByte = 64;

namespace internal {

// CheckCompactData's conditions for offsets known not to decrease, checked
// without a branch per element: every element that is no final weight has
// a next state below `nstates`, there are as many final-weight elements as
// states that start with one, and the others add up to `narcs`. False
// also when the elements are more than any such data has, so that the walk
// stays bounded by the header's counts.
template <class StateOffsets, class Elements>
bool HoldsWithoutFault(size_t nstates, size_t narcs, StateOffsets& states,
                       Elements& elements) {
  const uint64_t first = states(0);
  const uint64_t count = states(nstates) - first;
  if (count > uint64_t{narcs} + nstates) return false;
  using ILabel = decltype(elements(first).ilabel);
  constexpr ILabel kFinal = Unsigned<ILabel>::kMax;
  uint64_t finals = 0;
  bool bad = false;
  for (uint64_t i = first; i < first + count; ++i) {
    const auto element = elements(i);
    const bool is_final = element.ilabel == kFinal;
    finals += is_final;
    bad |= !is_final && element.nextstate >= nstates;
  }
  if (bad || count - finals != narcs) return false;
  uint64_t leading_finals = 0;
  uint64_t end = first;
  for (size_t s = 0; s < nstates; ++s) {
    const uint64_t begin = end;
    end = states(s + 1);
    if (begin != end) leading_finals += elements(begin).ilabel == kFinal;
  }
  return leading_finals == finals;
}

}  // namespace internal

// Checks the data of a compact transducer with `nstates` states, whose
// state s owns the elements states(s) to states(s + 1) - 1 and whose
// element i is elements(i). The caller has made sure that states(0) ..
// states(nstates) and the elements up to states(nstates) can be read.
// Holds when the offsets never decrease, a final-weight element (largest
// input label) only ever stands first in its state, every other element's
// next state is below `nstates`, the arcs add up to `narcs` and `start` is
// kNoStateId or a state. Otherwise logs "Read: Corrupt compact data: ",
// the reason and the source, and returns false.
template <class StateOffsets, class Elements>
bool CheckCompactData(size_t nstates, size_t narcs, int64_t start,
                      StateOffsets states, Elements elements,
                      const std::string& source) {
  const char* problem = nullptr;
  if (start != kNoStateId &&
      (start < 0 || static_cast<uint64_t>(start) >= nstates)) {
    problem = "start state out of range";
  }
  // All offsets first: only then are the elements of every state known to
  // lie below states(nstates). The walks read offsets and elements in
  // increasing order.
  uint64_t end = nstates == 0 ? 0 : states(0);
  for (size_t s = 0; s < nstates && problem == nullptr; ++s) {
    const uint64_t begin = end;
    end = states(s + 1);
    if (end < begin) problem = "state offsets decrease";
  }
  if (problem == nullptr && nstates > 0 &&
      internal::HoldsWithoutFault(nstates, narcs, states, elements)) {
    return true;
  }
  // Something is wrong (or the data is too large for the quick check):
  // walk the states in order for the first fault.
  size_t arcs = 0;
  end = nstates == 0 || problem != nullptr ? 0 : states(0);
  for (size_t s = 0; s < nstates && problem == nullptr; ++s) {
    const uint64_t begin = end;
    end = states(s + 1);
    for (uint64_t i = begin; i < end; ++i) {
      const auto element = elements(i);
      using ILabel = decltype(element.ilabel);
      if (element.ilabel == internal::Unsigned<ILabel>::kMax) {
        if (i != begin) {
          problem = "final weight after an arc";
          break;
        }
        continue;
      }
      if (element.nextstate >= nstates) {
        problem = "next state out of range";
        break;
      }
      // Stopping here bounds the walk by the header's counts, however many
      // elements compressed columns claim.
      if (++arcs > narcs) {
        problem = "arc count differs from the header";
        break;
      }
    }
  }
  if (problem == nullptr && arcs != narcs) {
    problem = "arc count differs from the header";
  }
  if (problem != nullptr) {
    LOG(ERROR) << "Read: Corrupt compact data: " << problem << ": " << source;
    return false;
  }
  return true;
}

// The two arrays of the library's default compact store (CompactArcStore)
// and the counts that go with them.
template <class Element, class Unsigned>
struct CompactArrays {
  std::shared_ptr<MappedFile> states_region;
  std::shared_ptr<MappedFile> compacts_region;
  size_t nstates = 0;
  size_t ncompacts = 0;
  size_t narcs = 0;
  int64_t start = kNoStateId;

  const Unsigned* states() const {
    return static_cast<const Unsigned*>(states_region->data());
  }
  const Element* compacts() const {
    return static_cast<const Element*>(compacts_region->data());
  }
};

// Reads the default store's layout (state offsets, then elements, each
// aligned in aligned files) as the library's own reader does, with its
// messages ("CompactArcStore::Read: Read failed: " and "...: Alignment
// failed: "), but refuses counts that the stream cannot hold and data that
// CheckCompactData refuses.
template <class Element, class Unsigned>
bool ReadCheckedCompactArrays(std::istream& strm, const FstReadOptions& opts,
                              const FstHeader& hdr,
                              CompactArrays<Element, Unsigned>* arrays) {
  // The largest offset value is kept free so that nstates + 1 offsets and
  // the element count fit Unsigned.
  constexpr int64_t kMaxCount = std::numeric_limits<Unsigned>::max() - 1;
  if (hdr.NumStates() < 0 || hdr.NumStates() > kMaxCount ||
      hdr.NumArcs() < 0 || hdr.NumArcs() > kMaxCount) {
    LOG(ERROR) << "Read: Corrupt compact data: counts out of range: "
               << opts.source;
    return false;
  }
  arrays->start = hdr.Start();
  arrays->nstates = hdr.NumStates();
  arrays->narcs = hdr.NumArcs();
  const bool aligned = (hdr.GetFlags() & FstHeader::IS_ALIGNED) != 0;
  const bool map = opts.mode == FstReadOptions::MAP;
  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "CompactArcStore::Read: Alignment failed: " << opts.source;
    return false;
  }
  size_t bytes = (arrays->nstates + 1) * sizeof(Unsigned);
  if (BytesLeftInStream(strm) < static_cast<int64_t>(bytes)) {
    LOG(ERROR) << "CompactArcStore::Read: Read failed: " << opts.source;
    return false;
  }
  arrays->states_region.reset(MappedFile::Map(&strm, map, opts.source, bytes));
  if (!strm || arrays->states_region == nullptr) {
    LOG(ERROR) << "CompactArcStore::Read: Read failed: " << opts.source;
    return false;
  }
  arrays->ncompacts = arrays->states()[arrays->nstates];
  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "CompactArcStore::Read: Alignment failed: " << opts.source;
    return false;
  }
  bytes = arrays->ncompacts * sizeof(Element);
  if (BytesLeftInStream(strm) < static_cast<int64_t>(bytes)) {
    LOG(ERROR) << "CompactArcStore::Read: Read failed: " << opts.source;
    return false;
  }
  arrays->compacts_region.reset(
      MappedFile::Map(&strm, map, opts.source, bytes));
  if (!strm || arrays->compacts_region == nullptr) {
    LOG(ERROR) << "CompactArcStore::Read: Read failed: " << opts.source;
    return false;
  }
  const Unsigned* states = arrays->states();
  const Element* compacts = arrays->compacts();
  return CheckCompactData(
      arrays->nstates, arrays->narcs, arrays->start,
      [states](size_t s) { return states[s]; },
      [compacts](size_t i) { return compacts[i]; }, opts.source);
}

// The arrays a default store of type Store holds.
template <class Store>
struct CompactArraysOf;
template <class Element, class Unsigned>
struct CompactArraysOf<CompactArcStore<Element, Unsigned>> {
  using Type = CompactArrays<Element, Unsigned>;
};

}  // namespace fst

// The body of a default store's Read specialisation (parameters strm, opts
// and hdr): the arrays read by ReadCheckedCompactArrays, adopted by a new
// store. Only a member of the library's store may set its fields, so the
// specialisations share their body as this macro.
#define CHECKED_COMPACT_ARC_STORE_READ_BODY                                  \
  {                                                                          \
    ::fst::CompactArraysOf<CompactArcStore>::Type arrays;                    \
    if (!::fst::ReadCheckedCompactArrays(strm, opts, hdr, &arrays)) {        \
      return nullptr;                                                        \
    }                                                                        \
    auto* store = new CompactArcStore;                                       \
    store->states_region_ = arrays.states_region;                            \
    store->compacts_region_ = arrays.compacts_region;                        \
    store->states_ = static_cast<decltype(store->states_)>(                  \
        arrays.states_region->mutable_data());                               \
    store->compacts_ = static_cast<decltype(store->compacts_)>(              \
        arrays.compacts_region->mutable_data());                             \
    store->nstates_ = arrays.nstates;                                        \
    store->ncompacts_ = arrays.ncompacts;                                    \
    store->narcs_ = arrays.narcs;                                            \
    store->start_ = arrays.start;                                            \
    return store;                                                            \
  }

#endif  // ENGINE_COMMON_COMPAT_COMPACT_DATA_CHECK_H_
