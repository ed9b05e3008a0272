// The engine's own request: what one synthesis of GlosswayTtsEngine says
// and how. The engine-neutral TtsRequest replays itself onto it (CopyTo);
// rate and pitch become a voice modification of the spoken text, and an
// engine-specific request may carry a ready-made markup sentence instead.

#ifndef CLIENT_SYNTHESIS_SERVICE_GLOSSWAY_GLOSSWAY_TTS_REQUEST_H_
#define CLIENT_SYNTHESIS_SERVICE_GLOSSWAY_GLOSSWAY_TTS_REQUEST_H_

#include <memory>

#include "client/synthesis_service/tts_request_interface.h"
#include "speech/lyrra/public/glossway_markup.pb.h"
#include "speech/lyrra/public/voice_mod.pb.h"
#include "speech/lyrra2/public/glossway_markup.pb.h"

namespace speech_client_synthesis_service {

// Lives for one synthesis; the text and the listener are borrowed.
class GlosswayTtsRequest : public TtsRequestInterface {
 public:
  GlosswayTtsRequest() = default;
  GlosswayTtsRequest(const GlosswayTtsRequest&) = delete;
  GlosswayTtsRequest& operator=(const GlosswayTtsRequest&) = delete;

  // The engine offers one voice: any index but 0 is logged and refused.
  int SetVoice(TtsEngine& engine, int voice_index) override;
  // Keeps the pointer; the text must outlive the request.
  void SetText(const char* text) override { text_ = text; }
  // Takes the sentence out of the request's LyrraRequest extension, which
  // must hold exactly one of the two; the text is then dropped. A refused
  // request (logged, kTtsFailed) changes nothing.
  int SetEngineSpecificRequest(
      const speech::SynthesisEngineSpecificRequest& request) override;
  // Durations scaled by 2^((0.5 - rate) x 4); outside 0..1 (NaN included)
  // kTtsOutOfRange.
  int SetRate(float rate) override;
  // F0 scaled by up to 20 semitones either way of 0.5; outside 0..1 (NaN
  // included) kTtsOutOfRange.
  int SetPitch(float pitch) override;
  // Stored as given; the engine turns it into a gain.
  int SetVolume(float volume) override;
  // Not offered.
  int AddKeyValue(const char* key, const char* value) override;
  int SetTimepointListener(TtsTimepointListener& listener) override;

  // Replaces both outputs: with a text, a one-Say first-generation sentence
  // (carrying the voice modification when rate or pitch was set); else a
  // copy of the stored first-generation sentence, or else of the
  // second-generation one. Sentences from the extension pass unchanged.
  void BuildSentences(
      std::unique_ptr<speech::lyrra::markup::Sentence>* first,
      std::unique_ptr<speech::lyrra::Sentence>* second) const;

  const char* text() const { return text_; }
  float volume() const { return volume_; }
  TtsTimepointListener* timepoint_listener() const {
    return timepoint_listener_;
  }
  // The text position of the last timepoint sent; -1 before the first.
  int last_timepoint_position() const { return last_timepoint_position_; }
  void set_last_timepoint_position(int position) {
    last_timepoint_position_ = position;
  }

 private:
  const char* text_ = nullptr;
  std::unique_ptr<speech::lyrra::markup::Sentence> first_sentence_;
  std::unique_ptr<speech::lyrra::Sentence> second_sentence_;
  speech::lyrra::VoiceMod voice_mod_;
  bool voice_mod_set_ = false;
  float volume_ = 1.0f;
  TtsTimepointListener* timepoint_listener_ = nullptr;
  int last_timepoint_position_ = -1;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_GLOSSWAY_GLOSSWAY_TTS_REQUEST_H_
