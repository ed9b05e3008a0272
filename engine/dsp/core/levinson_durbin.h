#ifndef ENGINE_DSP_CORE_LEVINSON_DURBIN_H_
#define ENGINE_DSP_CORE_LEVINSON_DURBIN_H_

namespace speech {
namespace lyrra {

// Solves for the inverse filter A(z) = 1 + a1 z^-1 + ... + ap z^-p of order
// p >= 1 from the autocorrelation r[0 .. p]: writes a[0 .. p] (a[0] = 1) and
// the reflection coefficients k[0 .. p-1], with
// k_i = -(r_i + sum_{m<i} a_m r_{i-m}) / E_{i-1}. When r[0] <= 0 it logs
// the warning "LevinsonDurbin: zero energy", writes a = [1, 0, ...] and
// k = 0, and returns false.
bool LevinsonDurbin(int order, const double* r, double* a, double* k);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_LEVINSON_DURBIN_H_
