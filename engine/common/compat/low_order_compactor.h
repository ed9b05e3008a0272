// LowOrderCompactor: an arc compactor for the transducer library's compact
// transducers that packs a standard arc into narrow unsigned fields with a
// half-precision weight.
//
//   Element {uint16 weight (binary16 bits); I ilabel; O olabel; S nextstate}
//
// The element is also the file record of the compact files over the
// library's default store, so its field order and widths are fixed: with
// byte labels it is 8 bytes (weight 0-1, ilabel 2, olabel 3, nextstate 4-7).
//
// The largest value of each field type is reserved: an element with the
// largest input label is a state's final weight (stored, by the compact
// stores, before the state's arcs), and its other fields hold their largest
// values too. Usable labels are therefore 0 to 254 with byte labels, 0 to
// 65534 with 16-bit labels, and states 0 to 2^32 - 2.
//
// Weights are truncated to half precision (toward zero): magnitudes below
// 2^-24 become zero, 65504 up to 65536 become 65504, larger ones infinity.

#ifndef ENGINE_COMMON_COMPAT_LOW_ORDER_COMPACTOR_H_
#define ENGINE_COMMON_COMPAT_LOW_ORDER_COMPACTOR_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

#include <fst/arc.h>
#include <fst/fst.h>

#include "base/logging.h"
#include "engine/common/compat/byte_label_arcs.h"
#include "util/math/half_float.h"

// The engine's name for the transducer library's namespace.
namespace nlp_fst = fst;

namespace fst {
namespace internal {

// The range of a narrow unsigned field, its largest value kept back as the
// final-weight marker.
template <class T>
struct Unsigned {
  static constexpr T kMax = std::numeric_limits<T>::max();

  static bool IsInRange(int64_t x) {
    return x >= 0 && x < static_cast<int64_t>(kMax);
  }
};

}  // namespace internal

template <class A, class I, class O, class W, class S>
class LowOrderCompactor {
 public:
  using Arc = A;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using CompactILabel = I;
  using CompactOLabel = O;
  using CompactWeight = W;
  using CompactStateId = S;

  struct Element {
    W weight;
    I ilabel;
    O olabel;
    S nextstate;
  };

  // Compacts an arc, or a final weight given as the arc (kNoLabel,
  // kNoLabel, weight, kNoStateId). Labels and states that do not fit end
  // the process: callers check Compatible first.
  Element Compact(StateId, const Arc& arc) const {
    Element element;
    element.weight = FloatToHalf(arc.weight.Value());
    if (arc.ilabel == kNoLabel) {
      CHECK_EQ(kNoLabel, arc.olabel);
      CHECK_EQ(kNoStateId, arc.nextstate);
      element.ilabel = internal::Unsigned<I>::kMax;
      element.olabel = internal::Unsigned<O>::kMax;
      element.nextstate = internal::Unsigned<S>::kMax;
      return element;
    }
    CHECK(internal::Unsigned<CompactILabel>::IsInRange(arc.ilabel));
    CHECK(internal::Unsigned<CompactOLabel>::IsInRange(arc.olabel));
    CHECK(internal::Unsigned<CompactStateId>::IsInRange(arc.nextstate));
    element.ilabel = static_cast<I>(arc.ilabel);
    element.olabel = static_cast<O>(arc.olabel);
    element.nextstate = static_cast<S>(arc.nextstate);
    return element;
  }

  // All four fields are always computed; the flags are ignored.
  Arc Expand(StateId, const Element& element,
             uint8 = kArcValueFlags) const {
    const Weight weight(HalfToFloat(element.weight));
    if (element.ilabel == internal::Unsigned<I>::kMax) {
      return Arc(kNoLabel, kNoLabel, weight, kNoStateId);
    }
    return Arc(element.ilabel, element.olabel, weight, element.nextstate);
  }

  // Expand of the `count` elements given as columns (ilabels[k],
  // olabels[k], weights[k], nextstates[k]), into arcs[0 .. count); with
  // byte labels and a standard arc, several arcs at a time.
  void ExpandColumns(size_t count, const I* ilabels, const O* olabels,
                     const W* weights, const S* nextstates, Arc* arcs) const;

  // Variable out-degree: stores keep per-state offsets.
  constexpr ssize_t Size() const { return -1; }

  constexpr uint64 Properties() const { return 0; }

  // True when every arc's labels and next state fit the fields. Logs the
  // first arc that does not ("Incompatible input label ...") and warns
  // about weights outside the half-precision range, which are accepted.
  bool Compatible(const Fst<Arc>& fst) const { return CheckArcs(fst, true); }

  // Compatible without any message, for deciding whether the store may be
  // built at all.
  bool Fits(const Fst<Arc>& fst) const { return CheckArcs(fst, false); }

  // "low_order_" and the byte widths of I, O, W and S, e.g. "low_order_1124".
  static const std::string& Type() {
    static const std::string* const type =
        new std::string("low_order_" + std::to_string(sizeof(I)) +
                        std::to_string(sizeof(O)) + std::to_string(sizeof(W)) +
                        std::to_string(sizeof(S)));
    return *type;
  }

  // The compactor has no state, so nothing is written or read.
  bool Write(std::ostream&) const { return true; }
  static LowOrderCompactor* Read(std::istream&) {
    return new LowOrderCompactor;
  }

 private:
  bool CheckArcs(const Fst<Arc>& fst, bool log) const;
};

template <class A, class I, class O, class W, class S>
void LowOrderCompactor<A, I, O, W, S>::ExpandColumns(
    size_t count, const I* ilabels, const O* olabels, const W* weights,
    const S* nextstates, Arc* arcs) const {
  if constexpr (sizeof(I) == 1 && sizeof(O) == 1 && sizeof(W) == 2 &&
                sizeof(S) == 4 && std::is_standard_layout<Arc>::value &&
                sizeof(Arc) == 16 && sizeof(Label) == 4 &&
                sizeof(StateId) == 4 &&
                std::is_same<typename Weight::ValueType, float>::value) {
    static_assert(offsetof(Arc, olabel) == 4 && offsetof(Arc, weight) == 8 &&
                      offsetof(Arc, nextstate) == 12,
                  "arc fields in order");
    ExpandByteLabelArcs(count, ilabels, olabels, weights, nextstates,
                        static_cast<void*>(arcs));
  } else {
    for (size_t k = 0; k < count; ++k) {
      arcs[k] = Expand(0, Element{weights[k], ilabels[k], olabels[k],
                                  nextstates[k]});
    }
  }
}

// True when every arc of `fst` fits compact fields of types I, O and S:
// the indexes `input_index(label)` and `output_index(label)` give its
// labels (-1 for a label without one), and its next state. With `log`,
// `labels_fit(s, arc)` is called for each arc whose labels fit, before its
// state is checked, and the first arc that does not fit is logged
// ("Incompatible input label ..."; output label, target state id).
template <class I, class O, class S, class Arc, class InputIndex,
          class OutputIndex, class LabelsFit>
bool CompactArcsFit(const Fst<Arc>& fst, bool log, InputIndex input_index,
                    OutputIndex output_index, LabelsFit labels_fit) {
  using StateId = typename Arc::StateId;
  for (StateIterator<Fst<Arc>> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    for (ArcIterator<Fst<Arc>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      const char* problem = nullptr;
      int64_t value = 0;
      if (!internal::Unsigned<I>::IsInRange(input_index(arc.ilabel))) {
        problem = "Incompatible input label ";
        value = arc.ilabel;
      } else if (!internal::Unsigned<O>::IsInRange(output_index(arc.olabel))) {
        problem = "Incompatible output label ";
        value = arc.olabel;
      } else {
        if (log) labels_fit(s, arc);
        if (!internal::Unsigned<S>::IsInRange(arc.nextstate)) {
          problem = "Incompatible target state id ";
          value = arc.nextstate;
        }
      }
      if (problem != nullptr) {
        if (log) {
          LOG(ERROR) << problem << value << " on arc from state " << s
                     << " to state " << arc.nextstate;
        }
        return false;
      }
    }
  }
  return true;
}

template <class A, class I, class O, class W, class S>
bool LowOrderCompactor<A, I, O, W, S>::CheckArcs(const Fst<Arc>& fst,
                                                 bool log) const {
  const auto same = [](Label label) { return static_cast<int64_t>(label); };
  return CompactArcsFit<I, O, S>(
      fst, log, same, same, [](StateId s, const Arc& arc) {
        const double w = arc.weight.Value();
        if (std::isfinite(w) && w != 0 &&
            (std::fabs(w) < HalfFloatMinDenormal ||
             std::fabs(w) > HalfFloatMax)) {
          LOG(WARNING) << "Problematic weight " << w << " on arc from state "
                       << s << " to state " << arc.nextstate;
        }
      });
}

// The store of `fst` for a compact transducer, or an empty one when its
// arcs do not fit the arc compactor (asked without a message: the
// compactor's Compatible reports them when the transducer is checked).
template <class Store, class ArcCompactor, class Arc>
std::shared_ptr<Store> StoreIfFits(const Fst<Arc>& fst,
                                   const ArcCompactor& arc_compactor) {
  if (!arc_compactor.Fits(fst)) return std::make_shared<Store>();
  return std::make_shared<Store>(fst, arc_compactor);
}

}  // namespace fst

#endif  // ENGINE_COMMON_COMPAT_LOW_ORDER_COMPACTOR_H_
