// The distance-table section of a unit-selection text voice file over the
// test voice's codebook.

#ifndef TOOLS_US_TEST_VOICE_DISTANCE_TABLE_TEXT_H_
#define TOOLS_US_TEST_VOICE_DISTANCE_TABLE_TEXT_H_

#include <string>
#include <vector>

#include "tools/us_test_voice/mfcc_codebook.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

constexpr char kDistanceTablesFileName[] = "distance_tables.txt";

// "<DISTANCE_TABLES> 1", the table "all" of the Euclidean distances
// between the entries (row i: i to i+1 .. n-1, each "%5.2f "), then
// "<END_DISTANCE_TABLES>".
std::string DistanceTablesText(const std::vector<MfccFrame>& codebook);

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_DISTANCE_TABLE_TEXT_H_
