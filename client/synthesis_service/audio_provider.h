// The source an audio output pulls its buffers from.

#ifndef CLIENT_SYNTHESIS_SERVICE_AUDIO_PROVIDER_H_
#define CLIENT_SYNTHESIS_SERVICE_AUDIO_PROVIDER_H_

#include <cstdint>

namespace speech_client_synthesis_service {

class AudioProvider {
 public:
  virtual ~AudioProvider() = default;

  // Fills `buffer` completely with `frames` x `channels` interleaved samples.
  // Called on the audio thread for every output buffer; must not block on
  // anything slower than a short critical section.
  virtual bool FillAudioBuffer(int16_t buffer[], int frames, int channels) = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_AUDIO_PROVIDER_H_
