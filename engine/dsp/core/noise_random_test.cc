/*
 * Checks NoiseRand against the recurrence computed inline, and that seeding and drawing in another
 * thread leave this thread's sequence alone.
 */
#include "engine/dsp/core/noise_random.h"

#include <thread>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(NoiseRandomTest, ReferenceSequence) {
  NoiseSrand(814);
  EXPECT_EQ(NoiseRand(), 1419143177);
  uint64_t state = 814;
  for (int i = 0; i < 100; ++i) {
    state = state * 6364136223846793005ULL + 1;
    const int want = static_cast<int>((state >> 32) & 0x7fffffff);
    // Iteration 0 is the value already drawn above, so comparison starts from the second.
    if (i > 0) {
      EXPECT_EQ(NoiseRand(), want);
    }
  }
  NoiseSrand(814);
  EXPECT_EQ(NoiseRand(), 1419143177);
}

TEST(NoiseRandomTest, StateBelongsToTheThread) {
  NoiseSrand(814);
  int other_first = 0;
  std::thread other([&other_first] {
    NoiseSrand(814);
    other_first = NoiseRand();
    for (int i = 0; i < 1000; ++i) NoiseRand();
  });
  other.join();
  EXPECT_EQ(other_first, 1419143177);
  // After the other thread's 1000 draws, this thread still gets the seed's first value.
  EXPECT_EQ(NoiseRand(), 1419143177);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
