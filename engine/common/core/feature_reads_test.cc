/*
 * Tests the feature-lookup helpers on feature trees built by TreeMap::ParseDefinition: FindValue
 * and FindFeats look one level down by exact name, and ListTexts and TextOf turn values into text.
 * Each test builds its tree or values in place and checks results against the written definitions.
 */
#include "engine/common/core/feature_reads.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAreArray;

TEST(FeatureReadsTest, FindsAtOneLevelWithoutEnding) {
  TreeMap tree;
  ASSERT_TRUE(TreeMap::ParseDefinition("a.b 1 ; c 2 ;", &tree, nullptr));
  // A dotted name is a name here, not a path.
  tree.features()["x.y"] = Val::NewInt(3);
  EXPECT_EQ(FindValue(tree, "c")->GetInt(), 2);
  EXPECT_EQ(FindValue(tree, "x.y")->GetInt(), 3);
  // The definition "a.b 1" nests b under a, so nothing is stored under the whole name "a.b".
  EXPECT_EQ(FindValue(tree, "a.b"), nullptr);
  EXPECT_EQ(FindValue(tree, "missing"), nullptr);
  ASSERT_NE(FindFeats(tree, "a"), nullptr);
  EXPECT_EQ(FindValue(*FindFeats(tree, "a"), "b")->GetInt(), 1);
  // "c" holds a plain value, not nested features, so FindFeats gives null.
  EXPECT_EQ(FindFeats(tree, "c"), nullptr);
  EXPECT_EQ(FindFeats(tree, "missing"), nullptr);
}

TEST(FeatureReadsTest, ListTextsReadsStringsAndIntegersOfEveryListKind) {
  struct Case {
    const char* value;
    std::vector<std::string> texts;
  };
  // Each case pairs a written value with the texts ListTexts must yield. Integers come back as
  // their decimal text, and a single string or integer reads as a list of one. Floats and booleans
  // contribute nothing.
  const Case cases[] = {
      {"{ \"a\" \"b c\" }", {"a", "b c"}},
      // A phone list written as numbers reads as their texts.
      {"{ 1 -2 30 }", {"1", "-2", "30"}},
      // Floats of a mixed list are skipped.
      {"{ 1.5 2 \"x\" }", {"2", "x"}},
      {"\"alone\"", {"alone"}},
      {"7", {"7"}},
      {"{ }", {}},
      {"{ 0.5 1.5 }", {}},
      {"0.5", {}},
      {"true", {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Val> value(Val::Parse(c.value));
    EXPECT_THAT(ListTexts(value.get()), ElementsAreArray(c.texts)) << c.value;
  }
  EXPECT_TRUE(ListTexts(nullptr).empty());
  TreeMap tree;
  ASSERT_TRUE(TreeMap::ParseDefinition("a.b 1 ;", &tree, nullptr));
  // Whatever FindValue gives for a name that holds nested features, ListTexts yields no texts for
  // it.
  EXPECT_TRUE(ListTexts(FindValue(tree, "a")).empty());
}

TEST(FeatureReadsTest, TextOfGivesAStringBareAndOtherKindsAsWritten) {
  std::unique_ptr<Val> text(Val::Parse("\"x y\""));
  EXPECT_EQ(TextOf(*text), "x y");
  // For non-strings the expected text is whatever ToString gives, so these cases follow Val's own
  // printing.
  for (const char* written : {"7", "true", "{ 1 2 }"}) {
    std::unique_ptr<Val> value(Val::Parse(written));
    EXPECT_EQ(TextOf(*value), value->ToString()) << written;
  }
  std::unique_ptr<Val> number(Val::Parse("7"));
  EXPECT_EQ(TextOf(*number), "7");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
