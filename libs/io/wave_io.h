// WaveIO: reads and writes audio files and coded streams by coding type.
//
// A WaveIO holds one codec of each family, RiffCodec (PCM16, PCM8, ULAW8)
// and IsacCodec (ISAC_18kbps to ISAC_30kbps), and forwards each operation to
// the family of its current coding type. It never owns the FileResource or
// the sample vector it is given. The iSAC codec keeps decoder state and the
// last two decoded frames between reads (see codec_isac.h).
//
// Writing a WAVE file:
//   WaveIO io;                                   // PCM16
//   io.WriteWave(samples, 16000, file);          // header, then the samples
// Reading one back:
//   io.ReadWave(file, &samples, &rate);          // file stays at the data
// Reading a header and a range separately:
//   io.ReadHeader(file, &n, &rate);              // file at the first sample
//   io.ReadAudioData(first, count, &samples, file);
//
// An unknown coding type stays stored; every operation then logs an error and
// fails until SetCodingType is given a known type.

#ifndef LIBS_IO_WAVE_IO_H_
#define LIBS_IO_WAVE_IO_H_

#include <cstdint>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "libs/io/codec_api.h"
#include "libs/io/codec_isac.h"
#include "libs/io/codec_riff.h"
#include "libs/io/coding_type.h"

namespace speech {
namespace lyrra {

class WaveIO {
 public:
  // PCM16.
  WaveIO();
  // The result of SetCodingType is not kept; an unknown type is logged.
  explicit WaveIO(int coding_type);
  WaveIO(const WaveIO&) = delete;
  WaveIO& operator=(const WaveIO&) = delete;

  // Stores the type whatever it is. False, logged, for a type outside 0 to 8.
  // An iSAC type (re)creates the iSAC instances and forgets held frames.
  bool SetCodingType(int type);
  int coding_type() const { return coding_type_; }

  // The header at the file's position: the 44-byte WAVE header or the 14-byte
  // iSAC container header. After ReadHeader the file stands at the data.
  bool ReadHeader(FileResource* file, int* num_samples, int* sample_rate);
  bool WriteHeader(int sample_rate, int num_samples, FileResource* file);
  // Rewrites the header's lengths for `num_samples` (the file is positioned by
  // the RIFF codec; the iSAC codec writes at the file's position).
  bool UpdateHeaderWaveLength(FileResource* file, int num_samples);

  // Appends the coded samples at the file's position.
  bool WriteAudioData(const std::vector<int16_t>& samples, FileResource* file);
  // Reads the whole stream of `num_bytes` bytes at the file's position.
  bool ReadAllAudioData(int num_bytes, std::vector<int16_t>* samples,
                        FileResource* file);
  // Reads `num_samples` samples from `first_sample` of the stream at the
  // file's position. Both reads leave the file where it was.
  bool ReadAudioData(int first_sample, int num_samples,
                     std::vector<int16_t>* samples, FileResource* file);

  // Header and samples at the file's position (its start).
  bool WriteWave(const std::vector<int16_t>& samples, int sample_rate,
                 FileResource* file);
  // Header and all its samples; *samples is left alone when the header fails.
  bool ReadWave(FileResource* file, std::vector<int16_t>* samples,
                int* sample_rate);

 private:
  CodecApi<RiffCodec> riff_;
  CodecApi<IsacCodec> isac_;
  int32_t coding_type_ = PCM16;
};

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_IO_WAVE_IO_H_
