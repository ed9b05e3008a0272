// CodecApi: a codec of one family with the reads that leave the file where
// they found it.
//
// After ReadAllAudioData or ReadAudioData the file stands where it stood
// before, normally at the start of the audio data, so the next read
// addresses the same stream again. A failed seek back fails the read,
// although the samples were delivered.

#ifndef LIBS_IO_CODEC_API_H_
#define LIBS_IO_CODEC_API_H_

#include <cstdint>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"
#include "libs/io/codec_isac.h"
#include "libs/io/codec_riff.h"

namespace speech {
namespace lyrra {

// The family's whole-stream and range reads.
inline bool ReadWholeStream(RiffCodec* codec, int num_bytes,
                            std::vector<int16_t>* samples, FileResource* file) {
  return codec->ReadAudioData(num_bytes, samples, file);
}
inline bool ReadWholeStream(IsacCodec* codec, int num_bytes,
                            std::vector<int16_t>* samples, FileResource* file) {
  return codec->ReadAudioData(0, -1, num_bytes, samples, file);
}
inline bool ReadSampleRange(RiffCodec* codec, int first_sample,
                            int num_samples, std::vector<int16_t>* samples,
                            FileResource* file) {
  return codec->ReadSamples(first_sample, num_samples, samples, file);
}
inline bool ReadSampleRange(IsacCodec* codec, int first_sample,
                            int num_samples, std::vector<int16_t>* samples,
                            FileResource* file) {
  return codec->ReadAudioData(first_sample, num_samples, -1, samples, file);
}

template <typename Codec>
class CodecApi {
 public:
  CodecApi() = default;

  // Reads the whole coded stream of `num_bytes` bytes at the file's position.
  bool ReadAllAudioData(int num_bytes, std::vector<int16_t>* samples,
                        FileResource* file) {
    const int64_t start = file->Tell();
    const bool ok = ReadWholeStream(&codec, num_bytes, samples, file);
    return SeekBack(file, start) && ok;
  }

  // Reads `num_samples` samples from `first_sample` of the stream at the
  // file's position. A null `samples` fails without touching the file.
  bool ReadAudioData(int first_sample, int num_samples,
                     std::vector<int16_t>* samples, FileResource* file) {
    if (samples == nullptr) {
      LYRRA_LOG_WARNING("CodecApi::ReadAudioData: empty pointer was given");
      return false;
    }
    const int64_t start = file->Tell();
    const bool ok =
        ReadSampleRange(&codec, first_sample, num_samples, samples, file);
    return SeekBack(file, start) && ok;
  }

  // Of the last header read or written, or the last UpdateHeaderWaveLength.
  int32_t num_samples = 0;
  int32_t sample_rate = 0;
  Codec codec;

 private:
  static bool SeekBack(FileResource* file, int64_t start) {
    if (file->Seek(0, start)) return true;
    LYRRA_LOG_ERROR(
        "CodecApi::ReadAudioData: error seeking the beginning of the audio "
        "container");
    return false;
  }
};

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_IO_CODEC_API_H_
