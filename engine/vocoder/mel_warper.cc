#include "engine/vocoder/mel_warper.h"

#include <cmath>

#include "engine/dsp/core/interpolator.h"

namespace speech {
namespace lyrra {
namespace {

const float kRates[] = {8000, 10000, 12000, 16000, 22050, 32000};
const float kAlphas[] = {0.31f, 0.35f, 0.37f, 0.42f, 0.46f, 0.46f};

}  // namespace

int MelWarper::RowsFor(float sample_rate) {
  return static_cast<int>(std::ceil(sample_rate / 25.0f));
}

bool MelWarper::Initialize(float sample_rate) {
  InterpolatorLinear interpolator;
  if (!interpolator.Initialize(kRates, kAlphas, 6)) return false;
  alpha_ = interpolator.Interpolate(sample_rate);
  const int count = RowsFor(sample_rate);
  angles_.resize(count > 0 ? count : 0);
  const double a = alpha_;
  for (int period = 0; period < num_rows(); ++period) {
    // Exactly the harmonics up to Nyquist: the vocoder reads T / 2 of them,
    // which a floating-point quotient sometimes misses by one.
    std::vector<float>& row = angles_[period];
    row.resize(period / 2);
    const float step = static_cast<float>(2 * M_PI / period);
    for (int j = 1; j <= period / 2; ++j) {
      const float w = j * step;
      const float s = std::sin(w);
      const float c = std::cos(w);
      row[j - 1] = static_cast<float>(
          std::atan2((1 - a * a) * s, (1 + a * a) * c - 2 * a));
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
