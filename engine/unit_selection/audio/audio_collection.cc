/*
 * Turns a selected unit's location features into its audio through a file collection resource that
 * the collection owns. The four location integers are pulled from the unit's feature map first.
 * ReadUnitAudioInfo then stops after the resource's header read. ReadUnitAudio goes on through
 * ReadSamplesAndPitchmarks, which reads the header, then the samples with their context, then the
 * pitch marks, then the voicing, in that order. The header must come first, since it sets
 * wave_start, last_frame_end and the sample count that the later reads and checks rely on; each
 * step logs and returns false on failure.
 */
#include "engine/unit_selection/audio/audio_collection.h"

#include <algorithm>
#include <vector>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/unit_selection/audio/composite_file_collection_resource.h"

namespace speech {
namespace lyrra {
namespace {

// The location features of one unit; num_pm_to_mid stays 0 when has_mid is false, and has_mid is
// passed along with it to the resource's reads.
struct UnitLocation {
  int filename_id = 0;
  int start_pm = 0;
  int num_pm_to_mid = 0;
  int num_pm_to_end = 0;
  bool has_mid = false;
};

// The integer feature `name` of the map into *value. A missing one (or one
// that is not an integer) fails, logged, instead of ending the process: a
// search may leave an item without a unit.
bool ReadLocationFeature(const TreeMap* features, const char* name,
                         int* value) {
  const Val* found = features == nullptr ? nullptr : FindValue(*features, name);
  if (found == nullptr || found->type() != Val::INT) {
    LYRRA_LOG_ERROR("Feature '%s' not defined!", name);
    return false;
  }
  *value = static_cast<int>(found->GetInt());
  return true;
}

// Reads the optional middle mark first, then num_pm_to_end, start_pm and filename_id. The && chain
// stops at the first failure, so one call logs at most one bad feature. A num_pm_to_mid that is
// present but not an integer fails, while an absent one only leaves has_mid false. A null map
// counts as all absent, so the first failure is then num_pm_to_end.
bool ReadUnitLocation(const TreeMap* features, UnitLocation* location) {
  const Val* mid =
      features == nullptr ? nullptr : FindValue(*features, "num_pm_to_mid");
  location->has_mid = mid != nullptr;
  if (location->has_mid &&
      !ReadLocationFeature(features, "num_pm_to_mid",
                           &location->num_pm_to_mid)) {
    return false;
  }
  return ReadLocationFeature(features, "num_pm_to_end",
                             &location->num_pm_to_end) &&
         ReadLocationFeature(features, "start_pm", &location->start_pm) &&
         ReadLocationFeature(features, "filename_id", &location->filename_id);
}

// Whether the unit's absolute pitch marks lie among its samples, as the
// marks from a file need not.
bool MarksWithinUnit(const UnitAudio& unit) {
  // Summed in 64 bits so a wave_start near the int32 limit cannot wrap; the bound is inclusive
  // because last_frame_end is the offset of the unit's last sample.
  const int64_t end = int64_t{unit.wave_start} + unit.last_frame_end;
  for (int32_t mark : unit.pitchmarks) {
    if (mark < unit.wave_start || mark > end) return false;
  }
  return true;
}

}  // namespace

AudioCollection::AudioCollection(std::unique_ptr<FileCollectionResource> files)
    : file_collection_(std::move(files)) {}

bool AudioCollection::ReadUnitAudio(UnitAudio* unit, WaveIO* wave_io) const {
  UnitLocation location;
  // The location is read before the unit is touched, so a missing feature leaves the unit
  // unchanged.
  if (!ReadUnitLocation(unit->unit_features, &location)) return false;
  return ReadSamplesAndPitchmarks(
      location.filename_id, location.start_pm, location.num_pm_to_mid,
      location.num_pm_to_end, location.has_mid, unit, wave_io);
}

bool AudioCollection::ReadUnitAudioInfo(UnitAudio* unit) const {
  UnitLocation location;
  if (!ReadUnitLocation(unit->unit_features, &location)) return false;
  return file_collection_->ReadUnitAudioParam(
      location.filename_id, location.start_pm, location.num_pm_to_mid,
      location.num_pm_to_end, location.has_mid, unit);
}

bool AudioCollection::ReadSamplesAndPitchmarks(int filename_id, int start_pm,
                                               int num_pm_to_mid,
                                               int num_pm_to_end, bool has_mid,
                                               UnitAudio* unit,
                                               WaveIO* wave_io) const {
  // The header read sets wave_start, the frame positions and the sample vector's size, and
  // ReadSamples takes the unit's length from that size, so this read must come first.
  if (!file_collection_->ReadUnitAudioParam(filename_id, start_pm,
                                            num_pm_to_mid, num_pm_to_end,
                                            has_mid, unit)) {
    LYRRA_LOG_ERROR(
        "ReadSamplesAndPitchmarks: Unsuccessful attempt was made to read unit "
        "audio parameters: filename_id = %d, start_pm = %d, num_pm_to_mid = "
        "%d, num_pm_to_end = %d",
        filename_id, start_pm, num_pm_to_mid, num_pm_to_end);
    return false;
  }
  if (!ReadSamples(filename_id, unit, wave_io)) {
    LYRRA_LOG_ERROR(
        "ReadSamplesAndPitchmarks: Unsuccessful attempt was made to read unit "
        "audio waveform: filename_id = %d, start_pm = %d, num_pm_to_mid = %d, "
        "num_pm_to_end = %d, %d samples, %d extra samples start, %d extra "
        "samples end",
        filename_id, start_pm, num_pm_to_mid, num_pm_to_end,
        static_cast<int>(unit->samples.size()),
        static_cast<int>(unit->extra_samples_start.size()),
        static_cast<int>(unit->extra_samples_end.size()));
    return false;
  }
  // The header read took a start_pm below 1 as 1; the marks follow it.
  const int first_mark = std::max(start_pm, 1);
  // The marks come back as absolute sample positions in the entry; they are checked against the
  // unit's span before being made relative at the end.
  unit->pitchmarks.assign(num_pm_to_end, 0);
  if (!file_collection_->ReadPitchmarks(filename_id, first_mark, num_pm_to_end,
                                        unit->pitchmarks.data()) ||
      !MarksWithinUnit(*unit)) {
    unit->pitchmarks.clear();
    LYRRA_LOG_ERROR(
        "ReadSamplesAndPitchmarks: Unsuccessful attempt was made to read "
        "pitchmarks: filename_id = %d, start_pm = %d, num_pm_to_mid = %d, "
        "num_pm_to_end = %d",
        filename_id, start_pm, num_pm_to_mid, num_pm_to_end);
    return false;
  }
  // Clear then Resize gives num_pm_to_end unset bits, so a mark whose label is zero stays
  // unvoiced.
  unit->voicing.Clear();
  unit->voicing.Resize(num_pm_to_end, false);
  std::vector<uint8_t> labels(num_pm_to_end, 0);
  if (!file_collection_->ReadVoicedUnvoicedLabels(
          filename_id, first_mark, num_pm_to_end, labels.data())) {
    LYRRA_LOG_ERROR(
        "ReadSamplesAndPitchmarks: Unsuccessful attempt was made to read "
        "voicing parameters: filename_id = %d, start_pm = %d, num_pm_to_mid = "
        "%d, num_pm_to_end = %d",
        filename_id, start_pm, num_pm_to_mid, num_pm_to_end);
    return false;
  }
  for (int i = 0; i < num_pm_to_end; ++i) {
    if (labels[i] != 0) unit->voicing.Set(i);
  }
  // Made relative only now, after MarksWithinUnit has checked them as absolute: a mark at
  // wave_start becomes 0, and one at wave_start + last_frame_end becomes last_frame_end.
  for (int32_t& mark : unit->pitchmarks) mark -= unit->wave_start;
  return true;
}

// The header fixed the unit's length n through the sample vector's size; the wanted context counts
// come in as the sizes of the two context vectors and leave as those vectors filled or emptied.
bool AudioCollection::ReadSamples(int filename_id, UnitAudio* unit,
                                  WaveIO* wave_io) const {
  const int n = static_cast<int>(unit->samples.size());
  int before = static_cast<int>(unit->extra_samples_start.size());
  // Context before sample 0 of the entry cannot be read, so the start context is dropped whole
  // rather than shortened: with wave_start 100 and 160 wanted, none is read.
  if (unit->wave_start < before) {
    unit->extra_samples_start.clear();
    before = 0;
  }
  const int after = static_cast<int>(unit->extra_samples_end.size());
  std::vector<int16_t>& samples = unit->samples;
  // One read covers both contexts and the unit: with before 160, n 1000 and after 160 it asks for
  // 1320 samples starting at wave_start - 160.
  samples.resize(static_cast<size_t>(before) + n + after);
  if (!file_collection_->ReadWaveSamples(
          filename_id, unit->wave_start - before, before + n + after, &samples,
          wave_io)) {
    samples.clear();
    if (before == 0 && after == 0) {
      LYRRA_LOG_ERROR(
          "ReadSamples: Unsuccessful attempt was made to read unit audio "
          "waveform: filename_id = %d, %d samples, %d extra samples start, %d "
          "extra samples end",
          filename_id, n, 0, 0);
      return false;
    }
    // The retry reads only the unit's n samples, and both contexts are then emptied, including a
    // start context that would have fit.
    if (!file_collection_->ReadWaveSamples(filename_id, unit->wave_start, n,
                                           &samples, wave_io)) {
      samples.clear();
      LYRRA_LOG_ERROR(
          "ReadSamples: Unsuccessful attempt was made to read unit audio "
          "waveform: filename_id = %d, %d samples",
          filename_id, n);
      return false;
    }
    unit->extra_samples_start.clear();
    unit->extra_samples_end.clear();
    return true;
  }
  // Splits the buffer: in the 1320-sample example, samples 0 to 159 become the start context, 1160
  // to 1319 the end context, and 160 to 1159 are moved down to the front before the trim to n.
  unit->extra_samples_start.assign(samples.begin(), samples.begin() + before);
  unit->extra_samples_end.assign(samples.end() - after, samples.end());
  if (before > 0) {
    std::copy(samples.begin() + before, samples.begin() + before + n,
              samples.begin());
  }
  samples.resize(n);
  return true;
}

// The returned collection owns the resource but not the audio the resource reads from.
std::unique_ptr<AudioCollection> CreateCompositeAudioCollection(
    const CompositeAudio* audio) {
  return std::make_unique<AudioCollection>(
      std::make_unique<CompositeFileCollectionResource>(audio));
}

}  // namespace lyrra
}  // namespace speech
