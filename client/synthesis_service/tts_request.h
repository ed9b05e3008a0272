// The engine-neutral synthesis request the service builds per utterance.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_H_

#include <string>
#include <utility>
#include <vector>

#include "client/synthesis_service/tts_engine.h"
#include "client/synthesis_service/tts_request_interface.h"
#include "client/synthesis_service/tts_voice.h"

namespace speech_client_synthesis_service {

// Engine, engine-specific request and listener are not owned. Copyable.
class TtsRequest : public TtsRequestInterface {
 public:
  static constexpr float kNotSet = -1.0f;

  TtsRequest() = default;

  // Stores the engine whatever the index; an index outside the engine's
  // voices answers kTtsFailed and keeps the previous index.
  int SetVoice(TtsEngine& engine, int voice_index) override;
  void SetText(const char* text) override { text_ = text; }
  int SetEngineSpecificRequest(
      const speech::SynthesisEngineSpecificRequest& request) override;
  // A value outside 0..1, NaN included, answers kTtsOutOfRange and changes
  // nothing.
  int SetRate(float rate) override;
  int SetPitch(float pitch) override;
  int SetVolume(float volume) override;
  int AddKeyValue(const char* key, const char* value) override;
  int SetTimepointListener(TtsTimepointListener& listener) override;

  // The voice of `engine` (0 up) that agrees with every field of `wanted`
  // that is set (strings compared without regard to ASCII case); -1 when
  // none does. An empty `wanted` matches voice 0.
  static int FindVoice(TtsEngine& engine, const TtsVoice& wanted);
  // SetVoice with FindVoice's index; with no match stores the engine and
  // answers kTtsFailed.
  int SetVoiceBySpec(TtsEngine& engine, const TtsVoice& wanted);
  // SetVoice with the first voice of that language; kTtsFailed and nothing
  // stored when there is none.
  int SetVoiceByLanguage(TtsEngine& engine, const std::string& language);

  // Back to voice 0, no engine-specific request, rate, pitch and volume not
  // set, no pairs; engine, text and listener stay.
  int Reset();

  // Replays the request onto `target`: voice (when an engine is set), text,
  // engine-specific request (when set), rate, pitch and volume (each when
  // set), the pairs in order, and the listener (when set, its answer
  // ignored). Stops at the first answer other than kTtsOk and returns it.
  int CopyTo(TtsRequestInterface& target) const;

  TtsEngine* engine() const { return engine_; }
  int voice_index() const { return voice_index_; }
  const std::string& text() const { return text_; }
  const speech::SynthesisEngineSpecificRequest* engine_specific_request()
      const {
    return engine_specific_request_;
  }
  float rate() const { return rate_; }
  float pitch() const { return pitch_; }
  float volume() const { return volume_; }
  const std::vector<std::pair<std::string, std::string>>& key_values() const {
    return key_values_;
  }
  TtsTimepointListener* timepoint_listener() const {
    return timepoint_listener_;
  }

 private:
  TtsEngine* engine_ = nullptr;
  int voice_index_ = 0;
  std::string text_;
  const speech::SynthesisEngineSpecificRequest* engine_specific_request_ =
      nullptr;
  float rate_ = kNotSet;
  float pitch_ = kNotSet;
  float volume_ = kNotSet;
  std::vector<std::pair<std::string, std::string>> key_values_;
  TtsTimepointListener* timepoint_listener_ = nullptr;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_H_
