// Appends 44100 Hz stereo 16-bit audio to a WAV file whose header is
// rewritten after every append, so the file is valid whenever the process
// ends: the header never counts more samples than are on disk.

#ifndef TOOLS_LYRRA_HOST_WAV_WRITER_H_
#define TOOLS_LYRRA_HOST_WAV_WRITER_H_

#include <atomic>
#include <cstdint>
#include <string>

namespace lyrra_host {

class WavWriter {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kHeaderBytes = 44;

  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates or truncates the file and writes an empty header. False, with
  // `error` set, when it cannot.
  bool Open(const std::string& path, std::string* error);
  // Appends `frames` interleaved stereo frames. One thread at a time.
  void Append(const int16_t* samples, int frames);
  // Frames appended so far; safe from any thread.
  int64_t frames() const { return frames_; }

 private:
  void WriteHeader();

  int fd_ = -1;
  std::atomic<int64_t> frames_{0};
};

}  // namespace lyrra_host

#endif  // TOOLS_LYRRA_HOST_WAV_WRITER_H_
