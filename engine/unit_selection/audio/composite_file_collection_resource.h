// CompositeFileCollectionResource: the file collection of a voice whose
// recordings are the entries of one composite audio file.
//
// The reads of samples, marks, labels and unit headers work on a clone of
// the composite audio's file, so the shared file's position is untouched.
// Without a composite audio the collection has no entries, a rate of
// 22050 Hz, and every read fails.

#ifndef ENGINE_UNIT_SELECTION_AUDIO_COMPOSITE_FILE_COLLECTION_RESOURCE_H_
#define ENGINE_UNIT_SELECTION_AUDIO_COMPOSITE_FILE_COLLECTION_RESOURCE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/unit_selection/audio/composite_audio.h"
#include "engine/unit_selection/audio/file_collection_resource.h"

namespace speech {
namespace lyrra {

class CompositeFileCollectionResource : public FileCollectionResource {
 public:
  CompositeFileCollectionResource() = default;
  // The composite audio is not owned and must outlive the collection.
  explicit CompositeFileCollectionResource(const CompositeAudio* audio);

  // Replaces the wrapped reader (null for none) and finds how many samples
  // each of its entries' waveforms holds.
  void SetCompositeAudio(const CompositeAudio* audio);

  int FindEntry(const std::string& name) const override;
  std::string GetEntryName(uint16_t id) const override;
  int GetNumEntries() const override;
  int GetSamplingRate() const override;
  bool ReadWaveSamples(int id, int first, int count,
                       std::vector<int16_t>* samples,
                       WaveIO* wave_io) const override;
  bool ReadPitchmarks(int id, int first, int count,
                      int32_t* marks) const override;
  bool ReadVoicedUnvoicedLabels(int id, int first, int count,
                                uint8_t* labels) const override;
  bool ReadUnitAudioParam(int id, int start_pm, int num_pm_to_mid,
                          int num_pm_to_end, bool has_mid,
                          UnitAudio* unit) const override;
  std::unique_ptr<WaveData> GetWave(int id) const override;
  std::unique_ptr<Track> GetTrack(int id) const override;
  int32_t ReadPitchmark(int id, int k) const override;

  // The composite audio's checksum word; 0 without one.
  virtual uint32_t GetChecksum() const;

 private:
  // False, logged, without a composite audio or for an id outside it.
  bool CheckId(int id) const;
  int NumMarks(int id) const;
  // False, logged as `operation`, unless marks (or labels) `first` to
  // `first + count - 1` are the entry's.
  bool CheckMarkRange(int id, int64_t first, int64_t count,
                      const char* operation) const;
  // A clone of the file at `offset`; null when that fails.
  std::unique_ptr<FileResource> FileAt(int64_t offset) const;

  const CompositeAudio* composite_audio_ = nullptr;
  // Per entry, the samples its coded waveform holds.
  std::vector<int64_t> num_samples_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_AUDIO_COMPOSITE_FILE_COLLECTION_RESOURCE_H_
