// Track: frames of float channels with a time and a voicing bit per frame,
// the container of the engine's frame-based parameter streams (F0, spectra,
// acoustic characterisations).
//
// Values are held row-major, one row per frame of channel count + 1
// columns: column 0 is the frame's time, columns 1.. the channels. The
// inline accessors are unchecked; frame and channel indices are 0-based.
// Writing a voicing bit through voicing(f) enables voicing.
//
// Time lookups assume ascending times.

#ifndef ENGINE_LING_ARCH_TRACK_H_
#define ENGINE_LING_ARCH_TRACK_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class Track {
 public:
  Track() = default;
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;

  int num_frames() const { return frames_; }
  int num_channels() const { return channels_; }
  float frame_shift() const { return frame_shift_; }
  bool voicing_enabled() const { return voicing_enabled_; }
  void set_voicing_enabled(bool enabled) { voicing_enabled_ = enabled; }
  const BitVector& voicing_bits() const { return voicing_; }

  float& value(int frame, int channel) {
    return values_[Cell(frame, channel + 1)];
  }
  float value(int frame, int channel) const {
    return values_[Cell(frame, channel + 1)];
  }
  float& time(int frame) { return values_[Cell(frame, 0)]; }
  float time(int frame) const { return values_[Cell(frame, 0)]; }
  bool voiced(int frame) const { return voicing_.Get(frame); }
  // The writable voicing bit of a frame; enables voicing.
  BitVector::Reference voicing(int frame) {
    voicing_enabled_ = true;
    return BitVector::Reference(frame, &voicing_);
  }

  // No frames, no channels, frame shift 0; voicing enabled stays.
  void Clear();
  // New shape; cells present in both shapes keep their values, new cells
  // are 0, new frames voiced. The voicing bits change only with the frame
  // count. False, logged, with the track unchanged, for a negative count or
  // INT32_MAX channels (a row would not fit).
  bool Resize(int frames, int channels);
  // Resize, then frames x channels values row by row into the channels.
  void Assign(const float* values, int frames, int channels);
  void CopyFrom(const Track& other);

  // v[0 .. channels-1] into the frame's channels (v must be that long).
  void SetFrame(const std::vector<float>& v, int frame);
  void SetFrame(const std::vector<double>& v, int frame);
  // The frame's channels; v is resized to the channel count.
  void GetFrame(std::vector<double>* v, int frame) const;
  void GetFrame(std::vector<float>* v, int frame) const;
  // Channel 0 of the frame.
  void SetValue(const float& value, int frame) { this->value(frame, 0) = value; }
  // The channel values, row-major (no times); *count = frames x channels.
  std::unique_ptr<float[]> ToArray(int* count) const;

  // Copies the frame count's times (logged when n differs; at most n are
  // read).
  void SetTimes(const float* times, int n);
  // Frame shift = shift; time f = (f + offset) x shift.
  void SetUniformTimes(float shift, int offset);
  // The other's times of this track's frames (at most the other's count).
  void CopyTimes(const Track& other);

  // The frame whose time is nearest to t (a tie goes to the earlier); -1
  // for no frames.
  int NearestFrame(float t) const;
  // The frame before the first frame from 1 at or after t; frames - 1
  // when none.
  int FrameBefore(float t) const;
  // The first frame at or after t; frames - 1 when none.
  int FirstFrameAtOrAfter(float t) const;

  // False, logged, when the bit count is not the frame count.
  bool SetVoicing(const BitVector& bits);

  // One channel, frame f at time f x shift, every frame voiced.
  void SetSingleChannel(float shift, const std::vector<double>& values);
  void SetSingleChannel(float shift, const std::vector<float>& values);
  // One channel at the given times, every frame voiced. Sizes that differ
  // are refused (logged).
  void SetFromTimesAndValues(const std::vector<double>& times,
                             const std::vector<double>& values);
  // Sizes that differ are logged as a warning; one frame per time, values
  // missing past the end read as 0.
  void SetFromTimesAndValues(const std::vector<float>& times,
                             const std::vector<float>& values);

  // Natural logarithm of every value; -1e10 for values <= 0.
  void TakeLog();
  // Appends n copies of the last frame (values and voicing); every time and
  // the frame shift become 0. False for n <= 0 or a track without frames.
  bool PadEnd(int n);
  // This track becomes a's channels then b's, voiced where both are; false,
  // logged, for different frame counts.
  bool MergeChannels(const Track& a, const Track& b);
  bool MergeChannels(const Track& a, const Track& b, const Track& c);

  // Frames first..last and channels first..last (inclusive); null, logged,
  // for ranges outside the track.
  std::unique_ptr<Track> SubTrack(int first_frame, int last_frame,
                                  int first_channel, int last_channel) const;
  // The frames from just before start_time up to (not including) the first
  // frame after end_time, channels first_channel .. end_channel - 1 (-1, -1
  // for all); null, logged, for a channel range outside the track or a
  // track without frames.
  std::unique_ptr<Track> SubTrackByTime(float start_time, float end_time,
                                        int first_channel,
                                        int end_channel) const;

  // Same shape, times, voicing bits and values within `tolerance`; the
  // first difference is logged as a warning.
  bool Compare(const Track& other, float tolerance) const;

  // Track files (est_track_file.cc): a text header
  //   EST_File Track / DataType binary2 / NumFrames n / NumChannels c /
  //   FrameShift s / VoicingEnabled true|false / EST_Header_End
  // (one line each), then n float times, n voicing bytes (when enabled) and
  // n x c float values, little-endian.
  bool SaveBinary(FileResource* file) const;
  // False, logged, for a malformed header or counts the file cannot hold;
  // a failed read after the header leaves the track partly filled.
  bool Load(FileResource* file);
  // The string form: the header with "Voicing <0 and 1 per frame>", then
  // n rows of time and values. Appended to *out.
  void ToBinaryString(std::string* out) const;
  // False, logged, for a malformed header or data shorter than announced.
  bool FromBinaryString(const std::string& data);
  // The text form: the header (DataType ascii), then one line per frame:
  // time, voicing bit and the values with `precision` decimals.
  std::string AsciiHeader() const;
  std::string ToAsciiString(int precision = 6) const;

 private:
  size_t Cell(int frame, int column) const {
    return static_cast<size_t>(frame) * (channels_ + 1) + column;
  }

  int frames_ = 0;
  int channels_ = 0;
  std::vector<float> values_;
  BitVector voicing_;
  bool voicing_enabled_ = false;
  float frame_shift_ = 0.0f;
};

// Pads the shorter tracks (PadEnd) to the longest one's frame count.
void EqualizeTrackLengths(Track* a, Track* b);
void EqualizeTrackLengths(Track* a, Track* b, Track* c);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_TRACK_H_
