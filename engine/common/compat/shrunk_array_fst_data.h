// ShrunkArrayFstData: a store for the transducer library's compact
// transducers that keeps the compact elements not as an array of structures
// but as five separately compressed columns (ShrunkArray), each compressed
// for its own values:
//
//   states      nstates + 1 uint32: index of each state's first element,
//               the element count last
//   ilabels     the elements' input labels (the element's label type)
//   olabels     the elements' output labels
//   weights     the half-precision weight bits (uint16)
//   next states the destination states (uint32)
//
// File layout after the transducer header and the compactor's section: the
// five columns in this order, each a ShrunkArrayRegion (aligned in files
// of version 1). Counts are not stored again: the state and arc counts and
// the start state come from the header, the element count is the last
// states value.
//
// The store is immutable once built or read; copies share the columns and
// their readers, which are set up once. Sequential reads go through
// cursors that each access (or each thread) keeps for itself, so any
// number of threads may read one store; cursors decode ahead, so that a
// walk over the states in order decodes each column in runs. The compact
// transducer's arc state over this store (specialised below) decodes a
// small state whole when it is set and keeps five cursors of its own for
// a large one.

#ifndef ENGINE_COMMON_COMPAT_SHRUNK_ARRAY_FST_DATA_H_
#define ENGINE_COMMON_COMPAT_SHRUNK_ARRAY_FST_DATA_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <fst/compact-fst.h>
#include <fst/fst.h>

#include "base/logging.h"
#include "base/shrunk_array_region.h"
#include "engine/common/compat/compact_data_check.h"
#include "util/bits/shrunk_array.h"

namespace fst {

template <class E, class U>
class ShrunkArrayFstData {
 public:
  using Element = E;
  using ILabel = decltype(E::ilabel);
  using OLabel = decltype(E::olabel);
  using CompactWeight = decltype(E::weight);
  using CompactStateId = decltype(E::nextstate);

  // The sequential read positions of one access, one per column.
  struct ReaderSet {
    ShrunkArray::Cursor states;
    ShrunkArray::Cursor ilabels;
    ShrunkArray::Cursor olabels;
    ShrunkArray::Cursor weights;
    ShrunkArray::Cursor nextstates;

    void Reset() {
      states.Reset();
      ilabels.Reset();
      olabels.Reset();
      weights.Reset();
      nextstates.Reset();
    }
  };

  ShrunkArrayFstData() : columns_(std::make_shared<Columns>()) {}

  // Compacts every state of `fst` (its final weight first, then its arcs)
  // and compresses the columns. A compaction error sets Error().
  template <class Arc, class ArcCompactor>
  ShrunkArrayFstData(const Fst<Arc>& fst, const ArcCompactor& compactor);

  // Reads the five columns and checks them against the header and each
  // other; null after an error line when a column cannot be read or the
  // data does not describe a transducer.
  template <class ArcCompactor>
  static ShrunkArrayFstData* Read(std::istream& strm,
                                  const FstReadOptions& opts,
                                  const FstHeader& hdr,
                                  const ArcCompactor& compactor);

  // Writes the five columns (always all five, also without states).
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const;

  // Index of state i's first element; States(NumStates()) is the element
  // count.
  U States(ssize_t i) const {
    return static_cast<U>(columns_->states_reader.GetConst(i));
  }

  // Element i, by value (there is no element array).
  Element Compacts(size_t i) const;

  size_t NumStates() const { return nstates_; }
  size_t NumCompacts() const { return ncompacts_; }
  size_t NumArcs() const { return narcs_; }
  ssize_t Start() const { return start_; }
  bool Error() const { return error_; }

  static const std::string& Type() {
    static const std::string* const type = new std::string("shrunk_array");
    return *type;
  }

  // Sets the five cursors of *readers to the start.
  void InitReaders(ReaderSet* readers) const { readers->Reset(); }

  // Element i and its single fields through cursors set up by InitReaders:
  // cheap for the index after the one each cursor read last.
  __attribute__((always_inline)) Element ReadElement(ReaderSet* readers, size_t i) const {
    Element element;
    element.weight = ReadWeight(readers, i);
    element.ilabel = ReadILabel(readers, i);
    element.olabel = ReadOLabel(readers, i);
    element.nextstate = ReadNextState(readers, i);
    return element;
  }
  // Elements begin .. begin + count - 1 into out[0 .. count), count at
  // most kMaxCount, decoded column by column. A run that starts where the
  // thread's last run over this store ended, as when the states are walked
  // in order, continues the columns' positions instead of locating them.
  template <size_t kMaxCount>
  void ReadElements(size_t begin, size_t count, Element* out) const {
    ReadElements<kMaxCount>(&ThreadCursors(), begin, count, out);
  }

  // State s: the index of its first element into *begin and its element
  // count into *count, and when that is at most kMaxCount its elements
  // into out[0 .. *count), read as StateBounds and ReadElements read.
  template <size_t kMaxCount>
  void ReadState(size_t s, size_t* begin, size_t* count, Element* out) const {
    ReaderSet& cursors = ThreadCursors();
    const ShrunkArray::Reader& states = columns_->states_reader;
    *begin = states.Get(s, &cursors.states);
    *count = states.Get(s + 1, &cursors.states) - *begin;
    if (*count <= kMaxCount) {
      ReadElements<kMaxCount>(&cursors, *begin, *count, out);
    }
  }

  // States s and s + 1's first elements; like ReadElements, a walk over
  // the states in order continues where the thread's last one ended.
  std::pair<U, U> StateBounds(size_t s) const {
    ReaderSet& cursors = ThreadCursors();
    const ShrunkArray::Reader& states = columns_->states_reader;
    const U first = static_cast<U>(states.Get(s, &cursors.states));
    return {first, static_cast<U>(states.Get(s + 1, &cursors.states))};
  }


  // The input label of element i alone.
  ILabel ILabelOf(size_t i) const {
    return static_cast<ILabel>(columns_->ilabels_reader.GetConst(i));
  }

  // The weight of element i alone.
  CompactWeight WeightOf(size_t i) const {
    return static_cast<CompactWeight>(columns_->weights_reader.GetConst(i));
  }

  __attribute__((always_inline)) U ReadState(ReaderSet* readers, size_t s) const {
    return static_cast<U>(columns_->states_reader.Get(s, &readers->states));
  }
  __attribute__((always_inline)) ILabel ReadILabel(ReaderSet* readers, size_t i) const {
    return static_cast<ILabel>(
        columns_->ilabels_reader.Get(i, &readers->ilabels));
  }
  __attribute__((always_inline)) OLabel ReadOLabel(ReaderSet* readers, size_t i) const {
    return static_cast<OLabel>(
        columns_->olabels_reader.Get(i, &readers->olabels));
  }
  __attribute__((always_inline)) CompactWeight ReadWeight(ReaderSet* readers, size_t i) const {
    return static_cast<CompactWeight>(
        columns_->weights_reader.Get(i, &readers->weights));
  }
  __attribute__((always_inline)) CompactStateId ReadNextState(ReaderSet* readers, size_t i) const {
    return static_cast<CompactStateId>(
        columns_->nextstates_reader.Get(i, &readers->nextstates));
  }

 private:
  struct Columns {
    // Never the same for two sets of columns, nor 0.
    static uint64_t NewId() {
      static std::atomic<uint64_t> last{0};
      return ++last;
    }

    // Points the readers at the regions of `num_states` states and
    // `num_compacts` elements; called once the regions are filled (and
    // checked).
    void InitReaders(size_t num_states, size_t num_compacts) {
      InitReader(states, num_states + 1, &states_reader);
      InitReader(ilabels, num_compacts, &ilabels_reader);
      InitReader(olabels, num_compacts, &olabels_reader);
      InitReader(weights, num_compacts, &weights_reader);
      InitReader(nextstates, num_compacts, &nextstates_reader);
    }
    static void InitReader(const ShrunkArrayRegion& region, uint64_t count,
                           ShrunkArray::Reader* reader) {
      const uint64_t key[2] = {region.dk0, region.dk1};
      reader->Init(region.words, key, count);
    }

    ShrunkArrayRegion states;
    ShrunkArrayRegion ilabels;
    ShrunkArrayRegion olabels;
    ShrunkArrayRegion weights;
    ShrunkArrayRegion nextstates;
    const uint64_t id = NewId();
    // Only read through cursors or GetConst once set up.
    ShrunkArray::Reader states_reader;
    ShrunkArray::Reader ilabels_reader;
    ShrunkArray::Reader olabels_reader;
    ShrunkArray::Reader weights_reader;
    ShrunkArray::Reader nextstates_reader;
  };

  // ReadElements through the given cursors.
  template <size_t kMaxCount>
  __attribute__((always_inline)) void ReadElements(
      ReaderSet* __restrict cursor_set, size_t begin, size_t count,
      Element* __restrict out) const {
    ReaderSet& cursors = *cursor_set;
    // Most runs of a walk in order lie in what the cursors decoded ahead.
    const uint64_t* ilabel_values = Decoded(cursors.ilabels, begin, count);
    const uint64_t* olabel_values = Decoded(cursors.olabels, begin, count);
    const uint64_t* weight_values = Decoded(cursors.weights, begin, count);
    const uint64_t* nextstate_values =
        Decoded(cursors.nextstates, begin, count);
    if (ilabel_values != nullptr && olabel_values != nullptr &&
        weight_values != nullptr && nextstate_values != nullptr) {
      for (size_t k = 0; k < count; ++k) {
        out[k].weight = static_cast<CompactWeight>(weight_values[k]);
        out[k].ilabel = static_cast<ILabel>(ilabel_values[k]);
        out[k].olabel = static_cast<OLabel>(olabel_values[k]);
        out[k].nextstate = static_cast<CompactStateId>(nextstate_values[k]);
      }
      return;
    }
    ReadElementsDecoding<kMaxCount>(cursor_set, begin, count, out);
  }

  // ReadElements where a cursor must decode.
  template <size_t kMaxCount>
  __attribute__((noinline)) void ReadElementsDecoding(
      ReaderSet* __restrict cursor_set, size_t begin, size_t count,
      Element* __restrict out) const {
    const Columns& columns = *columns_;
    ReaderSet& cursors = *cursor_set;
    ILabel ilabels[kMaxCount];
    OLabel olabels[kMaxCount];
    CompactWeight weights[kMaxCount];
    CompactStateId nextstates[kMaxCount];
    columns.ilabels_reader.GetRange(begin, count, ilabels, &cursors.ilabels);
    columns.olabels_reader.GetRange(begin, count, olabels, &cursors.olabels);
    columns.weights_reader.GetRange(begin, count, weights, &cursors.weights);
    columns.nextstates_reader.GetRange(begin, count, nextstates,
                                       &cursors.nextstates);
    for (size_t k = 0; k < count; ++k) {
      out[k].weight = weights[k];
      out[k].ilabel = ilabels[k];
      out[k].olabel = olabels[k];
      out[k].nextstate = nextstates[k];
    }
  }

  // The cursors of the calling thread for these columns: a thread's
  // reads in order continue each other, whichever access made them.
  ReaderSet& ThreadCursors() const {
    struct Continuation {
      uint64_t columns_id = 0;
      ReaderSet cursors;
    };
    static thread_local Continuation continuation;
    if (continuation.columns_id != columns_->id) {
      continuation.columns_id = columns_->id;
      continuation.cursors.Reset();
    }
    return continuation.cursors;
  }

  // The values begin .. begin + count - 1 where the cursor holds them all
  // decoded, else null.
  static const uint64_t* Decoded(const ShrunkArray::Cursor& cursor,
                                 uint64_t begin, uint64_t count) {
    const uint64_t offset = begin - cursor.begin;
    return offset < cursor.count && cursor.count - offset >= count
               ? cursor.values + offset
               : nullptr;
  }

  // Reads one column in increasing order of index through a cursor of
  // its own, which decodes ahead.
  template <class T>
  class ColumnWalk {
   public:
    explicit ColumnWalk(const ShrunkArray::Reader& reader) : reader_(reader) {}

    T operator()(uint64_t i) { return static_cast<T>(reader_.Get(i, &cursor_)); }

   private:
    const ShrunkArray::Reader& reader_;
    ShrunkArray::Cursor cursor_;
  };

  template <class T>
  static void BuildColumn(const std::vector<T>& values,
                          ShrunkArrayRegion* region);

  // Reads one column and checks that its key and words hold `count`
  // values; logs `failure` when the column cannot be read.
  static bool ReadColumn(std::istream& strm, const FstReadOptions& opts,
                         const FstHeader& hdr, const char* failure,
                         uint64_t count, ShrunkArrayRegion* region);

  // Shared by copies; never changed after building or reading.
  std::shared_ptr<Columns> columns_;
  size_t nstates_ = 0;
  size_t ncompacts_ = 0;
  size_t narcs_ = 0;
  ssize_t start_ = kNoStateId;
  bool error_ = false;
};

template <class E, class U>
template <class Arc, class ArcCompactor>
ShrunkArrayFstData<E, U>::ShrunkArrayFstData(const Fst<Arc>& fst,
                                             const ArcCompactor& compactor)
    : columns_(std::make_shared<Columns>()) {
  std::vector<U> states;
  std::vector<ILabel> ilabels;
  std::vector<OLabel> olabels;
  std::vector<CompactWeight> weights;
  std::vector<CompactStateId> nextstates;
  {
    const CompactArcStore<Element, U> plain(fst, compactor);
    if (plain.Error()) {
      FSTERROR() << "ShrunkArrayFstData: failed to construct compact data";
      error_ = true;
      return;
    }
    nstates_ = plain.NumStates();
    ncompacts_ = plain.NumCompacts();
    narcs_ = plain.NumArcs();
    start_ = plain.Start();
    states.resize(nstates_ + 1);
    for (size_t s = 0; s <= nstates_; ++s) states[s] = plain.States(s);
    ilabels.resize(ncompacts_);
    olabels.resize(ncompacts_);
    weights.resize(ncompacts_);
    nextstates.resize(ncompacts_);
    for (size_t i = 0; i < ncompacts_; ++i) {
      const Element& element = plain.Compacts(i);
      ilabels[i] = element.ilabel;
      olabels[i] = element.olabel;
      weights[i] = element.weight;
      nextstates[i] = element.nextstate;
    }
  }
  BuildColumn(states, &columns_->states);
  BuildColumn(ilabels, &columns_->ilabels);
  BuildColumn(olabels, &columns_->olabels);
  BuildColumn(weights, &columns_->weights);
  BuildColumn(nextstates, &columns_->nextstates);
  columns_->InitReaders(nstates_, ncompacts_);
}

template <class E, class U>
template <class T>
void ShrunkArrayFstData<E, U>::BuildColumn(const std::vector<T>& values,
                                           ShrunkArrayRegion* region) {
  std::vector<uint64_t> words;
  uint64_t key[2];
  ShrunkArray::Build(values.data(), values.size(), 3, key, &words);
  region->dk0 = key[0];
  region->dk1 = key[1];
  region->words = ShrunkArray::CopyWords(words);
  region->num_words = words.size();
}

template <class E, class U>
bool ShrunkArrayFstData<E, U>::ReadColumn(std::istream& strm,
                                          const FstReadOptions& opts,
                                          const FstHeader& hdr,
                                          const char* failure, uint64_t count,
                                          ShrunkArrayRegion* region) {
  if (!ReadAlignedRegion(region, strm, opts, hdr)) {
    LOG(ERROR) << failure;
    return false;
  }
  const uint64_t key[2] = {region->dk0, region->dk1};
  std::string error;
  if (!ShrunkArray::IsValid(region->words, region->num_words, key, count,
                            &error)) {
    LOG(ERROR) << failure << ": " << error << ": " << opts.source;
    return false;
  }
  return true;
}

template <class E, class U>
template <class ArcCompactor>
ShrunkArrayFstData<E, U>* ShrunkArrayFstData<E, U>::Read(
    std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr,
    const ArcCompactor&) {
  std::unique_ptr<ShrunkArrayFstData> data(new ShrunkArrayFstData);
  // Element indexes and states must fit the 32-bit fields, the largest
  // value of which is reserved.
  constexpr int64_t kMaxCount = std::numeric_limits<U>::max() - 1;
  if (hdr.NumStates() < 0 || hdr.NumStates() > kMaxCount ||
      hdr.NumArcs() < 0 || hdr.NumArcs() > kMaxCount) {
    LOG(ERROR) << "Read: Corrupt compact data: counts out of range: "
               << opts.source;
    return nullptr;
  }
  // A compressed column holds a repeated value in no bits at all, so a few
  // stored bytes can stand for billions of states or arcs, and checking
  // them one by one would take minutes. No transducer is that dense: counts
  // beyond kMaxCountPerByte per byte left in the file are refused, which
  // keeps the check below linear in the file's size.
  const int64_t left = BytesLeftInStream(strm);
  const int64_t plausible = kMaxCountPerByte * (left > 0 ? left : 0) + 1024;
  if (hdr.NumStates() > plausible || hdr.NumArcs() > plausible) {
    LOG(ERROR) << "Read: Corrupt compact data: counts larger than the file "
                  "can hold: "
               << opts.source;
    return nullptr;
  }
  data->start_ = hdr.Start();
  data->nstates_ = hdr.NumStates();
  data->narcs_ = hdr.NumArcs();
  Columns& columns = *data->columns_;
  if (!ReadColumn(strm, opts, hdr, "Read: Failed to read states",
                  data->nstates_ + 1, &columns.states)) {
    return nullptr;
  }
  Columns::InitReader(columns.states, data->nstates_ + 1,
                      &columns.states_reader);
  const uint64_t ncompacts = columns.states_reader.GetConst(data->nstates_);
  if (ncompacts > static_cast<uint64_t>(kMaxCount)) {
    LOG(ERROR) << "Read: Corrupt compact data: element count out of range: "
               << opts.source;
    return nullptr;
  }
  data->ncompacts_ = ncompacts;
  if (!ReadColumn(strm, opts, hdr, "Read: Failed to read ilabels", ncompacts,
                  &columns.ilabels) ||
      !ReadColumn(strm, opts, hdr, "Read: Failed to read olabels", ncompacts,
                  &columns.olabels) ||
      !ReadColumn(strm, opts, hdr, "Read: Failed to read weights", ncompacts,
                  &columns.weights) ||
      !ReadColumn(strm, opts, hdr, "Read: Failed to read next states",
                  ncompacts, &columns.nextstates)) {
    return nullptr;
  }
  columns.InitReaders(data->nstates_, ncompacts);
  // The check reads each column in order and only the fields it checks.
  ColumnWalk<U> states(columns.states_reader);
  ColumnWalk<ILabel> ilabels(columns.ilabels_reader);
  ColumnWalk<CompactStateId> nextstates(columns.nextstates_reader);
  if (!CheckCompactData(
          data->nstates_, data->narcs_, data->start_, std::ref(states),
          [&ilabels, &nextstates](size_t i) {
            Element element = Element();
            element.ilabel = ilabels(i);
            element.nextstate = nextstates(i);
            return element;
          },
          opts.source)) {
    return nullptr;
  }
  return data.release();
}

template <class E, class U>
bool ShrunkArrayFstData<E, U>::Write(std::ostream& strm,
                                     const FstWriteOptions& opts) const {
  const Columns& columns = *columns_;
  for (const ShrunkArrayRegion* region :
       {&columns.states, &columns.ilabels, &columns.olabels, &columns.weights,
        &columns.nextstates}) {
    if (!WriteAlignedRegion(*region, strm, opts)) return false;
  }
  strm.flush();
  if (!strm) {
    LOG(ERROR) << "Write: Write failed: " << opts.source;
    return false;
  }
  return true;
}

template <class E, class U>
E ShrunkArrayFstData<E, U>::Compacts(size_t i) const {
  const Columns& columns = *columns_;
  Element element;
  element.weight = static_cast<CompactWeight>(columns.weights_reader.GetConst(i));
  element.ilabel = static_cast<ILabel>(columns.ilabels_reader.GetConst(i));
  element.olabel = static_cast<OLabel>(columns.olabels_reader.GetConst(i));
  element.nextstate =
      static_cast<CompactStateId>(columns.nextstates_reader.GetConst(i));
  return element;
}

// The compact transducer's state accessor over this store, used by its arc
// iterator and for final weights and arc counts. A state of up to
// kDecodedElements elements (final weight included) is decoded whole when
// the state is set; larger ones are read through five cursors of the
// state's own, so that each column is located once for a walk over the
// arcs.
template <class AC, class U>
class CompactArcState<AC, U, ShrunkArrayFstData<typename AC::Element, U>> {
 public:
  using Arc = typename AC::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Store = ShrunkArrayFstData<typename AC::Element, U>;
  using Compactor = CompactArcCompactor<AC, U, Store>;
  using Element = typename AC::Element;
  using ILabel = typename Store::ILabel;

  static constexpr size_t kDecodedElements = 16;

  CompactArcState() = default;

  CompactArcState(const Compactor* compactor, StateId s) {
    Set(compactor, s);
  }

  void Set(const Compactor* compactor, StateId s) {
    arc_compactor_ = compactor->GetArcCompactor();
    store_ = compactor->GetCompactStore();
    s_ = s;
    size_t begin, count;
    store_->template ReadState<kDecodedElements>(s, &begin, &count, elements_);
    decoded_ = count <= kDecodedElements;
    if (decoded_) {
      has_final_ =
          count > 0 && elements_[0].ilabel == internal::Unsigned<ILabel>::kMax;
    } else {
      has_final_ = store_->ILabelOf(begin) == internal::Unsigned<ILabel>::kMax;
      if (!readers_) readers_.emplace();
      store_->InitReaders(&*readers_);
    }
    first_ = has_final_ ? 1 : 0;
    offset_ = begin + first_;
    num_arcs_ = count - first_;
  }

  StateId GetStateId() const { return s_; }

  Weight Final() const {
    if (!has_final_) return Weight::Zero();
    if (decoded_) return arc_compactor_->Expand(s_, elements_[0]).weight;
    return arc_compactor_->Expand(s_, store_->Compacts(offset_ - 1)).weight;
  }

  size_t NumArcs() const { return num_arcs_; }

  // The whole arc is always computed, whatever the flags.
  __attribute__((always_inline)) Arc GetArc(size_t i, uint8) const {
    if (decoded_) return arc_compactor_->Expand(s_, elements_[first_ + i]);
    return arc_compactor_->Expand(
        s_, store_->ReadElement(&*readers_, offset_ + i));
  }

 private:
  const AC* arc_compactor_ = nullptr;
  const Store* store_ = nullptr;
  // Set up for the first state of more than kDecodedElements elements;
  // reading moves the cursors.
  mutable std::optional<typename Store::ReaderSet> readers_;
  Element elements_[kDecodedElements];
  StateId s_ = kNoStateId;
  size_t offset_ = 0;
  size_t num_arcs_ = 0;
  size_t first_ = 0;
  bool has_final_ = false;
  bool decoded_ = false;
};

}  // namespace fst

#endif  // ENGINE_COMMON_COMPAT_SHRUNK_ARRAY_FST_DATA_H_
