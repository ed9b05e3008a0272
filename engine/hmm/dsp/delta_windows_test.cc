/*
 * Checks the default delta windows and AppendDynamicFeatures on small tracks. The tests compare
 * hand-computed static, delta and delta-delta values with the end frames left out of the sums, and
 * confirm that times and voicing are untouched. They also check the channel layout, how undefined
 * markers spread one frame each way, and an empty track.
 */
#include "engine/hmm/dsp/delta_windows.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;

// Frames of one channel with times 0.01 f and voicing on odd frames.
void Fill(const std::vector<float>& values, Track* track) {
  track->Resize(static_cast<int>(values.size()), 1);
  for (size_t f = 0; f < values.size(); ++f) {
    track->value(static_cast<int>(f), 0) = values[f];
    track->time(static_cast<int>(f)) = 0.01f * f;
    track->voicing(static_cast<int>(f)) = f % 2 == 1;
  }
}

// The channel values, frame by frame.
std::vector<float> Values(const Track& track) {
  std::vector<float> values;
  for (int f = 0; f < track.num_frames(); ++f) {
    for (int c = 0; c < track.num_channels(); ++c) {
      values.push_back(track.value(f, c));
    }
  }
  return values;
}

TEST(DeltaWindowsTest, DefaultWindows) {
  const DeltaWindows windows;
  EXPECT_THAT(windows.windows,
              ElementsAre(ElementsAre(1), ElementsAre(-0.5f, 0, 0.5f),
                          ElementsAre(1, -2, 1)));
}

TEST(DeltaWindowsTest, StaticDeltaAndDeltaDeltaKeepTimesAndVoicing) {
  Track track;
  Fill({1, 2, 4}, &track);
  ASSERT_TRUE(AppendDynamicFeatures(&track));
  EXPECT_EQ(track.num_frames(), 3);
  EXPECT_EQ(track.num_channels(), 3);
  // Frame 0 skips frame -1: delta 0.5 * 2 = 1, delta-delta -2 * 1 + 2 = 0. Frame 1: 0.5 * (4 - 1)
  // = 1.5 and 1 - 4 + 4 = 1. Frame 2: -0.5 * 2 = -1 and 2 - 8 = -6.
  EXPECT_THAT(Values(track), ElementsAre(1, 1, 0, 2, 1.5f, 1, 4, -1, -6));
  for (int f = 0; f < 3; ++f) {
    EXPECT_FLOAT_EQ(track.time(f), 0.01f * f);
    EXPECT_EQ(track.voiced(f), f == 1);
  }
  Track single;
  Fill({2}, &single);
  AppendDynamicFeatures(&single);
  // One frame leaves only the centre terms: delta 0, delta-delta -2 * 2 = -4.
  EXPECT_THAT(Values(single), ElementsAre(2, 0, -4));
}

TEST(DeltaWindowsTest, ChannelOrderAndMarkers) {
  Track track;
  track.Resize(9, 2);
  for (int t = 0; t < 9; ++t) {
    track.value(t, 0) = t;
    track.value(t, 1) = 10.0f * t;
  }
  track.value(5, 0) = kUndefinedFeature;
  AppendDynamicFeatures(&track);
  ASSERT_EQ(track.num_channels(), 6);
  for (int t = 0; t < 9; ++t) {
    // Both dynamic windows reach one frame each way, so the marker at frame 5 spoils frames 4 .. 6
    // of channels 2 and 4, while the static copy keeps it only at frame 5.
    const bool near_marker = t >= 4 && t <= 6;
    EXPECT_EQ(track.value(t, 0) == kUndefinedFeature, t == 5) << t;
    EXPECT_EQ(track.value(t, 2) == kUndefinedFeature, near_marker) << t;
    EXPECT_EQ(track.value(t, 4) == kUndefinedFeature, near_marker) << t;
    EXPECT_EQ(track.value(t, 1), 10.0f * t);
    // Interior frames of channel 1 have delta (10 (t + 1) - 10 (t - 1)) / 2 = 10 and a zero second
    // difference; the end frames lose a term.
    if (t > 0 && t < 8) {
      EXPECT_EQ(track.value(t, 3), 10.0f);
      EXPECT_EQ(track.value(t, 5), 0.0f);
    }
  }
}

TEST(DeltaWindowsTest, EmptyTrackGetsThreeTimesTheChannels) {
  Track track;
  track.Resize(0, 4);
  // Zero frames still triple the channel count.
  ASSERT_TRUE(AppendDynamicFeatures(&track));
  EXPECT_EQ(track.num_frames(), 0);
  EXPECT_EQ(track.num_channels(), 12);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
