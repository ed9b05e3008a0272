/*
 * Dispatches each audio operation to the RIFF or iSAC half by the stored coding type. Header
 * values are cached in that half's CodecApi fields. Reads go through the CodecApi wrapper, while
 * header and data writes call the codec inside it. An unknown type fails every operation with a
 * logged error.
 */
#include "libs/io/wave_io.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

WaveIO::WaveIO() : WaveIO(PCM16) {}

WaveIO::WaveIO(int coding_type) { SetCodingType(coding_type); }

// The type is stored before it is checked, so an unknown type stays in place and later calls fail
// on it.
bool WaveIO::SetCodingType(int type) {
  coding_type_ = type;
  if (IsRiffCodingType(type)) return riff_.codec.SetCodingType(type);
  if (IsIsacCodingType(type)) return isac_.codec.Init(type);
  LogError("WaveIO:WaveIO: unknown coding type %d", type);
  return false;
}

// Points `count` and `rate` at the chosen half's fields, so the codec fills the cached header
// values directly. The outputs are copied only when the header reads.
bool WaveIO::ReadHeader(FileResource* file, int* num_samples,
                        int* sample_rate) {
  bool ok;
  int32_t* count;
  int32_t* rate;
  if (IsRiffCodingType(coding_type_)) {
    count = &riff_.num_samples;
    rate = &riff_.sample_rate;
    ok = riff_.codec.ReadHeader(file, count, rate);
  } else if (IsIsacCodingType(coding_type_)) {
    count = &isac_.num_samples;
    rate = &isac_.sample_rate;
    ok = isac_.codec.ReadHeader(file, count, rate);
  } else {
    LYRRA_LOG_ERROR("WaveIO:ReadHeader: unknown coding type %d", coding_type_);
    return false;
  }
  if (ok) {
    *num_samples = *count;
    *sample_rate = *rate;
  }
  return ok;
}

// Records rate and count in the CodecApi before writing, so later range reads can use them.
bool WaveIO::WriteHeader(int sample_rate, int num_samples, FileResource* file) {
  if (IsRiffCodingType(coding_type_)) {
    riff_.sample_rate = sample_rate;
    riff_.num_samples = num_samples;
    return riff_.codec.WriteHeader(sample_rate, num_samples, file);
  }
  if (IsIsacCodingType(coding_type_)) {
    isac_.sample_rate = sample_rate;
    isac_.num_samples = num_samples;
    return isac_.codec.WriteHeader(sample_rate, num_samples, file);
  }
  LYRRA_LOG_ERROR("WaveIO:WriteHeader: unknown coding type %d", coding_type_);
  return false;
}

// Updates the cached count even when the rewrite then fails.
bool WaveIO::UpdateHeaderWaveLength(FileResource* file, int num_samples) {
  if (IsRiffCodingType(coding_type_)) {
    riff_.num_samples = num_samples;
    return riff_.codec.UpdateHeaderWaveLength(file, num_samples);
  }
  if (IsIsacCodingType(coding_type_)) {
    isac_.num_samples = num_samples;
    return isac_.codec.UpdateHeaderWaveLength(file, num_samples);
  }
  LYRRA_LOG_ERROR("WaveIO:UpdateHeaderWaveLength: unknown coding type %d",
                  coding_type_);
  return false;
}

bool WaveIO::WriteAudioData(const std::vector<int16_t>& samples,
                            FileResource* file) {
  if (IsRiffCodingType(coding_type_)) {
    return riff_.codec.WriteAudioData(samples, file);
  }
  if (IsIsacCodingType(coding_type_)) {
    return isac_.codec.WriteAudioData(samples, file);
  }
  LYRRA_LOG_ERROR("WaveIO:WriteAudioData: unknown coding type %d",
                  coding_type_);
  return false;
}

bool WaveIO::ReadAllAudioData(int num_bytes, std::vector<int16_t>* samples,
                              FileResource* file) {
  if (IsRiffCodingType(coding_type_)) {
    return riff_.ReadAllAudioData(num_bytes, samples, file);
  }
  if (IsIsacCodingType(coding_type_)) {
    return isac_.ReadAllAudioData(num_bytes, samples, file);
  }
  LogError("WaveIO:ReadAudioData: unknown coding type %d", coding_type_);
  return false;
}

bool WaveIO::ReadAudioData(int first_sample, int num_samples,
                           std::vector<int16_t>* samples, FileResource* file) {
  if (IsRiffCodingType(coding_type_)) {
    return riff_.ReadAudioData(first_sample, num_samples, samples, file);
  }
  if (IsIsacCodingType(coding_type_)) {
    return isac_.ReadAudioData(first_sample, num_samples, samples, file);
  }
  LYRRA_LOG_ERROR("WaveIO:ReadAudioData: unknown coding type %d", coding_type_);
  return false;
}

bool WaveIO::WriteWave(const std::vector<int16_t>& samples, int sample_rate,
                       FileResource* file) {
  // The header takes the vector's size as its sample count. A failed header writes no data.
  if (!WriteHeader(sample_rate, static_cast<int>(samples.size()), file)) {
    return false;
  }
  return WriteAudioData(samples, file);
}

bool WaveIO::ReadWave(FileResource* file, std::vector<int16_t>* samples,
                      int* sample_rate) {
  int n;
  if (!ReadHeader(file, &n, sample_rate)) return false;
  // The vector is resized before the read, so a failed data read leaves it at `n` elements.
  samples->resize(n);
  // A range of no samples would read a whole iSAC stream.
  if (n == 0) return true;
  return ReadAudioData(0, n, samples, file);
}

}  // namespace lyrra
}  // namespace speech
