// FileCollectionResource: where a unit-selection voice's recorded units come
// from: entries (recordings) by id, each with its waveform, its pitch marks
// and one voicing label per mark.
//
// Entry ids are those of the voice's unit records. Every read is given an
// id and refuses one outside the entries, logging "Invalid filename id: %d".

#ifndef ENGINE_UNIT_SELECTION_AUDIO_FILE_COLLECTION_RESOURCE_H_
#define ENGINE_UNIT_SELECTION_AUDIO_FILE_COLLECTION_RESOURCE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/wave_data.h"
#include "engine/ling_arch/track.h"
#include "engine/unit_selection/audio/unit_audio.h"
#include "libs/io/wave_io.h"

namespace speech {
namespace lyrra {

class FileCollectionResource {
 public:
  virtual ~FileCollectionResource() = default;

  // The first entry of that name; -1 when none is.
  virtual int FindEntry(const std::string& name) const = 0;
  virtual std::string GetEntryName(uint16_t id) const = 0;
  virtual int GetNumEntries() const = 0;
  virtual int GetSamplingRate() const = 0;

  // `count` samples of the entry from sample `first`, decoded through
  // `wave_io`, which is switched to the entry's coding when it has another
  // one and otherwise keeps its decoding state. A range outside the
  // recording fails.
  virtual bool ReadWaveSamples(int id, int first, int count,
                               std::vector<int16_t>* samples,
                               WaveIO* wave_io) const = 0;
  // `count` pitch marks or voicing labels from number `first`; a range
  // outside the entry's marks fails.
  virtual bool ReadPitchmarks(int id, int first, int count,
                              int32_t* marks) const = 0;
  virtual bool ReadVoicedUnvoicedLabels(int id, int first, int count,
                                        uint8_t* labels) const = 0;
  // The unit's header: wave_start and the frame positions from the marks
  // start_pm - 1 to start_pm + num_pm_to_end (the middle one at
  // start_pm - 1 + num_pm_to_mid when `has_mid`), unit_duration, and the
  // sample vector sized to the unit. A start_pm below 1 is taken as 1, with
  // a warning. Fails for marks outside the entry's and for a unit whose
  // samples are not in the recording.
  virtual bool ReadUnitAudioParam(int id, int start_pm, int num_pm_to_mid,
                                  int num_pm_to_end, bool has_mid,
                                  UnitAudio* unit) const = 0;

  // The entry's whole waveform, its marks as a track, and one mark; null,
  // null and 0 when they cannot be read.
  virtual std::unique_ptr<WaveData> GetWave(int id) const = 0;
  virtual std::unique_ptr<Track> GetTrack(int id) const = 0;
  virtual int32_t ReadPitchmark(int id, int k) const = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_AUDIO_FILE_COLLECTION_RESOURCE_H_
