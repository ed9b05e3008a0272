// The compressor at the end of the output chains: per sample, on floats in
// the 16-bit range.
//
// Algorithms by name: "non" clips to [-32767, 32767]; "linear" maps through
// a fixed transfer curve (identity within +-16384, saturating at +-32767);
// "adaptive" is a 7:1 compressor above a threshold chosen by the output
// gain, with 1 ms attack and 15 ms release. Any other name logs an error and
// leaves a clipping-only compressor.

#ifndef ENGINE_DSP_CORE_DYNAMIC_RANGE_COMPRESSION_H_
#define ENGINE_DSP_CORE_DYNAMIC_RANGE_COMPRESSION_H_

#include <string>

#include "engine/dsp/core/interpolator.h"

namespace speech {
namespace lyrra {

class DynamicRangeCompression {
 public:
  // Algorithm "non".
  DynamicRangeCompression();
  DynamicRangeCompression(const DynamicRangeCompression&) = delete;
  DynamicRangeCompression& operator=(const DynamicRangeCompression&) = delete;

  // "adaptive" also picks the threshold for output_gain (-8 dB at 1 and 2,
  // down to -10 dB at 5 and above) and resets the envelope. False for an
  // unknown name, which then only clips.
  bool Initialize(const std::string& algorithm, float output_gain,
                  float sample_rate);

  // One output sample.
  float Process(float x);

  // The adaptive step: a bit-level logarithm and a fifth-order series for
  // the gain change instead of library calls.
  float CompressSample(float x);

  float threshold_db() const { return threshold_db_; }
  float gain() const { return gain_; }
  float envelope() const { return envelope_; }
  float threshold_nepers() const { return threshold_nepers_; }

  // The fast natural logarithm CompressSample uses (for a >= 0.032767).
  static float FastLog(float a);

 private:
  enum Algorithm { kClip = 0, kNone = 1, kLinear = 2, kAdaptive = 3 };

  int algorithm_ = kNone;
  float sample_rate_ = 0;
  float envelope_ = 0;  // current gain in nepers, <= 0
  float gain_ = 1;      // tracks exp(envelope_)
  float attack_ = 0;
  float release_ = 0;
  float slope_ = -0.857142866f;
  float threshold_nepers_ = 0;
  float threshold_db_ = 0;
  InterpolatorLinear threshold_table_;
  InterpolatorLinear transfer_curve_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_DYNAMIC_RANGE_COMPRESSION_H_
