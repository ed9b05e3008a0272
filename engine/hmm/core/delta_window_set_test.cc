/*
 * Checks parsing edge cases, the extents and the coefficient lookup, Write's exact output and its
 * round trip through Create, and Equals with and without tolerance.
 */
#include "engine/hmm/core/delta_window_set.h"

#include "engine/common/core/testing/temp_stdio_file.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

TEST(DeltaWindowSetTest, ExtentsAndCoefficients) {
  // The blank line and the runs of blanks produce no fields, so three windows parse, with counts
  // 1, 3 and 2.
  std::unique_ptr<DeltaWindowSet> set =
      DeltaWindowSet::Create("1 1.0 \n\n3   -0.5 0   0.5\n2 0.5 0.5 \n");
  ASSERT_NE(nullptr, set);
  ASSERT_EQ(3, set->count());
  EXPECT_EQ(0, set->left(0));
  EXPECT_EQ(0, set->right(0));
  EXPECT_EQ(-1, set->left(1));
  EXPECT_EQ(1, set->right(1));
  // Offset 1 of window 1 maps to index 1 - (-1) = 2, the third coefficient.
  EXPECT_FLOAT_EQ(0.5f, set->coefficient(1, 1));
  EXPECT_FLOAT_EQ(-0.5f, set->coefficient(1, -1));
  EXPECT_EQ(-1, set->left(2));
  EXPECT_EQ(0, set->right(2));
  EXPECT_EQ(-1, set->min_left());
  EXPECT_EQ(1, set->max_right());
  EXPECT_EQ(1, set->max_width());
}

TEST(DeltaWindowSetTest, WriteParsesBack) {
  // A line without a trailing newline still parses.
  std::unique_ptr<DeltaWindowSet> set = DeltaWindowSet::Create("2 0.5 0.5");
  ASSERT_NE(nullptr, set);
  const std::string text =
      SaveToBytes([&](FileResource* f) { return set->Write(f); });
  // Write gives six decimals and a blank after every number, including the last.
  EXPECT_EQ("2 0.500000 0.500000 \n", text);
  std::unique_ptr<DeltaWindowSet> again = DeltaWindowSet::Create(text);
  ASSERT_NE(nullptr, again);
  EXPECT_TRUE(set->Equals(*again, 0));
}

TEST(DeltaWindowSetTest, ParseCases) {
  const struct {
    const char* text;
    bool ok;
    int count;
  } kCases[] = {
      {"", true, 0},          {"3.9 1 2 3", true, 1}, {"3 1 2", false, 0},
      {"0", false, 0},        {"x 1", false, 0},      {"-1", false, 0},
      {"1e30 1", false, 0},   {"1 1 2", false, 0},
  };
  // 3.9 truncates to 3; "x 1" reads as 0; "1e30 1" fails the field-count check before any int
  // conversion; "3 1 2" has one field too few and "1 1 2" one too many.
  for (const auto& c : kCases) {
    DeltaWindowSet set;
    EXPECT_EQ(c.ok, set.Parse(c.text)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.count, set.count()) << c.text;
    }
  }
  EXPECT_EQ(nullptr, DeltaWindowSet::Create("3 1 2"));
}

TEST(DeltaWindowSetTest, EqualsWithTolerance) {
  std::unique_ptr<DeltaWindowSet> a = DeltaWindowSet::Create("3 -0.5 0 0.5");
  std::unique_ptr<DeltaWindowSet> b =
      DeltaWindowSet::Create("3 -0.5 0.0000001 0.5");
  // The middle coefficients differ by 1e-7, inside 1e-6 but not inside 0.
  EXPECT_TRUE(a->Equals(*b, 1e-6f));
  EXPECT_FALSE(a->Equals(*b, 0));
  std::unique_ptr<DeltaWindowSet> shifted = DeltaWindowSet::Create("2 0 1");
  // "2 0 1" spans -1..0 against -1..1, so the extents differ whatever the tolerance.
  EXPECT_FALSE(a->Equals(*shifted, 1));
  std::unique_ptr<DeltaWindowSet> more =
      DeltaWindowSet::Create("3 -0.5 0 0.5\n1 1");
  EXPECT_FALSE(a->Equals(*more, 1));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
