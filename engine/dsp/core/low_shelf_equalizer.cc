/*
 * Initialize designs the biquad coefficients for the sample rate and clears the history. Process
 * then filters one sample per call through the five coefficients and the shared state values.
 */
#include "engine/dsp/core/low_shelf_equalizer.h"

#include <cmath>

namespace speech {
namespace lyrra {

bool LowShelfEqualizer::Initialize(float sample_rate) {
  const double omega = 2 * M_PI * (800.0 / sample_rate);
  const double s = std::sin(omega);
  const double c = std::cos(omega);
  // A = 10^(-12/40) taken in single precision.
  const double a = 0.5011872198702075;
  const double a_minus = -0.49881278012979247;
  const double a_plus = 1.5011872198702076;
  const double two_a = 1.002374439740415;
  const double two_sqrt_a = 1.4158915493359052;
  const double a0 = a_plus + a_minus * c + two_sqrt_a * s;
  const double a2 = a_plus + a_minus * c - two_sqrt_a * s;
  const double b0 = a * (a_plus - a_minus * c + two_sqrt_a * s);
  const double b1 = two_a * (a_minus - a_plus * c);
  const double b2 = a * (a_plus - a_minus * c - two_sqrt_a * s);
  c0_ = static_cast<float>(5.5 * b0 / a0);
  c1_ = static_cast<float>(5.5 * b1 / a0);
  c2_ = static_cast<float>(5.5 * b2 / a0);
  // The feedback coefficients are divided by a0 and stored negated, so Process adds them; the 5.5
  // gain goes into c0_ to c2_ only.
  c3_ = static_cast<float>(2 * (a_minus + a_plus * c) / a0);
  c4_ = static_cast<float>(-a2 / a0);
  // Clearing the history here means a redesigned filter starts from silence.
  x1_ = x2_ = last_output_ = y1_ = y2_ = 0;
  return true;
}

float LowShelfEqualizer::Process(float x) {
  const float y = c0_ * x + c1_ * x1_ + c2_ * x2_ + c3_ * y1_ + c4_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  last_output_ = y;
  return y;
}

}  // namespace lyrra
}  // namespace speech
