// The test voice's units: in each recording, the diphones from one phone's
// middle to the next one's, and the two halves of the edge silences (from
// the recording's first usable mark and to its last), so that consecutive
// units share their edge marks and the edge units come within a few periods
// of the recording's ends.
//
// A unit is located as unit records locate it (first mark s = start_pm,
// middle mark s - 1 + num_pm_to_mid, mark count e = num_pm_to_end) and
// carries what a read of it must give: the recording's samples from mark
// s - 1 to mark s + e, the marks s to s + e - 1 counted from mark s - 1,
// and their voicing.

#ifndef TOOLS_US_TEST_VOICE_UNITS_H_
#define TOOLS_US_TEST_VOICE_UNITS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/us_test_voice/recordings.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

struct Unit {
  std::string name;  // the two phones, "#" past a recording's edge: "s-a"
  int filename_id;   // the recording's position
  int start_pm;      // at least 1
  int num_pm_to_mid;  // the first mark at or after the phone boundary
  int num_pm_to_end;
  int previous;  // the unit before it in the list, -1 at a recording's start
  int wave_start;  // absolute: mark start_pm - 1
  std::vector<int16_t> samples;
  std::vector<int32_t> pitch_marks;  // relative to wave_start
  std::vector<uint8_t> voicing;
};

// The units of the recordings, recording by recording, in time order.
std::vector<Unit> MakeUnits(const std::vector<Recording>& recordings);

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_UNITS_H_
