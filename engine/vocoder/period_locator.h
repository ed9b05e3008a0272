// Where the vocoder's next pitch period ends in its frame ring.

#ifndef ENGINE_VOCODER_PERIOD_LOCATOR_H_
#define ENGINE_VOCODER_PERIOD_LOCATOR_H_

#include <cstdint>

#include "engine/vocoder/circular_buffer.h"
#include "engine/vocoder/speech_frame.h"

namespace speech {
namespace lyrra {

// The period after sample `pitch_mark` (-1 before the first) starting in
// frame `left_index`: its length *t0 is the left frame's period, or the
// right frame's at an unvoiced-to-voiced change, and *right_frame_index is
// the frame holding its last sample (frame k holds samples k * frame_size
// .. (k + 1) * frame_size - 1). Both outputs are written whenever the left
// frame exists; false when it does not or when the right frame has not been
// pushed yet.
bool LocateNextPeriod(const CircularBuffer<SpeechFrame>& frames,
                      int32_t frame_size, int32_t pitch_mark,
                      int32_t left_index, int32_t* right_frame_index,
                      int32_t* t0);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_PERIOD_LOCATOR_H_
