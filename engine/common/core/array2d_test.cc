/*
 * Tests of Array2D: a first Resize that gives all zeros, the row-and-column overlap that later
 * resizes keep, the early return on equal dimensions, and CopyFrom and Clear.
 */
#include "engine/common/core/array2d.h"

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

// Reads element (r, c) at r * width + c, the row-after-row layout.
float At(const Array2D<float>& a, int r, int c) {
  return a.data()[r * a.width() + c];
}

void Fill(Array2D<float>* a) {
  for (int r = 0; r < a->height(); ++r) {
    for (int c = 0; c < a->width(); ++c) {
      // Each value names its place, so row 1, column 2 holds 23 and a misplaced element shows
      // where it came from.
      a->data()[r * a->width() + c] = 10 * (r + 1) + (c + 1);
    }
  }
}

TEST(Array2DTest, ResizeOfEmptyArrayIsAllZeros) {
  Array2D<float> a;
  EXPECT_EQ(a.data(), nullptr);
  a.Resize(4, 3);
  ASSERT_NE(a.data(), nullptr);
  EXPECT_EQ(a.width(), 4);
  EXPECT_EQ(a.height(), 3);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a.data()[i], 0.0f);
}

TEST(Array2DTest, ResizeKeepsTheOverlapAndZeroesTheRest) {
  Array2D<float> a;
  a.Resize(3, 2);
  Fill(&a);  // rows {11 12 13} {21 22 23}
  // Width goes from 3 to 2 and height from 2 to 3, so the 2 x 2 overlap keeps 11 12 21 22 and the
  // new third row is zero.
  a.Resize(2, 3);
  EXPECT_EQ(At(a, 0, 0), 11);
  EXPECT_EQ(At(a, 0, 1), 12);
  EXPECT_EQ(At(a, 1, 0), 21);
  EXPECT_EQ(At(a, 1, 1), 22);
  EXPECT_EQ(At(a, 2, 0), 0);
  EXPECT_EQ(At(a, 2, 1), 0);

  a.Resize(4, 1);  // wider and shorter
  EXPECT_EQ(At(a, 0, 0), 11);
  EXPECT_EQ(At(a, 0, 1), 12);
  EXPECT_EQ(At(a, 0, 2), 0);
  EXPECT_EQ(At(a, 0, 3), 0);
}

TEST(Array2DTest, ResizeToSameDimensionsKeepsValues) {
  Array2D<int32_t> a;
  a.Resize(2, 2);
  a.data()[3] = 7;
  const int32_t* before = a.data();
  a.Resize(2, 2);
  // Equal dimensions return early, so the block is not even reallocated.
  EXPECT_EQ(a.data(), before);
  EXPECT_EQ(a.data()[3], 7);
}

TEST(Array2DTest, CopyFromAndClear) {
  Array2D<float> a;
  a.Resize(3, 2);
  Fill(&a);
  Array2D<float> b;
  b.Resize(1, 1);
  b.CopyFrom(a);
  ASSERT_EQ(b.width(), 3);
  ASSERT_EQ(b.height(), 2);
  EXPECT_NE(b.data(), a.data());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.data()[i], a.data()[i]);

  Array2D<float> empty;
  // Copying an array with no data leaves this one cleared.
  b.CopyFrom(empty);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.height(), 0);

  a.Clear();
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.width(), 0);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
