// The files make_us_test_voice writes: composite audio files of every
// version over the recordings, and the index of their names.

#ifndef TOOLS_US_TEST_VOICE_TEST_VOICE_FILES_H_
#define TOOLS_US_TEST_VOICE_TEST_VOICE_FILES_H_

#include <string>
#include <vector>

#include "tools/us_test_voice/caf_writer.h"
#include "tools/us_test_voice/index_writer.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

struct TestCafKind {
  std::string file_name;
  int version;
  int coding;
  int rate_code;
  int sample_rate;  // the rate code's
};

// v1 PCM16 16 kHz, v2 PCM16 22050 Hz, v3 ULAW8 at both rates, v4 iSAC at
// 18 and 30 kbit/s.
const std::vector<TestCafKind>& TestCafFiles();
constexpr char kIndexFileName[] = "recordings.idx";

// The composite audio file of `kind`, over MakeRecordings of its rate.
CafFile MakeTestCaf(const TestCafKind& kind);
// The index of the recordings' names.
IndexFile MakeTestIndex();

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_TEST_VOICE_FILES_H_
