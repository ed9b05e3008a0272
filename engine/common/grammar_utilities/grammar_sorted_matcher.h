// GrammarSortedMatcher: the matcher of the look-ahead grammar types over
// their compact transducers, in place of the library's SortedMatcher, with
// the same results: a binary search over the arcs of a state sorted on the
// match side (a linear one below the binary label), the implicit epsilon
// loop, and lower bounds.
//
// It keeps one state accessor (GrammarStateProbe) for as long as it lives
// instead of making an arc iterator per state, takes the arc count from it
// rather than from the transducer, and reads single labels for its
// searches and single arcs for what it hands out, so that a state of which
// composition needs one or two arcs is never decoded whole.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_SORTED_MATCHER_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_SORTED_MATCHER_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include <fst/fst.h>
#include <fst/matcher.h>
#include <fst/properties.h>

#include "engine/common/grammar_utilities/grammar_arc_state.h"

namespace fst {
namespace grm_utils {
namespace internal {

// F: a grammar compact transducer over the shrunk-array store.
template <class F>
class GrammarSortedMatcher : public MatcherBase<typename F::Arc> {
 public:
  using FST = F;
  using Arc = typename FST::Arc;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using State = GrammarStateProbe<typename FST::Compactor::ArcCompactor>;

  using MatcherBase<Arc>::Flags;
  using MatcherBase<Arc>::Properties;

  // This makes a copy of the transducer.
  GrammarSortedMatcher(const FST& fst, MatchType match_type,
                       Label binary_label = 1)
      : GrammarSortedMatcher(fst.Copy(), match_type, binary_label) {
    owned_fst_.reset(&fst_);
  }

  // This does not.
  GrammarSortedMatcher(const FST* fst, MatchType match_type,
                       Label binary_label = 1)
      : fst_(*fst),
        match_type_(match_type),
        binary_label_(binary_label),
        loop_(kNoLabel, 0, Weight::One(), kNoStateId) {
    switch (match_type_) {
      case MATCH_INPUT:
      case MATCH_NONE:
        break;
      case MATCH_OUTPUT:
        std::swap(loop_.ilabel, loop_.olabel);
        break;
      default:
        FSTERROR() << "SortedMatcher: Bad match type";
        match_type_ = MATCH_NONE;
        error_ = true;
    }
  }

  GrammarSortedMatcher(const GrammarSortedMatcher& matcher, bool safe = false)
      : owned_fst_(matcher.fst_.Copy(safe)),
        fst_(*owned_fst_),
        match_type_(matcher.match_type_),
        binary_label_(matcher.binary_label_),
        loop_(matcher.loop_),
        error_(matcher.error_) {}

  GrammarSortedMatcher* Copy(bool safe = false) const override {
    return new GrammarSortedMatcher(*this, safe);
  }

  MatchType Type(bool test) const override {
    if (match_type_ == MATCH_NONE) return match_type_;
    const uint64 true_prop =
        match_type_ == MATCH_INPUT ? kILabelSorted : kOLabelSorted;
    const uint64 false_prop =
        match_type_ == MATCH_INPUT ? kNotILabelSorted : kNotOLabelSorted;
    const uint64 props = fst_.Properties(true_prop | false_prop, test);
    if (props & true_prop) return match_type_;
    if (props & false_prop) return MATCH_NONE;
    return MATCH_UNKNOWN;
  }

  void SetState(StateId s) final {
    if (state_.GetStateId() == s) return;
    if (match_type_ == MATCH_NONE) {
      FSTERROR() << "SortedMatcher: Bad match type";
      error_ = true;
    }
    state_.Set(fst_.GetCompactor(), s);
    narcs_ = state_.NumArcs();
    pos_ = 0;
    known_labels_ = 0;
    // Locating the state has read arc 0's input label.
    if (match_type_ == MATCH_INPUT) {
      labels_[0] = state_.FirstInputLabel();
      if (labels_[0] != kNoLabel) known_labels_ = 1;
    }
    loop_.nextstate = s;
  }

  bool Find(Label match_label) final {
    exact_match_ = true;
    if (error_) {
      current_loop_ = false;
      match_label_ = kNoLabel;
      return false;
    }
    current_loop_ = match_label == 0;
    match_label_ = match_label == kNoLabel ? 0 : match_label;
    return Search() || current_loop_;
  }

  void LowerBound(Label label) {
    exact_match_ = false;
    current_loop_ = false;
    if (error_) {
      match_label_ = kNoLabel;
      return;
    }
    match_label_ = label;
    Search();
  }

  bool Done() const final {
    if (current_loop_) return false;
    if (pos_ >= narcs_) return true;
    if (!exact_match_) return false;
    return LabelAt(pos_) != match_label_;
  }

  const Arc& Value() const final {
    if (current_loop_) return loop_;
    // Done has read the match side's label of a match: it is not read again.
    if (pos_ < kKnownLabels && (known_labels_ >> pos_) & 1) {
      arc_ = state_.ProbeArc(pos_, match_type_ == MATCH_OUTPUT, labels_[pos_]);
    } else {
      arc_ = state_.ProbeArc(pos_);
    }
    return arc_;
  }

  void Next() final {
    if (current_loop_) {
      current_loop_ = false;
    } else {
      ++pos_;
    }
  }

  Weight Final(StateId s) const final {
    if (s == state_.GetStateId()) return state_.Final();
    return MatcherBase<Arc>::Final(s);
  }

  ssize_t Priority(StateId s) final {
    if (s == state_.GetStateId()) return narcs_;
    return MatcherBase<Arc>::Priority(s);
  }

  const FST& GetFst() const override { return fst_; }

  uint64 Properties(uint64 inprops) const override {
    return inprops | (error_ ? kError : 0);
  }

  size_t Position() const { return pos_; }

 private:
  // Searches and Done read the same few labels again and again: those of
  // the first kKnownLabels arcs are read once per state.
  Label LabelAt(size_t i) const {
    if (i >= kKnownLabels) return ReadLabel(i);
    const uint64_t bit = uint64_t{1} << i;
    if ((known_labels_ & bit) == 0) {
      labels_[i] = ReadLabel(i);
      known_labels_ |= bit;
    }
    return labels_[i];
  }

  Label ReadLabel(size_t i) const {
    return state_.ProbeLabel(i, match_type_ == MATCH_OUTPUT);
  }

  // True on a match of match_label_, the position then at its first arc;
  // otherwise the position is the lower bound.
  bool Search() {
    if (match_label_ >= binary_label_) return BinarySearch();
    return LinearSearch();
  }

  bool BinarySearch() {
    size_t size = narcs_;
    if (size == 0) {
      pos_ = 0;
      return false;
    }
    size_t high = size - 1;
    while (size > 1) {
      const size_t half = size / 2;
      const size_t mid = high - half;
      if (LabelAt(mid) >= match_label_) high = mid;
      size -= half;
    }
    pos_ = high;
    const Label label = LabelAt(high);
    if (label == match_label_) return true;
    if (label < match_label_) ++pos_;
    return false;
  }

  bool LinearSearch() {
    for (pos_ = 0; pos_ < narcs_; ++pos_) {
      const Label label = LabelAt(pos_);
      if (label == match_label_) return true;
      if (label > match_label_) break;
    }
    return false;
  }

  static constexpr size_t kKnownLabels = 32;

  std::unique_ptr<const FST> owned_fst_;
  const FST& fst_;
  State state_;
  size_t narcs_ = 0;
  size_t pos_ = 0;
  MatchType match_type_;
  Label binary_label_;
  Label match_label_ = kNoLabel;
  Arc loop_;
  mutable Arc arc_;
  // Bit i set: labels_[i] holds arc i's label on the match side.
  mutable uint64_t known_labels_ = 0;
  mutable Label labels_[kKnownLabels];
  bool current_loop_ = false;
  bool exact_match_ = true;
  bool error_ = false;
};

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_GRAMMAR_SORTED_MATCHER_H_
