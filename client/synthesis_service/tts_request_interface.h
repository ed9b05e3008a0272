// The settings of a synthesis request, as one interface: the engine-neutral
// TtsRequest replays itself onto an engine's own request through it.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_INTERFACE_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_INTERFACE_H_

#include "client/synthesis_service/tts_engine.h"
#include "client/synthesis_service/tts_timepoint_listener.h"

namespace speech {
class SynthesisEngineSpecificRequest;
}

namespace speech_client_synthesis_service {

// Setters answer a TtsStatus: kTtsOk, kTtsFailed (rejected), kTtsNotOffered
// or kTtsOutOfRange.
class TtsRequestInterface {
 public:
  virtual ~TtsRequestInterface() = default;

  virtual int SetVoice(TtsEngine& engine, int voice_index) = 0;
  virtual void SetText(const char* text) = 0;
  // Markup for one engine instead of text.
  virtual int SetEngineSpecificRequest(
      const speech::SynthesisEngineSpecificRequest& request) {
    (void)request;
    return kTtsNotOffered;
  }
  // Rate, pitch and volume on a scale of 0 to 1.
  virtual int SetRate(float rate) = 0;
  virtual int SetPitch(float pitch) = 0;
  virtual int SetVolume(float volume) = 0;
  virtual int AddKeyValue(const char* key, const char* value) = 0;
  virtual int SetTimepointListener(TtsTimepointListener& listener) {
    (void)listener;
    return kTtsNotOffered;
  }
};

// Whether a rate, pitch or volume lies on the scale of 0 to 1; false for
// NaN.
inline bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_INTERFACE_H_
