// A Synthesizer for tests of the engine's own steps (Create, the front
// end): every back-end operation succeeds and produces nothing, so that a
// test overrides only the ones it watches.

#ifndef ENGINE_SYNTHESIZER_TESTING_STUB_SYNTHESIZER_H_
#define ENGINE_SYNTHESIZER_TESTING_STUB_SYNTHESIZER_H_

#include <cstdint>
#include <memory>

#include "engine/synthesizer/synthesizer.h"

namespace speech {
namespace lyrra {

class StubSynthesizer : public Synthesizer {
 public:
  bool Synthesize(SynthesisOutput*) override { return true; }
  bool GenerateWaveform(SynthesisOutput*) override { return true; }
  // No streaming: null.
  std::unique_ptr<SynthesisState> StartStreaming(SynthesisOutput*) override {
    return nullptr;
  }
  int StreamNextBuffer(SynthesisOutput*, int16_t*, int,
                       SynthesisState*) override {
    return 0;
  }
  bool GenerateOutputInfo(const SynthesisOutput&,
                          output_info::Utterance*) override {
    return true;
  }
  bool ConvertToUnits(SynthesisOutput*, int, const LinguisticUtterance*,
                      const LinguisticUtterance*) override {
    return true;
  }
  // No voice: -1.
  int SampleRate() const override { return -1; }
  bool LoadVoice(FileResource*) override { return true; }
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_TESTING_STUB_SYNTHESIZER_H_
