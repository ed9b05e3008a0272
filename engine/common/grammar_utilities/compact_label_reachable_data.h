// CompactLabelReachableData: the label-reachability data of the look-ahead
// grammar types, in place of the transducer library's LabelReachableData
// as the data class of LabelReachable. In memory it holds the same: per
// state, the set of label indices that can be read first on a path from
// that state, as sorted half-open intervals, and the map from labels to
// those indices (with the entry kNoLabel -> the index that stands for
// reaching a final state). Its stored form is narrower: interval counts
// and bounds take AlphaType (uint8, uint16 or uint32) each, and a set has
// no count field of its own. Little-endian, no padding:
//
//   uint8  reach input (0 or 1)
//   uint8  keep relabel data (nonzero: the map follows)
//   [int64 n, then n x {int32 label, int32 index}]   the map, when kept
//   int32  final label
//   int64  m, the number of interval sets (states)
//   m x {AlphaType k, then k x {AlphaType begin, AlphaType end}}
//
// The data is shared (shared_ptr) by the add-on of a look-ahead transducer,
// its expanded copy, and every LabelReachable built on it. None of them
// takes a lock: data that Read returns is never written again, so threads
// may share it; data built in memory may resolve its final label on first
// use (FinalLabel), so it is used by one thread at a time.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_COMPACT_LABEL_REACHABLE_DATA_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_COMPACT_LABEL_REACHABLE_DATA_H_

#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <vector>

#include <fst/fst.h>
#include <fst/interval-set.h>

#include "base/logging.h"
#include "base/read_stream_value.h"
#include "base/bytes_left_in_stream.h"

namespace fst {
namespace grm_utils {
namespace internal {

template <class L, class AlphaType>
class CompactLabelReachableData {
 public:
  using Label = L;
  using LabelIntervalSet = IntervalSet<Label>;
  using Interval = typename LabelIntervalSet::Interval;

  explicit CompactLabelReachableData(bool reach_input,
                                     bool keep_relabel_data = true)
      : reach_input_(reach_input),
        keep_relabel_data_(keep_relabel_data),
        have_relabel_data_(true) {}

  bool ReachInput() const { return reach_input_; }
  bool KeepRelabelData() const { return keep_relabel_data_; }

  std::vector<LabelIntervalSet>* MutableIntervalSets() {
    return &interval_sets_;
  }
  const LabelIntervalSet& GetIntervalSet(int s) const {
    return interval_sets_[s];
  }
  int NumIntervalSets() const { return interval_sets_.size(); }

  // The relabelling map. Data read from a file written without it reports
  // "CompactLabelReachableData: no relabeling data" as a transducer error
  // and returns the (empty) map all the same.
  std::unordered_map<Label, Label>* MutableLabel2Index() {
    CheckRelabelData();
    return &label2index_;
  }
  const std::unordered_map<Label, Label>* Label2Index() const {
    CheckRelabelData();
    return &label2index_;
  }

  void SetFinalLabel(Label final_label) {
    final_label_ = final_label;
    final_label_resolved_ = final_label != kNoLabel;
  }

  // The index that stands for reaching a final state. Until it is known it
  // resolves to the map's entry for kNoLabel, which is added with index 0
  // when missing (data without final states), and is kept from then on.
  // Read resolves it; data built in memory resolves here on first use.
  Label FinalLabel() const {
    if (!final_label_resolved_) ResolveFinalLabel();
    return final_label_;
  }

  // True when every interval count and bound fits AlphaType; otherwise
  // reports "Can't fit interval set into an AlphaType." as a transducer
  // error and returns false.
  bool FitsAlphaType() const {
    constexpr uint64_t kMax = std::numeric_limits<AlphaType>::max();
    for (const auto& set : interval_sets_) {
      bool fits = static_cast<uint64_t>(set.Size()) <= kMax;
      for (const auto& interval : set) {
        fits = fits && interval.begin >= 0 && interval.end >= 0 &&
               static_cast<uint64_t>(interval.begin) <= kMax &&
               static_cast<uint64_t>(interval.end) <= kMax;
      }
      if (!fits) {
        FSTERROR() << "Can't fit interval set into an AlphaType.";
        return false;
      }
    }
    return true;
  }

  // Writes the stored form. Writes nothing and returns false when the
  // intervals do not fit AlphaType, so no set is ever stored cut short.
  bool Write(std::ostream& strm, const FstWriteOptions& /*opts*/) const {
    if (!FitsAlphaType()) return false;
    WriteValue<uint8_t>(strm, reach_input_);
    WriteValue<uint8_t>(strm, keep_relabel_data_);
    if (keep_relabel_data_) {
      WriteValue<int64_t>(strm, label2index_.size());
      for (const auto& entry : label2index_) {
        WriteValue<int32_t>(strm, entry.first);
        WriteValue<int32_t>(strm, entry.second);
      }
    }
    WriteValue<int32_t>(strm, FinalLabel());
    WriteValue<int64_t>(strm, interval_sets_.size());
    for (const auto& set : interval_sets_) {
      WriteValue<AlphaType>(strm, set.Size());
      for (const auto& interval : set) {
        WriteValue<AlphaType>(strm, interval.begin);
        WriteValue<AlphaType>(strm, interval.end);
      }
    }
    return !strm.fail();
  }

  // Reads the stored form. Counts are bounded by the bytes left in the
  // stream before anything is allocated; null after an error line when
  // the stream ends early or a count cannot be satisfied. The number of
  // sets is checked against the transducer by the caller.
  static CompactLabelReachableData* Read(std::istream& strm,
                                         const FstReadOptions& opts);

 private:
  // A set final label stays; kNoLabel becomes the map's entry for it.
  void ResolveFinalLabel() const {
    if (final_label_ == kNoLabel) {
      final_label_ = label2index_.emplace(kNoLabel, 0).first->second;
    }
    final_label_resolved_ = true;
  }

  void CheckRelabelData() const {
    if (!have_relabel_data_) {
      FSTERROR() << "CompactLabelReachableData: no relabeling data";
    }
  }

  template <class T, class V>
  static void WriteValue(std::ostream& strm, V value) {
    const T narrow = static_cast<T>(value);
    strm.write(reinterpret_cast<const char*>(&narrow), sizeof(narrow));
  }

  // True when `count` records of `record_size` bytes fit what is left.
  static bool CountFits(std::istream& strm, int64_t count,
                        int64_t record_size) {
    const int64_t left = BytesLeftInStream(strm);
    return count >= 0 && left >= 0 && count <= left / record_size;
  }

  bool reach_input_;
  bool keep_relabel_data_;
  bool have_relabel_data_;
  // Resolving may add kNoLabel to the map.
  mutable Label final_label_ = kNoLabel;
  mutable bool final_label_resolved_ = false;
  mutable std::unordered_map<Label, Label> label2index_;
  std::vector<LabelIntervalSet> interval_sets_;
};

template <class L, class AlphaType>
CompactLabelReachableData<L, AlphaType>*
CompactLabelReachableData<L, AlphaType>::Read(std::istream& strm,
                                              const FstReadOptions& opts) {
  auto data = std::make_unique<CompactLabelReachableData>(false);
  uint8_t reach_input = 0;
  uint8_t keep_relabel_data = 0;
  bool ok = ReadStreamValue(strm, &reach_input) &&
            ReadStreamValue(strm, &keep_relabel_data);
  data->reach_input_ = reach_input != 0;
  data->keep_relabel_data_ = keep_relabel_data != 0;
  data->have_relabel_data_ = data->keep_relabel_data_;
  if (ok && data->keep_relabel_data_) {
    int64_t n = 0;
    ok = ReadStreamValue(strm, &n) && CountFits(strm, n, 2 * sizeof(int32_t));
    if (ok) data->label2index_.reserve(n);
    for (int64_t i = 0; ok && i < n; ++i) {
      int32_t label = 0;
      int32_t index = 0;
      ok = ReadStreamValue(strm, &label) && ReadStreamValue(strm, &index);
      // The first entry for a label wins.
      if (ok) data->label2index_.emplace(label, index);
    }
  }
  int32_t final_label = 0;
  ok = ok && ReadStreamValue(strm, &final_label);
  data->final_label_ = final_label;
  int64_t m = 0;
  ok = ok && ReadStreamValue(strm, &m) && CountFits(strm, m, sizeof(AlphaType));
  if (ok) data->interval_sets_.resize(m);
  for (int64_t s = 0; ok && s < m; ++s) {
    AlphaType k = 0;
    ok = ReadStreamValue(strm, &k) && CountFits(strm, k, 2 * sizeof(AlphaType));
    if (!ok) break;
    auto& intervals = *data->interval_sets_[s].MutableIntervals();
    intervals.resize(k);
    for (auto& interval : intervals) {
      AlphaType begin = 0;
      AlphaType end = 0;
      ok = ok && ReadStreamValue(strm, &begin) && ReadStreamValue(strm, &end);
      interval.begin = begin;
      interval.end = end;
    }
  }
  if (!ok) {
    LOG(ERROR) << "CompactLabelReachableData::Read: Read failed: "
               << opts.source;
    return nullptr;
  }
  // Now, so that readers sharing the data never write to it.
  data->ResolveFinalLabel();
  return data.release();
}

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_COMPACT_LABEL_REACHABLE_DATA_H_
