// A test audio output that plays nothing by itself: the test pulls its
// buffers with Pull, standing in for the audio thread.

#ifndef CLIENT_SYNTHESIS_SERVICE_TESTING_FAKE_AUDIO_OUTPUT_H_
#define CLIENT_SYNTHESIS_SERVICE_TESTING_FAKE_AUDIO_OUTPUT_H_

#include <atomic>
#include <cstdint>
#include <vector>

#include "client/synthesis_service/audio_output.h"

namespace speech_client_synthesis_service {

class FakeAudioOutput : public AudioOutput {
 public:
  FakeAudioOutput(int sample_rate, int channels, int frames_per_buffer,
                  int ring_buffers = 4)
      : sample_rate_(sample_rate),
        channels_(channels),
        frames_(frames_per_buffer),
        ring_buffers_(ring_buffers) {}

  bool init_result = true;
  std::atomic<bool> started{false};
  std::atomic<int> starts{0}, stops{0};

  // One audio callback: appends a buffer to `played` (when given) and
  // returns whether the output was started.
  bool Pull(std::vector<int16_t>* played);

  bool Init(AudioProvider& provider) override;
  void Start() override;
  void Stop() override;
  int GetSampleRate() override { return sample_rate_; }
  int GetChannels() override { return channels_; }
  int GetFramesPerBuffer() override { return frames_; }
  int GetRingBufferFrames() override { return frames_ * ring_buffers_; }

 private:
  AudioProvider* provider_ = nullptr;
  const int sample_rate_, channels_, frames_, ring_buffers_;
  std::vector<int16_t> buffer_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TESTING_FAKE_AUDIO_OUTPUT_H_
