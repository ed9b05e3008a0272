/*
 * Helpers of SetupDurations: a segment's duration factor, and the error log for a duration PDF
 * whose estimate is unusable.
 */
#include "engine/hmm/core/model_setup.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool SegmentDurationFactor(const SynthesisControlParams& params,
                           const TreeMap* segment, bool edge, float* factor) {
  *factor = params.dur_factor;
  // A non-numeric feature fails even on an edge segment, leaving *factor at the control parameter.
  if (segment != nullptr && segment->Contains("duration_factor")) {
    const Val& value = *segment->Get("duration_factor");
    if (value.type() != Val::INT && value.type() != Val::FLOAT) {
      LYRRA_LOG_ERROR("Feature '%s' is not a number", "duration_factor");
      return false;
    }
    *factor = value.GetFloat();
  }
  // Applied last, so edge segments get 0 over any feature or parameter.
  if (edge) *factor = 0.0f;
  return true;
}

void LogInvalidDurationPdf(int p, int i, float x, float mean, float weight) {
  // A value no int holds is logged as 0 rather than converted.
  const int frames = std::fabs(x) < 2e9f ? static_cast<int>(x) : 0;
  LYRRA_LOG_ERROR(
      "Invalid duration PDF dur_estimate: pdf_id: %d state: %d final dur: %d "
      "(mean: %f var: %f)",
      p, i, frames, mean, weight);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
