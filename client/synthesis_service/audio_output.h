// The audio output as the synthesis service sees it.

#ifndef CLIENT_SYNTHESIS_SERVICE_AUDIO_OUTPUT_H_
#define CLIENT_SYNTHESIS_SERVICE_AUDIO_OUTPUT_H_

#include "client/synthesis_service/audio_provider.h"

namespace speech_client_synthesis_service {

// All operations are called on the main thread.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Prepares the output to pull its buffers from `provider`; false when the
  // output cannot be opened.
  virtual bool Init(AudioProvider& provider) = 0;
  // Starts playback: from then on the audio thread calls FillAudioBuffer.
  virtual void Start() = 0;
  virtual void Stop() = 0;

  virtual int GetSampleRate() = 0;
  virtual int GetChannels() = 0;
  // Frames asked for per FillAudioBuffer call; the service's chunk size.
  virtual int GetFramesPerBuffer() = 0;
  // Capacity of the service's ring buffer, in frames.
  virtual int GetRingBufferFrames() = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_AUDIO_OUTPUT_H_
