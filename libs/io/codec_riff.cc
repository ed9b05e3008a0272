/*
 * Reads and writes mono RIFF/WAVE audio for the coding type RiffCodec holds, and that type fixes
 * bytes per sample everywhere: one for ULAW8, two otherwise. WriteHeader and WriteAudioData
 * produce a file, and UpdateHeaderWaveLength later patches its two length fields. ReadHeader
 * checks a header and stops at the first data byte, where ReadSamples and ReadAudioData start
 * counting. The mu-law helpers at the end convert between linear samples and one-byte codes.
 */
#include "libs/io/codec_riff.h"

#include <cstring>

#include "engine/common/core/logger.h"
#include "libs/io/coding_type.h"
#include "libs/io/io_utils.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int16_t kFormatPcm = 1;
constexpr int16_t kFormatUlaw = 7;

bool WriteTag(FileResource* file, const char* tag) {
  return file->Write(tag, 1, 4) == 4;
}

// Bytes between the current position and the end; ReadHeader compares lengths taken from the file
// against this before skipping or accepting them.
int64_t BytesLeft(FileResource* file) { return file->Size() - file->Tell(); }

// Skips `count` bytes that the file must hold.
bool SkipBytes(FileResource* file, int64_t count) {
  // The count is checked before seeking, so a corrupt length fails here rather than moving past
  // the end; Seek(1, n) moves forward from the current position.
  return count >= 0 && count <= BytesLeft(file) && file->Seek(1, count);
}

}  // namespace

bool RiffCodec::SetCodingType(int type) {
  if (!IsRiffCodingType(type)) return false;
  coding_type_ = type;
  return true;
}

bool RiffCodec::WriteHeader(int sample_rate, int num_samples,
                            FileResource* file) {
  const bool ulaw = coding_type_ == ULAW8;
  const int32_t bytes_per_sample = ulaw ? 1 : 2;
  const int32_t data_bytes = bytes_per_sample * num_samples;
  // && stops at the first failed write, leaving a partial header. PCM16 at 22050 Hz with 7 samples
  // gives 14 data bytes, a RIFF length of 36 + 14 = 50 and a byte rate of 44100.
  return WriteTag(file, "RIFF") && WriteValue<int32_t>(file, 36 + data_bytes) &&
         file->Write("WAVEfmt ", 1, 8) == 8 && WriteValue<int32_t>(file, 16) &&
         WriteValue<int16_t>(file, ulaw ? kFormatUlaw : kFormatPcm) &&
         WriteValue<int16_t>(file, 1) &&
         WriteValue<int32_t>(file, sample_rate) &&
         WriteValue<int32_t>(file, bytes_per_sample * sample_rate) &&
         WriteValue<int16_t>(file, bytes_per_sample) &&
         WriteValue<int16_t>(file, 8 * bytes_per_sample) &&
         WriteTag(file, "data") && WriteValue<int32_t>(file, data_bytes);
}

bool RiffCodec::UpdateHeaderWaveLength(FileResource* file, int num_samples) {
  const int32_t data_bytes = (coding_type_ == ULAW8 ? 1 : 2) * num_samples;
  // Seek(0, n) goes to byte n; bytes 4 and 40 hold the two lengths only in the 44-byte layout
  // WriteHeader writes. Example: 1000 PCM16 samples store 2036 and 2000.
  file->Seek(0, 4);
  if (!WriteValue<int32_t>(file, 36 + data_bytes)) return false;
  file->Seek(0, 40);
  return WriteValue<int32_t>(file, data_bytes);
}

bool RiffCodec::ReadHeader(FileResource* file, int* num_samples,
                           int* sample_rate) {
  if (!ExpectFourCC(file, "RIFF")) {
    LYRRA_LOG_ERROR("Invalid file: Expected \"RIFF\" in header");
    return false;
  }
  int32_t riff_length;
  if (!ReadValue(file, &riff_length)) {
    LYRRA_LOG_ERROR("Failed to read file length");
    return false;
  }
  if (!ExpectFourCC(file, "WAVE")) {
    LYRRA_LOG_ERROR("Invalid file: Expected \"WAVE\" in header");
    return false;
  }
  std::string tag;
  if (!ReadFourCC(file, &tag)) {
    LYRRA_LOG_ERROR("Invalid file: Missing RIFF type header");
    return false;
  }
  if (tag != "fmt " && tag != "bext") {
    LYRRA_LOG_ERROR("Invalid file: RIFF type must be fmt or bext");
    return false;
  }
  if (tag == "bext") {
    uint32_t bext_length;
    // The unsigned length reaches SkipBytes non-negative, so only its size against the bytes left
    // can fail.
    if (!ReadValue(file, &bext_length) || !SkipBytes(file, bext_length)) {
      LYRRA_LOG_ERROR("Invalid file: bext block longer than the file");
      return false;
    }
    if (!ExpectFourCC(file, "fmt ")) {
      LYRRA_LOG_ERROR("Invalid file: fmt subtype not found in bext header");
      return false;
    }
  }
  uint32_t format_length;
  if (!ReadValue(file, &format_length)) {
    LYRRA_LOG_ERROR("failed to skip file length");
    return false;
  }
  if (format_length < 16) {
    LYRRA_LOG_ERROR("Invalid of the wave format buffer");
    return false;
  }
  int16_t format_tag;
  int16_t channels;
  if (!ReadValue(file, &format_tag) || !ReadValue(file, &channels)) {
    LYRRA_LOG_ERROR("Failed to read number of channels");
    return false;
  }
  if (channels != 1) {
    LYRRA_LOG_ERROR("Attempt to load multi channel audio");
    return false;
  }
  int32_t rate;
  if (!ReadValue(file, &rate)) {
    LYRRA_LOG_ERROR("Failed to read sample rate");
    return false;
  }
  int32_t byte_rate;
  int16_t frame_bytes;
  int16_t bits_per_sample;
  if (!ReadValue(file, &byte_rate) || !ReadValue(file, &frame_bytes) ||
      !ReadValue(file, &bits_per_sample) ||
      !SkipBytes(file, format_length - 16)) {
    LYRRA_LOG_ERROR("Invalid file: format block longer than the file");
    return false;
  }
  // Searches the bytes "data"; a mismatching byte is not looked at again.
  bool found = false;
  // This search passes over blocks such as LIST between fmt and data, and can also stop at "data"
  // inside their payload. In "ddata" the second 'd' fails the 'a' test and scanning resumes at
  // 'a', so that tag is missed.
  while (!found) {
    int c = file->GetChar();
    if (c < 0) break;
    if (c != 'd') continue;
    found = file->GetChar() == 'a' && file->GetChar() == 't' &&
            file->GetChar() == 'a';
  }
  if (!found) {
    LYRRA_LOG_ERROR("Unexpected end of file: no data");
    return false;
  }
  uint32_t data_length;
  if (!ReadValue(file, &data_length)) {
    LYRRA_LOG_ERROR("Failed to read number of bytes");
    return false;
  }
  // The count follows the header's bits per sample, not the coding type: a 16-bit header with data
  // length 6 gives 3 samples, and a ULAW8 codec needs only 3 bytes for them.
  const int64_t samples = bits_per_sample == 8 ? data_length : data_length / 2;
  const int64_t needed = coding_type_ == PCM16 ? 2 * samples : samples;
  // Example: length 0xFFFFFFFF with 16 bits gives 2147483647 samples, not above INT32_MAX, but the
  // 4294967294 bytes PCM16 needs exceed what remains.
  if (samples > INT32_MAX || needed > BytesLeft(file)) {
    LYRRA_LOG_ERROR(
        "Invalid file: %lld samples of data, only %lld bytes left",
        static_cast<long long>(samples),
        static_cast<long long>(BytesLeft(file)));
    return false;
  }
  *sample_rate = rate;
  *num_samples = static_cast<int>(samples);
  return true;
}

bool RiffCodec::WriteAudioData(const std::vector<int16_t>& samples,
                               FileResource* file) {
  if (samples.empty()) return true;
  const int64_t count = samples.size();
  switch (coding_type_) {
    case PCM16: {
      const int64_t written = file->Write(samples.data(), 2, count);
      if (written != count) {
        LYRRA_LOG_ERROR(
            "WaveIO::WriteAudioData: Failed to write audio data: Expected to "
            "write %lld samples, only managed %lld",
            static_cast<long long>(count), static_cast<long long>(written));
        return false;
      }
      return true;
    }
    case ULAW8: {
      std::vector<uint8_t> codes(samples.size());
      for (size_t i = 0; i < samples.size(); ++i) {
        codes[i] = LinearToUlaw(samples[i]);
      }
      const int64_t written = file->Write(codes.data(), 1, count);
      if (written != count) {
        LYRRA_LOG_ERROR(
            "WaveIO::WriteAudioData: Failed to write ulaw8 audio data: wrote "
            "%lld samples, expected %lld",
            static_cast<long long>(written), static_cast<long long>(count));
        return false;
      }
      return true;
    }
    default:
      // Refused rather than ending the process: a tool asking for PCM8 output
      // is a caller's mistake the caller can report.
      LYRRA_LOG_ERROR("WaveIO::WriteAudioData: Unsupported coding type");
      return false;
  }
}

bool RiffCodec::ReadSamples(int first_sample, int num_samples,
                            std::vector<int16_t>* samples, FileResource* file) {
  if (first_sample < 0 || num_samples < 0) {
    LYRRA_LOG_ERROR("WaveIO::ReadSamples: invalid range %d, %d", first_sample,
                    num_samples);
    return false;
  }
  // resize zero-fills new elements, so entries past a short read stay 0; zero samples succeed
  // without reading.
  samples->resize(num_samples);
  if (num_samples == 0) return true;
  bool seeked;
  int64_t read;
  if (coding_type_ == PCM16) {
    // Offsets count from the current position, normally the first data byte after ReadHeader;
    // widening before doubling keeps large indexes from overflowing int.
    seeked = file->Seek(1, 2 * static_cast<int64_t>(first_sample));
    read = file->Read(samples->data(), 2, num_samples);
  } else if (coding_type_ == ULAW8) {
    seeked = file->Seek(1, first_sample);
    std::vector<uint8_t> codes(num_samples);
    read = file->Read(codes.data(), 1, num_samples);
    for (int64_t i = 0; i < read; ++i) {
      (*samples)[i] = UlawToLinear(codes[i]);
    }
  } else {
    LYRRA_LOG_ERROR("WaveIO::ReadSamples: Unsupported coding type (%d)",
                    coding_type_);
    return false;
  }
  if (read < num_samples) {
    LYRRA_LOG_ERROR("WaveIO::ReadSamples: only %lld out of %d values read",
                    static_cast<long long>(read), num_samples);
    return false;
  }
  return seeked;
}

bool RiffCodec::ReadAudioData(int num_bytes, std::vector<int16_t>* samples,
                              FileResource* file) {
  switch (coding_type_) {
    case PCM16:
      // An odd count drops its last byte, so 7 bytes read 3 samples; PCM8 below reaches
      // ReadSamples only to fail there.
      return ReadSamples(0, num_bytes / 2, samples, file);
    case PCM8:
    case ULAW8:
      return ReadSamples(0, num_bytes, samples, file);
    default:
      return false;
  }
}

bool ReadFourCC(FileResource* file, std::string* tag) {
  if (tag == nullptr) return false;
  char bytes[4];
  if (file->Read(bytes, 1, 4) != 4) return false;
  tag->assign(bytes, 4);
  return true;
}

bool ExpectFourCC(FileResource* file, const char* expected) {
  std::string tag;
  return ReadFourCC(file, &tag) && std::memcmp(tag.data(), expected, 4) == 0;
}

uint8_t LinearToUlaw(int16_t sample) {
  // Works in int so that negating -32768 fits; mask 0xFF marks positive samples and 0x7F negative
  // ones, and the final XOR inverts the code bits and sets bit 7 only for positives.
  int magnitude = sample;
  int mask = 0xFF;
  if (magnitude < 0) {
    magnitude = -magnitude;
    mask = 0x7F;
  }
  if (magnitude > 8159) magnitude = 8159;
  magnitude += 33;
  int segment = 0;
  while (segment < 8 && (1 << (segment + 6)) - 1 < magnitude) ++segment;
  // Only 8192, from a clipped sample, runs past segment 7; it gets the same code as 8191, which is
  // segment 7 with mantissa 15.
  if (segment == 8) return static_cast<uint8_t>(0x7F ^ mask);
  // The mantissa is the four bits below the leading bit: 133 >> 3 is 16, whose low bits are 0, so
  // the code is 0x20 ^ 0xFF = 0xDF.
  return static_cast<uint8_t>(
      ((segment << 4) | ((magnitude >> (segment + 1)) & 0x0F)) ^ mask);
}

int16_t UlawToLinear(uint8_t code) {
  // Codes are stored inverted; after flipping, bit 7 is the sign, bits 4-6 the segment and bits
  // 0-3 the mantissa.
  const int v = ~code & 0xFF;
  // Rebuilds a 16-bit-scale value with the bias 132 (4 x 33) still added: 0xDF flips to 0x20, so t
  // = 132 << 2 = 528.
  const int t = (((v & 0x0F) << 3) + 132) << ((v & 0x70) >> 4);
  const int value = (v & 0x80) ? 132 - t : t - 132;
  // Removing the bias and dividing by 4 returns to the 14-bit scale: 528 gives 396, then 99, so
  // sample 100 comes back as 99.
  return static_cast<int16_t>(value >> 2);
}

}  // namespace lyrra
}  // namespace speech
