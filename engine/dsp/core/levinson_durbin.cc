/*
 * Runs the Levinson-Durbin recursion. Each order i forms k[i] from the prediction error and the
 * current coefficients, then updates a[1..i] in place and sets a[i+1] = k[i].
 */
#include "engine/dsp/core/levinson_durbin.h"

#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

bool LevinsonDurbin(int order, const double* r, double* a, double* k) {
  a[0] = 1.0;
  if (r[0] <= 0) {
    LYRRA_LOG_WARNING("LevinsonDurbin: zero energy");
    for (int i = 1; i <= order; ++i) a[i] = 0.0;
    for (int i = 0; i < order; ++i) k[i] = 0.0;
    return false;
  }
  double error = r[0];
  k[0] = -r[1] / error;
  a[1] = k[0];
  double acc = r[1];
  std::vector<double> previous(order + 1);
  for (int i = 1; i < order; ++i) {
    error += acc * k[i - 1];
    acc = r[i + 1];
    for (int m = 1; m <= i; ++m) acc += a[m] * r[i + 1 - m];
    k[i] = -acc / error;
    // The update reads a[i+1-m] while writing a[m], so it reads the previous order from this copy.
    for (int m = 1; m <= i; ++m) previous[m] = a[m];
    for (int m = 1; m <= i; ++m) a[m] += k[i] * previous[i + 1 - m];
    a[i + 1] = k[i];
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
