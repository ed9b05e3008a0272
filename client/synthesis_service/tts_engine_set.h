// Several engines offered as one: their voices form one numbered list, in
// the order the engines were added.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_SET_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_SET_H_

#include <memory>
#include <vector>

#include "client/synthesis_service/tts_engine.h"

namespace speech_client_synthesis_service {

class TtsEngineSet : public TtsEngine {
 public:
  TtsEngineSet() = default;
  TtsEngineSet(const TtsEngineSet&) = delete;
  TtsEngineSet& operator=(const TtsEngineSet&) = delete;

  // The set owns `engine` from now on.
  void AddEngine(std::unique_ptr<TtsEngine> engine);

  // Turns the set-wide `*voice_index` into the index within its engine and
  // that engine's position; kTtsOutOfRange when it names no voice.
  int MapVoiceIndex(int* voice_index, int* engine_position);

  // Init, Shutdown and StopSynthesis go to every engine and answer the last
  // nonzero answer, or 0.
  int Init() override;
  int Shutdown() override;
  int StopSynthesis() override;
  int GetVoiceCount() override;
  // The rest go to the engine owning the voice: null, kTtsOutOfRange or 0
  // (a rate) when the index names none.
  const TtsVoice* GetVoice(int index) override;
  int VoiceExtension(int index, void* in, void* out) override;
  int GetSampleRate(int voice_index) override;
  // Synthesises a copy of `request` whose voice is the inner one; the
  // caller's request is not changed.
  int SynthesizeText(TtsRequest& request,
                     TtsGenericDataReceiver<short>& receiver,
                     int16_t buffer[], int buffer_size,
                     int* samples_out) override;

 private:
  std::vector<std::unique_ptr<TtsEngine>> engines_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_SET_H_
