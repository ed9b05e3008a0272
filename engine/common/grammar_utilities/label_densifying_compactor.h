// LabelDensifyingCompactor: the arc compactor of the grammar transducers.
// Like LowOrderCompactor it packs a standard arc into narrow unsigned
// fields with a half-precision weight, but it stores each label as its
// position in a per-side table of the distinct labels (its dense index), so
// the field widths bound the number of distinct labels on a side, not their
// values: with byte indices a side holds at most 255 labels (0 to 254; the
// all-ones index marks a final weight), whatever those labels are.
//
// Compactor section of a transducer file, little-endian, no padding:
//
//   int32 version (1)
//   int64 n, then n int32 input labels (the label of index 0, 1, ...)
//   int64 m, then m int32 output labels
//
// Expansion needs only the tables; compaction also needs the label-to-index
// maps, which exist only in memory: a compactor read from a file can expand
// but not compact. A compactor built from label sets numbers each side's
// labels in ascending order, so arcs sorted by label are sorted by index.
//
// The instances used by the grammar types:
//
//   LabelDensifyingCompactor<StdArc, uint8,  uint8,  uint16, uint32>  "..._1124"
//   LabelDensifyingCompactor<StdArc, uint8,  uint16, uint16, uint32>  "..._1224"
//   LabelDensifyingCompactor<StdArc, uint16, uint8,  uint16, uint32>  "..._2124"
//   LabelDensifyingCompactor<StdArc, uint16, uint16, uint16, uint32>  "..._2224"
//   LabelDensifyingCompactor<StdArc, uint32, uint32, uint16, uint32>  "..._4424"

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_LABEL_DENSIFYING_COMPACTOR_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_LABEL_DENSIFYING_COMPACTOR_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <fst/fst.h>

#include "base/logging.h"
#include "base/bytes_left_in_stream.h"
#include "engine/common/compat/low_order_compactor.h"

namespace fst {

template <class A, class I, class O, class W, class S>
class LabelDensifyingCompactor {
 public:
  using Arc = A;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Packer = LowOrderCompactor<A, I, O, W, S>;
  using Element = typename Packer::Element;
  using CompactILabel = I;
  using CompactOLabel = O;

  // Empty tables and maps.
  LabelDensifyingCompactor() = default;

  // Each side's table holds its set's labels in ascending order; the maps
  // send table entry k to k.
  LabelDensifyingCompactor(const std::set<Label>& ilabels,
                           const std::set<Label>& olabels) {
    SetSide(ilabels, &ilabel_table_, &ilabel_to_index_);
    SetSide(olabels, &olabel_table_, &olabel_to_index_);
  }

  // Replaces the labels by their indices and packs the arc (or the final
  // weight given as the arc (kNoLabel, kNoLabel, weight, kNoStateId)). Only
  // for transducers that Compatible accepts: a label without an index, or
  // an index or state that does not fit its field, ends the process.
  Element Compact(StateId s, const Arc& arc) const {
    Arc indexed = arc;
    if (arc.ilabel != kNoLabel) indexed.ilabel = Index(ilabel_to_index_, arc.ilabel);
    if (arc.olabel != kNoLabel) indexed.olabel = Index(olabel_to_index_, arc.olabel);
    return packer_.Compact(s, indexed);
  }

  // The arc of an element, labels looked up in the tables; all four fields
  // are always computed. The tables are trusted: readers check every
  // stored index against them once, when the transducer is loaded.
  Arc Expand(StateId /*s*/, const Element& element,
             uint8 /*flags*/ = kArcValueFlags) const {
    const Weight weight(HalfToFloat(element.weight));
    if (element.ilabel == internal::Unsigned<I>::kMax) {
      return Arc(kNoLabel, kNoLabel, weight, kNoStateId);
    }
    return Arc(ilabel_table_[element.ilabel], olabel_table_[element.olabel],
               weight, element.nextstate);
  }

  // Variable out-degree: stores keep per-state offsets.
  constexpr ssize_t Size() const { return -1; }

  // No condition on the transducer beyond Compatible.
  constexpr uint64 Properties() const { return 0; }

  // True when every arc label of `fst` has an index that fits its field and
  // every next state fits; otherwise logs the first arc that does not
  // ("Incompatible input label ...", "Incompatible output label ...",
  // "Incompatible target state id ...") and returns false.
  bool Compatible(const Fst<Arc>& fst) const { return CheckArcs(fst, true); }

  // Compatible without messages.
  bool Fits(const Fst<Arc>& fst) const { return CheckArcs(fst, false); }

  // True when the compactor was built from label sets (or copied from one
  // that was) and so can compact.
  bool HasIndexMaps() const {
    return !ilabel_to_index_.empty() || !olabel_to_index_.empty();
  }

  // "low_order_label_densifying_" and the byte widths of I, O, W and S.
  static const std::string& Type() {
    static const std::string* const type = new std::string(
        "low_order_label_densifying_" + std::to_string(sizeof(I)) +
        std::to_string(sizeof(O)) + std::to_string(sizeof(W)) +
        std::to_string(sizeof(S)));
    return *type;
  }

  // Writes the compactor section; false when the stream has failed.
  bool Write(std::ostream& strm) const {
    const int32_t version = kFileVersion;
    strm.write(reinterpret_cast<const char*>(&version), sizeof(version));
    WriteTable(strm, ilabel_table_);
    WriteTable(strm, olabel_table_);
    return !strm.fail();
  }

  // Reads the compactor section. Null after an error line for a wrong
  // version ("LabelDensifyingCompactor::Read: wrong file version: ...") or
  // a table that the stream cannot hold.
  static LabelDensifyingCompactor* Read(std::istream& strm) {
    int32_t version = 0;
    strm.read(reinterpret_cast<char*>(&version), sizeof(version));
    if (!strm) {
      LOG(ERROR) << "LabelDensifyingCompactor::Read: Read failed";
      return nullptr;
    }
    if (version != kFileVersion) {
      LOG(ERROR) << "LabelDensifyingCompactor::Read: wrong file version: "
                 << version << ", expecting: " << kFileVersion;
      return nullptr;
    }
    std::unique_ptr<LabelDensifyingCompactor> compactor(
        new LabelDensifyingCompactor);
    if (!ReadTable(strm, &compactor->ilabel_table_) ||
        !ReadTable(strm, &compactor->olabel_table_)) {
      LOG(ERROR) << "LabelDensifyingCompactor::Read: Read failed";
      return nullptr;
    }
    return compactor.release();
  }

  const std::vector<Label>& InputLabels() const { return ilabel_table_; }
  const std::vector<Label>& OutputLabels() const { return olabel_table_; }

  // True when an element read from a file expands through the tables: a
  // final-weight element, or indices below the table lengths.
  bool ElementFits(const Element& element) const {
    if (element.ilabel == internal::Unsigned<I>::kMax) return true;
    return element.ilabel < ilabel_table_.size() &&
           element.olabel < olabel_table_.size();
  }

 private:
  static constexpr int32_t kFileVersion = 1;

  static void SetSide(const std::set<Label>& labels,
                      std::vector<Label>* table,
                      std::unordered_map<Label, Label>* to_index) {
    table->assign(labels.begin(), labels.end());
    to_index->reserve(table->size());
    for (size_t k = 0; k < table->size(); ++k) (*to_index)[(*table)[k]] = k;
  }

  static Label Index(const std::unordered_map<Label, Label>& to_index,
                     Label label) {
    const auto it = to_index.find(label);
    CHECK(it != to_index.end());
    return it->second;
  }

  // The index of `label`, or -1 when it has none.
  static int64_t FindIndex(const std::unordered_map<Label, Label>& to_index,
                           Label label) {
    const auto it = to_index.find(label);
    return it == to_index.end() ? -1 : it->second;
  }

  static void WriteTable(std::ostream& strm, const std::vector<Label>& table) {
    const int64_t n = table.size();
    strm.write(reinterpret_cast<const char*>(&n), sizeof(n));
    strm.write(reinterpret_cast<const char*>(table.data()),
               n * sizeof(Label));
  }

  // The length comes from the file: it must fit the bytes left before
  // anything is allocated.
  static bool ReadTable(std::istream& strm, std::vector<Label>* table) {
    int64_t n = 0;
    strm.read(reinterpret_cast<char*>(&n), sizeof(n));
    if (!strm || n < 0) return false;
    const int64_t left = BytesLeftInStream(strm);
    if (left < 0 || n > left / static_cast<int64_t>(sizeof(Label))) {
      return false;
    }
    table->resize(n);
    strm.read(reinterpret_cast<char*>(table->data()), n * sizeof(Label));
    return !strm.fail();
  }

  bool CheckArcs(const Fst<Arc>& fst, bool log) const;

  Packer packer_;
  std::vector<Label> ilabel_table_;
  std::unordered_map<Label, Label> ilabel_to_index_;
  std::vector<Label> olabel_table_;
  std::unordered_map<Label, Label> olabel_to_index_;
};

template <class A, class I, class O, class W, class S>
bool LabelDensifyingCompactor<A, I, O, W, S>::CheckArcs(const Fst<Arc>& fst,
                                                        bool log) const {
  return CompactArcsFit<I, O, S>(
      fst, log,
      [this](Label label) { return FindIndex(ilabel_to_index_, label); },
      [this](Label label) { return FindIndex(olabel_to_index_, label); },
      [](StateId, const Arc&) {});
}

using LabelDensifyingCompactor1124 =
    LabelDensifyingCompactor<StdArc, uint8, uint8, uint16, uint32>;
using LabelDensifyingCompactor1224 =
    LabelDensifyingCompactor<StdArc, uint8, uint16, uint16, uint32>;
using LabelDensifyingCompactor2124 =
    LabelDensifyingCompactor<StdArc, uint16, uint8, uint16, uint32>;
using LabelDensifyingCompactor2224 =
    LabelDensifyingCompactor<StdArc, uint16, uint16, uint16, uint32>;
using LabelDensifyingCompactor4424 =
    LabelDensifyingCompactor<StdArc, uint32, uint32, uint16, uint32>;

}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_LABEL_DENSIFYING_COMPACTOR_H_
