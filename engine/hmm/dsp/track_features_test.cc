/*
 * Checks the Track overload on three one-channel frames: statics stay in channel 0, deltas and
 * accelerations fill channels 1 and 2, and times and voicing survive. A track with no frames still
 * triples its channels.
 */
#include "engine/hmm/dsp/track_features.h"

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

TEST(TrackFeaturesTest, DynamicFeaturesKeepTimesAndVoicing) {
  Track track;
  Fill({1, 2, 4}, &track);
  ASSERT_TRUE(AppendDynamicFeatures(&track));
  ASSERT_EQ(track.num_channels(), 3);
  std::vector<float> deltas, accelerations;
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(track.value(f, 0), f == 2 ? 4.0f : f + 1.0f);
    deltas.push_back(track.value(f, 1));
    accelerations.push_back(track.value(f, 2));
    EXPECT_FLOAT_EQ(track.time(f), 0.01f * f);
    EXPECT_EQ(track.voiced(f), f == 1);
  }
  // These fit windows (-0.5, 0, 0.5) and (1, -2, 1) with zeros past both ends: frame 2 gets (0 -
  // 2) / 2 = -1 and 2 - 8 + 0 = -6.
  EXPECT_THAT(deltas, ElementsAre(1.0f, 1.5f, -1.0f));
  EXPECT_THAT(accelerations, ElementsAre(0.0f, 1.0f, -6.0f));

  Track empty;
  empty.Resize(0, 4);
  ASSERT_TRUE(AppendDynamicFeatures(&empty));
  EXPECT_EQ(empty.num_channels(), 12);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
