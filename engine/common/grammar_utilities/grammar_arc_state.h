// GrammarArcState: the state accessor of the grammar compact transducers
// over the shrunk-array store (CompactArcState of their compactor), used by
// their arc iterators and for their final weights and arc counts.
//
// Composition asks the grammar for arc counts, epsilon counts and final
// weights of many states whose arcs it never reads, and each ArcIterator
// sets up a state of its own. So setting a state only locates it (its
// bounds and whether its first element is a final weight); its elements
// are decoded when the first arc is read: a state of up to
// kDecodedElements elements is decoded whole, a larger one is read through
// cursors of the state's own. Matchers probe single labels and arcs
// instead. Arcs, final weights and counts are those of the library's
// accessor over the same store.
//
// Composition locates each grammar state several times in a row (for its
// final weight, its arc count, then its matcher), through the
// transducer's accessor and the matcher's. The last state located on a
// thread is kept for the next accessor that asks for it; an accessor takes
// it only when it was located after that accessor started on the thread
// and compactor, that is while the compactor was alive, so an entry left
// by a destroyed transducer at the same address is never taken. An
// accessor's compactor must outlive it.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_ARC_STATE_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_ARC_STATE_H_

#include <cstddef>
#include <cstdint>
#include <utility>

#include <fst/compact-fst.h>
#include <fst/fst.h>

#include "engine/common/compat/low_order_compactor.h"
#include "engine/common/compat/shrunk_array_fst_data.h"
#include "util/math/half_float.h"

namespace fst {
namespace grm_utils {
namespace internal {

// A state's bounds, final weight and arc count, and single probes of its
// arcs: all a matcher needs, small enough to be set up per composition.
template <class AC>
class GrammarStateProbe {
 public:
  using Arc = typename AC::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Element = typename AC::Element;
  using Store = ShrunkArrayFstData<Element, uint32>;
  using Compactor = CompactArcCompactor<AC, uint32, Store>;
  using ILabel = typename Store::ILabel;

  void Set(const Compactor* compactor, StateId s) {
    arc_compactor_ = compactor->GetArcCompactor();
    store_ = compactor->GetCompactStore();
    s_ = s;
    LastLocated& last = ThreadLastLocated();
    if (&last != thread_last_ || compactor != compactor_) {
      thread_last_ = &last;
      compactor_ = compactor;
      since_ = last.serial;
    }
    if (last.compactor == compactor && last.s == s && last.serial > since_) {
      begin_ = last.begin;
      count_ = last.count;
      first_ilabel_ = last.first_ilabel;
    } else {
      // Read alone: composition visits states in no order, and reads that
      // continue the thread's last run decode ahead of it.
      const std::pair<uint32, uint32> bounds = store_->StateBoundsOf(s);
      begin_ = bounds.first;
      count_ = bounds.second - bounds.first;
      first_ilabel_ = count_ > 0 ? store_->ILabelOf(begin_) : kFinalILabel;
      last = {compactor, s, begin_, count_, first_ilabel_, last.serial + 1};
    }
    has_final_ = count_ > 0 && first_ilabel_ == kFinalILabel;
    first_ = has_final_ ? 1 : 0;
    num_arcs_ = count_ - first_;
  }

  StateId GetStateId() const { return s_; }

  Weight Final() const {
    if (!has_final_) return Weight::Zero();
    Element element = Element();
    element.ilabel = kFinalILabel;
    element.weight = store_->WeightOf(begin_);
    return arc_compactor_->Expand(s_, element).weight;
  }

  size_t NumArcs() const { return num_arcs_; }

  // The input label of arc 0, which locating the state has read, or
  // kNoLabel when the state has a final weight or no arcs.
  typename Arc::Label FirstInputLabel() const {
    if (has_final_ || num_arcs_ == 0) return kNoLabel;
    return arc_compactor_->InputLabels()[first_ilabel_];
  }

  // For random probes, as a matcher's searches make: the label on one
  // side of arc i (the output side with `output`), and arc i, each read
  // alone, decoding nothing else of the state.
  typename Arc::Label ProbeLabel(size_t i, bool output) const {
    const size_t k = begin_ + first_ + i;
    if (!output) return arc_compactor_->InputLabels()[store_->ILabelOf(k)];
    return arc_compactor_->OutputLabels()[store_->OLabelOf(k)];
  }
  // Arcs are built here rather than by the compactor's Expand: past the
  // final weight every element is an arc, so there is nothing to test.
  Arc ProbeArc(size_t i) const {
    const size_t k = begin_ + first_ + i;
    return Arc(arc_compactor_->InputLabels()[store_->ILabelOf(k)],
               arc_compactor_->OutputLabels()[store_->OLabelOf(k)],
               Weight(HalfToFloat(store_->WeightOf(k))),
               store_->NextStateOf(k));
  }
  // Arc i, whose label on one side (the output side with `output`) is
  // known to be `label`: the other three fields are read alone.
  Arc ProbeArc(size_t i, bool output, typename Arc::Label label) const {
    const size_t k = begin_ + first_ + i;
    const Weight weight(HalfToFloat(store_->WeightOf(k)));
    const StateId nextstate = store_->NextStateOf(k);
    if (output) {
      return Arc(arc_compactor_->InputLabels()[store_->ILabelOf(k)], label,
                 weight, nextstate);
    }
    return Arc(label, arc_compactor_->OutputLabels()[store_->OLabelOf(k)],
               weight, nextstate);
  }

 protected:
  static constexpr ILabel kFinalILabel =
      ::fst::internal::Unsigned<ILabel>::kMax;

  // The last state an accessor located on the thread; serial counts the
  // states located on it.
  struct LastLocated {
    const Compactor* compactor;
    StateId s;
    size_t begin;
    size_t count;
    ILabel first_ilabel;
    uint64_t serial;
  };

  static LastLocated& ThreadLastLocated() {
    static thread_local LastLocated last = {nullptr, kNoStateId, 0, 0,
                                            kFinalILabel, 0};
    return last;
  }

  const AC* arc_compactor_ = nullptr;
  const Store* store_ = nullptr;
  StateId s_ = kNoStateId;
  size_t begin_ = 0;
  size_t count_ = 0;
  size_t num_arcs_ = 0;
  size_t first_ = 0;
  // The index in the input label field of the state's first element.
  ILabel first_ilabel_ = kFinalILabel;
  bool has_final_ = false;
  // The thread and compactor this accessor was last set on, and the
  // thread's serial when it started on them.
  const LastLocated* thread_last_ = nullptr;
  const Compactor* compactor_ = nullptr;
  uint64_t since_ = 0;
};

template <class AC>
class GrammarArcState : public GrammarStateProbe<AC> {
  using Base = GrammarStateProbe<AC>;

 public:
  using typename Base::Arc;
  using typename Base::Compactor;
  using typename Base::Element;
  using typename Base::StateId;
  using typename Base::Store;

  static constexpr size_t kDecodedElements = 16;

  GrammarArcState() = default;

  GrammarArcState(const Compactor* compactor, StateId s) {
    Set(compactor, s);
  }

  void Set(const Compactor* compactor, StateId s) {
    Base::Set(compactor, s);
    decoded_ = false;
  }

  // The whole arc is always computed, whatever the flags.
  Arc GetArc(size_t i, uint8 /*flags*/) const {
    if (__builtin_expect(!decoded_, 0)) Decode();
    if (this->count_ <= kDecodedElements) {
      return this->arc_compactor_->Expand(this->s_,
                                          elements_[this->first_ + i]);
    }
    return this->arc_compactor_->Expand(
        this->s_, this->store_->ReadElement(
                      &readers_, this->begin_ + this->first_ + i));
  }

 private:
  void Decode() const {
    if (this->count_ <= kDecodedElements) {
      this->store_->template ReadElements<kDecodedElements>(
          this->begin_, this->count_, elements_);
    } else {
      this->store_->InitReaders(&readers_);
    }
    decoded_ = true;
  }

  // Decoding fills the elements or moves the cursors.
  mutable typename Store::ReaderSet readers_;
  mutable Element elements_[kDecodedElements];
  mutable bool decoded_ = false;
};

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_ARC_STATE_H_
