/*
 * Checks that Start sets running and a start time, and that a second Start keeps that time and
 * leaves seconds at zero.
 */
#include "engine/common/core/stopwatch.h"

#include <unistd.h>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(StopwatchTest, StartsOnceAndKeepsItsStartTime) {
  Stopwatch watch;
  EXPECT_FALSE(watch.running());
  EXPECT_EQ(watch.seconds(), 0.0);

  watch.Start();
  EXPECT_TRUE(watch.running());
  const timeval first = watch.start_time();
  EXPECT_NE(first.tv_sec, 0);

  // The pause makes a restarted start time differ from the first one.
  usleep(2000);
  watch.Start();
  EXPECT_EQ(watch.start_time().tv_sec, first.tv_sec);
  EXPECT_EQ(watch.start_time().tv_usec, first.tv_usec);
  EXPECT_EQ(watch.seconds(), 0.0);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
