/*
 * Stands in for an audio output that tests drive by hand: Init keeps the provider, Start and Stop
 * are counted and switch started, and each Pull plays one buffer by having the provider fill it.
 */
#include "client/synthesis_service/testing/fake_audio_output.h"

#include <cstddef>

namespace speech_client_synthesis_service {

bool FakeAudioOutput::Pull(std::vector<int16_t>* played) {
  if (!started || provider_ == nullptr) return false;
  // Refilled before every pull, so samples the provider leaves unwritten show this fixed value,
  // not the previous pull's audio.
  buffer_.assign(static_cast<size_t>(frames_) * channels_, 0x5555);
  provider_->FillAudioBuffer(buffer_.data(), frames_, channels_);
  if (played != nullptr) played->insert(played->end(), buffer_.begin(), buffer_.end());
  return true;
}

bool FakeAudioOutput::Init(AudioProvider& provider) {
  provider_ = &provider;
  return init_result;
}

void FakeAudioOutput::Start() {
  ++starts;
  started = true;
}

void FakeAudioOutput::Stop() {
  ++stops;
  started = false;
}

}  // namespace speech_client_synthesis_service
