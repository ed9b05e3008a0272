/*
 * Checks that an AttributeMapProto counts as initialised only when each mapping, in definiteness
 * and in cases, has category, source and dest set. Empty strings count as set.
 */
#include <gtest/gtest.h>

#include "speech/lyrra2/modules/analyze_morphology/attribute_map.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(AttributeMapTest, EveryMappingNeedsItsThreeStrings) {
  AttributeMapProto map;
  map.set_default_features("sg");
  EXPECT_TRUE(map.IsInitialized());
  AttributeMapProto_Mapping* mapping = map.add_definiteness();
  mapping->set_category("");
  mapping->set_source("");
  EXPECT_FALSE(map.IsInitialized());
  mapping->set_dest("");
  EXPECT_TRUE(map.IsInitialized());
  map.add_cases()->set_dest("acc");
  EXPECT_FALSE(map.IsInitialized());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
