// Composite audio files put together field by field, without the engine:
// a header word (byte 0 unused, coding type, sample-rate code, version,
// magic), the version-4 checksum, the entry count, the directory in the
// version's record layout and the entries' data. Every field is a plain
// member, so a test can damage any of them before rendering.

#ifndef TOOLS_US_TEST_VOICE_CAF_WRITER_H_
#define TOOLS_US_TEST_VOICE_CAF_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/us_test_voice/recordings.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

constexpr uint32_t kCafMagic = 0x0BA1DCE0;

struct CafRecord {
  std::string name;  // cut to the version's name field, NUL included
  int64_t wave_offset = 0;
  int64_t pm_offset = 0;
  int64_t vuv_offset = 0;
};

struct CafFile {
  uint8_t unused_byte = 0;
  uint8_t coding_type = 0;
  uint8_t rate_code = 0;  // 0: 16000 Hz, 4: 22050 Hz
  uint8_t version = 1;
  uint32_t magic = kCafMagic;
  uint32_t checksum = 0;  // written in version 4 only
  uint32_t count = 0;     // written as it is, whatever `records` holds
  std::vector<CafRecord> records;
  std::string data;  // the bytes after the directory

  // Version 1 stores the offsets in 32 bits, the others in 64.
  std::string Render() const;
};

// Bytes of the header with the count, and of one directory record.
int CafHeaderSize(int version);
int CafRecordSize(int version);

// Each recording's coded samples, pitch marks (32-bit) and voicing bytes,
// one after the other behind the directory, with the offsets and count to
// match. Recordings whose coding fails are given empty waveforms.
CafFile LayOutCaf(int version, int coding, int rate_code,
                  const std::vector<Recording>& recordings);

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_CAF_WRITER_H_
