/*
 * Checks Track's behaviour through its public methods, one area per test. Fill makes every cell's
 * value encode its place (10 × frame + channel) and every time 10 × frame, so a test can tell
 * where a cell or time went by reading it back. Tests of refused input capture the log and match
 * only the endings of the messages.
 */
#include "engine/ling_arch/track.h"

#include <memory>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

// A track of `frames` frames at times 0, 10, 20, ... with value(f, c) =
// 10 f + c.
void Fill(Track* track, int frames, int channels) {
  track->Resize(frames, channels);
  track->SetUniformTimes(10, 0);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) track->value(f, c) = 10 * f + c;
  }
}

TEST(TrackTest, ResizeKeepsCellsAndVoicesNewFrames) {
  Track track;
  Fill(&track, 3, 2);
  track.voicing(1) = false;
  // Growing from 3 to 5 frames keeps old cells, zeroes new ones and voices the new frames: voicing
  // "101" becomes "10111".
  track.Resize(5, 2);
  EXPECT_EQ(track.value(2, 1), 21);
  EXPECT_EQ(track.value(4, 1), 0);
  EXPECT_EQ(track.voicing_bits().ToString(), "10111");
  // Adding a channel keeps cell (2, 1) at 21, so cells move by frame and channel rather than by
  // flat index. The new channel is 0, and times are kept.
  track.Resize(5, 3);
  EXPECT_EQ(track.value(2, 1), 21);
  EXPECT_EQ(track.value(2, 2), 0);
  EXPECT_EQ(track.time(2), 20);
  EXPECT_EQ(track.voicing_bits().ToString(), "10111");
  // Shrinking drops the trailing frames' voicing too, leaving "101".
  track.Resize(3, 3);
  EXPECT_EQ(track.num_frames(), 3);
  EXPECT_EQ(track.voicing_bits().ToString(), "101");
  track.Clear();
  EXPECT_EQ(track.num_frames(), 0);
  EXPECT_TRUE(track.voicing_enabled());
}

TEST(TrackTest, ResizeRefusesSizesItCannotHold) {
  Track track;
  Fill(&track, 2, 1);
  ScopedLogCapture log;
  // Each refused size leaves the 2 × 1 track whole. The limit is on the channel count itself:
  // INT32_MAX is refused even with 0 frames, while INT32_MAX - 1 is accepted below.
  const int sizes[][2] = {{0, INT32_MAX}, {-1, 1}, {2, -1}};
  for (const auto& size : sizes) {
    EXPECT_FALSE(track.Resize(size[0], size[1])) << size[0] << " " << size[1];
    EXPECT_EQ(track.num_frames(), 2);
    EXPECT_EQ(track.num_channels(), 1);
    EXPECT_EQ(track.value(1, 0), 10);
  }
  // One error per refusal, naming the requested frames and channels.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] Track::Resize: invalid size (0 frames, "
                                   "2147483647 channels)"),
                          EndsWith("(-1 frames, 1 channels)"),
                          EndsWith("(2 frames, -1 channels)")));
  EXPECT_TRUE(track.Resize(0, INT32_MAX - 1));
}

TEST(TrackTest, FramesAndArrays) {
  Track track;
  const float values[] = {1, 2, 3, 4, 5, 6};
  // Assign reads the values frame by frame, 2 per frame, so frame 1 is {3, 4}. It also leaves
  // voicing disabled, which is checked at the end.
  track.Assign(values, 3, 2);
  std::vector<double> frame = {9, 9, 9};
  // GetFrame sizes the output to the channel count, so the 3-element vector becomes {3, 4}.
  track.GetFrame(&frame, 1);
  EXPECT_THAT(frame, ElementsAre(3, 4));
  track.SetFrame(std::vector<float>{7, 8}, 0);
  // array[4] is frame 2, channel 0 (2 × 2 + 0), so SetValue writes channel 0 of the given frame.
  track.SetValue(0.5f, 2);
  int count = 0;
  std::unique_ptr<float[]> array = track.ToArray(&count);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(array[0], 7);
  EXPECT_EQ(array[4], 0.5f);
  EXPECT_FALSE(track.voicing_enabled());
}

TEST(TrackTest, TimeLookups) {
  Track track;
  Fill(&track, 3, 1);
  // With times 0, 10 and 20, time 5 lies halfway and goes to frame 0, and 6 goes to frame 1. Times
  // outside the range clamp to the first or last frame.
  EXPECT_EQ(track.NearestFrame(5), 0);
  EXPECT_EQ(track.NearestFrame(6), 1);
  EXPECT_EQ(track.NearestFrame(25), 2);
  EXPECT_EQ(track.NearestFrame(-3), 0);
  // FrameBefore is strict: at time 10 it gives frame 0, not frame 1 (time 10). Past the end it
  // gives the last frame.
  EXPECT_EQ(track.FrameBefore(10), 0);
  EXPECT_EQ(track.FrameBefore(15), 1);
  EXPECT_EQ(track.FrameBefore(99), 2);
  // Time 11 gives frame 2 (time 20). A time past the end also gives the last frame; only an empty
  // track gives -1.
  EXPECT_EQ(track.FirstFrameAtOrAfter(11), 2);
  EXPECT_EQ(track.FirstFrameAtOrAfter(99), 2);
  Track one, empty;
  Fill(&one, 1, 1);
  EXPECT_EQ(one.NearestFrame(7), 0);
  EXPECT_EQ(empty.NearestFrame(7), -1);
  EXPECT_EQ(empty.FirstFrameAtOrAfter(0), -1);
}

TEST(TrackTest, TimesAndVoicing) {
  Track track;
  track.Resize(3, 1);
  const float times[] = {1, 2};
  ScopedLogCapture log;
  // A times array of the wrong length is logged, but its entries are still written: time(1)
  // becomes 2 and frame 2 keeps 0.
  track.SetTimes(times, 2);
  EXPECT_EQ(track.time(1), 2);
  EXPECT_EQ(track.time(2), 0);
  // A voicing of the wrong length is refused whole, so all 3 frames stay voiced.
  EXPECT_FALSE(track.SetVoicing(BitVector("01")));
  EXPECT_EQ(track.voicing_bits().ToString(), "111");
  EXPECT_TRUE(track.SetVoicing(BitVector("010")));
  EXPECT_EQ(track.voicing_bits().ToString(), "010");
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(EndsWith("Track::SetTimes: input `times` has different "
                           "number of frames (2 != 3)"),
                  EndsWith("Track::SetVoicing: input has different number of "
                           "frames (2 != 3)")));
  Track other;
  Fill(&other, 4, 1);
  // The target takes the times for its own 3 frames from the 4-frame track, so time(2) is 20.
  track.CopyTimes(other);
  EXPECT_EQ(track.time(2), 20);
}

TEST(TrackTest, SingleChannelBuilders) {
  Track track;
  // Times are multiples of the shift, so frame 1 is at 0.005.
  track.SetSingleChannel(0.005f, std::vector<double>{1, 2});
  EXPECT_EQ(track.frame_shift(), 0.005f);
  EXPECT_FLOAT_EQ(track.time(1), 0.005f);
  EXPECT_TRUE(track.voicing_enabled());
  ScopedLogCapture log;
  // The two mismatched calls log one error and one warning between them. The first call (1 time,
  // no values) is refused and the 2 frames stay. The second is sized to its 3 times, with the
  // missing values 0 and the frame shift kept.
  track.SetFromTimesAndValues(std::vector<double>{1}, std::vector<double>{});
  EXPECT_EQ(track.num_frames(), 2);
  track.SetFromTimesAndValues(std::vector<float>{1, 2, 3},
                              std::vector<float>{4});
  EXPECT_EQ(track.num_frames(), 3);
  EXPECT_EQ(track.value(0, 0), 4);
  EXPECT_EQ(track.value(2, 0), 0);
  EXPECT_EQ(track.frame_shift(), 0.005f);
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 1u);
  EXPECT_EQ(log.Texts(kLogLevelWarning).size(), 1u);
}

TEST(TrackTest, LogPadAndEqualize) {
  Track track;
  const float values[] = {1.0f, 0.0f, -2.0f};
  track.Assign(values, 3, 1);
  // log(1) is 0. Both 0 and the negative input go to the floor of -1e10 instead of -inf or NaN.
  track.TakeLog();
  EXPECT_EQ(track.value(0, 0), 0.0f);
  EXPECT_EQ(track.value(1, 0), -1.0e10f);
  EXPECT_EQ(track.value(2, 0), -1.0e10f);

  Track padded;
  Fill(&padded, 3, 2);
  padded.voicing(2) = false;
  // Padding by 0 is refused. Padding by 2 repeats the last frame's values (21 at frame 4, channel
  // 1) and adds unvoiced frames ("110" becomes "11000"). It also zeroes the times and the frame
  // shift.
  EXPECT_FALSE(padded.PadEnd(0));
  EXPECT_TRUE(padded.PadEnd(2));
  EXPECT_EQ(padded.num_frames(), 5);
  EXPECT_EQ(padded.value(4, 1), 21);
  EXPECT_EQ(padded.voicing_bits().ToString(), "11000");
  EXPECT_EQ(padded.time(1), 0);
  EXPECT_EQ(padded.frame_shift(), 0);
  Track empty;
  EXPECT_FALSE(empty.PadEnd(1));

  Track a, b, c;
  Fill(&a, 2, 1);
  Fill(&b, 4, 1);
  Fill(&c, 3, 1);
  // The shorter tracks are padded to the longest one (4 frames), and the longest keeps its times.
  EqualizeTrackLengths(&a, &b, &c);
  EXPECT_EQ(a.num_frames(), 4);
  EXPECT_EQ(c.num_frames(), 4);
  EXPECT_EQ(b.time(3), 30);  // untouched
}

TEST(TrackTest, MergeChannels) {
  Track a, b, c, merged;
  Fill(&a, 2, 1);
  Fill(&b, 2, 2);
  Fill(&c, 2, 1);
  b.voicing(1) = false;
  // Channels are concatenated in argument order (1 + 2 + 1 = 4): channel 2 is b's channel 1 (11)
  // and channel 3 is c's channel 0 (10). Frame 1 comes out unvoiced as in b, and times come out
  // zero.
  ASSERT_TRUE(merged.MergeChannels(a, b, c));
  EXPECT_EQ(merged.num_channels(), 4);
  EXPECT_EQ(merged.value(1, 2), 11);
  EXPECT_EQ(merged.value(1, 3), 10);
  EXPECT_EQ(merged.voicing_bits().ToString(), "10");
  EXPECT_EQ(merged.time(1), 0);
  Track short_track;
  Fill(&short_track, 1, 1);
  ScopedLogCapture log;
  // All inputs must have the same number of frames.
  EXPECT_FALSE(merged.MergeChannels(a, short_track));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Mismatching number of frames: 2 vs. 1")));
}

TEST(TrackTest, SubTracks) {
  Track track;
  Fill(&track, 3, 2);
  // The bounds are inclusive (first frame, last frame, first channel, last channel), and the frame
  // keeps its time of 10. The logged check reads 0 <= first <= last < size: frames 2..1 fail the
  // middle test, and channel 2 of 2 fails the last.
  std::unique_ptr<Track> sub = track.SubTrack(1, 1, 0, 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->num_frames(), 1);
  EXPECT_EQ(sub->num_channels(), 1);
  EXPECT_EQ(sub->value(0, 0), 10);
  EXPECT_EQ(sub->time(0), 10);
  ScopedLogCapture log;
  EXPECT_EQ(track.SubTrack(2, 1, 0, 0), nullptr);
  EXPECT_EQ(track.SubTrack(0, 1, 0, 2), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Incorrect frame indices for sub-track "
                                   "0<2<=1<3\n"),
                          EndsWith("Incorrect channel indices for sub-track "
                                   "0<0<=2<2\n")));

  Track four;
  Fill(&four, 4, 2);
  for (int f = 0; f < 4; ++f) four.time(f) = f;
  // With -1 for both channel bounds, every channel is kept.
  std::unique_ptr<Track> by_time = four.SubTrackByTime(0, 10, -1, -1);
  ASSERT_NE(by_time, nullptr);
  EXPECT_EQ(by_time->num_frames(), 3);
  EXPECT_EQ(by_time->num_channels(), 2);
  EXPECT_EQ(by_time->time(2), 2);
  by_time = four.SubTrackByTime(1.5f, 2.5f, 1, 2);
  ASSERT_NE(by_time, nullptr);
  EXPECT_EQ(by_time->num_frames(), 2);
  EXPECT_EQ(by_time->time(0), 1);
  EXPECT_EQ(by_time->value(0, 0), 0);
  EXPECT_EQ(by_time->value(0, 1), 11);
  EXPECT_EQ(four.SubTrackByTime(0, 1, 0, 3), nullptr);
}

TEST(TrackTest, Compare) {
  Track a, b;
  Fill(&a, 3, 2);
  b.CopyFrom(a);
  // Compare checks voicing first, then each value against the tolerance. A difference equal to the
  // tolerance (0.5) passes. Each mismatch logs a warning naming the frame (and channel) and both
  // values.
  EXPECT_TRUE(a.Compare(b, 0));
  ScopedLogCapture log;
  b.voicing(1) = false;
  EXPECT_FALSE(a.Compare(b, 0));
  b.voicing(1) = true;
  b.value(2, 1) = 21.5f;
  EXPECT_TRUE(a.Compare(b, 0.5f));
  EXPECT_FALSE(a.Compare(b, 0.25f));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(EndsWith("voicing error(1) = 0, 1 (local)"),
                          EndsWith("error(2, 1)=0.500000, [21.500000,21.000000]")));
  Track other;
  Fill(&other, 2, 2);
  // Tracks with different frame counts never compare equal.
  EXPECT_FALSE(a.Compare(other, 0));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
