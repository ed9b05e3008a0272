/*
 * Tests label parsing, part distances, the lookup order of PhonPosDistance (word boundary, exact
 * key, nearest key), table costs with their default and the dispatch by feature name, and that a
 * table without "sub" ends the process. Table builds each cost table from definition text.
 */
#include "engine/ling_arch/feature_value_distance.h"

#include <cstdio>
#include <limits>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/tree_map.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

// A cost table made from definitions. (TreeMap copies are views, so the
// table is built in place.)
struct Table {
  explicit Table(const std::string& definitions) {
    EXPECT_TRUE(TreeMap::ParseDefinition(definitions, &map, nullptr));
  }
  operator const TreeMap&() const { return map; }
  TreeMap map;
};

TEST(PhonPosLabelTest, Parses) {
  const struct {
    const char* part;
    const char* left;
    const char* label_class;
    const char* code;
    const char* right;
  } cases[] = {
      {"#i12", "#", "i", "12", "~"}, {"f11#", "~", "f", "11", "#"},
      {"v", "~", "v", "**", "~"},    {"sil", "#", "sil", "**", "#"},
      {"#sil#", "#", "s", "il", "#"}, {"#i**", "#", "i", "**", "*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    PhonPosLabel label;
    ASSERT_TRUE(ParsePhonPosLabel(c.part, &label));
    EXPECT_EQ(label.left_mark, c.left);
    EXPECT_EQ(label.label_class, c.label_class);
    EXPECT_EQ(label.code, c.code);
    EXPECT_EQ(label.right_mark, c.right);
  }
  PhonPosLabel label;
  // A lone mark, "i1" and "#i1" are all too short to hold a class and a two-character code.
  for (const char* part : {"", "#", "*", "~", "#i1", "i1"}) {
    EXPECT_FALSE(ParsePhonPosLabel(part, &label)) << part;
  }
}

TEST(PhonPosLabelTest, PartDistances) {
  const struct {
    const char* x;
    const char* y;
    float distance;
  } cases[] = {
      {"#i12", "*i12", 1}, {"#i12", "~i12", 5}, {"#i12", "f11#", 20},
      {"v", "c12", 20},    {"#i12", "#i**", 2}, {"#i12", "*c**", 1},
      {"", "", 0},         {"#i12", "#i12", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PhonPosPartDistance(c.x, c.y), c.distance) << c.x << " " << c.y;
  }
  EXPECT_EQ(PhonPosPartDistance("", "#i12"),
            std::numeric_limits<float>::infinity());
  EXPECT_EQ(PhonPosPartDistance("#i12", "#"),
            std::numeric_limits<float>::infinity());
}

TEST(PhonPosDistanceTest, WordBoundaryAndExactEntries) {
  float d = -1;
  // The first label contains "#-#" and the second does not, so the word-boundary cost 7 applies.
  const Table table("sub.word_boundary 7 ; sub.v%v 3 ;");
  ASSERT_TRUE(PhonPosDistance("f11#-#i12", "v-f11#", table, &d));
  EXPECT_EQ(d, 7.0f);
  ASSERT_TRUE(PhonPosDistance("f11#-#i12", "f11#-#i12", table, &d));
  EXPECT_EQ(d, 0.0f);
  ASSERT_TRUE(PhonPosDistance("v", "v-f11#", Table("sub.word_boundary 7 ;"),
                              &d));
  EXPECT_EQ(d, 0.0f);
  ASSERT_TRUE(PhonPosDistance("#i12", "v", Table("sub.#i12%v 2.5 ;"), &d));
  EXPECT_EQ(d, 2.5f);
}

TEST(PhonPosDistanceTest, NearestEntry) {
  const Table table("sub.*i**-v%v-f**# 2 ; sub.sil-v%v-sil 9 ;");
  float d = -1;
  // Against the first key, "#i12" vs "*i**" costs 3 (left mark, code, right mark), "v" vs "v" and
  // "v" vs "v" cost 0, and "f21#" vs "f**#" costs 1, for 4. The "sil" key costs 20 or more, so
  // cost 2 is chosen.
  ASSERT_TRUE(PhonPosDistance("#i12-v", "v-f21#", table, &d));
  EXPECT_EQ(d, 2.0f);
  // A label part too short to parse matches no key.
  EXPECT_FALSE(PhonPosDistance("#-v", "v-f21#", table, &d));
  TreeMap empty;
  empty.AddFeats("sub");
  EXPECT_FALSE(PhonPosDistance("v", "#i12", empty, &d));
}

TEST(TableFeatureDistanceTest, EntriesAndDefault) {
  TreeMap no_sub;
  // Equal values return 0 before "sub" is looked up, so a table without it is never consulted.
  EXPECT_EQ(TableFeatureDistance("a", "a", no_sub), 0.0f);
  const Table table("sub.a_b 2 ; sub.default 0.5 ;");
  EXPECT_EQ(TableFeatureDistance("a", "b", table), 2.0f);
  EXPECT_EQ(TableFeatureDistance("b", "a", table), 0.5f);
  float d = -1;
  ASSERT_TRUE(FeatureValueDistance("stress", "a", "b", table, &d));
  EXPECT_EQ(d, 2.0f);
  ASSERT_TRUE(FeatureValueDistance("phon_pos", "a", "a", table, &d));
  EXPECT_EQ(d, 0.0f);
  const Table labels("sub.v_#i12 4 ; sub.default 1 ;");
  // Features other than the two phone-position features use "_" keys, even for label-like values.
  ASSERT_TRUE(FeatureValueDistance("other", "v", "#i12", labels, &d));
  EXPECT_EQ(d, 4.0f);
}

// Prints the level and text to stderr so EXPECT_DEATH can match the fatal message. The sink is set
// inside the death statement, which gtest runs in the child process.
void StderrSink(int level, const char*, const char* text) {
  fprintf(stderr, "%d %s\n", level, text);
}

TEST(FeatureValueDistanceDeathTest, MissingSubIsFatal) {
  TreeMap table;
  float d;
  EXPECT_DEATH(
      {
        Logger::GetInstance().SetSink(StderrSink);
        PhonPosDistance("v", "v", table, &d);
      },
      "Feature 'sub' not defined!");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
