#include "engine/hmm/dsp/track_warp.h"

#include <cmath>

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

FrameMatrix Ramp(int frames) {
  FrameMatrix track(frames, 2);
  for (int t = 0; t < frames; ++t) {
    track.frame(t)[0] = std::cos(0.3f * t);
    track.frame(t)[1] = std::sin(0.3f * t);
  }
  return track;
}

TEST(TrackWarpTest, IdenticalTracksAlignOnTheDiagonal) {
  const FrameMatrix a = Ramp(8);
  FrameMatrix warped;
  std::vector<int> map;
  TrackWarp::Warp(a, a, &warped, &map, true);
  EXPECT_THAT(map, ElementsAre(0, 1, 2, 3, 4, 5, 6, 6));
  ASSERT_EQ(warped.frames, 8);
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(warped.frame(t)[0], a.frame(map[t])[0]);
  }
}

TEST(TrackWarpTest, StretchedTrack) {
  // b repeats every frame of a twice.
  const FrameMatrix a = Ramp(6);
  FrameMatrix b(12, 2);
  for (int t = 0; t < 12; ++t) {
    b.frame(t)[0] = a.frame(t / 2)[0];
    b.frame(t)[1] = a.frame(t / 2)[1];
  }
  FrameMatrix warped;
  std::vector<int> map;
  TrackWarp::Warp(a, b, &warped, &map, true);
  ASSERT_EQ(map.size(), 6u);
  for (int t = 0; t < 5; ++t) EXPECT_EQ(map[t] / 2, t) << t;
}

TEST(TrackWarpTest, ScaleAndSignDoNotMatter) {
  const float a[3] = {1, -2, 3};
  const float b[3] = {2, 4, -6};
  EXPECT_DOUBLE_EQ(TrackWarp::Similarity(a, b, 3), 1);
  const float zero[3] = {0, 0, 0};
  EXPECT_EQ(TrackWarp::Similarity(a, zero, 3), 0);
  const float c[3] = {1, 0, 0};
  EXPECT_NEAR(TrackWarp::Similarity(a, c, 3), 1 / std::sqrt(14.0), 1e-12);
}

TEST(TrackWarpTest, RefusesFrequencyWarping) {
  const FrameMatrix a = Ramp(5);
  FrameMatrix warped(1, 1);
  warped.values = {42};
  std::vector<int> map = {7};
  ScopedLogCapture log;
  TrackWarp::Warp(a, a, &warped, &map, false);
  EXPECT_THAT(map, ElementsAre(0, 0, 0, 0, 0));
  EXPECT_THAT(warped.values, ElementsAre(42));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Dynamic frequency warping not implemented")));
}

TEST(TrackWarpTest, SingleFrameTrackMapsToFrameZero) {
  const FrameMatrix a = Ramp(4);
  const FrameMatrix one = Ramp(1);
  FrameMatrix warped;
  std::vector<int> map;
  TrackWarp::Warp(a, one, &warped, &map, true);
  EXPECT_THAT(map, ElementsAre(0, 0, 0, 0));
  TrackWarp::Warp(one, a, &warped, &map, true);
  EXPECT_THAT(map, ElementsAre(0));
  EXPECT_EQ(warped.frame(0)[0], a.frame(0)[0]);
}

TEST(TrackWarpTest, ApplyFrameMap) {
  FrameMatrix track = Ramp(5);
  const FrameMatrix original = track;
  ASSERT_TRUE(TrackWarp::ApplyFrameMap({4, 4, 0, 2}, &track));
  ASSERT_EQ(track.frames, 4);
  EXPECT_EQ(track.frame(0)[1], original.frame(4)[1]);
  EXPECT_EQ(track.frame(1)[1], original.frame(4)[1]);
  EXPECT_EQ(track.frame(2)[1], original.frame(0)[1]);
  EXPECT_EQ(track.frame(3)[1], original.frame(2)[1]);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
