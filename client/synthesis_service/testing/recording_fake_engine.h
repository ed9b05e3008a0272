// A test engine set up in code: voices of given rates that speak a known
// signal in chunks, with optional timepoints and an injectable failure. It
// records the calls and requests it receives.

#ifndef CLIENT_SYNTHESIS_SERVICE_TESTING_RECORDING_FAKE_ENGINE_H_
#define CLIENT_SYNTHESIS_SERVICE_TESTING_RECORDING_FAKE_ENGINE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/synthesis_service/tts_engine.h"
#include "client/synthesis_service/tts_request.h"

namespace speech_client_synthesis_service {

class RecordingFakeEngine : public TtsEngine {
 public:
  // The utterance's signal: sample i of every utterance, whatever its text.
  static int16_t Signal(int i);

  // One voice at 16000 Hz.
  RecordingFakeEngine();
  explicit RecordingFakeEngine(std::vector<TtsVoice> voices);

  // Settings; set before the service runs.
  int samples_per_utterance = 3000;
  int init_result = 0;
  bool fail = false;  // SynthesizeText returns -1 after half the audio
  // Per word: OnTimepoint(word / 10.0, 5 * (word + 1)) before the audio.
  int words = 0;
  // Called before each chunk is handed on, on the service thread.
  std::function<void()> before_chunk;

  // What happened, readable from any thread.
  std::atomic<int> inits{0}, stops{0}, syntheses{0}, chunks{0};
  // Requests as received (service thread only while it runs).
  std::vector<TtsRequest> requests;

  int Init() override;
  int Shutdown() override { return 0; }
  int StopSynthesis() override;
  int GetVoiceCount() override { return static_cast<int>(voices_.size()); }
  const TtsVoice* GetVoice(int index) override;
  int VoiceExtension(int, void*, void*) override { return kTtsVoiceExtension; }
  int GetSampleRate(int voice_index) override;
  int SynthesizeText(TtsRequest& request,
                     TtsGenericDataReceiver<short>& receiver,
                     int16_t buffer[], int buffer_size,
                     int* samples_out) override;

 private:
  std::vector<TtsVoice> voices_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TESTING_RECORDING_FAKE_ENGINE_H_
