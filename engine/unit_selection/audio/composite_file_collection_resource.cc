/*
 * Serves unit-selection reads from a CompositeAudio the caller owns. SetCompositeAudio counts each
 * entry's decodable samples once; each range read then checks the entry id and the sample or mark
 * range, and reads through its own clone of the reader's file, seeked to the entry's offset.
 * Waveform samples go through the caller's WaveIO after its coding type is matched; pitch marks
 * and voicing bytes are read raw as 32-bit and 8-bit values. ReadUnitAudioParam turns a unit's
 * start mark and distances into sample positions checked against the entry's sample count. Without
 * a reader each call returns false, 0, -1, an empty name, null or 22050 Hz.
 */
#include "engine/unit_selection/audio/composite_file_collection_resource.h"

#include "engine/common/core/logger.h"
#include "libs/io/codec_isac.h"
#include "libs/io/coding_type.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kRateWithoutAudio = 22050;

// The samples of the iSAC frame stream in bytes [begin, end) of the file:
// whole frames of a valid size field (codec_isac.h) up to the first that is
// not.
int64_t CountIsacSamples(FileResource* file, int64_t begin, int64_t end) {
  int64_t frames = 0;
  int64_t position = begin;
  int16_t size;
  // Each frame is a 16-bit size field then that many payload bytes. From begin 1000, sizes 60 and
  // 70 end at 1062 and 1134, giving 2 frames of kFrameSamples. A size below 1 or above
  // kMaxPayloadBytes, a frame crossing end, or a failed seek or read stops the count.
  while (position + 2 <= end && file->Seek(0, position) &&
         ReadValues16(file, &size, 1, false) == 1 && size >= 1 &&
         size <= IsacCodec::kMaxPayloadBytes && position + 2 + size <= end) {
    position += 2 + size;
    ++frames;
  }
  return frames * IsacCodec::kFrameSamples;
}

// The samples the entry's coded waveform holds.
int64_t CountSamples(const CompositeAudioEntry& entry, int coding_type,
                     FileResource* file) {
  const int64_t bytes = entry.pm_offset - entry.wave_offset;
  // PCM16 holds 2 bytes per sample, so 801 bytes give 400. RIFF codings count a byte per sample.
  // Any other coding, or iSAC without a file, counts 0, which leaves only empty sample reads
  // valid.
  if (coding_type == PCM16) return bytes / 2;
  if (IsRiffCodingType(coding_type)) return bytes;
  if (IsIsacCodingType(coding_type) && file != nullptr) {
    return CountIsacSamples(file, entry.wave_offset, entry.pm_offset);
  }
  return 0;
}

}  // namespace

CompositeFileCollectionResource::CompositeFileCollectionResource(
    const CompositeAudio* audio) {
  SetCompositeAudio(audio);
}

void CompositeFileCollectionResource::SetCompositeAudio(
    const CompositeAudio* audio) {
  composite_audio_ = audio;
  // Rebuilt for every new reader and indexed by entry id; it stays empty when no id is valid.
  num_samples_.clear();
  if (audio == nullptr || audio->entries().empty()) return;
  // A null clone leaves iSAC entries at 0 samples.
  std::unique_ptr<FileResource> file = audio->file()->Clone();
  for (const CompositeAudioEntry& entry : audio->entries()) {
    num_samples_.push_back(
        CountSamples(entry, audio->coding_type(), file.get()));
  }
}

int CompositeFileCollectionResource::FindEntry(const std::string& name) const {
  return composite_audio_ == nullptr ? -1 : composite_audio_->FindEntry(name);
}

std::string CompositeFileCollectionResource::GetEntryName(uint16_t id) const {
  if (composite_audio_ == nullptr || !CheckId(id)) return "";
  return composite_audio_->entries()[id].name;
}

int CompositeFileCollectionResource::GetNumEntries() const {
  return composite_audio_ == nullptr
             ? 0
             : static_cast<int>(composite_audio_->entries().size());
}

int CompositeFileCollectionResource::GetSamplingRate() const {
  return composite_audio_ == nullptr ? kRateWithoutAudio
                                     : composite_audio_->GetSamplingRate();
}

// Every range read calls this first, so NumMarks, num_samples_ and FileAt can index the entry and
// use the reader without checking again.
bool CompositeFileCollectionResource::CheckId(int id) const {
  if (composite_audio_ == nullptr) {
    LYRRA_LOG_ERROR("CompositeFileCollectionResource: no composite audio");
    return false;
  }
  if (id < 0 || id >= GetNumEntries()) {
    LYRRA_LOG_ERROR("Invalid filename id: %d", id);
    return false;
  }
  return true;
}

int CompositeFileCollectionResource::NumMarks(int id) const {
  const CompositeAudioEntry& entry = composite_audio_->entries()[id];
  return static_cast<int>((entry.vuv_offset - entry.pm_offset) / 4);
}

bool CompositeFileCollectionResource::CheckMarkRange(
    int id, int64_t first, int64_t count, const char* operation) const {
  // first + count may equal the mark count: with 10 marks, first 8 and count 2 pass, first 9 and
  // count 2 fail. The log shows the last index asked for.
  if (first < 0 || count < 0 || first + count > NumMarks(id)) {
    LYRRA_LOG_ERROR("%s: values %lld to %lld are outside the %d of entry %d",
                    operation, static_cast<long long>(first),
                    static_cast<long long>(first + count - 1), NumMarks(id),
                    id);
    return false;
  }
  return true;
}

std::unique_ptr<FileResource> CompositeFileCollectionResource::FileAt(
    int64_t offset) const {
  // Each read seeks its own clone, so it leaves the position of the reader's file alone; null when
  // cloning or seeking fails.
  std::unique_ptr<FileResource> file = composite_audio_->file()->Clone();
  if (file == nullptr || !file->Seek(0, offset)) return nullptr;
  return file;
}

bool CompositeFileCollectionResource::ReadWaveSamples(
    int id, int first, int count, std::vector<int16_t>* samples,
    WaveIO* wave_io) const {
  // The range is summed in 64 bits, so first + count cannot wrap: with 400 samples, first 390 and
  // count 10 pass, count 11 fails.
  if (!CheckId(id)) return false;
  // Past its waveform an entry's bytes are its pitch marks, which would
  // decode as samples.
  if (first < 0 || count < 0 ||
      static_cast<int64_t>(first) + count > num_samples_[id]) {
    LYRRA_LOG_ERROR(
        "CompositeFileCollectionResource::ReadWaveSamples: %d samples from "
        "%d are outside the %lld samples of entry %d",
        count, first, static_cast<long long>(num_samples_[id]), id);
    return false;
  }
  // A range of no samples would read a whole iSAC stream.
  if (count == 0) {
    samples->clear();
    return true;
  }
  std::unique_ptr<FileResource> file =
      FileAt(composite_audio_->entries()[id].wave_offset);
  if (file == nullptr) return false;
  const int coding_type = composite_audio_->coding_type();
  if (wave_io->coding_type() != coding_type) {
    wave_io->SetCodingType(coding_type);
  }
  return wave_io->ReadAudioData(first, count, samples, file.get());
}

bool CompositeFileCollectionResource::ReadPitchmarks(int id, int first,
                                                     int count,
                                                     int32_t* marks) const {
  static constexpr char kOperation[] =
      "CompositeFileCollectionResource::ReadPitchmarks";
  if (!CheckId(id) || !CheckMarkRange(id, first, count, kOperation)) {
    return false;
  }
  // Mark k lies 4k bytes past pm_offset, computed in 64 bits.
  std::unique_ptr<FileResource> file = FileAt(
      composite_audio_->entries()[id].pm_offset + 4 * int64_t{first});
  if (file == nullptr) return false;
  const int64_t read = ReadValues32(file.get(), marks, count, false);
  if (read < count) {
    LYRRA_LOG_ERROR("%s: only %d out of %d values read", kOperation,
                    static_cast<int>(read), count);
    return false;
  }
  return true;
}

bool CompositeFileCollectionResource::ReadVoicedUnvoicedLabels(
    int id, int first, int count, uint8_t* labels) const {
  static constexpr char kOperation[] =
      "CompositeFileCollectionResource::ReadVoicedUnvoicedLabels";
  if (!CheckId(id) || !CheckMarkRange(id, first, count, kOperation)) {
    return false;
  }
  std::unique_ptr<FileResource> file =
      FileAt(composite_audio_->entries()[id].vuv_offset + first);
  if (file == nullptr) return false;
  const int64_t read = ReadValues8(file.get(), labels, count, false);
  if (read < count) {
    LYRRA_LOG_ERROR("%s: only %d out of %d values read", kOperation,
                    static_cast<int>(read), count);
    return false;
  }
  return true;
}

bool CompositeFileCollectionResource::ReadUnitAudioParam(
    int id, int start_pm, int num_pm_to_mid, int num_pm_to_end, bool has_mid,
    UnitAudio* unit) const {
  if (!CheckId(id)) return false;
  // A start_pm below 1 would read mark -1 as the wave start, so it is raised to 1.
  if (start_pm < 1) {
    LYRRA_LOG_WARNING(
        "ReadUnitAudioHeaderInfo: start_pm (%d) should be higher than 0",
        start_pm);
    start_pm = 1;
  }
  // The marks read are s - 1, s, s - 1 + m and s - 1 + e, s + e.
  const int64_t before_first = int64_t{start_pm} - 1;
  const int64_t mid = before_first + num_pm_to_mid;
  const int64_t last = before_first + num_pm_to_end;
  const int marks = NumMarks(id);
  const int64_t pm_offset = composite_audio_->entries()[id].pm_offset;
  int32_t head[2];
  int32_t mid_mark = 0;
  int32_t tail[2];
  // Every mark is range-checked before any read. With 10 marks and start_pm 3, num_pm_to_end 7
  // would read mark 10 and fails, while 6 reads up to mark 9 and passes. A negative middle
  // distance fails only with has_mid.
  bool read = num_pm_to_end >= 0 && last + 1 < marks &&
              (!has_mid || (mid >= 0 && mid < marks));
  std::unique_ptr<FileResource> file;
  if (read) file = FileAt(pm_offset + 4 * before_first);
  // Each later step needs read, so a first failure skips the rest and ends in the one error below.
  read = file != nullptr && ReadValues32(file.get(), head, 2, false) == 2;
  if (read && has_mid) {
    read = file->Seek(0, pm_offset + 4 * mid) &&
           ReadValues32(file.get(), &mid_mark, 1, false) == 1;
  }
  read = read && file->Seek(0, pm_offset + 4 * last) &&
         ReadValues32(file.get(), tail, 2, false) == 2;
  if (!read) {
    LYRRA_LOG_ERROR("ReadUnitAudioParam: cannot read all the parameters");
    return false;
  }
  const int32_t wave_start = head[0];
  const int32_t end = tail[1];
  // Without a middle, mark s stands in for the check, adding no condition; the centre itself is
  // then the mean of the first and last centres.
  if (!has_mid) mid_mark = head[1];
  // The marks come from the file: the unit's samples, which they size, must
  // be the recording's, and its positions must lie among them.
  if (wave_start < 0 || end >= num_samples_[id] || head[1] < wave_start ||
      tail[0] < wave_start || mid_mark < wave_start || head[1] > end ||
      tail[0] > end || mid_mark > end) {
    LYRRA_LOG_ERROR(
        "ReadUnitAudioParam: marks %d to %d of entry %d are not positions "
        "among its %lld samples",
        static_cast<int>(before_first), static_cast<int>(last + 1), id,
        static_cast<long long>(num_samples_[id]));
    return false;
  }
  // Example: marks 1000, 1100, 1900 and 2000 give wave_start 1000, first centre 100, last centre
  // 900, last frame end 1000, duration 900 and, without a middle, centre 500; samples is sized
  // 1001.
  unit->wave_start = wave_start;
  unit->first_frame_centre = head[1] - wave_start;
  unit->last_frame_centre = tail[0] - wave_start;
  unit->last_frame_end = end - wave_start;
  unit->unit_duration = end - head[1];
  unit->mid_frame_centre =
      has_mid ? mid_mark - wave_start
              : (unit->first_frame_centre + unit->last_frame_centre) / 2;
  // Only the buffer's size is set; no samples are read here.
  unit->samples.resize(static_cast<size_t>(unit->last_frame_end) + 1);
  return true;
}

// These pass straight to the reader, so GetWave moves its shared file, unlike the range reads
// above.
std::unique_ptr<WaveData> CompositeFileCollectionResource::GetWave(
    int id) const {
  return composite_audio_ == nullptr ? nullptr : composite_audio_->GetWave(id);
}

std::unique_ptr<Track> CompositeFileCollectionResource::GetTrack(
    int id) const {
  return composite_audio_ == nullptr ? nullptr
                                     : composite_audio_->GetTrack(id);
}

int32_t CompositeFileCollectionResource::ReadPitchmark(int id, int k) const {
  return composite_audio_ == nullptr ? 0
                                     : composite_audio_->ReadPitchmark(id, k);
}

uint32_t CompositeFileCollectionResource::GetChecksum() const {
  return composite_audio_ == nullptr ? 0 : composite_audio_->checksum();
}

}  // namespace lyrra
}  // namespace speech
