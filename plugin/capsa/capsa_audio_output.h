// The synthesis service's audio output in the browser: a stereo 16-bit
// stream at 44100 Hz whose callback asks the service to fill each buffer.

#ifndef PLUGIN_CAPSA_CAPSA_AUDIO_OUTPUT_H_
#define PLUGIN_CAPSA_CAPSA_AUDIO_OUTPUT_H_

#include <cstdint>

#include "client/synthesis_service/audio_output.h"
#include "client/synthesis_service/audio_provider.h"
#include "plugin/cm/audio.h"
#include "plugin/cm/module.h"

namespace speech_lyrra_vitrel_capsa {

class CapsaAudioOutput : public speech_client_synthesis_service::AudioOutput {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Nothing is opened yet: Init creates the stream.
  CapsaAudioOutput(cm::InstanceHandle instance, int frames_per_buffer);
  ~CapsaAudioOutput() override = default;

  // Opens the stream with the browser's recommended frame count for the
  // requested one. Always true.
  bool Init(speech_client_synthesis_service::AudioProvider& provider) override;
  void Start() override;
  void Stop() override;
  int GetSampleRate() override { return kSampleRate; }
  int GetChannels() override { return kChannels; }
  // The requested count until Init, then the browser's.
  int GetFramesPerBuffer() override { return frames_per_buffer_; }
  // Four buffers.
  int GetRingBufferFrames() override { return 4 * frames_per_buffer_; }

 private:
  // The stream's callback, on the audio thread. A size that is not a whole
  // number of frames ends the process; without a provider the buffer is
  // left as it came.
  static void AudioCallback(void* samples, uint32_t size_bytes, void* user);

  const cm::InstanceHandle instance_;
  cm::Audio audio_;
  speech_client_synthesis_service::AudioProvider* provider_ = nullptr;
  int frames_per_buffer_;
};

}  // namespace speech_lyrra_vitrel_capsa

#endif  // PLUGIN_CAPSA_CAPSA_AUDIO_OUTPUT_H_
