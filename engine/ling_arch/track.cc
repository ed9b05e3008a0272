/*
 * Implements Track's frame storage and the operations on it. Each frame is one row of values_
 * whose first cell holds the time, so reshaping has to move whole rows. Resize is the one place
 * that changes the shape. frames_ and channels_ must always match values_ for Cell to index
 * correctly. Time lookups search the time column and assume it ascends. Padding, merging and
 * sub-tracks build their contents in a temporary or new Track and then copy or return it.
 */
#include "engine/ling_arch/track.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

// shrink_to_fit releases the storage; voicing_enabled_ is left as it was.
void Track::Clear() {
  frames_ = channels_ = 0;
  frame_shift_ = 0.0f;
  values_.clear();
  values_.shrink_to_fit();
  voicing_.Clear();
}

bool Track::Resize(int frames, int channels) {
  // Rows hold channels + 1 cells, counted in int.
  if (frames < 0 || channels < 0 || channels == INT32_MAX) {
    LYRRA_LOG_ERROR("Track::Resize: invalid size (%d frames, %d channels)",
                    frames, channels);
    return false;
  }
  // The voicing bits are resized only when the frame count changes, and any new bits are set.
  if (frames != frames_) voicing_.Resize(frames, true);
  const size_t width = static_cast<size_t>(channels) + 1;
  if (channels == channels_) {
    // Same rows: they are kept or dropped at the end.
    values_.resize(static_cast<size_t>(frames) * width, 0.0f);
  } else {
    // The rows change width, so each kept row is copied into a new buffer. kept counts the time
    // cell plus the shared channels. Going from 3 frames x 2 channels to 2 x 4 gives rows 2 and
    // kept 3, with channels 2 and 3 of each row left at zero.
    std::vector<float> values(static_cast<size_t>(frames) * width, 0.0f);
    const int rows = std::min(frames, frames_);
    const size_t kept = static_cast<size_t>(std::min(channels, channels_)) + 1;
    // Cell still uses the old channels_ here to read the source rows, which is why frames_ and
    // channels_ are updated only after the copy.
    for (int f = 0; f < rows; ++f) {
      std::copy_n(values_.begin() + Cell(f, 0), kept,
                  values.begin() + f * width);
    }
    values_.swap(values);
  }
  frames_ = frames;
  channels_ = channels;
  return true;
}

// The input rows carry no times. The time cells keep what Resize left: the old times, or 0 in new
// rows.
void Track::Assign(const float* values, int frames, int channels) {
  Resize(frames, channels);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) value(f, c) = values[f * channels + c];
  }
}

// A deep copy of every field, since copying by assignment is deleted.
void Track::CopyFrom(const Track& other) {
  frames_ = other.frames_;
  channels_ = other.channels_;
  frame_shift_ = other.frame_shift_;
  values_ = other.values_;
  voicing_.CopyFrom(other.voicing_);
  voicing_enabled_ = other.voicing_enabled_;
}

void Track::SetFrame(const std::vector<float>& v, int frame) {
  for (int c = 0; c < channels_; ++c) value(frame, c) = v[c];
}

void Track::SetFrame(const std::vector<double>& v, int frame) {
  for (int c = 0; c < channels_; ++c) {
    value(frame, c) = static_cast<float>(v[c]);
  }
}

void Track::GetFrame(std::vector<double>* v, int frame) const {
  v->resize(channels_);
  for (int c = 0; c < channels_; ++c) (*v)[c] = value(frame, c);
}

void Track::GetFrame(std::vector<float>* v, int frame) const {
  v->resize(channels_);
  for (int c = 0; c < channels_; ++c) (*v)[c] = value(frame, c);
}

// Drops the time column, so the value of frame f, channel c lands at f * channels + c.
std::unique_ptr<float[]> Track::ToArray(int* count) const {
  *count = frames_ * channels_;
  std::unique_ptr<float[]> array(new float[*count]);
  for (int f = 0; f < frames_; ++f) {
    for (int c = 0; c < channels_; ++c) array[f * channels_ + c] = value(f, c);
  }
  return array;
}

void Track::SetTimes(const float* times, int n) {
  // A count mismatch is only logged. The first min(n, frames) times are still written, and later
  // frames keep their old times.
  if (n != frames_) {
    LYRRA_LOG_ERROR(
        "Track::SetTimes: input `times` has different number of frames (%d != "
        "%d)",
        n, frames_);
  }
  // Never read past the n times given.
  for (int f = 0; f < frames_ && f < n; ++f) time(f) = times[f];
}

void Track::SetUniformTimes(float shift, int offset) {
  frame_shift_ = shift;
  for (int f = 0; f < frames_; ++f) {
    // Computed in double, then stored as float. For example, shift 0.01 with offset 2 puts frame 0
    // at 0.02 and frame 3 at 0.05.
    time(f) = static_cast<float>((f + offset) * static_cast<double>(shift));
  }
}

void Track::CopyTimes(const Track& other) {
  for (int f = 0; f < frames_ && f < other.frames_; ++f) {
    time(f) = other.time(f);
  }
}

// A binary search finds k with time(k) <= t < time(k+1), then picks the nearer of k and k+1. With
// times 0, 10, 20, 30 and t = 14, the search stops at mid 2 with k = 1, and 4 < 6 keeps frame 1. A
// t at or past the last time compares the last two frames.
int Track::NearestFrame(float t) const {
  const int n = frames_;
  // With no pair to compare, 0 frames give -1 and 1 frame gives 0.
  if (n <= 1) return n - 1;
  int k;
  if (t >= time(n - 1)) {
    k = n - 2;
  } else {
    int lo = 1, hi = n;
    while (true) {
      const int mid = lo + (hi - lo) / 2;
      if (mid == lo) {
        k = mid - 1;
        break;
      }
      if (time(mid) <= t) {
        lo = mid;
      } else if (t >= time(mid - 1)) {
        k = mid - 1;
        break;
      } else {
        hi = mid;
      }
    }
  }
  // The strict > leaves a tie on the earlier frame.
  return std::fabs(t - time(k)) > std::fabs(t - time(k + 1)) ? k + 1 : k;
}

// The search starts at frame 1, so any t up to time(1) gives 0. With times 0, 10, 20, t = 15 gives
// 1 and t = 10 gives 0.
int Track::FrameBefore(float t) const {
  if (frames_ <= 1) return frames_ - 1;
  for (int f = 1; f < frames_; ++f) {
    if (time(f) >= t) return f - 1;
  }
  return frames_ - 1;
}

int Track::FirstFrameAtOrAfter(float t) const {
  for (int f = 0; f < frames_; ++f) {
    if (time(f) >= t) return f;
  }
  // When no frame is at or after t, the result is the last frame, or -1 for an empty track.
  return frames_ - 1;
}

bool Track::SetVoicing(const BitVector& bits) {
  if (static_cast<int>(bits.size()) != frames_) {
    LYRRA_LOG_ERROR(
        "Track::SetVoicing: input has different number of frames (%d != %d)",
        static_cast<int>(bits.size()), frames_);
    return false;
  }
  voicing_.CopyFrom(bits);
  return true;
}

void Track::SetSingleChannel(float shift, const std::vector<double>& values) {
  Resize(static_cast<int>(values.size()), 1);
  frame_shift_ = shift;
  for (int f = 0; f < frames_; ++f) {
    // The time is computed in float here, unlike SetUniformTimes.
    time(f) = f * shift;
    value(f, 0) = static_cast<float>(values[f]);
    voicing(f) = true;
  }
}

void Track::SetSingleChannel(float shift, const std::vector<float>& values) {
  SetSingleChannel(shift, std::vector<double>(values.begin(), values.end()));
}

void Track::SetFromTimesAndValues(const std::vector<double>& times,
                                  const std::vector<double>& values) {
  if (times.size() != values.size()) {
    LYRRA_LOG_ERROR("Length of time and value vectors should equal (%d != %d)",
                    static_cast<int>(times.size()),
                    static_cast<int>(values.size()));
    // Refused, and the track is left unchanged.
    return;
  }
  Resize(static_cast<int>(times.size()), 1);
  for (int f = 0; f < frames_; ++f) {
    time(f) = static_cast<float>(times[f]);
    value(f, 0) = static_cast<float>(values[f]);
    voicing(f) = true;
  }
}

void Track::SetFromTimesAndValues(const std::vector<float>& times,
                                  const std::vector<float>& values) {
  if (times.size() != values.size()) {
    LYRRA_LOG_WARNING("Length of time and value vectors should equal (%d != %d)",
                      static_cast<int>(times.size()),
                      static_cast<int>(values.size()));
  }
  // The size of times decides the frame count; any extra values are ignored.
  Resize(static_cast<int>(times.size()), 1);
  for (int f = 0; f < frames_; ++f) {
    time(f) = times[f];
    // Values missing past the end are not read.
    value(f, 0) = static_cast<size_t>(f) < values.size() ? values[f] : 0.0f;
    voicing(f) = true;
  }
}

void Track::TakeLog() {
  for (int f = 0; f < frames_; ++f) {
    for (int c = 0; c < channels_; ++c) {
      float& v = value(f, c);
      // std::log gives -inf for 0 and NaN for negative values; both become -1e10 instead.
      v = v > 0 ? std::log(v) : -1.0e10f;
    }
  }
}

// For example, 3 frames with n = 2 give rows 0, 1, 2, 2, 2.
bool Track::PadEnd(int n) {
  if (n <= 0 || frames_ == 0) return false;
  const int frames = frames_;
  const int channels = channels_;
  // The values go into a temporary first because Clear discards this track's values. The
  // temporary's times are never set, so every time ends as 0, and Clear also zeroes the frame
  // shift.
  Track padded;
  padded.Resize(frames + n, channels);
  for (int f = 0; f < frames + n; ++f) {
    const int from = std::min(f, frames - 1);
    for (int c = 0; c < channels; ++c) padded.value(f, c) = value(from, c);
    padded.voicing(f) = voiced(from);
  }
  Clear();
  Resize(frames + n, channels);
  for (int f = 0; f < frames + n; ++f) {
    for (int c = 0; c < channels; ++c) value(f, c) = padded.value(f, c);
    voicing(f) = padded.voiced(f);
  }
  return true;
}

bool Track::MergeChannels(const Track& a, const Track& b) {
  if (a.frames_ != b.frames_) {
    LYRRA_LOG_ERROR("Mismatching number of frames: %d vs. %d", a.frames_,
                    b.frames_);
    return false;
  }
  Resize(a.frames_, a.channels_ + b.channels_);
  for (int f = 0; f < frames_; ++f) {
    for (int c = 0; c < a.channels_; ++c) value(f, c) = a.value(f, c);
    for (int c = 0; c < b.channels_; ++c) {
      value(f, a.channels_ + c) = b.value(f, c);
    }
    // Times are not taken from a or b; the time cells keep whatever Resize left in this track.
    voicing(f) = a.voiced(f) && b.voiced(f);
  }
  return true;
}

bool Track::MergeChannels(const Track& a, const Track& b, const Track& c) {
  Track ab;
  // The && stops after a failed first merge, so this track is left untouched in that case.
  return ab.MergeChannels(a, b) && MergeChannels(ab, c);
}

std::unique_ptr<Track> Track::SubTrack(int first_frame, int last_frame,
                                       int first_channel,
                                       int last_channel) const {
  if (first_frame > last_frame || first_frame < 0 || last_frame >= frames_) {
    LYRRA_LOG_ERROR("Incorrect frame indices for sub-track 0<%d<=%d<%d\n",
                    first_frame, last_frame, frames_);
    return nullptr;
  }
  if (first_channel > last_channel || first_channel < 0 ||
      last_channel >= channels_) {
    LYRRA_LOG_ERROR("Incorrect channel indices for sub-track 0<%d<=%d<%d\n",
                    first_channel, last_channel, channels_);
    return nullptr;
  }
  std::unique_ptr<Track> sub(new Track());
  // The bounds are inclusive, so frames 2..4 give 3 frames.
  sub->Resize(last_frame - first_frame + 1, last_channel - first_channel + 1);
  for (int j = 0; j < sub->frames_; ++j) {
    const int f = first_frame + j;
    sub->time(j) = time(f);
    for (int c = 0; c < sub->channels_; ++c) {
      sub->value(j, c) = value(f, first_channel + c);
    }
    // Writing through voicing(j) also enables voicing on the sub-track.
    sub->voicing(j) = voiced(f);
  }
  sub->frame_shift_ = frame_shift_;
  return sub;
}

std::unique_ptr<Track> Track::SubTrackByTime(float start_time, float end_time,
                                             int first_channel,
                                             int end_channel) const {
  if (frames_ == 0) {
    LYRRA_LOG_ERROR("Sub track of a track without frames");
    return nullptr;
  }
  // start is the frame before the first frame, counting from 1, whose time is later than
  // start_time. end is the first frame later than end_time. With times 0, 10, 20, 30, 40 and
  // limits 15 and 25, start is 1 and end is 3, giving frames 1 and 2.
  int start = -1, end = -1;
  for (int f = 0; f < frames_; ++f) {
    if (start < 0 && f > 0 && time(f) > start_time) start = f - 1;
    if (end < 0 && time(f) > end_time) end = f;
  }
  // A time never passed falls back to the last frame.
  if (start < 0) start = frames_ - 1;
  if (end < 0) end = frames_ - 1;
  // At least one frame is taken, even when end is not after start.
  const int count = end - start > 0 ? end - start : 1;
  if (first_channel == -1 && end_channel == -1) {
    first_channel = 0;
    end_channel = channels_;
  } else if (end_channel > channels_ || first_channel < 0 ||
             first_channel > end_channel) {
    LYRRA_LOG_ERROR("Incorrect number of channels for sub track");
    return nullptr;
  }
  std::unique_ptr<Track> sub(new Track());
  sub->Resize(count, end_channel);
  for (int j = 0; j < count && start + j < frames_; ++j) {
    sub->time(j) = time(start + j);
    for (int c = first_channel; c < end_channel; ++c) {
      sub->value(j, c) = value(start + j, c);
    }
  }
  return sub;
}

// Times and values use the same tolerance, while voicing bits must match exactly. The method
// returns at the first difference.
bool Track::Compare(const Track& other, float tolerance) const {
  if (frames_ != other.frames_ || channels_ != other.channels_) return false;
  for (int f = 0; f < frames_; ++f) {
    const float dt = std::fabs(other.time(f) - time(f));
    if (dt > tolerance) {
      LYRRA_LOG_WARNING("time error(%d)=%f", f, dt);
      return false;
    }
    if (other.voiced(f) != voiced(f)) {
      LYRRA_LOG_WARNING("voicing error(%d) = %d, %d (local)", f,
                        other.voiced(f) ? 1 : 0, voiced(f) ? 1 : 0);
      return false;
    }
    for (int c = 0; c < channels_; ++c) {
      const float d = std::fabs(other.value(f, c) - value(f, c));
      if (d > tolerance) {
        LYRRA_LOG_WARNING("error(%d, %d)=%f, [%f,%f]", f, c, d,
                          other.value(f, c), value(f, c));
        return false;
      }
    }
  }
  return true;
}

// PadEnd refuses n <= 0 and empty tracks, so the longest track and any empty one stay as they are.
void EqualizeTrackLengths(Track* a, Track* b) {
  const int frames = std::max(a->num_frames(), b->num_frames());
  for (Track* t : {a, b}) t->PadEnd(frames - t->num_frames());
}

void EqualizeTrackLengths(Track* a, Track* b, Track* c) {
  const int frames =
      std::max({a->num_frames(), b->num_frames(), c->num_frames()});
  for (Track* t : {a, b, c}) t->PadEnd(frames - t->num_frames());
}

}  // namespace lyrra
}  // namespace speech
