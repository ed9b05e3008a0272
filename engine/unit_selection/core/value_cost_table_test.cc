/*
 * Tests ReadFeatureValueCosts and ScaledDistance over small maps built from name lists, where each
 * code is the name's position in the list. The cases cover default filling, key splitting, unknown
 * names and codes, and failed reads. A last case covers every table feature listed for the test
 * voice, read from its parameters.
 */
#include "engine/unit_selection/core/value_cost_table.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/bidirectional_map.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/voice_params.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Parses a text into a tree; if the load fails, the calling test fails but the tree is still
// returned.
std::unique_ptr<TreeMap> CostTree(const std::string& text) {
  auto tree = std::make_unique<TreeMap>();
  MemoryFileResource file(text);
  EXPECT_TRUE(tree->Load(&file)) << text;
  return tree;
}

BidirectionalMap<short> ValueMap(const std::vector<std::string>& names) {
  BidirectionalMap<short> map("values");
  map.Initialize(names);
  return map;
}

// With scale 1 the default of 12 appears unchanged; equal codes cost 0 whatever the table holds.
TEST(ValueCostTableTest, DefaultFillsEveryPairButEqualCodesCostNothing) {
  const BidirectionalMap<short> map = ValueMap({"a", "b", "c"});
  ValueCostTable table;
  ASSERT_TRUE(
      ReadFeatureValueCosts(&table, *CostTree("scale 1 ; sub.default 12 ;"),
                            map));
  for (short t = 0; t < 3; ++t) {
    for (short c = 0; c < 3; ++c) {
      EXPECT_EQ(table.ScaledDistance(t, c), t == c ? 0.0f : 12.0f);
    }
  }
}

TEST(ValueCostTableTest, KeysPriceTargetAgainstCandidateOnly) {
  const BidirectionalMap<short> map = ValueMap({"T", "C", "b_c", "o"});
  ValueCostTable table;
  ASSERT_TRUE(ReadFeatureValueCosts(
      &table,
      *CostTree("scale 2 ; sub.T_C 3 ; sub.C_T 7 ; sub.o_b_c 5.5 ;"), map));
  EXPECT_EQ(table.ScaledDistance(0, 1), 6.0f);
  EXPECT_EQ(table.ScaledDistance(1, 0), 14.0f);
  // The candidate is all after the first '_'.
  EXPECT_EQ(table.ScaledDistance(3, 2), 11.0f);
  // Without "default" the table keeps the default it had.
  EXPECT_EQ(table.ScaledDistance(2, 3), 70.0f * 2);
}

// The twelve names get codes 0-11. The unknown "x" is logged once, while the "-1" keys are dropped
// without a log. Codes 12 and 255 fall outside the table and get the default 9.
TEST(ValueCostTableTest, UnknownValuesAndCodesFallToTheDefault) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("v" + std::to_string(i));
  const BidirectionalMap<short> map = ValueMap(names);
  ScopedLogCapture log;
  ValueCostTable table;
  ASSERT_TRUE(ReadFeatureValueCosts(
      &table,
      *CostTree("scale 1 ; sub.default 9 ; sub.v0_x 3 ; sub.-1_v1 4 ; "
                "sub.v1_-1 4 ; sub.v2_v3 1 ;"),
      map));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Request for missing entry 'x' in "
                                    "bidirectional map \"values\"")));
  EXPECT_EQ(table.ScaledDistance(2, 3), 1.0f);
  EXPECT_EQ(table.ScaledDistance(0, 11), 9.0f);
  for (short code : {12, 255}) {
    EXPECT_EQ(table.ScaledDistance(code, 0), 9.0f);
    EXPECT_EQ(table.ScaledDistance(0, code), 9.0f);
  }
}

// Each case fails the read with one error naming what is missing; a "sub" that is a number instead
// of a section also fails.
TEST(ValueCostTableTest, MissingScaleOrSubFailsTheRead) {
  const BidirectionalMap<short> map = ValueMap({"a", "b"});
  const struct {
    const char* subtree;
    const char* missing;
  } kCases[] = {
      {"sub.a_b 1 ;", "Feature 'scale' not defined!"},
      {"scale 1 ;", "Feature 'sub' not defined!"},
      {"scale 1 ; sub 3 ;", "Parameter 'sub' is not a section"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.subtree);
    ScopedLogCapture log;
    ValueCostTable table;
    EXPECT_FALSE(ReadFeatureValueCosts(&table, *CostTree(c.subtree), map));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(c.missing)));
  }
}

// Compiles the voice's attributes to get each feature's map by its vocabulary name, and any other
// name falls to manner. Every table prices 0 against 1 at 2 and 1 against 0 at 3 after scaling,
// and reading them all logs nothing.
TEST(ValueCostTableTest, TestVoicePricesEveryTableFeature) {
  std::unique_ptr<TreeMap> params = CostTree(us_test_voice::VoiceParamsText());
  LinguisticAttributes attributes;
  ASSERT_TRUE(attributes.CompileFeatures(*params));
  const TreeMap* model = params->GetPath("target_function.model")->GetFeats();
  ScopedLogCapture log;
  for (const us_test_voice::ValueCostFeature& feature :
       us_test_voice::ValueCostFeatures()) {
    SCOPED_TRACE(feature.path);
    const std::string vocabulary = feature.vocabulary;
    const BidirectionalMap<short>& map =
        vocabulary == "phrasing"   ? attributes.phrasing_mapping()
        : vocabulary == "height"   ? attributes.height_mapping()
        : vocabulary == "vpos"     ? attributes.vpos_mapping()
        : vocabulary == "rounding" ? attributes.rounding_mapping()
        : vocabulary == "voicing"  ? attributes.voicing_mapping()
        : vocabulary == "poa"      ? attributes.poa_mapping()
                                   : attributes.manner_mapping();
    ASSERT_GT(map.Size(), 1);
    ValueCostTable table;
    ASSERT_TRUE(ReadFeatureValueCosts(
        &table, *model->Get(feature.path)->GetFeats(), map));
    EXPECT_EQ(table.ScaledDistance(0, 1), 2.0f);
    EXPECT_EQ(table.ScaledDistance(1, 0), 3.0f);
  }
  EXPECT_THAT(log.messages(), IsEmpty());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
