/*
 * Checks that a HomographMorphoSyntaxModel variant needs spelling, features and word_id, empty
 * strings allowed. It also checks that a plain ParseFromString of the partial model fails as well.
 */
#include <gtest/gtest.h>

#include "speech/lyrra2/modules/homograph_resolution/morphosyntax/homograph_morphosyntax_model.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(HomographMorphoSyntaxModelTest, EveryVariantNeedsItsThreeStrings) {
  HomographMorphoSyntaxModel model;
  EXPECT_TRUE(model.IsInitialized());
  HomographMorphoSyntaxModel_Variant* variant = model.add_variants();
  variant->set_spelling("");
  variant->set_features("");
  EXPECT_FALSE(model.IsInitialized());
  HomographMorphoSyntaxModel parsed;
  EXPECT_FALSE(parsed.ParseFromString(model.SerializePartialAsString()));
  variant->set_word_id("");
  EXPECT_TRUE(model.IsInitialized());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
