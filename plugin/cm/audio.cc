/*
 * Plays audio by running one background thread per Audio object. Each pass zeroes a stereo 16-bit
 * buffer, lets the module fill it through its callback, then hands it to the host's on_audio sink.
 * Audio owns its Stream on the heap, so moving an Audio leaves the thread's captured pointer
 * valid. Destroying or move-assigning over an Audio stops the thread through ~Stream.
 */
#include "plugin/cm/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "plugin/cm/host_config.h"

namespace cm {

int32_t AudioConfig::RecommendSampleFrameCount(InstanceHandle, int32_t,
                                               int32_t requested) {
  // The instance and sample rate play no part: a request of 10 becomes 64 and 50000 becomes 32768.
  return std::min(std::max(requested, kMinFrames), kMaxFrames);
}

AudioConfig::AudioConfig(InstanceHandle, int32_t sample_rate, int32_t frames)
    : sample_rate_(sample_rate), frame_count_(frames) {}

// One playing stream: a thread that asks for a buffer every period and
// hands it to the host's sink.
class Audio::Stream {
 public:
  Stream(const AudioConfig& config, AudioCallback callback, void* user_data)
      : config_(config), callback_(callback), user_data_(user_data) {}
  ~Stream() { Stop(); }

  void Start() {
    // A second Start while the thread runs does nothing; after Stop has joined, the thread is no
    // longer joinable, so playback can start again.
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Play(); });
  }

  void Stop() {
    if (!thread_.joinable()) return;
    // The flag is read only at the top of each pass, so the join can wait out one callback and one
    // period.
    stop_ = true;
    thread_.join();
  }

 private:
  void Play() {
    const HostConfig& host = GetHostConfig();
    const int frames = config_.frame_count();
    const bool odd = host.HasFault("odd_buffer", "");
    // Two samples per frame. With odd_buffer, 512 frames give 1025 samples and 2050 bytes.
    std::vector<int16_t> buffer(frames * 2 + (odd ? 1 : 0));
    const uint32_t size_bytes = frames * 4 + (odd ? 2 : 0);
    const double speed = host.audio_speed;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(speed > 0 ? frames / 44100.0 / speed : 0));
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
      std::fill(buffer.begin(), buffer.end(), 0);
      callback_(buffer.data(), size_bytes, user_data_);
      if (host.on_audio) host.on_audio(buffer.data(), frames);
      // Deadlines step from the start time, not from now, so the pace does not drift; after a slow
      // pass, the next passes skip sleeping until they catch up.
      next += period;
      if (speed > 0) {
        std::this_thread::sleep_until(next);
      } else {
        std::this_thread::yield();
      }
    }
  }

  const AudioConfig config_;
  const AudioCallback callback_;
  void* const user_data_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

Audio::Audio() = default;

Audio::Audio(InstanceHandle, const AudioConfig& config, AudioCallback callback,
             void* user_data)
    : config_(config),
      stream_(config.frame_count() > 0 && callback != nullptr
                  ? new Stream(config, callback, user_data)
                  : nullptr) {}

Audio::~Audio() = default;
Audio::Audio(Audio&& other) noexcept = default;
Audio& Audio::operator=(Audio&& other) noexcept = default;

bool Audio::StartPlayback() {
  if (stream_ == nullptr) return false;
  stream_->Start();
  return true;
}

bool Audio::StopPlayback() {
  if (stream_ == nullptr) return false;
  stream_->Stop();
  return true;
}

}  // namespace cm
