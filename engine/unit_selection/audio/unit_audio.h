// UnitAudio: the working record of one selected unit during waveform
// generation: its recorded samples with context on both sides, its pitch
// marks and voicing, the positions of its first, middle and last pitch
// periods, and what the waveform generator adds to it.
//
// Filling a unit:
//   UnitAudio unit;
//   if (!BindUnitAudioFeatures(&unit, item_features, path_key)) return;
//   unit.extra_samples_start.resize(160);    // context wanted, optional
//   unit.extra_samples_end.resize(160);
//   collection->ReadUnitAudio(&unit, &wave_io);
//
// Positions are sample indices; all but wave_start count from wave_start,
// the pitch mark before the unit's first one, where `samples` begins.

#ifndef ENGINE_UNIT_SELECTION_AUDIO_UNIT_AUDIO_H_
#define ENGINE_UNIT_SELECTION_AUDIO_UNIT_AUDIO_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/common/core/tree_map.h"
#include "engine/unit_selection/audio/time_warper.h"

namespace speech {
namespace lyrra {

class AudioCollection;

struct UnitAudio {
  UnitAudio() = default;
  // A deep copy; the feature maps and the collection are shared, the time
  // warper is copied.
  UnitAudio(const UnitAudio& other);
  UnitAudio& operator=(const UnitAudio&) = delete;

  // A copy owned by the caller.
  std::unique_ptr<UnitAudio> Clone() const;

  // Empties the samples, both contexts, the pitch marks and the voicing and
  // drops the time warper; the positions stay.
  void Clear();

  // Every field at info level.
  void Print() const;

  // Whether the unit keeps its invariants; logs the first failed condition.
  bool IsValid() const;

  float sampling_rate = 0;  // set by the waveform generator after the read
  int32_t wave_start = 0;   // absolute, in the recording
  int32_t first_frame_centre = 0;
  int32_t mid_frame_centre = 0;
  int32_t last_frame_centre = 0;
  int32_t last_frame_end = 0;  // the unit's last sample
  int32_t unit_duration = 0;   // last_frame_end - first_frame_centre
  // The specification item's features and the selected unit's, which hold
  // its location ("filename_id", "start_pm", "num_pm_to_mid",
  // "num_pm_to_end"). Not owned.
  TreeMap* item_features = nullptr;
  TreeMap* unit_features = nullptr;
  std::vector<int16_t> samples;  // relative positions 0 to last_frame_end
  // Context just before wave_start and just after the last sample. Their
  // sizes before a read are the numbers of samples wanted.
  std::vector<int16_t> extra_samples_start;
  std::vector<int16_t> extra_samples_end;
  // first_frame_centre to last_frame_centre, ascending.
  std::vector<int32_t> pitchmarks;
  const AudioCollection* source_collection = nullptr;  // not owned
  BitVector voicing;  // one bit per pitch mark, set when voiced
  std::unique_ptr<TimeWarper> time_warper;
  // Edge spectra of the joint smoothing and their energies.
  std::vector<float> left_envelope;
  float left_energy = 0;
  std::vector<float> right_envelope;
  float right_energy = 0;
};

// Sets the unit's item_features to `features` and its unit_features to the
// map stored there under `key`, or to `features` itself for an empty key.
// False, with "Feature '%s' not defined!" at error level, when the key is
// missing or holds no map: a search may leave an item without a path.
bool BindUnitAudioFeatures(UnitAudio* unit, TreeMap* features,
                           const std::string& key);

namespace sigmod {

// Whether `value` occurs in `values`.
bool Exists(const std::vector<int32_t>& values, int32_t value);

}  // namespace sigmod
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_AUDIO_UNIT_AUDIO_H_
