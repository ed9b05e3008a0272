// FastMathLogAccumulator: the weight accumulator of the look-ahead grammar
// matchers. It adds arc weights in the log semiring, as the transducer
// library's fast log accumulator does (cumulative weights stored every
// `arc_period` arcs for states with at least `arc_limit` arcs, so a range
// sum costs O(arc_period)), but computes the log-sum step
// log(1 + e^-x) with the base library's table-driven FastExp2/FastLog2.
// Look-ahead weights may therefore differ from exact ones in the last
// places.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_FAST_MATH_LOG_ACCUMULATOR_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_FAST_MATH_LOG_ACCUMULATOR_H_

#include <sys/types.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <fst/accumulator.h>
#include <fst/float-weight.h>
#include <fst/fst.h>

#include "base/logging.h"

namespace fst {
namespace grm_utils {
namespace internal {

// log(1 + e^-x) through the fast functions; 0 for x = +infinity.
double FastLogPosExp(double x);

// log(1 - e^-x) for x > 0, exactly (the fast logarithm cannot take the
// arguments near 0 that this needs); 0 for x = +infinity.
double LogMinusExp(double x);

template <class A>
class FastMathLogAccumulator {
 public:
  using Arc = A;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  explicit FastMathLogAccumulator(ssize_t arc_limit = 20,
                                  ssize_t arc_period = 10)
      : arc_limit_(arc_limit),
        arc_period_(arc_period),
        data_(std::make_shared<MutableFastLogAccumulatorData>(arc_limit,
                                                              arc_period)) {}

  // Copies share the stored cumulative weights.
  FastMathLogAccumulator(const FastMathLogAccumulator& acc,
                         bool /*safe*/ = false)
      : arc_limit_(acc.arc_limit_),
        arc_period_(acc.arc_period_),
        data_(acc.data_),
        error_(acc.error_) {}

  void SetState(StateId s) {
    state_weights_ = nullptr;
    if (s < data_->NumPositions()) {
      const int pos = data_->WeightPositions()[s];
      if (pos >= 0) state_weights_ = &data_->Weights()[pos];
    }
  }

  Weight Sum(Weight w, Weight v) const { return LogPlus(w, v); }

  // w plus the weights of the arcs at positions [begin, end) of *aiter, the
  // iterator being over the state last given to SetState.
  template <class ArcIter>
  Weight Sum(Weight w, ArcIter* aiter, ssize_t begin, ssize_t end) const;

  // Stores the cumulative weights of the states of `fst` with at least
  // arc_limit arcs; once per accumulator and its copies.
  template <class FST>
  void Init(const FST& fst, bool copy = false);

  bool Error() const { return error_; }

 private:
  Weight LogPlus(Weight w, Weight v) const {
    if (w == Weight::Zero()) return v;
    const double f1 = to_log_weight_(w).Value();
    const double f2 = to_log_weight_(v).Value();
    return to_weight_(Log64Weight(LogPlus(f1, f2)));
  }

  static double LogPlus(double f1, double f2) {
    if (f1 == FloatLimits<double>::PosInfinity()) return f2;
    return f1 > f2 ? f2 - FastLogPosExp(f1 - f2) : f1 - FastLogPosExp(f2 - f1);
  }

  // f1 < f2.
  Weight LogMinus(double f1, double f2) const {
    if (f2 == FloatLimits<double>::PosInfinity()) {
      return to_weight_(Log64Weight(f1));
    }
    return to_weight_(Log64Weight(f1 - LogMinusExp(f2 - f1)));
  }

  const WeightConvert<Weight, Log64Weight> to_log_weight_{};
  const WeightConvert<Log64Weight, Weight> to_weight_{};
  const ssize_t arc_limit_;
  const ssize_t arc_period_;
  std::shared_ptr<FastLogAccumulatorData> data_;
  const double* state_weights_ = nullptr;
  bool error_ = false;
};

template <class A>
template <class ArcIter>
typename A::Weight FastMathLogAccumulator<A>::Sum(Weight w, ArcIter* aiter,
                                                  ssize_t begin,
                                                  ssize_t end) const {
  if (error_) return Weight::NoWeight();
  Weight sum = w;
  // The stored cumulative weights cover [stored_begin, stored_end).
  ssize_t index_begin = -1;
  ssize_t index_end = -1;
  ssize_t stored_begin = end;
  ssize_t stored_end = end;
  if (state_weights_ != nullptr) {
    index_begin = begin > 0 ? (begin - 1) / arc_period_ + 1 : 0;
    index_end = end / arc_period_;
    stored_begin = index_begin * arc_period_;
    stored_end = index_end * arc_period_;
  }
  if (begin < stored_begin) {
    const ssize_t pos_end = std::min(stored_begin, end);
    aiter->Seek(begin);
    for (ssize_t pos = begin; pos < pos_end; aiter->Next(), ++pos) {
      sum = LogPlus(sum, aiter->Value().weight);
    }
  }
  if (stored_begin < stored_end) {
    const double f1 = state_weights_[index_end];
    const double f2 = state_weights_[index_begin];
    if (f1 < f2) sum = LogPlus(sum, LogMinus(f1, f2));
  }
  if (stored_end < end) {
    const ssize_t pos_start = std::max(stored_begin, stored_end);
    aiter->Seek(pos_start);
    for (ssize_t pos = pos_start; pos < end; aiter->Next(), ++pos) {
      sum = LogPlus(sum, aiter->Value().weight);
    }
  }
  return sum;
}

template <class A>
template <class FST>
void FastMathLogAccumulator<A>::Init(const FST& fst, bool copy) {
  if (copy || !data_->IsMutable()) return;
  if (data_->NumPositions() != 0 || arc_limit_ < arc_period_) {
    FSTERROR() << "FastMathLogAccumulator: Initialization error";
    error_ = true;
    return;
  }
  std::vector<double> weights;
  std::vector<int> weight_positions;
  weight_positions.reserve(CountStates(fst));
  for (StateIterator<FST> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    if (fst.NumArcs(s) < static_cast<size_t>(arc_limit_)) continue;
    double sum = FloatLimits<double>::PosInfinity();
    if (weight_positions.size() <= static_cast<size_t>(s)) {
      weight_positions.resize(s + 1, -1);
    }
    weight_positions[s] = weights.size();
    weights.push_back(sum);
    size_t narcs = 0;
    ArcIterator<FST> aiter(fst, s);
    aiter.SetFlags(kArcWeightValue | kArcNoCache, kArcFlags);
    for (; !aiter.Done(); aiter.Next()) {
      sum = LogPlus(sum, to_log_weight_(aiter.Value().weight).Value());
      if (++narcs % arc_period_ == 0) weights.push_back(sum);
    }
  }
  data_->SetData(&weights, &weight_positions);
}

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_FAST_MATH_LOG_ACCUMULATOR_H_
