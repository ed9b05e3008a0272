#include "engine/hmm/dsp/delta_windows.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;

FrameMatrix OneChannel(const std::vector<float>& values) {
  FrameMatrix track(static_cast<int>(values.size()), 1);
  track.values = values;
  return track;
}

TEST(DeltaWindowsTest, DefaultWindows) {
  const DeltaWindows windows;
  EXPECT_THAT(windows.windows,
              ElementsAre(ElementsAre(1), ElementsAre(-0.5f, 0, 0.5f),
                          ElementsAre(1, -2, 1)));
}

TEST(DeltaWindowsTest, StaticDeltaAndDeltaDelta) {
  FrameMatrix track = OneChannel({1, 2, 4});
  ASSERT_TRUE(AppendDynamicFeatures(&track));
  EXPECT_EQ(track.frames, 3);
  EXPECT_EQ(track.channels, 3);
  EXPECT_THAT(track.values, ElementsAre(1, 1, 0, 2, 1.5f, 1, 4, -1, -6));
  FrameMatrix single = OneChannel({2});
  AppendDynamicFeatures(&single);
  EXPECT_THAT(single.values, ElementsAre(2, 0, -4));
}

TEST(DeltaWindowsTest, ChannelOrderAndMarkers) {
  FrameMatrix track(9, 2);
  for (int t = 0; t < 9; ++t) {
    track.frame(t)[0] = t;
    track.frame(t)[1] = 10.0f * t;
  }
  track.frame(5)[0] = kUndefinedFeature;
  AppendDynamicFeatures(&track);
  ASSERT_EQ(track.channels, 6);
  for (int t = 0; t < 9; ++t) {
    const float* f = track.frame(t);
    const bool near_marker = t >= 4 && t <= 6;
    EXPECT_EQ(f[0] == kUndefinedFeature, t == 5) << t;
    EXPECT_EQ(f[2] == kUndefinedFeature, near_marker) << t;
    EXPECT_EQ(f[4] == kUndefinedFeature, near_marker) << t;
    EXPECT_EQ(f[1], 10.0f * t);
    if (t > 0 && t < 8) {
      EXPECT_EQ(f[3], 10.0f);
      EXPECT_EQ(f[5], 0.0f);
    }
  }
}

TEST(DeltaWindowsTest, EmptyTrackGetsThreeTimesTheChannels) {
  FrameMatrix track(0, 4);
  ASSERT_TRUE(AppendDynamicFeatures(&track));
  EXPECT_EQ(track.frames, 0);
  EXPECT_EQ(track.channels, 12);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
