// The ten label look-ahead grammar transducer types: a grammar compact
// transducer (grammar_compact_fst.h, shrunk-array store) with a label
// look-ahead matcher and its reachability data (CompactLabelReachableData)
// as add-on, so that composition with the grammar prunes paths early.
//
//   "compact_low_order_label_densifying_<widths>_shrunk_array_ilabel_lookahead"
//   "compact_low_order_label_densifying_<widths>_shrunk_array_olabel_lookahead"
//
// for <widths> 1124, 1224, 2124, 2224, 4424. An ilabel type looks ahead on
// its input side (it is the right operand of a composition, and the left
// operand's output labels are relabelled with its data: look_ahead_dispatch.h);
// an olabel type on its output side. The reachability data stores its
// intervals in the width of the look-ahead side's label field.
//
// Building one from another transducer (the registry's converter) compacts
// the transducer, computes the reachability data, relabels the look-ahead
// side with the data's label map and compacts again
// (CompactLabelLookAheadRelabeler). The data keeps its label map, so that
// the grammar's users can relabel their input.
//
// File layout, little-endian:
//
//   transducer header: the look-ahead type name, "standard", version 1,
//     flags (only the aligned bit), properties, start -1, 0 states, 0 arcs
//   int32 446681434 (the add-on magic number)
//   a whole file of the plain shrunk-array type of the width pair: its own
//     header, the compactor section, the five columns
//   uint8 1 (add-on present)
//   uint8 first present, [input-side data], uint8 second present,
//     [output-side data]
//
// A correctly built ilabel file holds only the first member, an olabel file
// only the second. Reading refuses anything else (a missing or truncated
// add-on, data of the wrong side, data whose set count differs from the
// transducer's states), so a loaded look-ahead transducer always has the
// data of its side. Writing fails (false) when the data's intervals do not
// fit the stored width.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_LOOK_AHEAD_FST_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_LOOK_AHEAD_FST_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include <fst/add-on.h>
#include <fst/fst.h>
#include <fst/label-reachable.h>
#include <fst/lookahead-matcher.h>
#include <fst/matcher-fst.h>
#include <fst/matcher.h>
#include <fst/vector-fst.h>

#include "base/logging.h"
#include "engine/common/compat/fst_header_check.h"
#include "engine/common/grammar_utilities/compact_label_reachable_data.h"
#include "engine/common/grammar_utilities/fast_math_log_accumulator.h"
#include "engine/common/grammar_utilities/grammar_compact_fst.h"
#include "engine/common/grammar_utilities/grammar_sorted_matcher.h"

namespace fst {
namespace grm_utils {
namespace internal {

// Look-ahead flags of the grammar types: the library's standard label
// look-ahead flags, keeping the relabelling data in the add-on.
constexpr uint32 kGrammarLookAheadFlags =
    kLookAheadWeight | kLookAheadPrefix | kLookAheadEpsilons |
    kLookAheadNonEpsilonPrefix | kLookAheadKeepRelabelData;
constexpr uint32 kILabelLookAheadFlags =
    kInputLookAheadMatcher | kGrammarLookAheadFlags;  // 3792
constexpr uint32 kOLabelLookAheadFlags =
    kOutputLookAheadMatcher | kGrammarLookAheadFlags;  // 3808

template <class T>
using ReachableData = CompactLabelReachableData<int, T>;

template <class T>
using ReachableDataPair = AddOnPair<ReachableData<T>, ReachableData<T>>;

// The matcher under the look-ahead matcher: GrammarSortedMatcher for the
// grammar compact transducers, the library's SortedMatcher for others.
template <class F>
struct GrammarBaseMatcher {
  using Type = SortedMatcher<F>;
};

template <class I, class O>
struct GrammarBaseMatcher<GrammarCompactFst<I, O>> {
  using Type = GrammarSortedMatcher<GrammarCompactFst<I, O>>;
};

template <class F, uint32 flags, class T>
using GrammarLookAheadMatcher = LabelLookAheadMatcher<
    typename GrammarBaseMatcher<F>::Type, flags, FastMathLogAccumulator<StdArc>,
    LabelReachable<StdArc, FastMathLogAccumulator<StdArc>, ReachableData<T>>>;

// The two type names of a width pair, as the Name argument of the matcher
// transducers (which expects a character array with a fixed address).
template <class F>
struct LookAheadCompactFstHelper;

#define GRAMMAR_LOOK_AHEAD_NAMES(I, O, WIDTHS)                             \
  template <>                                                              \
  struct LookAheadCompactFstHelper<GrammarCompactFst<I, O>> {              \
    static constexpr char ilabel_lookahead_name[] =                        \
        "compact_low_order_label_densifying_" WIDTHS                       \
        "_shrunk_array_ilabel_lookahead";                                  \
    static constexpr char olabel_lookahead_name[] =                        \
        "compact_low_order_label_densifying_" WIDTHS                       \
        "_shrunk_array_olabel_lookahead";                                  \
  };

GRAMMAR_LOOK_AHEAD_NAMES(uint8, uint8, "1124")
GRAMMAR_LOOK_AHEAD_NAMES(uint8, uint16, "1224")
GRAMMAR_LOOK_AHEAD_NAMES(uint16, uint8, "2124")
GRAMMAR_LOOK_AHEAD_NAMES(uint16, uint16, "2224")
GRAMMAR_LOOK_AHEAD_NAMES(uint32, uint32, "4424")

#undef GRAMMAR_LOOK_AHEAD_NAMES

// The initialisation step of a look-ahead transducer made from another
// transducer: relabels the look-ahead side (the side whose member of the
// add-on pair is present) with the reachability data's label map and
// compacts the result again, with label tables made for the new labels.
// Labels are relabelled as the library does; all labels of that side are
// in the map, which the data was computed from.
template <class ArcCompactor, class T>
class CompactLabelLookAheadRelabeler {
 public:
  template <class Impl>
  explicit CompactLabelLookAheadRelabeler(std::shared_ptr<Impl>* impl);
};

template <class ArcCompactor, class T>
template <class Impl>
CompactLabelLookAheadRelabeler<ArcCompactor, T>::CompactLabelLookAheadRelabeler(
    std::shared_ptr<Impl>* impl) {
  using CompactFstType = typename Impl::FstType;
  using Compactor = typename CompactFstType::Compactor;
  const auto data = (*impl)->GetSharedAddOn();
  const std::string name = (*impl)->Type();
  VectorFst<StdArc> relabelled((*impl)->GetFst());
  const bool relabel_input = data->First() != nullptr;
  LabelReachable<StdArc, DefaultAccumulator<StdArc>, ReachableData<T>>
      reachable(relabel_input ? data->SharedFirst() : data->SharedSecond());
  reachable.Relabel(&relabelled, relabel_input);
  std::set<StdArc::Label> ilabels;
  std::set<StdArc::Label> olabels;
  CollectLabels(relabelled, &ilabels, &olabels);
  const CompactFstType compact(
      relabelled,
      std::make_shared<Compactor>(
          relabelled, std::make_shared<ArcCompactor>(ilabels, olabels)));
  *impl = std::make_shared<Impl>(compact, name);
  (*impl)->SetAddOn(data);
}

// A look-ahead grammar transducer type: the library's matcher transducer
// with reading and writing that check what the file holds.
template <class F, class M, const char* Name, class Init, class Data>
class LookAheadGrammarFst : public MatcherFst<F, M, Name, Init, Data> {
  using Base = MatcherFst<F, M, Name, Init, Data>;

 public:
  using typename Base::Arc;
  using typename Base::Impl;
  using MemberData = typename M::MatcherData;

  LookAheadGrammarFst() = default;

  // From a grammar compact transducer or from any transducer.
  using Base::Base;

  LookAheadGrammarFst(const LookAheadGrammarFst& fst, bool safe = false)
      : Base(fst, safe) {}

  LookAheadGrammarFst* Copy(bool safe = false) const override {
    return new LookAheadGrammarFst(*this, safe);
  }

  // Reads the whole layout (the outer header unless the options carry it).
  // Null after an error line when the file is not one of this type.
  static LookAheadGrammarFst* Read(std::istream& strm,
                                   const FstReadOptions& opts);

  // False, after an error line, when the reachability data does not fit
  // its stored width or the stream fails.
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const override;
  using Base::Write;

  static constexpr const char* kTypeName = Name;

  // True for the input-side types.
  static constexpr bool kReachInput =
      (M::kFlags & kInputLookAheadMatcher) != 0;

 private:
  explicit LookAheadGrammarFst(std::shared_ptr<Impl> impl) : Base(impl) {}
};

// Header checks of the look-ahead layout; each logs its reason and returns
// false.
bool CheckLookAheadHeader(const FstHeader& hdr, const std::string& type,
                          const std::string& source);
bool ReadPresenceByte(std::istream& strm, bool* present);


template <class F, class M, const char* Name, class Init, class Data>
LookAheadGrammarFst<F, M, Name, Init, Data>*
LookAheadGrammarFst<F, M, Name, Init, Data>::Read(std::istream& strm,
                                                 const FstReadOptions& opts) {
  FstHeader hdr;
  if (opts.header != nullptr) {
    hdr = *opts.header;
  } else if (!ReadHeaderChecked(strm, opts.source, &hdr)) {
    return nullptr;
  }
  if (!CheckLookAheadHeader(hdr, Name, opts.source)) return nullptr;
  if ((hdr.GetFlags() & (FstHeader::HAS_ISYMBOLS | FstHeader::HAS_OSYMBOLS)) !=
      0) {
    LOG(ERROR) << "LookAheadGrammarFst::Read: Unexpected symbol tables: "
               << opts.source;
    return nullptr;
  }
  int32_t magic_number = 0;
  strm.read(reinterpret_cast<char*>(&magic_number), sizeof(magic_number));
  if (!strm || magic_number != kAddOnMagicNumber) {
    LOG(ERROR) << "AddOnImpl::Read: Bad add-on header: " << opts.source;
    return nullptr;
  }
  FstHeader contained_hdr;
  if (!ReadHeaderChecked(strm, opts.source, &contained_hdr) ||
      !CheckLookAheadHeader(contained_hdr, F::Compactor::Type(),
                            opts.source)) {
    return nullptr;
  }
  FstReadOptions contained_opts(opts);
  contained_opts.header = &contained_hdr;
  std::unique_ptr<F> fst(F::Read(strm, contained_opts));
  if (fst == nullptr) return nullptr;
  bool have_addon = false;
  bool have_first = false;
  bool have_second = false;
  std::shared_ptr<MemberData> first;
  std::shared_ptr<MemberData> second;
  bool ok = ReadPresenceByte(strm, &have_addon) && have_addon &&
            ReadPresenceByte(strm, &have_first);
  if (ok && have_first) {
    first.reset(MemberData::Read(strm, opts));
    ok = first != nullptr;
  }
  ok = ok && ReadPresenceByte(strm, &have_second);
  if (ok && have_second) {
    second.reset(MemberData::Read(strm, opts));
    ok = second != nullptr;
  }
  if (!ok) {
    LOG(ERROR) << "LookAheadGrammarFst::Read: Missing reachability data: "
               << opts.source;
    return nullptr;
  }
  // The matchers index the data's sets by the transducer's states.
  const std::shared_ptr<MemberData>& data = kReachInput ? first : second;
  const std::shared_ptr<MemberData>& other = kReachInput ? second : first;
  if (data == nullptr || other != nullptr ||
      data->ReachInput() != kReachInput ||
      data->NumIntervalSets() != fst->NumStates()) {
    LOG(ERROR) << "LookAheadGrammarFst::Read: Reachability data does not "
                  "fit the transducer: "
               << opts.source;
    return nullptr;
  }
  auto impl = std::make_shared<Impl>(*fst, Name,
                                     std::make_shared<Data>(first, second));
  return new LookAheadGrammarFst(impl);
}

template <class F, class M, const char* Name, class Init, class Data>
bool LookAheadGrammarFst<F, M, Name, Init, Data>::Write(
    std::ostream& strm, const FstWriteOptions& opts) const {
  const Data* pair = this->GetAddOn();
  if (pair != nullptr &&
      ((pair->First() != nullptr && !pair->First()->FitsAlphaType()) ||
       (pair->Second() != nullptr && !pair->Second()->FitsAlphaType()))) {
    return false;
  }
  if (!Base::Write(strm, opts)) return false;
  if (!strm) {
    LOG(ERROR) << "LookAheadGrammarFst::Write: Write failed: " << opts.source;
    return false;
  }
  return true;
}

template <class I, class O>
using ILabelLookAheadFst = LookAheadGrammarFst<
    GrammarCompactFst<I, O>,
    GrammarLookAheadMatcher<GrammarCompactFst<I, O>, kILabelLookAheadFlags, I>,
    LookAheadCompactFstHelper<GrammarCompactFst<I, O>>::ilabel_lookahead_name,
    CompactLabelLookAheadRelabeler<GrammarCompactor<I, O>, I>,
    ReachableDataPair<I>>;

template <class I, class O>
using OLabelLookAheadFst = LookAheadGrammarFst<
    GrammarCompactFst<I, O>,
    GrammarLookAheadMatcher<GrammarCompactFst<I, O>, kOLabelLookAheadFlags, O>,
    LookAheadCompactFstHelper<GrammarCompactFst<I, O>>::olabel_lookahead_name,
    CompactLabelLookAheadRelabeler<GrammarCompactor<I, O>, O>,
    ReachableDataPair<O>>;

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_LOOK_AHEAD_FST_H_
