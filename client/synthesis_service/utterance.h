// The records that travel with one speak request: the queued Utterance and
// its SpeakParams.

#ifndef CLIENT_SYNTHESIS_SERVICE_UTTERANCE_H_
#define CLIENT_SYNTHESIS_SERVICE_UTTERANCE_H_

#include <memory>
#include <optional>
#include <string>

#include "client/synthesis_service/runnable.h"
#include "client/synthesis_service/tts_timepoint_listener.h"
#include "client/synthesis_service/tts_voice.h"

namespace speech_client_synthesis_service {

// Rate, pitch and volume are on the request's 0..1 scale; kNotSet means the
// engine's default.
struct SpeakParams {
  static constexpr float kNotSet = -1.0f;

  // Run once when the utterance's audio has been read (see Runnable for who
  // disposes of it). May be null.
  Runnable* completion = nullptr;
  // Receives this utterance's word timepoints instead of the service's
  // listener, so that a listener can tell utterances apart. Not owned; must
  // stay valid until the completion callback has run or been disposed of.
  // May be null.
  TtsTimepointListener* timepoint_listener = nullptr;
  // The voice wanted; none for the engine's first voice.
  std::optional<TtsVoice> voice;
  float rate = kNotSet;
  float pitch = kNotSet;
  float volume = kNotSet;
};

class Utterance {
 public:
  // Takes a copy of `params` when given, completion callback included.
  Utterance(const std::string& text, int voice_index,
            const SpeakParams* params);
  // Disposes of a completion callback still held, without running it.
  virtual ~Utterance();
  Utterance(const Utterance&) = delete;
  Utterance& operator=(const Utterance&) = delete;

  const std::string& text() const { return text_; }
  int voice_index() const { return voice_index_; }
  // Null when the speak request gave no parameters.
  const SpeakParams* params() const { return params_.get(); }

  // Hands the completion callback over (to an end marker); null when there
  // is none.
  Runnable* TakeCompletion();

 private:
  std::string text_;
  int voice_index_;
  std::unique_ptr<SpeakParams> params_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_UTTERANCE_H_
