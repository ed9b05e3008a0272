// Receiver of word timepoints during a synthesis.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_TIMEPOINT_LISTENER_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_TIMEPOINT_LISTENER_H_

namespace speech_client_synthesis_service {

class TtsTimepointListener {
 public:
  virtual ~TtsTimepointListener() = default;

  // One word of the utterance being synthesised: `seconds` from the start of
  // the utterance's audio, and the position (in Unicode code points) at which
  // the word's token ends. Called on the service thread, before the word's
  // audio is streamed.
  virtual void OnTimepoint(float seconds, int text_position) = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_TIMEPOINT_LISTENER_H_
