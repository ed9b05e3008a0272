// SynthesisState: what a synthesizer keeps between the buffers of one
// streamed utterance (see Synthesizer::StartStreaming).
//
// Each synthesizer derives its own state. The caller owns it, reads
// status() after every Synthesizer::StreamNextBuffer and stops once it is
// kFinished or kFailed.

#ifndef ENGINE_SYNTHESIZER_SYNTHESIS_STATE_H_
#define ENGINE_SYNTHESIZER_SYNTHESIS_STATE_H_

namespace speech {
namespace lyrra {

class SynthesisState {
 public:
  // Status codes; the numbers are part of the engine's interface.
  enum Status {
    kRunning = 0,
    kSynthesizing = 1,  // the last frame produced samples
    kFailed = 2,
    kFinished = 3,
    kNoSamples = 4,  // the last frame produced no samples
  };

  SynthesisState() = default;
  SynthesisState(const SynthesisState&) = delete;
  SynthesisState& operator=(const SynthesisState&) = delete;
  virtual ~SynthesisState() = default;

  int status() const { return status_; }
  void set_status(int status) { status_ = status; }

 private:
  int status_ = kRunning;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_SYNTHESIS_STATE_H_
