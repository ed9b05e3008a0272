/*
 * Writes a 16-bit PCM WAV file that grows as audio arrives. Open creates or truncates the file and
 * writes a 44-byte header that counts no data. Each Append writes the new sample bytes at the end
 * of the data region and only then rewrites the header. The header therefore never counts bytes
 * that are not yet on disk. The atomic frames_ is the only state the two writes share: it sets
 * where the next samples go and the sizes the header records.
 */
#include "tools/lyrra_host/wav_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace lyrra_host {

namespace {

// Stores the value least significant byte first, as WAV requires; for example, 44100 (0xAC44) in 4
// bytes becomes 44 AC 00 00.
void PutLittleEndian(char* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(value >> (8 * i));
}

// pwrite of the whole range, retrying short writes.
bool WriteAt(int fd, const char* data, size_t size, off_t offset) {
  // A write that returns 0 counts as a failure, so a device that accepts nothing cannot make this
  // loop spin forever.
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n, size -= n, offset += n;
  }
  return true;
}

}  // namespace

WavWriter::~WavWriter() {
  if (fd_ >= 0) close(fd_);
}

bool WavWriter::Open(const std::string& path, std::string* error) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  frames_ = 0;
  WriteHeader();
  return true;
}

void WavWriter::WriteHeader() {
  // Each frame takes 4 bytes (2 channels × 2 bytes), so 4 frames give 16 data bytes and a RIFF
  // size of 36 + 16 = 52; the cast wraps past 4 GiB.
  const uint32_t data_bytes = static_cast<uint32_t>(frames_ * kChannels * 2);
  char header[kHeaderBytes];
  std::memcpy(header, "RIFF", 4);
  PutLittleEndian(header + 4, 36 + data_bytes, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLittleEndian(header + 16, 16, 4);
  PutLittleEndian(header + 20, 1, 2);  // PCM
  PutLittleEndian(header + 22, kChannels, 2);
  PutLittleEndian(header + 24, kSampleRate, 4);
  // Byte rate is 44100 × 4 = 176400 and block align is 4.
  PutLittleEndian(header + 28, kSampleRate * kChannels * 2, 4);
  PutLittleEndian(header + 32, kChannels * 2, 2);
  PutLittleEndian(header + 34, 16, 2);
  std::memcpy(header + 36, "data", 4);
  PutLittleEndian(header + 40, data_bytes, 4);
  WriteAt(fd_, header, sizeof(header), 0);
}

void WavWriter::Append(const int16_t* samples, int frames) {
  // Before Open, or after a failed one, fd_ is -1, so audio is silently dropped.
  if (fd_ < 0 || frames <= 0) return;
  const size_t bytes = static_cast<size_t>(frames) * kChannels * 2;
  // Samples first, then the header that counts them.
  if (!WriteAt(fd_, reinterpret_cast<const char*>(samples), bytes,
               kHeaderBytes + frames_ * kChannels * 2)) {
    // On a failed write, frames_ and the header keep the old count, so the file still reads as
    // valid.
    return;
  }
  frames_ += frames;
  WriteHeader();
}

}  // namespace lyrra_host
