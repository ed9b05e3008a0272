/*
 * Builds composite audio files for tests without using the engine. LayOutCaf codes each recording
 * and places its waveform, pitch marks and voicing bytes one after another behind a directory
 * whose size it works out in advance. It records the absolute file offset of each part. Render
 * then writes the header fields, the fixed-width directory records and the data exactly as the
 * CafFile fields hold them. Because of this, a test can change any field between the two calls.
 */
#include "tools/us_test_voice/caf_writer.h"

#include "tools/hmm_test_voice/voice_file_writer.h"
#include "tools/us_test_voice/wave_coding.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

using hmm_test_voice::AppendInt32;
using hmm_test_voice::AppendUint32;
using hmm_test_voice::AppendUint64;

// Versions 3 and above give names 256 bytes; earlier versions give them 32.
size_t NameBytes(int version) { return version >= 3 ? 256 : 32; }

}  // namespace

// Four single bytes, the magic and the count make 12 bytes; version 4 adds the 4-byte checksum,
// making 16.
int CafHeaderSize(int version) { return version == 4 ? 16 : 12; }

int CafRecordSize(int version) {
  // Three offsets follow the name: 3 × 4 bytes in version 1, 3 × 8 in the others, so version 1
  // takes 44 bytes, version 2 takes 56 and version 3 takes 280.
  return static_cast<int>(NameBytes(version)) + (version == 1 ? 12 : 24);
}

std::string CafFile::Render() const {
  std::string out;
  // The first four bytes are, in order, unused, coding type, rate code and version.
  out.push_back(static_cast<char>(unused_byte));
  out.push_back(static_cast<char>(coding_type));
  out.push_back(static_cast<char>(rate_code));
  out.push_back(static_cast<char>(version));
  AppendUint32(magic, &out);
  if (version == 4) AppendUint32(checksum, &out);
  AppendUint32(count, &out);
  const size_t name_bytes = NameBytes(version);
  for (const CafRecord& record : records) {
    // Cutting to name_bytes − 1 and padding with NUL always leaves a terminator; a 40-character
    // name in version 1 keeps 31 characters.
    std::string name = record.name.substr(0, name_bytes - 1);
    name.resize(name_bytes, '\0');
    out += name;
    for (int64_t offset :
         {record.wave_offset, record.pm_offset, record.vuv_offset}) {
      if (version == 1) {
        // Version 1 truncates each offset to 32 bits.
        AppendUint32(static_cast<uint32_t>(offset), &out);
      } else {
        AppendUint64(static_cast<uint64_t>(offset), &out);
      }
    }
  }
  // The directory is written from records while count is written as stored, so a test can make the
  // two disagree.
  return out + data;
}

CafFile LayOutCaf(int version, int coding, int rate_code,
                  const std::vector<Recording>& recordings) {
  CafFile caf;
  caf.coding_type = static_cast<uint8_t>(coding);
  caf.rate_code = static_cast<uint8_t>(rate_code);
  caf.version = static_cast<uint8_t>(version);
  caf.count = static_cast<uint32_t>(recordings.size());
  // Data starts right after the directory: version 1 with 2 recordings gives 12 + 2 × 44 = 100.
  const int64_t start =
      CafHeaderSize(version) +
      static_cast<int64_t>(recordings.size()) * CafRecordSize(version);
  for (const Recording& recording : recordings) {
    CafRecord record;
    record.name = recording.name;
    // Each offset is the absolute file position, start plus the data bytes laid down so far.
    record.wave_offset = start + caf.data.size();
    caf.data += CodeWave(coding, recording.samples);
    record.pm_offset = start + caf.data.size();
    for (int32_t mark : recording.pitch_marks) AppendInt32(mark, &caf.data);
    record.vuv_offset = start + caf.data.size();
    caf.data.append(recording.voicing.begin(), recording.voicing.end());
    caf.records.push_back(record);
  }
  return caf;
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
