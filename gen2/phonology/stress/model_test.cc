/*
 * Checks the wire behaviour of the stress model messages: LinearModel's required size and complete
 * features, the encoding of a negative size, and CompactModel weights written packed and read in
 * either form.
 */
#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/phonology/stress/model.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(StressModelTest, LinearModelNeedsSizeAndCompleteFeatures) {
  LinearModel model;
  EXPECT_FALSE(model.IsInitialized());
  model.set_size(0);
  EXPECT_TRUE(model.IsInitialized());
  model.add_feats_and_vals()->set_feat("stress");
  EXPECT_FALSE(model.IsInitialized());
  model.mutable_feats_and_vals(0)->set_weight(0.5f);
  EXPECT_TRUE(model.IsInitialized());
}

// A negative int32 is sign-extended to a ten-byte varint; one tag byte brings the total to 11.
TEST(StressModelTest, NegativeSizeTakesTenBytes) {
  LinearModel model;
  model.set_size(-1);
  EXPECT_EQ(model.SerializeAsString(), WireBytes().Varint(1, ~uint64_t{0}).str());
  EXPECT_EQ(model.ByteSizeLong(), 11u);
}

TEST(StressModelTest, CompactWeightsArePackedAndReadEitherWay) {
  CompactModel model;
  EXPECT_EQ(model.SerializeAsString(), "");
  model.add_weight(1);
  model.add_weight(2);
  EXPECT_EQ(model.SerializeAsString(), WireBytes().PackedFloats(1, {1, 2}).str());

  // Unpacked and packed entries of field 1 are mixed; parsing accepts both and appends them in
  // order, giving 1, 2, 3, 4.
  ASSERT_TRUE(model.ParseFromString(
      WireBytes().Fixed32(1, 1).PackedFloats(1, {2, 3}).Fixed32(1, 4).str()));
  ASSERT_EQ(model.weight_size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model.weight(i), i + 1);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
