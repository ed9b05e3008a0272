/*
 * Sets and adjusts the state durations and parameters of one synthesis Model. SetCopycatDurations
 * scales the states' durations to a target frame count, carrying the rounding remainder through
 * the caller's float. CopyDurations then may override them from copycat features: per-state start
 * and end times when state_starts is present, otherwise a segment length spread in proportion to
 * the current durations. Both copycat paths check frames against kMaxCopycatFrames and the total
 * against the int32 range before SetCopycatFrames stores them. ApplyTransform adapts a Gaussian
 * with a speaker transform chosen by a one-based id.
 */
#include "engine/hmm/core/model.h"

#include <cmath>
#include <limits>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/adaptation_transform.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

const char kStateStarts[] = "state_starts";
const char kStateEnds[] = "state_ends";
const char kValDuration[] = "val_duration";

// Copycat frame counts beyond this (about a day of speech) come from
// broken features; they would overflow the frame counters.
constexpr float kMaxCopycatFrames = 1 << 24;

// A float or integer list; any other kind gives no values.
std::vector<float> NumberList(const Val& value) {
  // Integer lists are converted element by element; a float list is returned as it is.
  if (value.type() == Val::FLOAT_LIST) return *value.GetFloatList();
  std::vector<float> numbers;
  if (value.type() == Val::INT_LIST) {
    for (int32_t n : *value.GetIntList()) numbers.push_back(n);
  }
  return numbers;
}

// Rounded frame number of a time in seconds; false when out of range.
bool FrameOf(float seconds, float frame_seconds, int64_t* frame) {
  // Worked example: with frame_period 80 and sample_rate 16000 a frame is 0.005 s, so 0.1 s gives
  // 20.5 and truncates to frame 20.
  const float f = seconds / frame_seconds + 0.5f;
  // The negated comparison also refuses NaN and infinite results.
  if (!(std::fabs(f) < kMaxCopycatFrames)) return false;
  *frame = static_cast<int64_t>(f);
  return true;
}

}  // namespace

Model::Model(uint32_t num_states, const SpeakerTransformsProto* transforms,
             const RegressionClassMapping* mapping)
    : Hmm<MultiSpaceState>(num_states),
      transforms_(transforms),
      mapping_(mapping) {}

bool Model::SetCopycatDurations(const SynthesisControlParams& params,
                                uint32_t target, int duration_pdf,
                                const TreeMap* copycat, float* remainder) {
  // The integer target is forwarded to the float overload.
  return SetCopycatDurations(params, static_cast<float>(target), duration_pdf,
                             copycat, remainder);
}

bool Model::SetCopycatDurations(const SynthesisControlParams& params,
                                float target, int duration_pdf,
                                const TreeMap* copycat, float* remainder) {
  duration_ = 0;
  if (num_states() > 0) {
    // Each state's share is its duration times target over the sum. The rounding error is carried
    // in r across states and back to the caller, so consecutive models keep the running total
    // close to the targets.
    float sum = 0;
    for (const MultiSpaceState& s : states()) sum += s.duration;
    float r = *remainder;
    for (uint32_t i = 0; i < num_states(); ++i) {
      MultiSpaceState& s = state(i);
      s.duration_pdf = duration_pdf;
      // Worked example: durations 2, 3, 5 with a target of 7 and a remainder of 0. State one gives
      // x 1.4, y 1.9 and 1 frame, leaving r 0.4. State two gives x 2.1, y 3.0 and 3 frames,
      // leaving r -0.5. State three gives x 3.5, y 3.5 and 3 frames, leaving r 0. The total is 7.
      const float x = s.duration * target / sum;
      const float y = x + r + 0.5f;
      // Every state gets at least one frame, even when its share rounds to zero.
      s.duration = y > 1.0f ? static_cast<uint32_t>(y) : 1;
      duration_ += s.duration;
      r += x - s.duration;
    }
    *remainder = r;
  }
  return CopyDurations(params, copycat);
}

bool Model::CopyDurations(const SynthesisControlParams& params,
                          const TreeMap* copycat) {
  // Without copycat features, or for a model whose kind lacks the duration flag, the durations
  // just computed stay.
  if (copycat == nullptr || (kind_ & kDuration) == 0) return true;
  return copycat->Contains(kStateStarts) ? SetStateCopycat(params, *copycat)
                                         : SetSegmentCopycat(params, *copycat);
}

bool Model::SetStateCopycat(const SynthesisControlParams& params,
                            const TreeMap& copycat) {
  // Outside features: a missing list fails the model rather than the process.
  if (!copycat.Contains(kStateEnds)) {
    LYRRA_LOG_ERROR("Feature '%s' not defined!", kStateEnds);
    return false;
  }
  const std::vector<float> starts = NumberList(*copycat.Get(kStateStarts));
  const std::vector<float> ends = NumberList(*copycat.Get(kStateEnds));
  // There must be exactly one start and one end per state.
  if (starts.size() != num_states() || ends.size() != num_states()) {
    LYRRA_LOG_ERROR("mismatched number of states for state-level copycat");
    return false;
  }
  const float frame_seconds =
      static_cast<float>(params.frame_period) / params.sample_rate;
  std::vector<uint32_t> frames(num_states());
  int64_t total = 0;
  for (uint32_t i = 0; i < num_states(); ++i) {
    int64_t start, end;
    if (!FrameOf(starts[i], frame_seconds, &start) ||
        !FrameOf(ends[i], frame_seconds, &end)) {
      LYRRA_LOG_ERROR("Invalid copycat duration");
      return false;
    }
    // An end before its start would wrap round in the unsigned duration.
    if (end < start) {
      LYRRA_LOG_ERROR("Negative copycat duration");
      return false;
    }
    frames[i] = static_cast<uint32_t>(end - start);
    total += frames[i];
  }
  // The stored durations replace the scaled ones entirely, and the running remainder is left
  // untouched.
  return SetCopycatFrames(frames, total);
}

bool Model::SetCopycatFrames(const std::vector<uint32_t>& frames,
                             int64_t total) {
  // Each state is below 2^24 frames, but many states could still sum past int32.
  if (total > std::numeric_limits<int32_t>::max()) {
    LYRRA_LOG_ERROR("Invalid copycat duration");
    return false;
  }
  for (uint32_t i = 0; i < num_states(); ++i) state(i).duration = frames[i];
  duration_ = static_cast<int32_t>(total);
  return true;
}

bool Model::SetSegmentCopycat(const SynthesisControlParams& params,
                              const TreeMap& copycat) {
  if (!copycat.Contains(kValDuration)) {
    LYRRA_LOG_ERROR("Feature '%s' not defined!", kValDuration);
    return false;
  }
  const Val& value = *copycat.Get(kValDuration);
  if (value.type() != Val::INT && value.type() != Val::FLOAT) {
    LYRRA_LOG_ERROR("Feature '%s' is not a number", kValDuration);
    return false;
  }
  // An integer value is read as a float here, as the type check above allows either.
  const float seconds = value.GetFloat();
  if (seconds < 0) {
    LYRRA_LOG_ERROR("Negative copycat duration");
    return false;
  }
  // With no states the segment length has nothing to spread over, and the model lasts zero frames.
  if (num_states() == 0) {
    duration_ = 0;
    return true;
  }
  const float frame_seconds =
      static_cast<float>(params.frame_period) / params.sample_rate;
  int64_t sum = 0;
  for (const MultiSpaceState& s : states()) sum += s.duration;
  // Worked example: durations 2, 3, 5 (sum 10), 0.1 s and 0.005 s frames give a ratio of 2, so the
  // frames are 4, 6 and 10. A zero sum makes the ratio non-finite, which the range check below
  // refuses.
  const float ratio = seconds / (sum * frame_seconds);
  std::vector<uint32_t> frames(num_states());
  int64_t total = 0;
  for (uint32_t i = 0; i < num_states(); ++i) {
    const float f = state(i).duration * ratio + 0.5f;
    if (!(f < kMaxCopycatFrames)) {
      LYRRA_LOG_ERROR("Invalid copycat duration");
      return false;
    }
    frames[i] = static_cast<uint32_t>(f);
    // A state rounding to zero frames is raised to one, so the total can exceed the requested
    // length.
    if (frames[i] == 0) frames[i] = 1;
    total += frames[i];
  }
  return SetCopycatFrames(frames, total);
}

bool Model::CopyCustomStates(const Hmm<MultiSpaceState>& custom) {
  if (custom.num_states() != num_states()) {
    LYRRA_LOG_ERROR("Invalid number of states, got %u, expected %u",
                    custom.num_states(), num_states());
    return false;
  }
  // Only the lf0, voicing, mcp and me parameters are copied; each state keeps its own duration
  // fields.
  for (uint32_t i = 0; i < num_states(); ++i) {
    const MultiSpaceState& from = custom.state(i);
    MultiSpaceState& to = state(i);
    to.lf0 = from.lf0;
    to.voiced = from.voiced;
    to.voiced_weight = from.voiced_weight;
    to.mcp = from.mcp;
    to.me = from.me;
  }
  return true;
}

bool Model::ApplyTransform(const SynthesisControlParams& params,
                           int transform_id, Gaussian* pdf) const {
  // Id 0 means no adaptation and leaves the pdf unchanged.
  if (transform_id == 0) return true;
  // GetTransform gives -1 on failure; an id past the list is refused too.
  if (transforms_ == nullptr || transform_id < 0 ||
      transform_id > transforms_->transforms_size()) {
    LYRRA_LOG_ERROR("Failed to apply adaptation transform!");
    return false;
  }
  // The means and variances are copied out into separate vectors for TransformGaussian, then
  // written back only when it succeeds.
  std::vector<float> means(pdf->size()), variances(pdf->size());
  for (size_t i = 0; i < pdf->size(); ++i) {
    means[i] = (*pdf)[i].mean;
    variances[i] = (*pdf)[i].variance;
  }
  // Ids are one-based, so id n uses transform n-1.
  if (!TransformGaussian(transforms_->transforms(transform_id - 1),
                         params.cmllr_accurate_cov_diag, &means, &variances)) {
    LYRRA_LOG_ERROR("Failed to apply adaptation transform!");
    return false;
  }
  for (size_t i = 0; i < pdf->size(); ++i) {
    (*pdf)[i].mean = means[i];
    (*pdf)[i].variance = variances[i];
  }
  return true;
}

void ModelList::Clear() {
  // The totals are reset along with the models so they cannot describe models that are gone.
  models_.clear();
  total_states_ = 0;
  total_frames_ = 0;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
