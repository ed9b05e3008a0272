// RiffCodec: mono RIFF/WAVE audio for the coding types PCM16, PCM8 and ULAW8.
//
// The writer puts out a fixed 44-byte header: "RIFF", the RIFF length, "WAVE",
// a 16-byte "fmt " block and "data" with the data length, then the samples,
// 16-bit little-endian for PCM16 and one mu-law byte per sample for ULAW8.
// PCM8 is a known coding type that is neither read nor written.
//
// The reader also takes headers of other tools: an optional "bext" block
// before "fmt ", format blocks longer than 16 bytes, and any blocks between
// "fmt " and "data" (passed over by searching the bytes "data"). Only mono
// files are accepted. Counts read from the file are checked against the
// bytes the file holds, so a header never asks for more than is there.
//
// RiffCodec is reached through WaveIO (libs/io/wave_io.h), which also seeks
// back after reads; its messages name WaveIO.

#ifndef LIBS_IO_CODEC_RIFF_H_
#define LIBS_IO_CODEC_RIFF_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class RiffCodec {
 public:
  // Size of the header WriteHeader writes; the data follow it.
  static constexpr int kHeaderBytes = 44;

  RiffCodec() = default;

  // Takes PCM16, PCM8 or ULAW8; false for any other type, which leaves the
  // stored type as it was.
  bool SetCodingType(int type);
  int coding_type() const { return coding_type_; }

  // Writes the 44-byte header for `num_samples` samples at `sample_rate` at
  // the file's position. PCM16 (and PCM8) files get a 16-bit linear PCM
  // header, ULAW8 files a mu-law header (format tag 7, 8 bits per sample,
  // one byte per sample). False, without a message, when a write fails.
  bool WriteHeader(int sample_rate, int num_samples, FileResource* file);

  // Rewrites the RIFF length (byte 4) and the data length (byte 40) for
  // `num_samples` samples; leaves the file after byte 43.
  bool UpdateHeaderWaveLength(FileResource* file, int num_samples);

  // Reads a header from the file's position and leaves the file at the first
  // data byte. The sample count follows the header's bits per sample: one
  // byte per sample for 8-bit files, two otherwise (so mu-law files written
  // with a 16-bit header and half as many data bytes still read). Fails,
  // with one logged error, on a malformed header, a multi-channel file, or
  // counts the file's remaining bytes cannot hold for the coding type.
  // The outputs are set only on success.
  bool ReadHeader(FileResource* file, int* num_samples, int* sample_rate);

  // Writes the samples at the file's position (PCM16 as 16-bit values, ULAW8
  // as mu-law bytes). No samples: true. PCM8: false with an error.
  bool WriteAudioData(const std::vector<int16_t>& samples, FileResource* file);

  // Reads samples first_sample .. first_sample + num_samples - 1 of the data
  // part that starts at the file's position into `samples`, which is resized
  // to num_samples (zeros where nothing could be read).
  bool ReadSamples(int first_sample, int num_samples,
                   std::vector<int16_t>* samples, FileResource* file);

  // Reads the whole data part of `num_bytes` bytes: num_bytes / 2 samples for
  // PCM16, num_bytes samples for ULAW8 (and PCM8, which fails).
  bool ReadAudioData(int num_bytes, std::vector<int16_t>* samples,
                     FileResource* file);

 private:
  int32_t coding_type_ = 0;
};

// Reads four bytes into *tag; false for a null tag or a short read.
bool ReadFourCC(FileResource* file, std::string* tag);
// Reads four bytes and compares them with the four characters of `expected`.
bool ExpectFourCC(FileResource* file, const char* expected);

// G.711 mu-law at 14-bit scale: magnitudes are clipped to 8159, so every
// sample of 8159 or more codes as 0x80 and of -8159 or less as 0x00.
uint8_t LinearToUlaw(int16_t sample);
// The 14-bit value of a mu-law byte, -8031 to 8031.
int16_t UlawToLinear(uint8_t code);

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_IO_CODEC_RIFF_H_
