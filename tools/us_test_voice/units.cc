/*
 * Cuts each recording into diphone units along its pitch marks. Each phone label adds one edge,
 * the first mark at or after the label's middle sample. Mark 1 and the final mark are added as
 * outer edges. Each unit spans two neighbouring edges, so the units of one recording share edge
 * marks and are chained through previous.
 */
#include "tools/us_test_voice/units.h"

#include <algorithm>

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

// The first mark at or after sample t.
int MarkAt(const Recording& recording, int t) {
  const std::vector<int32_t>& marks = recording.pitch_marks;
  return static_cast<int>(std::lower_bound(marks.begin(), marks.end(), t) -
                          marks.begin());
}

Unit MakeUnit(const Recording& recording, int id, int first, int end,
              int boundary, const std::string& name) {
  Unit unit;
  unit.name = name;
  unit.filename_id = id;
  unit.start_pm = first;
  unit.num_pm_to_end = end - first;
  // The boundary's mark, clamped to [first, end - 1] so num_pm_to_mid stays between 1 and end -
  // first. For example, first 10, end 14 and a boundary past every mark give mid 13 and
  // num_pm_to_mid 4.
  const int mid = std::clamp(MarkAt(recording, boundary), first, end - 1);
  unit.num_pm_to_mid = mid - first + 1;
  const std::vector<int32_t>& marks = recording.pitch_marks;
  // Needs first >= 1 and end below the mark count, because the samples run from mark first - 1
  // through mark end inclusive.
  unit.wave_start = marks[first - 1];
  unit.samples.assign(recording.samples.begin() + unit.wave_start,
                      recording.samples.begin() + marks[end] + 1);
  for (int k = first; k < end; ++k) {
    unit.pitch_marks.push_back(marks[k] - unit.wave_start);
    unit.voicing.push_back(recording.voicing[k]);
  }
  return unit;
}

}  // namespace

std::vector<Unit> MakeUnits(const std::vector<Recording>& recordings) {
  std::vector<Unit> units;
  for (size_t id = 0; id < recordings.size(); ++id) {
    const Recording& recording = recordings[id];
    const std::vector<PhoneLabel>& labels = recording.labels;
    // The units' edge marks, with the phone names and boundaries between.
    std::vector<int> edges = {1};
    std::vector<std::string> phones = {"#"};
    // The edges start at mark 1, not 0, so every unit has a mark before its first one where its
    // wave can start. Boundary 0 belongs to the leading "#-sil" unit and clamps that unit's middle
    // to its first mark; each later unit k uses the end of label k - 1, which is the boundary
    // between its two phones.
    std::vector<int> boundaries = {0};
    int start = 0;
    for (const PhoneLabel& label : labels) {
      // For example, a label from sample 3000 to 4000 gives the first mark at or after sample
      // 3500.
      edges.push_back(MarkAt(recording, (start + label.end) / 2));
      phones.push_back(label.phone);
      boundaries.push_back(label.end);
      start = label.end;
    }
    edges.push_back(static_cast<int>(recording.pitch_marks.size()) - 1);
    phones.push_back("#");
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
      units.push_back(MakeUnit(recording, static_cast<int>(id), edges[k],
                               edges[k + 1], boundaries[k],
                               phones[k] + "-" + phones[k + 1]));
      // After the push, size() - 2 is the index of the unit just before.
      units.back().previous =
          k == 0 ? -1 : static_cast<int>(units.size()) - 2;
    }
  }
  return units;
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
