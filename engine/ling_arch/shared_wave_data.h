// SharedWaveData: a handle to audio (WaveData) that either owns its wave or
// borrows one owned elsewhere, copying it before the first change (copy on
// write).
//
// Readers use wave() directly. Mutable and MakeWritable give the handle its
// own copy when it borrows; ApplyGain and Load change the wave the handle
// points to, owned or borrowed. A borrowed wave must outlive the handle.
// After Reset the handle holds no wave until Borrow or SetCopy; the other
// operations then do nothing (Save and Load fail).

#ifndef ENGINE_LING_ARCH_SHARED_WAVE_DATA_H_
#define ENGINE_LING_ARCH_SHARED_WAVE_DATA_H_

#include <cstdint>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/wave_data.h"

namespace speech {
namespace lyrra {

// Multiplies each sample by `gain`, truncating toward zero and saturating
// at 32766 and -32767; true when no sample saturated.
bool ScaleSamples(float gain, int16_t* samples, int count);

class SharedWaveData {
 public:
  // Owns a new, empty wave (16000 Hz).
  SharedWaveData();
  // Borrows `wave`.
  explicit SharedWaveData(WaveData* wave) : wave_(wave), owns_(false) {}
  SharedWaveData(const SharedWaveData&) = delete;
  SharedWaveData& operator=(const SharedWaveData&) = delete;
  ~SharedWaveData() { Reset(); }

  WaveData* wave() const { return wave_; }
  bool owns() const { return owns_; }

  // Lets go of the wave (deleting an owned one); no wave, owns true.
  void Reset();
  // Lets go of the wave, then borrows `wave`.
  void Borrow(WaveData* wave);
  // Lets go of the wave, then owns a copy of `wave`.
  void SetCopy(const WaveData& wave);
  // Copy on write, then `num_samples` samples (cut, or extended with 0).
  // `flag` has no effect; callers pass either value.
  void Mutable(int num_samples, bool flag);
  // Copy on write, then every sample 0 (count and rate kept).
  void MakeWritable();
  // ScaleSamples over the whole wave.
  bool ApplyGain(float gain);

  // The wave as a 16-bit mono RIFF/WAVE file.
  bool Save(FileResource* file) const;
  // Reads a RIFF/WAVE file into the wave; the header's rate is kept even
  // when the samples then fail to read.
  bool Load(FileResource* file);

 private:
  // Gives the handle its own copy of a borrowed wave.
  void CopyOnWrite();

  WaveData* wave_;
  bool owns_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_SHARED_WAVE_DATA_H_
