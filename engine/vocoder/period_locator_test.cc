#include "engine/vocoder/period_locator.h"

#include <algorithm>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

// Frames of 80 samples with the given periods; a period of 160 is unvoiced.
void PushFrames(std::initializer_list<int> periods,
                CircularBuffer<SpeechFrame>* frames) {
  for (int t0 : periods) {
    auto* frame = new SpeechFrame;
    frame->t0 = t0;
    frame->f0 = t0 == 160 ? 0 : 16000.0f / t0;
    frames->Push(frame);
  }
}

TEST(LocateNextPeriodTest, PeriodEndsInItsLastSamplesFrame) {
  CircularBuffer<SpeechFrame> frames;
  PushFrames({100, 100, 100}, &frames);
  const struct {
    int pitch_mark;
    int right;
  } kCases[] = {{-1, 1}, {99, 2}, {59, 1}, {60, 2}};
  for (const auto& c : kCases) {
    int right = -5;
    int t0 = -5;
    EXPECT_TRUE(LocateNextPeriod(frames, 80, c.pitch_mark, 0, &right, &t0));
    EXPECT_EQ(c.right, right) << c.pitch_mark;
    EXPECT_EQ(100, t0);
  }
}

TEST(LocateNextPeriodTest, VoicedRightFrameSetsTheLengthAfterUnvoiced) {
  CircularBuffer<SpeechFrame> frames;
  PushFrames({160, 120, 120}, &frames);
  int right = 0;
  int t0 = 0;
  // 160 samples would end in frame 2; 120 end in frame 1.
  EXPECT_TRUE(LocateNextPeriod(frames, 80, -1, 0, &right, &t0));
  EXPECT_EQ(120, t0);
  EXPECT_EQ(1, right);
}

TEST(LocateNextPeriodTest, WaitsForFramesNotPushedYet) {
  CircularBuffer<SpeechFrame> frames;
  PushFrames({100, 100}, &frames);
  int right = 0;
  int t0 = 0;
  EXPECT_FALSE(LocateNextPeriod(frames, 80, 99, 0, &right, &t0));
  EXPECT_EQ(2, right);
  EXPECT_EQ(100, t0);
  EXPECT_FALSE(LocateNextPeriod(frames, 80, 99, 5, &right, &t0));
}

TEST(LocateNextPeriodTest, FindsTheFrameExactlyPastTwoTo24Samples) {
  CircularBuffer<SpeechFrame> frames;
  // Sample 16777280 = 80 * 209716 starts frame 209716; in single precision
  // the sample count 16777281 rounds to it and a ceiling gives frame 209715.
  const int last = 209717;
  for (int i = 0; i <= last; ++i) {
    PushFrames({100}, &frames);
    frames.DeleteUntilItem(std::max(0, i - 3));
  }
  int right = 0;
  int t0 = 0;
  EXPECT_TRUE(LocateNextPeriod(frames, 80, 16777180, last - 3, &right, &t0));
  EXPECT_EQ(209716, right);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
