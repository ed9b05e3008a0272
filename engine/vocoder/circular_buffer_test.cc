/*
 * Tests CircularBuffer with Tracked items, whose live count shows which items the ring has
 * destroyed. TearDown clears the ring and expects no item left, so every test also checks that the
 * ring frees all it holds. Fill drives absolute indices past the 256-slot wrap.
 */
#include "engine/vocoder/circular_buffer.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Counts live items, so tests see what the ring destroys.
struct Tracked {
  explicit Tracked(int v) : value(v) { ++live; }
  ~Tracked() { --live; }
  int value;
  static int live;
};
int Tracked::live = 0;

class CircularBufferTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ring_.Clear();
    EXPECT_EQ(0, Tracked::live);
  }
  // Pushes first .. last and drops those before first.
  void Fill(int first, int last) {
    // Pushes 0..last and drops the oldest whenever the ring is full, then drops all before first.
    // For Fill(100, 300), pushing 256 drops 0; the ring ends at 45..300, and the final drop leaves
    // 100..300.
    for (int i = 0; i <= last; ++i) {
      if (ring_.IsFull()) ring_.DeleteUntilItem(ring_.start_index() + 1);
      ASSERT_TRUE(ring_.Push(new Tracked(i)));
    }
    ASSERT_TRUE(ring_.DeleteUntilItem(first));
  }

  CircularBuffer<Tracked> ring_;
};

TEST_F(CircularBufferTest, Fresh) {
  ScopedLogCapture log;
  EXPECT_FALSE(ring_.IsFull());
  EXPECT_EQ(nullptr, ring_.GetItem(0));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith(
                  "Attempt to get item 0 that does not exist in the buffer")));
  // The first push sets both indices to 0.
  ASSERT_TRUE(ring_.Push(new Tracked(5)));
  EXPECT_EQ(0, ring_.start_index());
  EXPECT_EQ(0, ring_.end_index());
  EXPECT_EQ(5, ring_.GetItem(0)->value);
}

TEST_F(CircularBufferTest, OverflowDestroysTheItem) {
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(ring_.Push(new Tracked(i)));
  EXPECT_TRUE(ring_.IsFull());
  ScopedLogCapture log;
  // A 257th push logs, destroys its item and keeps the other 256.
  EXPECT_FALSE(ring_.Push(new Tracked(256)));
  EXPECT_EQ(256, Tracked::live);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Push data overflow. start_index = 0, "
                                   "end_index = 255, buffer size = 256")));
  // The items already held stay in place.
  EXPECT_EQ(255, ring_.GetItem(255)->value);
}

TEST_F(CircularBufferTest, AbsoluteIndicesWrap) {
  Fill(100, 300);
  // 300 went into slot 44 after the ring wrapped once.
  EXPECT_EQ(300, ring_.GetItem(300)->value);
  EXPECT_EQ(100, ring_.GetItem(100)->value);
  ScopedLogCapture log;
  EXPECT_EQ(nullptr, ring_.GetItem(99));
  EXPECT_EQ(nullptr, ring_.GetItem(301));
  // 99 is just before the start and 301 just past the end, and each logs once.
  EXPECT_THAT(log.Texts(kLogLevelError), ::testing::SizeIs(2));
}

TEST_F(CircularBufferTest, SetItem) {
  Fill(10, 12);
  ScopedLogCapture log;
  // Replacing item 11 destroys the old one, so the live count stays at 3.
  ASSERT_TRUE(ring_.SetItem(11, new Tracked(-11)));
  EXPECT_EQ(-11, ring_.GetItem(11)->value);
  EXPECT_EQ(3, Tracked::live);
  ASSERT_TRUE(ring_.SetItem(12, nullptr));
  // Index 12 is still held, so a null slot returns null without a log.
  EXPECT_EQ(nullptr, ring_.GetItem(12));
  EXPECT_EQ(2, Tracked::live);
  EXPECT_THAT(log.messages(), IsEmpty());
  // Indices outside the ring log and change nothing.
  EXPECT_FALSE(ring_.SetItem(9, nullptr));
  EXPECT_FALSE(ring_.SetItem(13, nullptr));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(
                  EndsWith("Index 9 is too small (minimum value = 10)"),
                  EndsWith("Index 13 is too big (maximum value = 12)")));
  EXPECT_EQ(10, ring_.GetItem(10)->value);
  EXPECT_EQ(2, Tracked::live);
}

TEST_F(CircularBufferTest, DeleteUntilItem) {
  Fill(20, 29);
  // Deleting up to the current start destroys nothing; moving the start to 23 destroys items 20,
  // 21 and 22.
  ASSERT_TRUE(ring_.DeleteUntilItem(20));
  EXPECT_EQ(10, Tracked::live);
  ASSERT_TRUE(ring_.DeleteUntilItem(23));
  EXPECT_EQ(7, Tracked::live);
  EXPECT_EQ(23, ring_.start_index());
  EXPECT_EQ(23, ring_.GetItem(23)->value);
  ring_.Clear();
  EXPECT_EQ(0, Tracked::live);
  EXPECT_EQ(-1, ring_.start_index());
  EXPECT_EQ(-1, ring_.end_index());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
