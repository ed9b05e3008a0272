#include "engine/vocoder/period_locator.h"

namespace speech {
namespace lyrra {
namespace {

// Sample pitch_mark + t0 (never negative) lies in frame (pitch_mark + t0) /
// frame_size. Integer division: a single-precision ceiling misplaces it
// past 2^24 samples.
int32_t LastFrameOfPeriod(int32_t frame_size, int32_t pitch_mark,
                          int32_t t0) {
  return (pitch_mark + t0) / frame_size;
}

}  // namespace

bool LocateNextPeriod(const CircularBuffer<SpeechFrame>& frames,
                      int32_t frame_size, int32_t pitch_mark,
                      int32_t left_index, int32_t* right_frame_index,
                      int32_t* t0) {
  const SpeechFrame* left = frames.GetItem(left_index);
  if (left == nullptr) return false;
  *t0 = left->t0;
  *right_frame_index = LastFrameOfPeriod(frame_size, pitch_mark, *t0);
  if (*right_frame_index > frames.end_index()) return false;
  const SpeechFrame* right = frames.GetItem(*right_frame_index);
  if (left->f0 == 0 && right != nullptr && right->f0 > 0) {
    *t0 = right->t0;
    *right_frame_index = LastFrameOfPeriod(frame_size, pitch_mark, *t0);
    return *right_frame_index <= frames.end_index();
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
