/*
 * Exercises TrackWarp on unit-vector ramps: identical tracks, a stretched copy with changed scale
 * and sign, the refused frequency mode, tracks of one or no frames, and ApplyFrameMap reordering
 * values, times and voicing.
 */
#include "engine/hmm/dsp/track_warp.h"

#include <cmath>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Two channels turning by 0.3 rad a frame, so that every frame points
// another way; times 0.01 f.
void Ramp(int frames, Track* track) {
  track->Resize(frames, 2);
  for (int t = 0; t < frames; ++t) {
    track->value(t, 0) = std::cos(0.3f * t);
    track->value(t, 1) = std::sin(0.3f * t);
    track->time(t) = 0.01f * t;
  }
}

TEST(TrackWarpTest, IdenticalTracksAlignOnTheDiagonal) {
  Track a;
  Ramp(8, &a);
  Track warped;
  std::vector<int> map;
  TrackWarp::Warp(a, a, &warped, &map, true);
  // The path ends at (6, 6) because the end pair is left out, so the last frame is clamped onto
  // frame 6.
  EXPECT_THAT(map, ElementsAre(0, 1, 2, 3, 4, 5, 6, 6));
  ASSERT_EQ(warped.num_frames(), 8);
  ASSERT_EQ(warped.num_channels(), 2);
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(warped.value(t, 0), a.value(map[t], 0));
    EXPECT_EQ(warped.value(t, 1), a.value(map[t], 1));
  }

  Track without_map;
  TrackWarp::Warp(a, a, &without_map, true);
  // The overload without a map must give the same track.
  EXPECT_TRUE(without_map.Compare(warped, 0));
}

TEST(TrackWarpTest, StretchedTrackScaleAndSignDoNotMatter) {
  // b repeats every frame of a twice, scaled by 3 and by -2.
  Track a;
  Ramp(6, &a);
  Track b;
  b.Resize(12, 2);
  for (int t = 0; t < 12; ++t) {
    // Both copies of a frame differ only in scale and sign, which the absolute-product similarity
    // ignores, so either copy may be chosen.
    const float scale = t % 2 == 0 ? 3.0f : -2.0f;
    b.value(t, 0) = scale * a.value(t / 2, 0);
    b.value(t, 1) = scale * a.value(t / 2, 1);
  }
  Track warped;
  std::vector<int> map;
  TrackWarp::Warp(a, b, &warped, &map, true);
  ASSERT_EQ(map.size(), 6u);
  // Hence only map[t] / 2 is checked. The last frame, whose pick depends on how the path ends, is
  // skipped.
  for (int t = 0; t < 5; ++t) EXPECT_EQ(map[t] / 2, t) << t;
  for (int t = 0; t < 6; ++t) {
    EXPECT_EQ(warped.value(t, 1), b.value(map[t], 1)) << t;
  }
}

TEST(TrackWarpTest, RefusesFrequencyWarping) {
  Track a;
  Ramp(5, &a);
  Track warped;
  // Preset contents show that the refused call leaves warped alone but replaces map.
  warped.Resize(1, 1);
  warped.value(0, 0) = 42;
  std::vector<int> map = {7};
  ScopedLogCapture log;
  TrackWarp::Warp(a, a, &warped, &map, false);
  EXPECT_THAT(map, ElementsAre(0, 0, 0, 0, 0));
  ASSERT_EQ(warped.num_frames(), 1);
  EXPECT_EQ(warped.value(0, 0), 42);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(
                  HasSubstr("Dynamic frequency warping not implemented")));
}

TEST(TrackWarpTest, ShortTracks) {
  Track a, one, none;
  Ramp(4, &a);
  Ramp(1, &one);
  Track warped;
  std::vector<int> map;
  // One frame in b gives an empty path, so every frame maps to 0.
  TrackWarp::Warp(a, one, &warped, &map, true);
  EXPECT_THAT(map, ElementsAre(0, 0, 0, 0));
  // One frame in a also gives an empty path; warped gets b's frame 0.
  TrackWarp::Warp(one, a, &warped, &map, true);
  EXPECT_THAT(map, ElementsAre(0));
  ASSERT_EQ(warped.num_frames(), 1);
  EXPECT_EQ(warped.value(0, 0), a.value(0, 0));
  // No frames to choose from: the values stay 0.
  TrackWarp::Warp(a, none, &warped, &map, true);
  EXPECT_THAT(map, ElementsAre(0, 0, 0, 0));
  ASSERT_EQ(warped.num_frames(), 4);
  EXPECT_EQ(warped.value(3, 1), 0);
  // No frames in a gives an empty map and an empty warped track.
  TrackWarp::Warp(none, a, &warped, &map, true);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(warped.num_frames(), 0);
}

TEST(TrackWarpTest, ApplyFrameMapMovesValuesTimesAndVoicing) {
  Track track;
  Ramp(5, &track);
  for (int t = 0; t < 5; ++t) track.voicing(t) = t % 2 == 0;
  Track original;
  original.CopyFrom(track);
  // The map goes backwards and repeats frame 3.
  ASSERT_TRUE(TrackWarp::ApplyFrameMap({4, 3, 0, 3}, &track));
  ASSERT_EQ(track.num_frames(), 4);
  const int from[] = {4, 3, 0, 3};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(track.value(k, 0), original.value(from[k], 0)) << k;
    EXPECT_EQ(track.value(k, 1), original.value(from[k], 1)) << k;
    EXPECT_EQ(track.time(k), original.time(from[k])) << k;
    EXPECT_EQ(track.voiced(k), original.voiced(from[k])) << k;
  }
  // The voicing flag carries over to the rebuilt track.
  EXPECT_TRUE(track.voicing_enabled());
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
