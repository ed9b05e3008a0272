// CompositeAudio: the recorded audio of a unit-selection voice, all its
// source files in one composite audio file: a header, a directory of
// entries and, per entry, the coded waveform, the pitch marks and one
// voicing byte per mark.
//
// The file (little-endian, offsets from the start of the file): a 64-bit
// header word (byte 1 the coding type, byte 2 the sample-rate code, byte 3
// the version 1 to 4, top 32 bits the magic 0x0BA1DCE0), in version 4 a
// 32-bit checksum (kept, never verified), a 32-bit entry count N and N
// directory records: a NUL-terminated name of 32 bytes (versions 1 and 2)
// or 256 bytes (3 and 4), then wave_offset, pm_offset and vuv_offset,
// unsigned 32-bit in version 1 and signed 64-bit otherwise. An entry's
// waveform runs from wave_offset to pm_offset, its (vuv_offset - pm_offset)
// / 4 pitch marks are 32-bit sample positions, and its voicing bytes (1 for
// voiced) follow from vuv_offset.
//
// Read checks the directory against the file once, so that the reads of an
// entry stay inside it. The file stays open, and unowned, for the reader's
// lifetime.

#ifndef ENGINE_UNIT_SELECTION_AUDIO_COMPOSITE_AUDIO_H_
#define ENGINE_UNIT_SELECTION_AUDIO_COMPOSITE_AUDIO_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/wave_data.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {

// A directory record of any version, offsets widened to 64 bits.
struct CompositeAudioEntry {
  std::string name;  // up to the stored field's first NUL
  int64_t wave_offset = 0;
  int64_t pm_offset = 0;
  int64_t vuv_offset = 0;

  bool operator==(const CompositeAudioEntry& other) const {
    return name == other.name && wave_offset == other.wave_offset &&
           pm_offset == other.pm_offset && vuv_offset == other.vuv_offset;
  }
};

class CompositeAudio {
 public:
  static constexpr uint32_t kMagic = 0x0BA1DCE0;

  CompositeAudio() = default;
  CompositeAudio(const CompositeAudio&) = delete;
  CompositeAudio& operator=(const CompositeAudio&) = delete;
  virtual ~CompositeAudio() = default;

  // A new reader on which Read(file) has run, whatever it returned.
  static std::unique_ptr<CompositeAudio> Create(FileResource* file);

  // Reads the header and directory from the file's position. False, with
  // one logged error and no entries, for a bad header, a directory the file
  // does not hold, an entry whose data lie outside the file or do not fit
  // its pitch marks, and iSAC audio at a rate other than 16000 Hz. The
  // header fields read before a failure stay.
  bool Read(FileResource* file);

  // 16000, 8000, 48000, 44100 or 22050 Hz for the codes 0 to 4; 16000 for
  // any other code.
  int GetSamplingRate() const;
  // The first entry whose name is `name`; -1 when none is.
  int FindEntry(const std::string& name) const;

  // The entry's whole decoded waveform at the file's rate; null, logged,
  // for an id outside the directory or a waveform that does not decode.
  // Moves the shared file (to the waveform's start).
  std::unique_ptr<WaveData> GetWave(int id) const;
  // The entry's pitch marks as a track of one channel: times in seconds,
  // voiced where the voicing byte is 1. Null, logged, for a bad id or a
  // failed read.
  std::unique_ptr<Track> GetTrack(int id) const;
  // Pitch mark k of the entry; 0, logged, for a bad id or k.
  int32_t ReadPitchmark(int id, int k) const;

  // Whether `other` holds the same audio as this (expected) file: header
  // fields, names (and offsets when `compare_offsets`), waveforms and
  // tracks. Logs the first difference.
  bool Compare(const CompositeAudio& other, bool compare_offsets) const;

  int coding_type() const { return coding_type_; }
  int sample_rate_code() const { return sample_rate_code_; }
  int version() const { return version_; }
  uint32_t checksum() const { return checksum_; }
  const std::vector<CompositeAudioEntry>& entries() const { return entries_; }
  // The file given to Read; readers that must not move it work on a clone.
  FileResource* file() const { return file_; }

 private:
  // False, logged, when the entry's data do not lie in a file of `size`
  // bytes.
  static bool CheckEntry(const CompositeAudioEntry& entry, int id,
                         int64_t size);
  bool ValidId(int id) const;
  // The entry's pitch-mark count.
  int NumMarks(int id) const;

  FileResource* file_ = nullptr;
  std::vector<CompositeAudioEntry> entries_;
  int coding_type_ = 0;
  int sample_rate_code_ = 63;  // 16000 Hz
  int version_ = 4;
  uint32_t checksum_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_AUDIO_COMPOSITE_AUDIO_H_
