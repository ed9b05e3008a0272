/*
 * Tests that target features take the name, phone positions and other features of the model
 * features, and that writing them back gives a map equal to the input. Model features without a
 * name are refused, with one error from each method. FlexibleModelFeatures copies and assignments
 * are deep and stay independent, and FromTreeMap fills only empty features.
 */
#include "engine/unit_selection/core/flexible_target_features.h"

#include <string>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The phone types the cases expect in phon_pos.left and phon_pos.right after parsing.
constexpr uint8_t kVowelType = 1, kClusterType = 4;

// The joint name "a-t" reads both halves of "v-c**", giving the vowel type on the left and the
// cluster type on the right. The single name "a" reads only "c**" into the left half and leaves
// the right type at 0. The extra manner feature shows unrelated features are carried over, and the
// written map must equal the input.
TEST(FlexibleTargetFeaturesTest, TakesNameAndPositionsOfTheModel) {
  const struct {
    const char* name;
    const char* phon_pos;
    uint8_t left;
    uint8_t right;
  } kCases[] = {
      {"a-t", "v-c**", kVowelType, kClusterType},
      {"a", "c**", kClusterType, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TreeMap mf;
    mf.SetString("name", c.name);
    mf.SetString(kPhonPosFeature, c.phon_pos);
    mf.SetString("left+segment+prev+manner", "stop");
    ScopedLogCapture log;
    FlexibleTargetFeatures target;
    ASSERT_TRUE(target.SetFromModelFeatures(mf));
    EXPECT_THAT(log.messages(), IsEmpty());
    EXPECT_EQ(target.name, c.name);
    EXPECT_EQ(target.phon_pos.left.phone_type, c.left);
    EXPECT_EQ(target.phon_pos.right.phone_type, c.right);
    EXPECT_EQ(TextOf(*target.features->Get("left+segment+prev+manner")),
              "stop");

    TreeMap out;
    ASSERT_TRUE(target.WriteToTreeMap(&out));
    EXPECT_TRUE(out.Equals(mf)) << out.ToString();
  }
}

// WriteToTreeMap also fails here, because the refused set left the name empty, so the error is
// logged twice.
TEST(FlexibleTargetFeaturesTest, ModelWithoutNameIsRefused) {
  TreeMap mf;
  mf.SetString(kPhonPosFeature, "v-c**");
  ScopedLogCapture log;
  FlexibleTargetFeatures target;
  EXPECT_FALSE(target.SetFromModelFeatures(mf));
  TreeMap out;
  EXPECT_FALSE(target.WriteToTreeMap(&out));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Model features do not contain a name"),
                          HasSubstr("Model features do not contain a name")));
}

// The second FromTreeMap meets filled features, and the refusal text comes from TreeMap::CopyFrom.
// Renaming the original after copying and assigning must leave both copies at "a-t".
TEST(FlexibleModelFeaturesTest, CopiesAreDeep) {
  FlexibleModelFeatures model;
  TreeMap in;
  in.SetString("name", "a-t");
  ASSERT_TRUE(model.FromTreeMap(in));
  {
    ScopedLogCapture log;
    EXPECT_FALSE(model.FromTreeMap(in));  // only into empty features
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Cannot use deepcopy to append")));
  }

  FlexibleModelFeatures copy(model);
  FlexibleModelFeatures assigned;
  assigned = model;
  model.features->SetString("name", "t-a");
  for (const FlexibleModelFeatures* kept : {&copy, &assigned}) {
    TreeMap out;
    ASSERT_TRUE(kept->ToTreeMap(&out));
    EXPECT_EQ(TextOf(*out.Get("name")), "a-t");
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
