/*
 * Wraps the browser's audio stream for the synthesis service: Init keeps the provider and opens
 * the stream, Start and Stop switch playback, and on the audio thread AudioCallback hands each
 * buffer to the provider as frames of 16-bit samples.
 */
#include "plugin/capsa/capsa_audio_output.h"

#include <cstdlib>

#include "client/synthesis_service/service_log.h"

namespace speech_lyrra_vitrel_capsa {

CapsaAudioOutput::CapsaAudioOutput(cm::InstanceHandle instance,
                                   int frames_per_buffer)
    : instance_(instance), frames_per_buffer_(frames_per_buffer) {}

bool CapsaAudioOutput::Init(
    speech_client_synthesis_service::AudioProvider& provider) {
  provider_ = &provider;
  // The requested count goes in and the browser's count comes back, e.g. 16 becomes 64 in the
  // tests; the stream is then opened with that count.
  frames_per_buffer_ = cm::AudioConfig::RecommendSampleFrameCount(
      instance_, kSampleRate, frames_per_buffer_);
  audio_ = cm::Audio(instance_,
                     cm::AudioConfig(instance_, kSampleRate, frames_per_buffer_),
                     &CapsaAudioOutput::AudioCallback, this);
  return true;
}

void CapsaAudioOutput::Start() { audio_.StartPlayback(); }

void CapsaAudioOutput::Stop() { audio_.StopPlayback(); }

void CapsaAudioOutput::AudioCallback(void* samples, uint32_t size_bytes,
                                     void* user) {
  CapsaAudioOutput* output = static_cast<CapsaAudioOutput*>(user);
  // A frame holds one 16-bit sample per channel, so 4 bytes in stereo: 256 bytes are 64 frames,
  // while 258 leaves 2 over and ends the process.
  const uint32_t frame_bytes = 2 * output->GetChannels();
  if (size_bytes % frame_bytes != 0) {
    SERVICE_LOG(ERROR) << "Fatal: got odd buffer size: " << size_bytes;
    // A fatal end, so not the success status 0.
    std::exit(1);
  }
  if (output->provider_ != nullptr) {
    output->provider_->FillAudioBuffer(static_cast<int16_t*>(samples),
                                       size_bytes / frame_bytes,
                                       output->GetChannels());
  }
}

}  // namespace speech_lyrra_vitrel_capsa
