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
// number of threads may read one store. Each thread decodes the elements
// a walk in order reaches next, each column in runs straight into small
// buffers of its own, from which they are copied (ReadElements). The
// compact transducer's arc state over this store (specialised below) keeps
// the next states' offsets and expanded arcs per thread instead: it copies
// a small state's arcs when it is set and gives a large one an array of
// its own.

#ifndef ENGINE_COMMON_COMPAT_SHRUNK_ARRAY_FST_DATA_H_
#define ENGINE_COMMON_COMPAT_SHRUNK_ARRAY_FST_DATA_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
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

  ShrunkArrayFstData()
      : columns_(std::make_shared<Columns>()), columns_id_(columns_->id) {}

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

  // The most elements ReadElements gives at a time.
  static constexpr size_t kMaxRun = 16;

  // Elements begin .. begin + count - 1 into out[0 .. count), count at
  // most kMaxCount (at most kMaxRun). A run that starts where the thread's
  // last run over this store ended, as when the states are walked in
  // order, comes from what the thread decoded ahead.
  template <size_t kMaxCount>
  void ReadElements(size_t begin, size_t count, Element* out) const {
    static_assert(kMaxCount <= kMaxRun, "runs are at most kMaxRun");
    Continuation& continuation = ThreadContinuation();
    const size_t offset = WindowOffset(&continuation, begin, count);
    for (size_t k = 0; k < count; ++k) {
      out[k].weight = continuation.weights[offset + k];
      out[k].ilabel = continuation.ilabels[offset + k];
      out[k].olabel = continuation.olabels[offset + k];
      out[k].nextstate = continuation.nextstates[offset + k];
    }
  }

  // Elements begin .. begin + count - 1 as four columns into the arrays
  // given, each column decoded in a run through the thread's cursors: a
  // run that starts where the thread's last one over this store ended is
  // not located again.
  void DecodeColumns(size_t begin, size_t count, ILabel* ilabels,
                     OLabel* olabels, CompactWeight* weights,
                     CompactStateId* nextstates) const {
    ReaderSet& cursors = ThreadContinuation().cursors;
    const Columns& columns = *columns_;
    columns.ilabels_reader.GetRange(begin, count, ilabels, &cursors.ilabels);
    columns.olabels_reader.GetRange(begin, count, olabels, &cursors.olabels);
    columns.weights_reader.GetRange(begin, count, weights, &cursors.weights);
    columns.nextstates_reader.GetRange(begin, count, nextstates,
                                       &cursors.nextstates);
  }

  // State offsets s .. s + count - 1 (s + count - 1 at most NumStates())
  // into out, decoded in a run through the thread's cursor like
  // DecodeColumns.
  void DecodeStateOffsets(size_t s, size_t count, U* out) const {
    columns_->states_reader.GetRange(s, count, out,
                                     &ThreadContinuation().cursors.states);
  }

  // Tells these columns from any other set of columns read in this
  // process: copies of one store share it; it is never 0.
  uint64_t ColumnsId() const { return columns_id_; }

  // States s and s + 1's first elements read alone, nothing decoded ahead.
  std::pair<U, U> StateBoundsOf(size_t s) const {
    const std::pair<uint64_t, uint64_t> bounds =
        columns_->states_reader.GetPairConst(s);
    return {static_cast<U>(bounds.first), static_cast<U>(bounds.second)};
  }

  // The input label of element i alone.
  ILabel ILabelOf(size_t i) const {
    return static_cast<ILabel>(columns_->ilabels_reader.GetConst(i));
  }

  // The weight of element i alone.
  CompactWeight WeightOf(size_t i) const {
    return static_cast<CompactWeight>(columns_->weights_reader.GetConst(i));
  }

  // The output label of element i alone.
  OLabel OLabelOf(size_t i) const {
    return static_cast<OLabel>(columns_->olabels_reader.GetConst(i));
  }

  // The next state of element i alone.
  CompactStateId NextStateOf(size_t i) const {
    return static_cast<CompactStateId>(
        columns_->nextstates_reader.GetConst(i));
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

  // Values a thread decodes of each column at a time: long runs, so that
  // starting one costs little per value.
  static constexpr size_t kWindow = 4 * ShrunkArray::Cursor::kValues;

  // What the calling thread decoded last of one set of columns: the
  // cursors where each column's decoding stopped, and elements
  // window_begin .. window_begin + window_count - 1 in four columns. The
  // element slots past those are only ever copied (keeping the elements a
  // run still needs moves kMaxRun of them).
  struct Continuation {
    uint64_t columns_id = 0;
    ReaderSet cursors;
    size_t window_begin = 0;
    size_t window_count = 0;
    alignas(16) ILabel ilabels[kWindow + 2 * kMaxRun];
    alignas(16) OLabel olabels[kWindow + 2 * kMaxRun];
    alignas(16) CompactWeight weights[kWindow + 2 * kMaxRun];
    alignas(16) CompactStateId nextstates[kWindow + 2 * kMaxRun];
  };

  // The continuation of the calling thread for these columns: a thread's
  // reads in order continue each other, whichever access made them.
  Continuation& ThreadContinuation() const {
    static thread_local Continuation continuation;
    if (continuation.columns_id != columns_id_) {
      continuation.columns_id = columns_id_;
      continuation.cursors.Reset();
      continuation.window_count = 0;
    }
    return continuation;
  }

  // Where elements begin .. begin + count - 1 (count at most kMaxRun)
  // start in the thread's decoded elements, decoding them first if need
  // be.
  __attribute__((always_inline)) size_t WindowOffset(
      Continuation* continuation, size_t begin, size_t count) const {
    const size_t offset = begin - continuation->window_begin;
    if (__builtin_expect(offset <= continuation->window_count &&
                             count <= continuation->window_count - offset,
                         1)) {
      return offset;
    }
    DecodeElements(continuation, begin, count);
    return 0;
  }

  // Decodes elements begin .. begin + count - 1, each column in a run.
  // When they continue the last ones decoded, those from begin on are
  // kept and decoding goes on after them, kWindow ahead; a read elsewhere,
  // as a matcher's or composition's, decodes only what it asks for.
  __attribute__((noinline)) void DecodeElements(Continuation* continuation,
                                                size_t begin,
                                                size_t count) const {
    const size_t end = continuation->window_begin + continuation->window_count;
    size_t kept = 0;
    const bool continues = begin >= continuation->window_begin && begin <= end;
    if (continues) {
      // Fewer than kMaxRun, or the run would have fitted.
      kept = end - begin;
      const size_t from = begin - continuation->window_begin;
      std::memmove(continuation->ilabels, continuation->ilabels + from,
                   kMaxRun * sizeof(ILabel));
      std::memmove(continuation->olabels, continuation->olabels + from,
                   kMaxRun * sizeof(OLabel));
      std::memmove(continuation->weights, continuation->weights + from,
                   kMaxRun * sizeof(CompactWeight));
      std::memmove(continuation->nextstates, continuation->nextstates + from,
                   kMaxRun * sizeof(CompactStateId));
    }
    const Columns& columns = *columns_;
    ReaderSet& cursors = continuation->cursors;
    const size_t next = begin + kept;
    const size_t n =
        continues ? std::min<size_t>(kWindow, ncompacts_ - next) : count;
    columns.ilabels_reader.GetRange(next, n, continuation->ilabels + kept,
                                    &cursors.ilabels);
    columns.olabels_reader.GetRange(next, n, continuation->olabels + kept,
                                    &cursors.olabels);
    columns.weights_reader.GetRange(next, n, continuation->weights + kept,
                                    &cursors.weights);
    columns.nextstates_reader.GetRange(
        next, n, continuation->nextstates + kept, &cursors.nextstates);
    continuation->window_begin = begin;
    continuation->window_count = kept + n;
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

  // CheckCompactData's conditions, checked quickly and without a message:
  // each column is decoded once, in runs, and a final-weight element is
  // known to stand first in its state from a bitmap of the state starts
  // within each span of elements.
  bool HoldsTransducer() const;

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
  // columns_->id, one load nearer.
  uint64_t columns_id_;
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
    : columns_(std::make_shared<Columns>()), columns_id_(columns_->id) {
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
  if (data->HoldsTransducer()) return data.release();
  // Something is wrong: the general check finds and reports it, reading
  // each column in order and only the fields it checks.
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
bool ShrunkArrayFstData<E, U>::HoldsTransducer() const {
  if (start_ != kNoStateId &&
      (start_ < 0 || static_cast<uint64_t>(start_) >= nstates_)) {
    return false;
  }
  if (nstates_ == 0) return false;  // left to the general check
  // Locals, which the stores into the buffers below cannot change.
  const uint64_t nstates = nstates_;
  const Columns& columns = *columns_;
  constexpr size_t kRun = 1024;
  constexpr size_t kSpan = 16 * kRun;
  constexpr ILabel kFinal = internal::Unsigned<ILabel>::kMax;
  // State offsets s + 1 in order, a run at a time.
  ShrunkArray::Cursor states_cursor;
  U states[kRun];
  size_t states_begin = 0;
  size_t states_end = 0;
  auto state = [&](size_t s) {
    if (s >= states_end) {
      states_begin = s;
      states_end = std::min<size_t>(s + kRun, nstates + 1);
      columns.states_reader.GetRange(s, states_end - s, states,
                                     &states_cursor);
    }
    return states[s - states_begin];
  };
  const uint64_t first = state(0);
  const uint64_t last = columns.states_reader.GetConst(nstates);
  if (last < first || last - first > uint64_t{narcs_} + nstates) return false;
  ShrunkArray::Cursor ilabels_cursor;
  ShrunkArray::Cursor nextstates_cursor;
  ILabel ilabels[kRun];
  CompactStateId nextstates[kRun];
  uint64_t starts[kSpan / 64];
  uint64_t finals = 0;
  uint64_t bad = 0;
  size_t s = 0;
  uint64_t begin = first;
  for (uint64_t span = first; span < last; span += kSpan) {
    const uint64_t span_end = std::min<uint64_t>(span + kSpan, last);
    std::fill(starts, starts + kSpan / 64, 0);
    // The states that start in the span.
    for (; s < nstates && begin < span_end; ++s) {
      const uint64_t end = state(s + 1);
      if (end < begin) return false;
      const uint64_t at = begin - span;
      starts[at / 64] |= uint64_t{begin != end} << (at % 64);
      begin = end;
    }
    for (uint64_t run = span; run < span_end; run += kRun) {
      const size_t n = std::min<uint64_t>(kRun, span_end - run);
      columns.ilabels_reader.GetRange(run, n, ilabels, &ilabels_cursor);
      columns.nextstates_reader.GetRange(run, n, nextstates,
                                         &nextstates_cursor);
      // 64 elements at a time, against a word of the bitmap (runs start
      // on multiples of 64 within the span).
      for (size_t group = 0; group < n; group += 64) {
        const size_t m = std::min<size_t>(64, n - group);
        uint64_t final_bits = 0;
        for (size_t j = 0; j < m; ++j) {
          const uint64_t is_final = ilabels[group + j] == kFinal;
          final_bits |= is_final << j;
          bad |= (is_final ^ 1) & (nextstates[group + j] >= nstates);
        }
        finals += __builtin_popcountll(final_bits);
        bad |= final_bits & ~starts[(run - span + group) / 64];
      }
    }
  }
  // The states that start after the last element.
  for (; s < nstates; ++s) {
    const uint64_t end = state(s + 1);
    if (end < begin) return false;
    begin = end;
  }
  return bad == 0 && last - first - finals == narcs_;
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
// iterator and for final weights and arc counts. Each thread keeps the
// states a walk in order reaches next, with their arcs expanded (the arc
// compactor's ExpandColumns, which must depend on the elements alone) and
// each state's arc count worked out; a state of up to kCopiedArcs elements
// (final weight included) copies its arcs from there when it is set, a
// larger one gets an array of its own.
template <class AC, class U>
class CompactArcState<AC, U, ShrunkArrayFstData<typename AC::Element, U>> {
 public:
  using Arc = typename AC::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Store = ShrunkArrayFstData<typename AC::Element, U>;
  using Compactor = CompactArcCompactor<AC, U, Store>;

  static constexpr size_t kCopiedArcs = 8;

  CompactArcState() = default;

  __attribute__((always_inline)) CompactArcState(const Compactor* compactor,
                                                 StateId s) {
    Set(compactor, s);
  }

  // The state may point into itself.
  CompactArcState(const CompactArcState&) = delete;
  CompactArcState& operator=(const CompactArcState&) = delete;

  // Inline, so that an arc iterator that holds the state keeps its
  // position in a register.
  __attribute__((always_inline)) void Set(const Compactor* compactor,
                                          StateId s) {
    s_ = s;
    Window& window = ThreadWindow(compactor->GetCompactStore()->ColumnsId());
    if (__builtin_expect(s - window.first_state >= window.num_states, 0)) {
      window.Fill(*compactor, s);
    }
    // Found from s alone, so that the arc count does not wait for the
    // window's first state.
    const Entry entry = window.entries[s % Window::kMaxStates];
    has_final_ = entry.has_final;
    if (__builtin_expect(!entry.large, 1)) {
      // A copy of a fixed size: no branch on the state's size.
      std::memcpy(static_cast<void*>(small_),
                  window.arcs + entry.first - entry.has_final, sizeof(small_));
      large_.reset();
      arcs_ = small_ + entry.has_final;
      num_arcs_ = entry.num_arcs;
    } else {
      const size_t j = s - window.first_state;
      large_ = window.Large(*compactor, j);
      arcs_ = large_.get() + entry.has_final;
      num_arcs_ = window.offsets[j + 1] - window.offsets[j] - entry.has_final;
    }
  }

  StateId GetStateId() const { return s_; }

  Weight Final() const {
    return has_final_ ? arcs_[-1].weight : Weight::Zero();
  }

  size_t NumArcs() const { return num_arcs_; }

  // The whole arc is always computed, whatever the flags.
  Arc GetArc(size_t i, uint8) const { return arcs_[i]; }

  // Arc i, valid until the state is set again or destroyed.
  const Arc& ArcAt(size_t i) const { return arcs_[i]; }

 private:
  // A state of the window: its first arc (past its final weight's) among
  // the window's arcs and its arc count (both of a state of up to
  // kCopiedArcs elements only), whether it has a final weight, and
  // whether it has more elements than that.
  struct Entry {
    uint32_t first;
    uint16_t num_arcs;
    bool has_final;
    bool large;
  };

  // States first_state .. first_state + num_states - 1 that the calling
  // thread read last, of the columns whose id is columns_id, with the arcs
  // of their elements when these are at most kMaxArcs. The arc slots past
  // those are only ever copied.
  struct Window {
    static constexpr size_t kMaxStates = 128;
    static constexpr size_t kMaxArcs = 256;

    // Reads state s and, when s follows the window's last state, as in a
    // walk in order, the states after it, as many as the window holds.
    __attribute__((noinline)) void Fill(const Compactor& compactor,
                                        size_t s) {
      const Store& store = *compactor.GetCompactStore();
      const bool continues = num_states > 0 && s == first_state + num_states;
      // Offsets of states s .. s + total - 1.
      const size_t total =
          continues ? std::min(kMaxStates, store.NumStates() - s) + 1 : 2;
      // A walk in order keeps the offsets decoded past the last state.
      const size_t kept = continues ? num_offsets - num_states : 0;
      std::memmove(offsets, offsets + num_states, kept * sizeof(U));
      store.DecodeStateOffsets(s + kept, total - kept, offsets + kept);
      num_offsets = total;
      // As many states as their arcs fit, at least one.
      const size_t n = std::max<size_t>(
          1, std::upper_bound(offsets + 1, offsets + total,
                              uint64_t{offsets[0]} + kMaxArcs) -
                 offsets - 1);
      const size_t begin = offsets[0];
      const size_t count = offsets[n] - begin;
      arcs_held = count <= kMaxArcs;
      if (!arcs_held) {
        // One state, too large for the arcs: its final weight is read
        // alone.
        const bool final = store.ILabelOf(offsets[0]) ==
                           internal::Unsigned<typename Store::ILabel>::kMax;
        entries[s % kMaxStates] = Entry{0, 0, final, true};
        first_state = s;
        num_states = 1;
        return;
      }
      store.DecodeColumns(begin, count, ilabels, olabels, weights, nextstates);
      compactor.GetArcCompactor()->ExpandColumns(count, ilabels, olabels,
                                                 weights, nextstates, arcs);
      for (size_t j = 0; j < n; ++j) {
        const uint32_t at = offsets[j] - offsets[0];
        const uint32_t elements = offsets[j + 1] - offsets[j];
        // The first element is a final weight when its arc has no label.
        const bool final = elements > 0 && arcs[at].ilabel == kNoLabel;
        // Each entry stored whole: a store of some of its bytes followed by
        // a load of all of them would stall.
        entries[(s + j) % kMaxStates] =
            Entry{at + final, static_cast<uint16_t>(elements - final), final,
                  elements > kCopiedArcs};
      }
      first_state = s;
      num_states = n;
    }

    // The arcs of state first_state + j, a large one.
    __attribute__((noinline)) std::unique_ptr<Arc[]> Large(
        const Compactor& compactor, size_t j) const {
      const size_t count = offsets[j + 1] - offsets[j];
      std::unique_ptr<Arc[]> copy(new Arc[count]);
      if (arcs_held) {
        std::copy_n(arcs + (offsets[j] - offsets[0]), count, copy.get());
        return copy;
      }
      // A state of more than kMaxArcs elements, alone in the window.
      const Store& store = *compactor.GetCompactStore();
      typename Store::ReaderSet readers;
      for (size_t k = 0; k < count; ++k) {
        copy[k] = compactor.GetArcCompactor()->Expand(
            first_state, store.ReadElement(&readers, offsets[0] + k));
      }
      return copy;
    }

    uint64_t columns_id = 0;
    size_t first_state = 0;
    size_t num_states = 0;
    // Offsets of states first_state .. first_state + num_offsets - 1 are
    // known, at least one past the window's states.
    size_t num_offsets = 0;
    // Whether arcs holds the arcs of all the window's elements.
    bool arcs_held = false;
    // State first_state + j at entries[(first_state + j) % kMaxStates].
    Entry entries[kMaxStates];
    // The first elements of the states from first_state on.
    U offsets[kMaxStates + 1];
    alignas(16) Arc arcs[kMaxArcs + kCopiedArcs];
    // Where Fill decodes the elements.
    typename Store::ILabel ilabels[kMaxArcs];
    typename Store::OLabel olabels[kMaxArcs];
    typename Store::CompactWeight weights[kMaxArcs];
    typename Store::CompactStateId nextstates[kMaxArcs];
  };

  // The calling thread's window, emptied when it last held other columns'
  // states.
  static Window& ThreadWindow(uint64_t columns_id) {
    static thread_local Window window;
    if (window.columns_id != columns_id) {
      window.columns_id = columns_id;
      window.num_states = 0;
    }
    return window;
  }

  // small_ or large_, past the final weight's arc.
  const Arc* arcs_ = nullptr;
  // The arcs of a state of more than kCopiedArcs elements.
  std::unique_ptr<Arc[]> large_;
  Arc small_[kCopiedArcs];
  StateId s_ = kNoStateId;
  size_t num_arcs_ = 0;
  bool has_final_ = false;
};

namespace internal {

// Whether a state accessor keeps its arcs, so that an iterator may return
// references to them (ArcAt).
template <class State, class = void>
struct KeepsArcs : std::false_type {};
template <class State>
struct KeepsArcs<State, std::void_t<decltype(std::declval<const State&>()
                                                 .ArcAt(size_t{0}))>>
    : std::true_type {};

}  // namespace internal

// The compact transducer's arc iterator over this store: the library's,
// with its constructor inline, so that the iterator does not escape and
// its position and the state's fields stay in registers over the arcs.
template <class Arc, class AC, class U, class CacheStore>
class ArcIterator<CompactFst<
    Arc, CompactArcCompactor<AC, U, ShrunkArrayFstData<typename AC::Element, U>>,
    CacheStore>> {
 public:
  using StateId = typename Arc::StateId;
  using Compactor =
      CompactArcCompactor<AC, U, ShrunkArrayFstData<typename AC::Element, U>>;
  using State = typename Compactor::State;

  __attribute__((always_inline)) ArcIterator(
      const CompactFst<Arc, Compactor, CacheStore>& fst, StateId s)
      : state_(fst.GetImpl()->GetCompactor(), s),
        num_arcs_(state_.NumArcs()) {}

  bool Done() const { return pos_ >= num_arcs_; }

  const Arc& Value() const {
    if constexpr (internal::KeepsArcs<State>::value) {
      return state_.ArcAt(pos_);
    } else {
      arc_ = state_.GetArc(pos_, flags_);
      return arc_;
    }
  }

  void Next() { ++pos_; }
  size_t Position() const { return pos_; }
  void Reset() { pos_ = 0; }
  void Seek(size_t pos) { pos_ = pos; }
  uint8 Flags() const { return flags_; }

  void SetFlags(uint8 flags, uint8 mask) {
    flags_ &= ~mask;
    flags_ |= (flags & kArcValueFlags);
  }

 private:
  State state_;
  size_t pos_ = 0;
  size_t num_arcs_;
  // The arc Value returned last, for states that do not keep their arcs.
  mutable Arc arc_;
  uint8 flags_ = kArcValueFlags;
};

}  // namespace fst

#endif  // ENGINE_COMMON_COMPAT_SHRUNK_ARRAY_FST_DATA_H_
