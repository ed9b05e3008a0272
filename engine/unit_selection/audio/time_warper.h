// TimeWarper: how overlap-add moved the time axis of one unit, as a
// monotonic piecewise-linear map from analysis time (sample positions in the
// recorded unit) to synthesis time (positions in the modified unit) and back.
//
//   TimeWarper warper(analysis_marks, synthesis_marks);
//   if (warper.valid()) mid = warper.AnalysisToSynthesis(mid);
//
// The knots are the instant pairs that advance on both axes, between the
// outer knots (-1000, -1000) and (1000 a, 1000 s) for the last pair (a, s),
// so times outside the instants follow the lines toward those knots.

#ifndef ENGINE_UNIT_SELECTION_AUDIO_TIME_WARPER_H_
#define ENGINE_UNIT_SELECTION_AUDIO_TIME_WARPER_H_

#include <cstdint>
#include <vector>

#include "engine/dsp/core/interpolator.h"

namespace speech {
namespace lyrra {

class TimeWarper {
 public:
  // Valid when both lists hold the same number of instants, at least one,
  // and the kept knots increase on both axes; otherwise one error is logged
  // and the mappings are not to be used.
  TimeWarper(const std::vector<int32_t>& analysis_instants,
             const std::vector<int32_t>& synthesis_instants);
  // Same validity, knots and mappings, over knots of its own.
  TimeWarper(const TimeWarper& other);
  TimeWarper& operator=(const TimeWarper&) = delete;

  bool valid() const { return valid_; }
  const std::vector<float>& analysis_knots() const { return analysis_knots_; }
  const std::vector<float>& synthesis_knots() const {
    return synthesis_knots_;
  }

  // Not const: each query moves the interpolator's remembered segment.
  float AnalysisToSynthesis(float t) {
    return analysis_to_synthesis_.Interpolate(t);
  }
  float SynthesisToAnalysis(float t) {
    return synthesis_to_analysis_.Interpolate(t);
  }

 private:
  // Sets up both interpolators over the knots; valid_ when both accept them.
  void InitializeMappings();

  bool valid_ = false;
  std::vector<float> analysis_knots_;
  std::vector<float> synthesis_knots_;
  InterpolatorLinear analysis_to_synthesis_;
  InterpolatorLinear synthesis_to_analysis_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_AUDIO_TIME_WARPER_H_
