/*
 * Implements the three array routines. ApplyInterpolatedGains writes y in three passes: the first
 * gain up to the first mark, linear blends between consecutive marks, then the last gain after the
 * last mark. Every index is clamped to 0 .. length - 1. Gain turns a zero or negative denominator
 * into gain 0.
 */
#include "engine/common/core/signal_array_functions.h"

#include <algorithm>
#include <cstdint>

namespace speech {
namespace lyrra {
namespace {

double Gain(const double* denominators, const double* numerators, int k) {
  return denominators[k] > 0 ? numerators[k] / denominators[k] : 0.0;
}

}  // namespace

void Autocorrelation(const double* x, int n, int order, double* r) {
  for (int k = 0; k <= order; ++k) {
    double sum = 0.0;
    // j stops at n - k, so a lag of n or more sums nothing. For {1, 2, 3}, k = 3 gives 0.
    for (int j = 0; j < n - k; ++j) sum += x[j] * x[j + k];
    r[k] = sum;
  }
}

void FirstOrderRecursiveFilter(double* x, int n, double c) {
  double previous = 0.0;
  for (int i = 0; i < n; ++i) {
    x[i] -= c * previous;
    previous = x[i];
  }
}

void ApplyInterpolatedGains(const double* x, const int* marks,
                            const double* denominators,
                            const double* numerators, int num_marks, int length,
                            double* y) {
  if (num_marks <= 0 || length <= 0) return;
  // Marks are clamped to the signal so a mark past its end writes nothing
  // beyond it.
  const int64_t last = length - 1;

  const double first_gain = Gain(denominators, numerators, 0);
  // min keeps this run inside the signal when marks[0] lies past its end.
  for (int64_t i = 0; i <= std::min<int64_t>(marks[0], last); ++i) {
    y[i] = x[i] * first_gain;
  }

  for (int k = 1; k < num_marks; ++k) {
    const int64_t from = marks[k - 1];
    const int64_t d = static_cast<int64_t>(marks[k]) - from;
    // Repeated or descending marks give no segment; the next pair starts from the later mark.
    if (d <= 0) continue;
    const double g0 = Gain(denominators, numerators, k - 1);
    const double g1 = Gain(denominators, numerators, k);
    // t = 0 is the previous mark, which is already written, so t starts at 1, and both bounds clip
    // the segment to the signal. For marks 2 and 6 with gains 1 and 3, t = 1 gives w = 0.25 and
    // gain 1.5 at sample 3.
    const int64_t t_begin = std::max<int64_t>(1, -from);
    const int64_t t_end = std::min<int64_t>(d, last - from);
    for (int64_t t = t_begin; t <= t_end; ++t) {
      const double w = static_cast<double>(t) / d;
      y[from + t] = x[from + t] * (w * g1 + (1 - w) * g0);
    }
  }

  const double last_gain = Gain(denominators, numerators, num_marks - 1);
  // The 64-bit sum keeps marks + 1 from overflowing at INT_MAX.
  for (int64_t i = std::max<int64_t>(0, int64_t{marks[num_marks - 1]} + 1);
       i <= last; ++i) {
    y[i] = x[i] * last_gain;
  }
}

}  // namespace lyrra
}  // namespace speech
