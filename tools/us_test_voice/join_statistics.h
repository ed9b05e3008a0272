// The join statistics of the test voice's units: at every natural join
// (a unit right after the one before it in its recording) the F0 jump and
// the size of the MFCC jump, as mean and variance per pair of unit names
// and over all joins; and the two forms of the voice file's section.

#ifndef TOOLS_US_TEST_VOICE_JOIN_STATISTICS_H_
#define TOOLS_US_TEST_VOICE_JOIN_STATISTICS_H_

#include <string>
#include <vector>

#include "tools/us_test_voice/units.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

constexpr char kJoinStatsTextFileName[] = "join_stats.txt";
constexpr char kJoinStatsBinaryFileName[] = "join_stats.bin";

struct JoinStatistic {
  std::string key;  // "earlier_later" unit names, or "all"
  float df0_mean;
  float df0_variance;
  float dmfc_mean;
  float dmfc_variance;
};

// One join's jumps: the F0 (Hz, from the periods either side of the later
// unit's first mark; 0 unless the three marks are voiced) and the
// Euclidean distance of the MFCC frames 10 ms either side of that mark.
struct JoinJump {
  float df0;
  float dmfc;
};
JoinJump MeasureJoin(const Recording& recording, const Unit& unit);

// The statistics of `units` (cut from `recordings`), pairs in the order
// they first join, then "all"; variances are sample variances (0 for one
// join).
std::vector<JoinStatistic> ComputeJoinStatistics(
    const std::vector<Recording>& recordings, const std::vector<Unit>& units);
// ComputeJoinStatistics of the 16 kHz recordings' units.
std::vector<JoinStatistic> MakeJoinStatistics();

// The text section, "<JOIN_STATS> N" to "<END_JOIN_STATS>", "%5.2f" values.
std::string JoinStatsText(const std::vector<JoinStatistic>& statistics);
// The binary section: tags and keys as text, N and the values as
// little-endian 4-byte words.
std::string JoinStatsBinary(const std::vector<JoinStatistic>& statistics);

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_JOIN_STATISTICS_H_
