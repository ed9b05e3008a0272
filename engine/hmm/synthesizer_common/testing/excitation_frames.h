// Test helpers for the per-frame excitations: rendering an utterance frame
// by frame, and the rates the embedded excitations refuse.

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_TESTING_EXCITATION_FRAMES_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_TESTING_EXCITATION_FRAMES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "engine/hmm/synthesizer_common/parameter_generator_set.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace testing_excitation {

// `frames` frames of `frame_period` samples, GenerateFirstFrame then
// GenerateFrame; expects each to succeed.
template <typename Excitation>
std::vector<float> Render(Excitation* excitation,
                          const ParameterGeneratorSet& set, int frames,
                          int frame_period) {
  std::vector<float> out(static_cast<size_t>(frames) * frame_period);
  for (int f = 0; f < frames; ++f) {
    float* frame = out.data() + static_cast<size_t>(f) * frame_period;
    EXPECT_TRUE(f == 0 ? excitation->GenerateFirstFrame(set, frame)
                       : excitation->GenerateFrame(set, frame));
  }
  return out;
}

// A rate without a band table or filter bank and the errors (parts of
// them, in order) an embedded excitation logs for it.
struct RefusedRate {
  int rate;
  std::vector<std::string> messages;
};
const std::vector<RefusedRate>& EmbeddedRefusedRates();

}  // namespace testing_excitation
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_TESTING_EXCITATION_FRAMES_H_
