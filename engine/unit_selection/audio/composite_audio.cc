/*
 * Reads a composite audio file's header and its directory of named entries, then serves each
 * entry's decoded waveform and pitch-mark track by id. Read takes the coding type, rate code,
 * version and magic from one header word, a checksum word in version 4, and then a count of
 * records. Each record's offsets are checked against the file size, and any failure leaves the
 * directory empty. An entry's audio spans wave_offset to pm_offset and its 32-bit pitch marks
 * pm_offset to vuv_offset, followed by one voicing byte per mark. Compare checks two such files
 * field by field, then wave by wave.
 */
#include "engine/unit_selection/audio/composite_audio.h"

#include <cstring>
#include <limits>

#include "engine/common/core/bit_vector.h"
#include "engine/common/core/logger.h"
#include "libs/io/coding_type.h"
#include "libs/io/wave_io.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kIsacSampleRate = 16000;

// Versions 1 and 2 have 32-byte names; versions 3 and 4 have 256-byte names.
int NameBytes(int version) { return version >= 3 ? 256 : 32; }
// Version 1 adds three 4-byte offsets and later versions three 8-byte ones, so a version 1 record
// is 44 bytes and a version 3 record 280.
int RecordBytes(int version) {
  return NameBytes(version) + (version == 1 ? 12 : 24);
}

// Version 1 offsets are unsigned 32-bit and widen to non-negative values. Later versions copy a
// signed 64-bit value, which can be negative; CheckEntry refuses that.
int64_t Widen(const unsigned char* bytes, int version) {
  if (version == 1) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
  }
  int64_t value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// The entry of one directory record of the version's layout.
CompositeAudioEntry ParseRecord(const unsigned char* record, int version) {
  CompositeAudioEntry entry;
  const int name_bytes = NameBytes(version);
  const char* name = reinterpret_cast<const char*>(record);
  // strnlen keeps a name that fills its whole field without a NUL.
  entry.name.assign(name, strnlen(name, name_bytes));
  const int width = version == 1 ? 4 : 8;
  const unsigned char* offsets = record + name_bytes;
  entry.wave_offset = Widen(offsets, version);
  entry.pm_offset = Widen(offsets + width, version);
  entry.vuv_offset = Widen(offsets + 2 * width, version);
  return entry;
}

}  // namespace

// The object is returned even when Read fails. It then has no entries, so every id is refused.
std::unique_ptr<CompositeAudio> CompositeAudio::Create(FileResource* file) {
  auto audio = std::make_unique<CompositeAudio>();
  audio->Read(file);
  return audio;
}

bool CompositeAudio::Read(FileResource* file) {
  // Cleared first so a failed Read leaves no entries, though any header fields already read stay
  // changed.
  entries_.clear();
  if (file == nullptr) {
    LYRRA_LOG_ERROR("Invalid file resource");
    return false;
  }
  // Stored before the header is checked. Later reads by id use this pointer, so the file must stay
  // valid while they run.
  file_ = file;
  uint64_t header;
  if (ReadValues64(file, &header, 1, false) != 1) {
    LYRRA_LOG_ERROR("Composite audio: Failed to read wave header");
    return false;
  }
  // Byte 1 is the coding type, byte 2 the rate code, byte 3 the version and the top 32 bits the
  // magic; the low byte is not read.
  coding_type_ = static_cast<int>((header >> 8) & 0xFF);
  sample_rate_code_ = static_cast<int>((header >> 16) & 0xFF);
  version_ = static_cast<int>((header >> 24) & 0xFF);
  const uint32_t magic = static_cast<uint32_t>(header >> 32);
  if (magic != kMagic) {
    LYRRA_LOG_ERROR("Invalid composite audio file, magic number mismatch (%d)",
                    static_cast<int>(magic));
    return false;
  }
  if (version_ < 1 || version_ > 4) {
    LYRRA_LOG_ERROR(
        "Invalid composite audio file: expected VERSION_1, "
        "VERSION_2, VERSION_3 or VERSION_4 index data");
    return false;
  }
  // iSAC frames hold 16 kHz audio; at another rate they would play at the
  // wrong pitch.
  if (IsIsacCodingType(coding_type_) && GetSamplingRate() != kIsacSampleRate) {
    LYRRA_LOG_ERROR("Composite audio: iSAC audio must be at %d Hz, not %d Hz",
                    kIsacSampleRate, GetSamplingRate());
    return false;
  }
  // Only version 4 has a checksum word before the count; Read stores it without comparing it to
  // the data.
  if (version_ == 4 && ReadValues32(file, &checksum_, 1, false) != 1) {
    LYRRA_LOG_ERROR("Composite audio: Failed to read CRC checksum");
    return false;
  }
  uint32_t count;
  if (ReadValues32(file, &count, 1, false) != 1) {
    LYRRA_LOG_ERROR("Composite audio: Failed to read waveform count");
    return false;
  }
  // The count is untrusted: its records must be in the file before the
  // directory is sized by it.
  const int record_bytes = RecordBytes(version_);
  const int64_t size = file->Size();
  const int64_t left = size - file->Tell();
  // The product is at most about 4.3e9 times 280, well inside int64. For example, 1000 version-3
  // records need 280000 bytes.
  if (static_cast<int64_t>(count) * record_bytes > left) {
    LYRRA_LOG_ERROR(
        "Composite audio: %u directory records of %d bytes "
        "do not fit in the %lld bytes left",
        count, record_bytes, static_cast<long long>(left));
    return false;
  }
  // A failed record or check clears the directory, so no partial list survives.
  entries_.resize(count);
  std::vector<unsigned char> record(record_bytes);
  for (uint32_t i = 0; i < count; ++i) {
    if (file->Read(record.data(), 1, record_bytes) != record_bytes) {
      LYRRA_LOG_ERROR("Composite audio: Failed to read directory entry %u", i);
      entries_.clear();
      return false;
    }
    entries_[i] = ParseRecord(record.data(), version_);
    // Offsets are checked against the whole file size, not only the bytes after the directory.
    if (!CheckEntry(entries_[i], static_cast<int>(i), size)) {
      entries_.clear();
      return false;
    }
  }
  return true;
}

// Requires 0 <= wave <= pm <= vuv <= size, a wave length that fits int32, pitch-mark bytes in
// whole 4-byte marks, and one voicing byte per mark before the end. For example, pm 1000 and vuv
// 1040 give 10 marks, so the file must hold at least 1050 bytes.
bool CompositeAudio::CheckEntry(const CompositeAudioEntry& entry, int id,
                                int64_t size) {
  const int64_t wave = entry.wave_offset;
  const int64_t pm = entry.pm_offset;
  const int64_t vuv = entry.vuv_offset;
  // The waveform's byte length and the mark count are passed on as ints.
  if (wave < 0 || wave > pm || pm > vuv || vuv > size ||
      pm - wave > std::numeric_limits<int32_t>::max()) {
    LYRRA_LOG_ERROR(
        "Composite audio: entry %d \"%s\": offsets %lld, %lld, "
        "%lld are not in order inside the %lld-byte file",
        id, entry.name.c_str(), static_cast<long long>(wave),
        static_cast<long long>(pm), static_cast<long long>(vuv),
        static_cast<long long>(size));
    return false;
  }
  if ((vuv - pm) % 4 != 0) {
    LYRRA_LOG_ERROR(
        "Composite audio: entry %d \"%s\": %lld bytes of pitch "
        "marks are not whole 32-bit marks",
        id, entry.name.c_str(), static_cast<long long>(vuv - pm));
    return false;
  }
  const int64_t marks = (vuv - pm) / 4;
  if (marks > size - vuv) {
    LYRRA_LOG_ERROR(
        "Composite audio: entry %d \"%s\": %lld voicing bytes "
        "are not in the file",
        id, entry.name.c_str(), static_cast<long long>(marks));
    return false;
  }
  return true;
}

// Codes 1 to 4 pick the rates below; 0 and any other code mean 16000 Hz.
int CompositeAudio::GetSamplingRate() const {
  switch (sample_rate_code_) {
    case 1:
      return 8000;
    case 2:
      return 48000;
    case 3:
      return 44100;
    case 4:
      return 22050;
    default:
      return 16000;
  }
}

// A linear search. Names may repeat, and the lowest index wins.
int CompositeAudio::FindEntry(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// GetWave, GetTrack and ReadPitchmark call this first, and each refusal is logged.
bool CompositeAudio::ValidId(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= entries_.size()) {
    LYRRA_LOG_ERROR("Invalid filename id: %d", id);
    return false;
  }
  return true;
}

// Does no bounds check, so callers validate id first. CheckEntry made vuv - pm a multiple of 4, so
// the division is exact.
int CompositeAudio::NumMarks(int id) const {
  const CompositeAudioEntry& entry = entries_[id];
  return static_cast<int>((entry.vuv_offset - entry.pm_offset) / 4);
}

std::unique_ptr<WaveData> CompositeAudio::GetWave(int id) const {
  if (!ValidId(id)) return nullptr;
  const CompositeAudioEntry& entry = entries_[id];
  auto wave = std::make_unique<WaveData>();
  wave->set_sample_rate(GetSamplingRate());
  // Reads from file_ itself, moving its position, and decodes pm - wave bytes, a length CheckEntry
  // keeps within int32. One log covers both a failed seek and a failed decode.
  WaveIO io(coding_type_);
  if (!file_->Seek(0, entry.wave_offset) ||
      !io.ReadAllAudioData(
          static_cast<int>(entry.pm_offset - entry.wave_offset),
          &wave->samples(), file_)) {
    LYRRA_LOG_ERROR("CompositeAudio::GetWave: File seek error at position %d",
                    static_cast<int>(entry.wave_offset));
    return nullptr;
  }
  return wave;
}

std::unique_ptr<Track> CompositeAudio::GetTrack(int id) const {
  if (!ValidId(id)) return nullptr;
  const int n = NumMarks(id);
  std::vector<int32_t> marks(n);
  std::vector<uint8_t> labels(n);
  // Reads through a clone of file_ rather than file_ itself. A null clone, a failed seek or a
  // short read gives nullptr.
  std::unique_ptr<FileResource> clone = file_->Clone();
  if (clone == nullptr || !clone->Seek(0, entries_[id].pm_offset) ||
      ReadValues32(clone.get(), marks.data(), n, false) != n ||
      ReadValues8(clone.get(), labels.data(), n, false) != n) {
    LYRRA_LOG_ERROR(
        "CompositeAudio::GetTrack: Failed to read the %d pitch "
        "marks of entry %d",
        n, id);
    return nullptr;
  }
  // Each mark is a sample index turned into seconds, so mark 8000 at 16000 Hz becomes 0.5 s. A
  // label of 1 marks the point voiced; any other value leaves it unvoiced.
  const float rate = static_cast<float>(GetSamplingRate());
  std::vector<float> times(n);
  BitVector voicing(static_cast<uint32_t>(n), false);
  for (int i = 0; i < n; ++i) {
    times[i] = static_cast<float>(marks[i]) / rate;
    if (labels[i] == 1) voicing.Set(i);
  }
  auto track = std::make_unique<Track>();
  track->Resize(n, 1);
  track->SetTimes(times.data(), n);
  track->SetVoicing(voicing);
  track->set_voicing_enabled(true);
  return track;
}

// Returns 0 for a bad id, for k outside the entry's marks and for a failed clone, seek or read,
// just as for a stored mark of 0. Mark k lies at pm_offset + 4k, so k 3 is read at pm_offset + 12.
int32_t CompositeAudio::ReadPitchmark(int id, int k) const {
  if (!ValidId(id)) return 0;
  if (k < 0 || k >= NumMarks(id)) {
    LYRRA_LOG_ERROR(
        "CompositeAudio::ReadPitchmark: pitch mark %d is outside "
        "the %d marks of entry %d",
        k, NumMarks(id), id);
    return 0;
  }
  int32_t mark = 0;
  std::unique_ptr<FileResource> clone = file_->Clone();
  if (clone != nullptr &&
      clone->Seek(0, entries_[id].pm_offset + 4 * static_cast<int64_t>(k))) {
    ReadValues32(clone.get(), &mark, 1, false);
  }
  return mark;
}

// This object is the expected side and other is the given one. Header fields and entry counts must
// match first. Then each expected name must be found in other, with equal offsets when
// compare_offsets is set. Finally each given entry's wave and track are compared with the expected
// entry of the same name. The first difference is logged and returns false.
bool CompositeAudio::Compare(const CompositeAudio& other,
                             bool compare_offsets) const {
  if (other.coding_type_ != coding_type_) {
    LYRRA_LOG_ERROR("Different coding types");
    return false;
  }
  if (other.sample_rate_code_ != sample_rate_code_) {
    LYRRA_LOG_ERROR("Different sample rates %d, %d", other.sample_rate_code_,
                    sample_rate_code_);
    return false;
  }
  if (other.version_ != version_) {
    LYRRA_LOG_ERROR("Different file versions");
    return false;
  }
  if (other.entries_.size() != entries_.size()) {
    LYRRA_LOG_ERROR("Different number of waveforms (got %d, expected %d)",
                    static_cast<int>(other.entries_.size()),
                    static_cast<int>(entries_.size()));
    return false;
  }
  LYRRA_LOG_INFO("%d entries in both CAFs", static_cast<int>(entries_.size()));
  for (const CompositeAudioEntry& entry : entries_) {
    const int found = other.FindEntry(entry.name);
    if (found < 0) {
      LYRRA_LOG_ERROR("Entry %s not found in given CAF", entry.name.c_str());
      return false;
    }
    if (!compare_offsets) continue;
    const CompositeAudioEntry& given = other.entries_[found];
    if (given.wave_offset != entry.wave_offset) {
      LYRRA_LOG_ERROR("Different entries: wave_offset differs");
      return false;
    }
    if (given.pm_offset != entry.pm_offset) {
      LYRRA_LOG_ERROR("Different entries: pm_offset differs");
      return false;
    }
    if (given.vuv_offset != entry.vuv_offset) {
      LYRRA_LOG_ERROR("Different entries: vuv_offset differs");
      return false;
    }
  }
  // This pass walks the given side, so each of its entries, repeats included, is checked against
  // the first expected entry with that name.
  for (size_t i = 0; i < other.entries_.size(); ++i) {
    const char* name = other.entries_[i].name.c_str();
    // Repeated names can leave a given name without an entry here.
    const int mine = FindEntry(other.entries_[i].name);
    if (mine < 0) {
      LYRRA_LOG_ERROR("Entry %s not found in expected CAF", name);
      return false;
    }
    const std::unique_ptr<WaveData> expected_wave = GetWave(mine);
    const std::unique_ptr<WaveData> given_wave =
        other.GetWave(static_cast<int>(i));
    if (expected_wave == nullptr || given_wave == nullptr) {
      LYRRA_LOG_ERROR("Waveform data for file %s cannot be read", name);
      return false;
    }
    if (!CompareWaveData(*expected_wave, *given_wave, 0)) {
      LYRRA_LOG_ERROR("Waveform data for file %s differs", name);
      return false;
    }
    const std::unique_ptr<Track> expected_track = GetTrack(mine);
    const std::unique_ptr<Track> given_track =
        other.GetTrack(static_cast<int>(i));
    if (expected_track == nullptr || given_track == nullptr) {
      LYRRA_LOG_ERROR("Tracks for file %s cannot be read", name);
      return false;
    }
    if (!expected_track->Compare(*given_track, 0)) {
      LYRRA_LOG_ERROR("Tracks for file %s differ", name);
      return false;
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
