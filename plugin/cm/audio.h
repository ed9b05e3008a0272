// The browser's audio stream: interleaved stereo 16-bit buffers pulled from
// the module on the audio thread.

#ifndef PLUGIN_CM_AUDIO_H_
#define PLUGIN_CM_AUDIO_H_

#include <cstdint>
#include <memory>

#include "plugin/cm/module.h"

namespace cm {

class AudioConfig {
 public:
  // Frame counts the device accepts.
  static constexpr int32_t kMinFrames = 64;
  static constexpr int32_t kMaxFrames = 32768;

  // A usable frame count close to `requested` at `sample_rate`.
  static int32_t RecommendSampleFrameCount(InstanceHandle instance,
                                           int32_t sample_rate,
                                           int32_t requested);

  AudioConfig() = default;
  // Stereo 16-bit at `sample_rate` with `frames` frames per buffer.
  AudioConfig(InstanceHandle instance, int32_t sample_rate, int32_t frames);

  int32_t sample_rate() const { return sample_rate_; }
  int32_t frame_count() const { return frame_count_; }

 private:
  int32_t sample_rate_ = 0;
  int32_t frame_count_ = 0;
};

// Called on the audio thread with the buffer to fill, its size in bytes and
// the user value given to the stream.
typedef void (*AudioCallback)(void* samples, uint32_t size_bytes,
                              void* user_data);

class Audio {
 public:
  Audio();
  Audio(InstanceHandle instance, const AudioConfig& config,
        AudioCallback callback, void* user_data);
  // Stops playback first.
  ~Audio();
  Audio(Audio&& other) noexcept;
  Audio& operator=(Audio&& other) noexcept;

  const AudioConfig& config() const { return config_; }

  // Starts or stops the audio thread's callbacks; both are main-thread
  // calls, and a stopped stream makes no call after StopPlayback returns.
  bool StartPlayback();
  bool StopPlayback();

 private:
  class Stream;
  AudioConfig config_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace cm

#endif  // PLUGIN_CM_AUDIO_H_
