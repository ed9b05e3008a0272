/*
 * Implements the unit record's deep copy, clearing, logging and invariant check, and binds a unit
 * to its item's feature maps. The copy shares the unowned feature maps and source collection and
 * copies the time warper through its own copy constructor. IsValid tests its conditions in a fixed
 * order and stops at the first that fails.
 */
#include "engine/unit_selection/audio/unit_audio.h"

#include <algorithm>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

// Every field is listed. The time warper is the one owned pointer, so it is copied through
// TimeWarper's copy constructor, which sets up mappings over the copy's knots; it stays null when
// the original has none.
UnitAudio::UnitAudio(const UnitAudio& other)
    : sampling_rate(other.sampling_rate),
      wave_start(other.wave_start),
      first_frame_centre(other.first_frame_centre),
      mid_frame_centre(other.mid_frame_centre),
      last_frame_centre(other.last_frame_centre),
      last_frame_end(other.last_frame_end),
      unit_duration(other.unit_duration),
      item_features(other.item_features),
      unit_features(other.unit_features),
      samples(other.samples),
      extra_samples_start(other.extra_samples_start),
      extra_samples_end(other.extra_samples_end),
      pitchmarks(other.pitchmarks),
      source_collection(other.source_collection),
      voicing(other.voicing),
      time_warper(other.time_warper == nullptr
                      ? nullptr
                      : std::make_unique<TimeWarper>(*other.time_warper)),
      left_envelope(other.left_envelope),
      left_energy(other.left_energy),
      right_envelope(other.right_envelope),
      right_energy(other.right_energy) {}

std::unique_ptr<UnitAudio> UnitAudio::Clone() const {
  return std::make_unique<UnitAudio>(*this);
}

// Positions, sampling_rate, the feature maps, the source collection and the edge envelopes and
// energies are kept.
void UnitAudio::Clear() {
  samples.clear();
  extra_samples_start.clear();
  extra_samples_end.clear();
  pitchmarks.clear();
  voicing.Clear();
  time_warper.reset();
}

void UnitAudio::Print() const {
  LYRRA_LOG_INFO("sampling_rate = %f", sampling_rate);
  LYRRA_LOG_INFO("wave_start = %d", wave_start);
  LYRRA_LOG_INFO("first_frame_centre = %d", first_frame_centre);
  LYRRA_LOG_INFO("mid_frame_centre = %d", mid_frame_centre);
  LYRRA_LOG_INFO("last_frame_centre = %d", last_frame_centre);
  LYRRA_LOG_INFO("last_frame_end = %d", last_frame_end);
  LYRRA_LOG_INFO("unit_duration = %d", unit_duration);
  std::string marks;
  // Values are joined by single spaces, so marks {10, 30} print as "pitchmarks = [ 10 30 ]" and no
  // marks print as "[  ]".
  for (int32_t mark : pitchmarks) {
    if (!marks.empty()) marks += ' ';
    marks += std::to_string(mark);
  }
  LYRRA_LOG_INFO("pitchmarks = [ %s ]", marks.c_str());
  std::string bits;
  for (uint32_t i = 0; i < voicing.size(); ++i) {
    if (!bits.empty()) bits += ' ';
    bits += voicing.Get(i) ? '1' : '0';
  }
  LYRRA_LOG_INFO("voicing = [ %s ]", bits.c_str());
}

bool UnitAudio::IsValid() const {
  // Each condition is logged as written here.
#define LYRRA_UNIT_CONDITION(condition)                        \
  if (!(condition)) {                                          \
    LYRRA_LOG_ERROR("condition failed: %s", #condition);       \
    return false;                                              \
  }
  const int64_t size = static_cast<int64_t>(samples.size());
  LYRRA_UNIT_CONDITION(!samples.empty());
  LYRRA_UNIT_CONDITION(first_frame_centre > 0);
  LYRRA_UNIT_CONDITION(mid_frame_centre >= first_frame_centre);
  LYRRA_UNIT_CONDITION(last_frame_centre >= mid_frame_centre);
  LYRRA_UNIT_CONDITION(last_frame_end > last_frame_centre);
  // Written out rather than through the macro so the comparison uses the signed 64-bit size while
  // the log still reads as the condition. For 101 samples, last_frame_end must be 100.
  if (last_frame_end != size - 1) {
    LYRRA_LOG_ERROR("condition failed: last_frame_end == samples.size() - 1");
    return false;
  }
  LYRRA_UNIT_CONDITION(unit_duration == last_frame_end - first_frame_centre);
  LYRRA_UNIT_CONDITION(!pitchmarks.empty());
  LYRRA_UNIT_CONDITION(pitchmarks.size() == voicing.size());
  LYRRA_UNIT_CONDITION(pitchmarks.front() == first_frame_centre);
  LYRRA_UNIT_CONDITION(pitchmarks.back() == last_frame_centre);
  // Marks must be strictly ascending: two equal neighbouring marks fail here.
  for (size_t n = 1; n < pitchmarks.size(); ++n) {
    LYRRA_UNIT_CONDITION(pitchmarks[n] > pitchmarks[n - 1]);
  }
  // Once the front and back checks have passed, only the middle centre can fail among these three;
  // each check is a linear search.
  LYRRA_UNIT_CONDITION(sigmod::Exists(pitchmarks, first_frame_centre));
  LYRRA_UNIT_CONDITION(sigmod::Exists(pitchmarks, mid_frame_centre));
  LYRRA_UNIT_CONDITION(sigmod::Exists(pitchmarks, last_frame_centre));
#undef LYRRA_UNIT_CONDITION
  return true;
}

bool BindUnitAudioFeatures(UnitAudio* unit, TreeMap* features,
                           const std::string& key) {
  TreeMap* unit_features = key.empty() ? features : FindFeats(*features, key);
  // A missing key and a key holding no map both end here with null, as the tests show. The unit is
  // then left unchanged.
  if (unit_features == nullptr) {
    LYRRA_LOG_ERROR("Feature '%s' not defined!", key.c_str());
    return false;
  }
  unit->item_features = features;
  unit->unit_features = unit_features;
  return true;
}

namespace sigmod {

bool Exists(const std::vector<int32_t>& values, int32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace sigmod
}  // namespace lyrra
}  // namespace speech
