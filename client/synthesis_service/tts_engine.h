// A speech engine of the synthesis service.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_H_

#include <cstdint>

#include "client/synthesis_service/tts_generic_data_receiver.h"
#include "client/synthesis_service/tts_voice.h"

namespace speech_client_synthesis_service {

class TtsRequest;

// Status values of the service's engine and request code.
enum TtsStatus {
  kTtsOk = 0,
  kTtsFailed = -1,        // failure, or an index out of range
  kTtsNotOffered = -2,    // not offered by this kind of object
  kTtsOutOfRange = -3,    // value out of range
  kTtsVoiceExtension = -4,
};

class TtsEngine {
 public:
  virtual ~TtsEngine() = default;

  // 0 when ready, nonzero on failure. Called on the main thread.
  virtual int Init() = 0;
  // Releases the synthesis objects; 0.
  virtual int Shutdown() = 0;
  // Told after a synthesis that a stop interrupted; 0.
  virtual int StopSynthesis() = 0;

  virtual int GetVoiceCount() = 0;
  // The voice of that index, or null when the index is out of range.
  virtual const TtsVoice* GetVoice(int index) = 0;
  virtual int VoiceExtension(int index, void* in, void* out) = 0;
  // Sample rate in Hz of that voice's audio.
  virtual int GetSampleRate(int voice_index) = 0;

  // Synthesises `request` and pushes the audio into `receiver` in mono
  // pieces of at most `buffer_size` samples written into the caller's
  // `buffer`, then calls the receiver's Done. Stores the number of samples
  // produced in `*samples_out` when it is not null. Returns when the
  // utterance has been streamed, stopped or has failed: 0 on success, -1 on
  // failure, or the nonzero status of copying the request.
  virtual int SynthesizeText(TtsRequest& request,
                             TtsGenericDataReceiver<short>& receiver,
                             int16_t buffer[], int buffer_size,
                             int* samples_out) = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_ENGINE_H_
