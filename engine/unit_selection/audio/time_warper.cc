/*
 * Builds the two knot lists of a time warp from paired analysis and synthesis instants, then sets
 * up one linear interpolator per direction over them. The warper is valid only when both
 * interpolators accept the knots. The copy constructor sets up new interpolators over the copy's
 * own knots.
 */
#include "engine/unit_selection/audio/time_warper.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

constexpr float kFirstKnot = -1000.0f;
constexpr float kLastKnotScale = 1000.0f;

}  // namespace

TimeWarper::TimeWarper(const std::vector<int32_t>& analysis_instants,
                       const std::vector<int32_t>& synthesis_instants) {
  const size_t n = analysis_instants.size();
  if (n != synthesis_instants.size()) {
    LYRRA_LOG_ERROR(
        "TimeWarper: number of analysis time instants (%d) should be  equal "
        "to the number of synthesis time instants (%d)",
        static_cast<int>(n), static_cast<int>(synthesis_instants.size()));
    // Both early returns leave the knots empty and valid_ false.
    return;
  }
  // Without instants there is no last pair to place the outer knot.
  if (n == 0) {
    LYRRA_LOG_ERROR("TimeWarper: no time instants");
    return;
  }
  analysis_knots_.reserve(n + 3);
  synthesis_knots_.reserve(n + 3);
  analysis_knots_.push_back(kFirstKnot);
  synthesis_knots_.push_back(kFirstKnot);
  for (size_t i = 0; i < n; ++i) {
    // Each pair is compared with the input pair before it, kept or not.
    if (i == 0 || (analysis_instants[i] > analysis_instants[i - 1] &&
                   synthesis_instants[i] > synthesis_instants[i - 1])) {
      // For {0, 10, 10, 30} and {0, 5, 8, 12}, the pair (10, 8) is dropped, and (30, 12) is
      // checked against (10, 8) and kept.
      analysis_knots_.push_back(static_cast<float>(analysis_instants[i]));
      synthesis_knots_.push_back(static_cast<float>(synthesis_instants[i]));
    }
  }
  // The outer knot comes from the last input pair even when that pair was dropped; a last instant
  // of 0 or below gives an outer knot that is not beyond it.
  analysis_knots_.push_back(static_cast<float>(analysis_instants[n - 1]) *
                            kLastKnotScale);
  synthesis_knots_.push_back(static_cast<float>(synthesis_instants[n - 1]) *
                             kLastKnotScale);
  InitializeMappings();
}

TimeWarper::TimeWarper(const TimeWarper& other)
    : analysis_knots_(other.analysis_knots_),
      synthesis_knots_(other.synthesis_knots_) {
  // An invalid original's mappings are not set up again, so the copy keeps valid_ false.
  if (other.valid_) InitializeMappings();
}

void TimeWarper::InitializeMappings() {
  // The second interpolator is set up only when the first accepts the knots.
  valid_ =
      analysis_to_synthesis_.Initialize(analysis_knots_, synthesis_knots_) &&
      synthesis_to_analysis_.Initialize(synthesis_knots_, analysis_knots_);
}

}  // namespace lyrra
}  // namespace speech
