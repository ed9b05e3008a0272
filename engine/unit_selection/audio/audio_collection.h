// AudioCollection: turns a selected unit's location into its audio.
//
// A unit is located by four integer features of its unit_features map:
// "filename_id" (the entry), "start_pm" (its first pitch mark s),
// "num_pm_to_mid" (optional: its middle mark is s - 1 + m) and
// "num_pm_to_end" (its mark count e). It spans the entry's samples from
// mark s - 1 to mark s + e; its marks are s to s + e - 1.
//
//   std::unique_ptr<AudioCollection> collection =
//       CreateCompositeAudioCollection(&composite_audio);
//   WaveIO wave_io;                       // one for all units of a run
//   for (UnitAudio* unit : units) collection->ReadUnitAudio(unit, &wave_io);
//
// Passing the same WaveIO for every unit keeps its codec and decoding
// state from one unit to the next.

#ifndef ENGINE_UNIT_SELECTION_AUDIO_AUDIO_COLLECTION_H_
#define ENGINE_UNIT_SELECTION_AUDIO_AUDIO_COLLECTION_H_

#include <memory>

#include "engine/unit_selection/audio/composite_audio.h"
#include "engine/unit_selection/audio/file_collection_resource.h"
#include "engine/unit_selection/audio/unit_audio.h"
#include "libs/io/wave_io.h"

namespace speech {
namespace lyrra {

class AudioCollection {
 public:
  // The reads need a file collection.
  AudioCollection() = default;
  explicit AudioCollection(std::unique_ptr<FileCollectionResource> files);
  AudioCollection(const AudioCollection&) = delete;
  AudioCollection& operator=(const AudioCollection&) = delete;
  virtual ~AudioCollection() = default;

  const FileCollectionResource* file_collection() const {
    return file_collection_.get();
  }
  int GetSamplingRate() const { return file_collection_->GetSamplingRate(); }

  // Fills the unit's samples, as much context as its context vectors hold
  // (none before a unit that starts too early; none at all when the context
  // runs out of the recording), its pitch marks (relative, like its frame
  // positions) and voicing. False, logged, when a location feature is
  // missing or a read fails; the unit is then partly filled.
  bool ReadUnitAudio(UnitAudio* unit, WaveIO* wave_io) const;
  // The unit's header only: wave_start, the frame positions and
  // unit_duration, with its sample vector sized.
  bool ReadUnitAudioInfo(UnitAudio* unit) const;

  bool ReadSamplesAndPitchmarks(int filename_id, int start_pm,
                                int num_pm_to_mid, int num_pm_to_end,
                                bool has_mid, UnitAudio* unit,
                                WaveIO* wave_io) const;
  // The samples of a unit whose header has been read, with its context.
  bool ReadSamples(int filename_id, UnitAudio* unit, WaveIO* wave_io) const;

 private:
  std::unique_ptr<FileCollectionResource> file_collection_;
};

// A collection over the composite audio, which must outlive it.
std::unique_ptr<AudioCollection> CreateCompositeAudioCollection(
    const CompositeAudio* audio);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_AUDIO_AUDIO_COLLECTION_H_
