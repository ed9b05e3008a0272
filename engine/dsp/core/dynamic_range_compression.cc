/*
 * Maps each 16-bit-range float sample through one of three chains: symmetric clipping, a fixed
 * piecewise-linear transfer curve, or an adaptive compressor. Initialize chooses the chain by
 * name; for the adaptive one it also sets the threshold from the output gain and the attack and
 * release coefficients from the sample rate, and resets the envelope and gain. Process then
 * dispatches each sample. The adaptive path keeps its running envelope and gain between calls, so
 * samples must be fed in stream order.
 */
#include "engine/dsp/core/dynamic_range_compression.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// Output gain maps to a threshold in dB. Interpolating between the points, a gain of 2.5 gives
// -8.25 dB.
const float kGainPoints[] = {1, 2, 3, 4, 5};
const float kThresholdsDb[] = {-8, -8, -8.5, -9, -10};
// Inputs within +-16384 pass unchanged. Beyond that the curve bends, and at +-65534 it reaches the
// full 16-bit scale.
const float kCurveIn[] = {-65534, -29490, -16384, 16384, 29490, 65534};
const float kCurveOut[] = {-32767, -26214, -16384, 16384, 26214, 32767};

float Clip(float x) {
  if (x > 32767.0f) return 32767.0f;
  if (x < -32767.0f) return -32767.0f;
  return x;
}

}  // namespace

DynamicRangeCompression::DynamicRangeCompression() {
  threshold_table_.Initialize(kGainPoints, kThresholdsDb, 5);
  transfer_curve_.Initialize(kCurveIn, kCurveOut, 6);
}

bool DynamicRangeCompression::Initialize(const std::string& algorithm,
                                         float output_gain,
                                         float sample_rate) {
  // Names are compared case-sensitively. Both the unknown-name kClip and kNone fall through to
  // Clip in Process.
  if (algorithm == "non") {
    algorithm_ = kNone;
  } else if (algorithm == "linear") {
    algorithm_ = kLinear;
  } else if (algorithm == "adaptive") {
    algorithm_ = kAdaptive;
  } else {
    algorithm_ = kClip;
    LYRRA_LOG_ERROR(
        "dynamic range compression algorithm `%s` is not supported. no "
        "compression is used, just clipping",
        algorithm.c_str());
    return false;
  }
  // Algorithms other than adaptive return here, leaving the adaptive state as it was.
  if (algorithm_ != kAdaptive) return true;
  threshold_db_ = threshold_table_.Interpolate(output_gain);
  envelope_ = 0;
  gain_ = 1;
  // The dB threshold is moved onto the natural-log scale that FastLog measures levels on. For -8
  // dB this is about 9.476.
  threshold_nepers_ = threshold_db_ * 0.115129255f + 10.3971767f;
  sample_rate_ = sample_rate;
  // These are per-sample smoothing factors for 1 ms and 15 ms. At 16000 Hz attack is exp(-1/16) ≈
  // 0.939 and release is exp(-1/240) ≈ 0.9958.
  attack_ = static_cast<float>(std::exp(-1.0 / (0.001 * sample_rate)));
  release_ = static_cast<float>(std::exp(-1.0 / (0.015 * sample_rate)));
  slope_ = -0.857142866f;
  return true;
}

float DynamicRangeCompression::Process(float x) {
  switch (algorithm_) {
    case kLinear:
      return transfer_curve_.Interpolate(x);
    case kAdaptive:
      return CompressSample(x);
    default:
      return Clip(x);
  }
}

// The float's exponent, taken relative to 128, is combined with a quadratic in the mantissa forced
// into [1, 2). The result is then scaled by ln 2. For a = 1 the exponent term is -1 and the
// quadratic is 1, so the result is exactly 0.
float DynamicRangeCompression::FastLog(float a) {
  uint32_t bits;
  std::memcpy(&bits, &a, sizeof(bits));
  const int exponent = static_cast<int>((bits >> 23) & 0xff) - 128;
  bits = (bits & ~(0xffu << 23)) | (127u << 23);
  float m;
  std::memcpy(&m, &bits, sizeof(m));
  return 0.693147182f * (exponent + (2 - m / 3) * m - 2.0f / 3);
}

// While envelope_ is at or above the target, the gain must fall, so the faster attack factor
// applies. The fifth-order series for exp(d) keeps gain_ near exp(envelope_), and with d = 0 it
// leaves the gain exactly unchanged.
float DynamicRangeCompression::CompressSample(float x) {
  const float a = std::max(std::fabs(x), 0.032767f);
  const float level = FastLog(a);
  const float target = slope_ * std::max(level - threshold_nepers_, 0.0f);
  const float coefficient = envelope_ >= target ? attack_ : release_;
  const float envelope = coefficient * envelope_ + (1 - coefficient) * target;
  const float d = envelope - envelope_;
  gain_ *= 1 + d * (1 + d * (0.5f + d * (1.0f / 6 +
                                         d * (1.0f / 24 + d * (1.0f / 120)))));
  envelope_ = envelope;
  return Clip(x * gain_);
}

}  // namespace lyrra
}  // namespace speech
