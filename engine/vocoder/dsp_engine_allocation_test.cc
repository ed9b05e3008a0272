// Its own program: it replaces the global operator new to count
// allocations.

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/vocoder/dsp_engine.h"
#include "engine/vocoder/speech_frame.h"
#include "gtest/gtest.h"

// counting is set only during the second pass, so the first pass can grow the engine's vectors
// without being counted.
static std::atomic<bool> counting{false};
static std::atomic<int> allocations{0};

void* operator new(size_t size) {
  if (counting) ++allocations;
  // malloc(0) may return null, so zero-size requests ask for one byte instead of throwing.
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the replaced new comes from malloc, so both delete forms hand it to free.
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace speech {
namespace lyrra {
namespace {

SpeechFrame WarmFrame(int t0, bool voiced) {
  SpeechFrame frame;
  frame.t0 = t0;
  frame.f0 = voiced ? 16000.0f / static_cast<float>(t0) : 0;
  // The frame holds t0 / 2 harmonics of its period, harmonic k + 1 at 512 (k + 1) / t0 units per
  // sample; t0 = 80 gives 40 harmonics 6.4 units apart.
  frame.num_sinusoids = t0 / 2;
  for (int k = 0; k < frame.num_sinusoids; ++k) {
    frame.frequencies.push_back(512.0f * static_cast<float>(k + 1) /
                                static_cast<float>(t0));
    frame.amplitudes.push_back(1.0f / static_cast<float>(k + 1));
    frame.phases.push_back(static_cast<float>(k * 97 % 512));
    frame.aperiodicities.push_back(0.3f);
  }
  return frame;
}

TEST(DspEngineAllocationTest, PeriodsAllocateNothingOnceWarm) {
  DspEngine engine;
  ASSERT_TRUE(engine.Initialize());
  // Matched, dying, born and cross-faded sinusoids up to 25 Hz at 16 kHz.
  const SpeechFrame frames[] = {
      WarmFrame(80, true),  WarmFrame(90, true),  WarmFrame(160, false),
      WarmFrame(160, false), WarmFrame(639, true), WarmFrame(60, true),
      WarmFrame(160, false), WarmFrame(80, true)};
  const int count = sizeof(frames) / sizeof(frames[0]);
  std::vector<float> period;
  period.reserve(4096);
  for (int pass = 0; pass < 2; ++pass) {
    allocations = 0;
    counting = pass == 1;
    // Each neighbouring pair forms one period of the left frame's length, so the sequence passes
    // through all four voicing pairings.
    for (int i = 0; i + 1 < count; ++i) {
      period.clear();
      ASSERT_TRUE(engine.SynthesizePeriod(frames[i].t0, frames[i],
                                          frames[i + 1], &period));
    }
    counting = false;
  }
  EXPECT_EQ(0, allocations.load());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
