/*
 * Describes the six composite audio files the tool writes and builds each one. MakeTestCaf lays
 * out the recordings made at the kind's own sample rate, using its version, coding and rate code.
 * MakeTestIndex lists the names of the 16 kHz recordings in their order.
 */
#include "tools/us_test_voice/test_voice_files.h"

#include "tools/us_test_voice/recordings.h"
#include "tools/us_test_voice/wave_coding.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

const std::vector<TestCafKind>& TestCafFiles() {
  // Allocated once and never destroyed, so the returned reference stays valid during static
  // destruction.
  static const std::vector<TestCafKind>* const kFiles =
      new std::vector<TestCafKind>{
          {"v1_pcm16_16k.caf", 1, kPcm16, 0, 16000},
          {"v2_pcm16_22k.caf", 2, kPcm16, 4, 22050},
          {"v3_ulaw8_16k.caf", 3, kUlaw8, 0, 16000},
          {"v3_ulaw8_22k.caf", 3, kUlaw8, 4, 22050},
          {"v4_isac18_16k.caf", 4, kIsac18kbps, 0, 16000},
          {"v4_isac30_16k.caf", 4, kIsac30kbps, 0, 16000},
      };
  return *kFiles;
}

CafFile MakeTestCaf(const TestCafKind& kind) {
  return LayOutCaf(kind.version, kind.coding, kind.rate_code,
                   MakeRecordings(kind.sample_rate));
}

IndexFile MakeTestIndex() {
  std::vector<std::string> names;
  for (const Recording& recording : MakeRecordings(16000)) {
    names.push_back(recording.name);
  }
  return IndexOf(names);
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
