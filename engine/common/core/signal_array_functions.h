#ifndef ENGINE_COMMON_CORE_SIGNAL_ARRAY_FUNCTIONS_H_
#define ENGINE_COMMON_CORE_SIGNAL_ARRAY_FUNCTIONS_H_

namespace speech {
namespace lyrra {

// Small routines over caller-provided arrays of doubles; none allocates or
// logs.

// r[k] = sum over j of x[j] * x[j + k] for k = 0 .. order (r holds order + 1
// values); lags at or past n give 0. A negative order does nothing.
void Autocorrelation(const double* x, int n, int order, double* r);

// In place: x[i] = x[i] - c * x[i - 1] using the already filtered x[i - 1],
// with 0 before x[0].
void FirstOrderRecursiveFilter(double* x, int n, double c);

// y[i] = x[i] * gain(i) for i = 0 .. length - 1. The gain at mark k is
// numerators[k] / denominators[k] (0 when the denominator is not above 0); it
// holds up to the first mark and after the last one and changes linearly
// between marks, reaching each mark's gain exactly at that mark. Marks are
// ascending sample indices; any part of them outside 0 .. length - 1 is
// ignored. Nothing is written when there are no marks.
void ApplyInterpolatedGains(const double* x, const int* marks,
                            const double* denominators,
                            const double* numerators, int num_marks, int length,
                            double* y);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_SIGNAL_ARRAY_FUNCTIONS_H_
