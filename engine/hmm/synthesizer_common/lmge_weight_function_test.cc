#include "engine/hmm/synthesizer_common/lmge_weight_function.h"

#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr float kFrame = 0.005f;

// Units of the given frame counts (durations in seconds) and join costs.
void AddUnits(const std::vector<int>& frames, const std::vector<float>& costs,
              LinguisticUtterance* utterance) {
  for (size_t i = 0; i < frames.size(); ++i) {
    TreeMap* uf =
        utterance->phoneme_stream()->AppendNew()->features().AddFeats("uf");
    // A little over the exact time, so that truncation lands on the frame.
    uf->SetFloat("val_duration", frames[i] * kFrame * 1.0001f);
    if (i < costs.size()) uf->SetFloat("join_cost", costs[i]);
  }
}

TEST(LmgeWeightFunctionTest, Profiles) {
  LmgeWeightFunction f(1.0, 1.5, 2.0, false);
  const double exit[] = {1.0015, 1.0041, 1.0110, 1.0293, 1.0759,
                         1.1824, 1.3775, 1.6225, 1.8176, 1.9241,
                         1.9707, 1.9890, 1.9959};
  for (int i = 0; i < 13; ++i) {
    EXPECT_NEAR(f.exit_profile()[i], exit[i], 5e-5) << i;
    EXPECT_NEAR(f.entry_profile()[i], 3.0 - f.exit_profile()[i], 1e-12);
  }
}

TEST(LmgeWeightFunctionTest, SegmentShapes) {
  LmgeWeightFunction f(1.0, 1.5, 2.0, false);
  LinguisticUtterance utterance;
  // Segments of 12, 14 and 6 frames, then frames past the last boundary.
  AddUnits({12, 14, 6}, {}, &utterance);
  ASSERT_TRUE(f.Build(36, kFrame, false, *utterance.phoneme_stream()));
  EXPECT_TRUE(f.built());
  const auto& w = f.weights();
  const auto& entry = f.entry_profile();
  const auto& exit = f.exit_profile();
  // First segment 0..11: entry points 0, 3, 7, 10; middle; exit 0, 3, 7, 10.
  EXPECT_THAT(std::vector<double>(w.begin(), w.begin() + 12),
              ElementsAre(entry[0], entry[3], entry[7], entry[10], 1.0, 1.0,
                          1.0, 1.0, exit[0], exit[3], exit[7], exit[10]));
  // Boundary frame 12 keeps the join weight; 14 frames: entry from j = 1,
  // middle j = 4..8, exit 0, 3, 7, 10, 12.
  EXPECT_THAT(std::vector<double>(w.begin() + 12, w.begin() + 26),
              ElementsAre(2.0, entry[3], entry[7], entry[10], 1.0, 1.0, 1.0,
                          1.0, 1.0, exit[0], exit[3], exit[7], exit[10],
                          exit[12]));
  // 6 frames, linear: join at the boundary, 1.5, then 1, 1, 1, 1.5.
  EXPECT_THAT(std::vector<double>(w.begin() + 26, w.begin() + 32),
              ElementsAre(2.0, 1.5, 1.0, 1.0, 1.0, 1.5));
  EXPECT_THAT(std::vector<double>(w.begin() + 32, w.end()),
              ElementsAre(2.0, 2.0, 2.0, 2.0));
}

TEST(LmgeWeightFunctionTest, FreeJoinsAndInversion) {
  LinguisticUtterance utterance;
  // The second unit starts with a free join; the third ends past n.
  AddUnits({6, 6, 20}, {1.0f, 0.0f, 1.0f}, &utterance);
  LmgeWeightFunction f(1.0, 1.5, 2.0, false);
  ASSERT_TRUE(f.Build(16, kFrame, true, *utterance.phoneme_stream()));
  EXPECT_THAT(f.weights(),
              ElementsAreArray({2.0, 1.5, 1.0, 1.0, 1.0, 1.0,  // exit free
                                1.0, 1.0, 1.0, 1.0, 1.0, 1.5,  // entry free
                                2.0, 2.0, 2.0, 2.0}));
  LmgeWeightFunction inverted(1.0, 1.5, 2.0, true);
  ASSERT_TRUE(inverted.Build(16, kFrame, true, *utterance.phoneme_stream()));
  EXPECT_EQ(inverted.weights()[0], 1.0);
  EXPECT_EQ(inverted.weights()[1], 1.5);
  EXPECT_EQ(inverted.weights()[2], 2.0);
}

TEST(LmgeWeightFunctionTest, Failures) {
  LmgeWeightFunction f(1.0, 1.5, 2.0, false);
  LinguisticUtterance no_uf;
  no_uf.phoneme_stream()->AppendNew();
  EXPECT_FALSE(f.Build(10, kFrame, false, *no_uf.phoneme_stream()));
  EXPECT_FALSE(f.built());

  LinguisticUtterance negative;
  AddUnits({4}, {}, &negative);
  negative.phoneme_stream()->head()->features().Get("uf")->GetFeats()->SetFloat(
      "val_duration", -0.01f);
  EXPECT_FALSE(f.Build(10, kFrame, false, *negative.phoneme_stream()));

  LinguisticUtterance fine;
  AddUnits({4}, {}, &fine);
  EXPECT_FALSE(f.Build(10, 0.0f, false, *fine.phoneme_stream()));
}

TEST(LmgeWeightFunctionTest, NoBoundaryInRange) {
  LmgeWeightFunction f(1.0, 1.5, 2.0, false);
  LinguisticUtterance utterance;
  ASSERT_TRUE(f.Build(3, kFrame, false, *utterance.phoneme_stream()));
  // Frame 0 takes the join weight like the frames after it.
  EXPECT_THAT(f.weights(), ElementsAre(2.0, 2.0, 2.0));
}

TEST(LmgeWeightFunctionTest, Remap) {
  LmgeWeightFunction f(1.0, 1.5, 2.0, false);
  LinguisticUtterance utterance;
  AddUnits({6}, {}, &utterance);
  ASSERT_TRUE(f.Build(6, kFrame, false, *utterance.phoneme_stream()));
  // 6 frames end at frame 6 == n: no boundary, all join weight but frame 0.
  ASSERT_TRUE(f.Build(8, kFrame, false, *utterance.phoneme_stream()));
  const std::vector<double> before = f.weights();
  ASSERT_TRUE(f.Remap({5, 5, 0}));
  EXPECT_THAT(f.weights(), ElementsAre(before[5], before[5], before[0]));
  EXPECT_FALSE(f.Remap({1, 3, 2}));
  EXPECT_THAT(f.weights(), ElementsAre(before[5], 0.0, 0.0));
  EXPECT_TRUE(f.Remap({}));
  EXPECT_TRUE(f.weights().empty());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
