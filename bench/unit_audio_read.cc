// Reading 1000 random units of 50 to 150 ms from composite audio files of
// the test voice's recordings, repeated to 10 minutes, through one WaveIO:
// whole units (samples, pitch marks and voicing) in PCM16, mu-law and iSAC,
// and the PCM16 units' sample ranges alone, beside libsndfile reading the
// same ranges of a WAVE file of the same recordings, all from memory. The
// PCM16 samples must equal libsndfile's.

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/common/core/memory_file_resource_impl.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/unit_selection/audio/audio_collection.h"
#include "engine/unit_selection/audio/composite_audio.h"
#include "tools/us_test_voice/caf_writer.h"
#include "tools/us_test_voice/recordings.h"
#include "tools/us_test_voice/wave_coding.h"

namespace {

using namespace speech::lyrra;
using us_test_voice::Recording;

// Sample rate in Hz, used both for the recordings and for the WAVE header. Durations in ms become
// samples as ms * kRate / 1000, so 50 ms is 800 samples and 150 ms is 2400.
constexpr int kRate = 16000;
constexpr int kUnits = 1000;
// The recordings are repeated until they reach at least 600 * 16000 = 9,600,000 samples. The last
// recording appended may carry the total past that.
constexpr int kTotalSeconds = 600;

// Aborts rather than skipping one benchmark, so a failed set-up or a failed sample check stops the
// whole run.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "unit_audio_read: %s\n", what);
  std::abort();
}

// The recordings, renamed and repeated until they last 10 minutes.
std::vector<Recording> MakeRecordings() {
  const std::vector<Recording> takes = us_test_voice::MakeRecordings(kRate);
  std::vector<Recording> recordings;
  int64_t samples = 0;
  while (samples < int64_t{kTotalSeconds} * kRate) {
    // Takes are cycled by index. With 3 takes, recording 4 is a copy of takes[1], renamed with
    // suffix "_4", so every copy gets a distinct name.
    Recording recording = takes[recordings.size() % takes.size()];
    recording.name += "_" + std::to_string(recordings.size());
    // The total is tested before each append, so the loop ends on the first recording that brings
    // the total to the threshold or beyond.
    samples += recording.samples.size();
    recordings.push_back(std::move(recording));
  }
  return recordings;
}

const std::vector<Recording>& Recordings() {
  // Built on first use and never deleted, so it stays valid for the static check and for every
  // benchmark until exit.
  static const auto* const kRecordings =
      new std::vector<Recording>(MakeRecordings());
  return *kRecordings;
}

// A unit's place in Recordings()[filename_id]. The unit's samples run from mark start_pm - 1
// through mark start_pm + num_pm_to_end inclusive.
struct UnitLocation {
  int filename_id;
  int start_pm;
  int num_pm_to_end;
  int first_sample;  // in the recording: mark start_pm - 1
  int num_samples;   // to mark start_pm + num_pm_to_end
};

// Random units of 50 to 150 ms, each starting at a random mark, with their
// middle mark halfway.
std::vector<UnitLocation> MakeUnits() {
  // Fixed seed, so every run and all three codings read the same units in the same order.
  std::mt19937 random(1234);
  std::vector<UnitLocation> units;
  const std::vector<Recording>& recordings = Recordings();
  while (static_cast<int>(units.size()) < kUnits) {
    const int id = random() % recordings.size();
    const std::vector<int32_t>& marks = recordings[id].pitch_marks;
    // 50 to 150 ms in samples. For example, a draw of 30 gives 80 ms, which is 80 * 16000 / 1000 =
    // 1280 samples.
    const int duration = (50 + random() % 101) * kRate / 1000;
    // s is at least 1, so marks[s - 1] exists and the unit starts one mark before start_pm.
    const int s = 1 + random() % (marks.size() - 1);
    int end = s + 1;
    while (end < static_cast<int>(marks.size()) &&
           marks[end] - marks[s - 1] < duration) {
      ++end;
    }
    // A unit that runs past the last mark is dropped and drawn again. The number of draws
    // therefore varies, but the seed keeps the result the same every run.
    if (end == static_cast<int>(marks.size())) continue;
    // The +1 keeps the end mark inclusive. With marks[s-1] = 1000 and marks[end] = 2300,
    // first_sample is 1000 and num_samples is 1301.
    units.push_back({id, s, end - s, marks[s - 1],
                     marks[end] - marks[s - 1] + 1});
  }
  return units;
}

const std::vector<UnitLocation>& Units() {
  static const auto* const kUnitList =
      new std::vector<UnitLocation>(MakeUnits());
  return *kUnitList;
}

// A composite audio file in memory with the collection over it.
class CafReader {
 public:
  // bytes_ is declared before file_, so it is rendered before file_ is given its data and size.
  // bytes_ must not change while file_ and audio_ are in use.
  explicit CafReader(int coding)
      : bytes_(us_test_voice::LayOutCaf(4, coding, 0, Recordings()).Render()),
        file_(bytes_.data(), bytes_.size()) {
    // The collection must be created only after audio_ has read the file, because it is built over
    // audio_.
    if (!audio_.Read(&file_)) Fail("the composite audio does not read");
    collection_ = CreateCompositeAudioCollection(&audio_);
    for (const UnitLocation& unit : Units()) {
      auto features = std::make_unique<TreeMap>();
      features->SetInt("filename_id", unit.filename_id);
      features->SetInt("start_pm", unit.start_pm);
      // Rounds up: 5 marks to the end give a middle of 3, and 4 give 2.
      features->SetInt("num_pm_to_mid", (unit.num_pm_to_end + 1) / 2);
      features->SetInt("num_pm_to_end", unit.num_pm_to_end);
      features_.push_back(std::move(features));
    }
  }

  // Reads every unit's sample range alone through one WaveIO.
  void ReadAllSamples(std::vector<std::vector<int16_t>>* ranges) {
    // One WaveIO serves every read in the call, so the timing includes reusing it from unit to
    // unit.
    WaveIO wave_io;
    ranges->resize(Units().size());
    for (size_t i = 0; i < Units().size(); ++i) {
      const UnitLocation& unit = Units()[i];
      // Reads the file collection directly by sample range, with the same first_sample and
      // num_samples that WavReader passes to libsndfile.
      if (!collection_->file_collection()->ReadWaveSamples(
              unit.filename_id, unit.first_sample, unit.num_samples,
              &(*ranges)[i], &wave_io)) {
        Fail("a sample range fails");
      }
    }
  }

  // Reads every unit through one WaveIO into *units.
  void ReadAll(std::vector<UnitAudio>* units) {
    WaveIO wave_io;
    units->resize(features_.size());
    for (size_t i = 0; i < features_.size(); ++i) {
      UnitAudio& unit = (*units)[i];
      // Each UnitAudio is bound to its unit's feature map before ReadUnitAudio reads it.
      BindUnitAudioFeatures(&unit, features_[i].get(), "");
      if (!collection_->ReadUnitAudio(&unit, &wave_io)) Fail("a unit fails");
    }
  }

 private:
  std::string bytes_;
  MemoryFileResourceImpl<SimpleFileResource> file_;
  CompositeAudio audio_;
  std::unique_ptr<AudioCollection> collection_;
  std::vector<std::unique_ptr<TreeMap>> features_;
};

// A mono 16-bit WAVE file of all recordings one after the other.
class WavReader {
 public:
  // starts_[i] records the sample offset of recording i in the concatenated data, which
  // WavReader::ReadAll adds to a unit's first_sample.
  WavReader() {
    std::vector<int16_t> samples;
    for (const Recording& recording : Recordings()) {
      starts_.push_back(samples.size());
      samples.insert(samples.end(), recording.samples.begin(),
                     recording.samples.end());
    }
    // 2 bytes per mono 16-bit sample. About 9.6 million samples make roughly 19.2 MB, which fits
    // in 32 bits.
    const uint32_t data_bytes = 2 * samples.size();
    bytes_ = "RIFF";
    // The RIFF size counts everything after its own field: the 36 header bytes that follow plus
    // the data.
    Append32(36 + data_bytes);
    bytes_ += "WAVEfmt ";
    Append32(16);
    Append16(1);  // PCM
    Append16(1);  // mono
    Append32(kRate);
    // Byte rate is 2 bytes times 16000 = 32000 per second. Block align is 2 and bits per sample is
    // 16.
    Append32(2 * kRate);
    Append16(2);
    Append16(16);
    bytes_ += "data";
    Append32(data_bytes);
    bytes_.append(reinterpret_cast<const char*>(samples.data()), data_bytes);
  }

  // Reads every unit's sample range with one open file.
  void ReadAll(std::vector<std::vector<int16_t>>* ranges) {
    // libsndfile's callback order is length, seek, read, write, tell. Write is null because the
    // file is only read.
    SF_VIRTUAL_IO io = {Length, Seek, Read, nullptr, Tell};
    // Reset so every call opens from byte 0, whatever a previous call left behind.
    position_ = 0;
    SF_INFO info{};
    // this is the user data that every callback recovers through Self.
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, this);
    if (file == nullptr) Fail(sf_strerror(nullptr));
    ranges->resize(Units().size());
    for (size_t i = 0; i < Units().size(); ++i) {
      const UnitLocation& unit = Units()[i];
      std::vector<int16_t>& range = (*ranges)[i];
      range.resize(unit.num_samples);
      // Seeks in frames, which equal samples for mono data: the recording's start plus the unit's
      // first sample.
      sf_seek(file, starts_[unit.filename_id] + unit.first_sample, SEEK_SET);
      if (sf_read_short(file, range.data(), unit.num_samples) !=
          unit.num_samples) {
        Fail("libsndfile reads short");
      }
    }
    // Closed on every call, so each timed iteration includes the open and the close.
    sf_close(file);
  }

 private:
  void Append16(uint16_t value) {
    bytes_.append(reinterpret_cast<const char*>(&value), 2);
  }
  void Append32(uint32_t value) {
    bytes_.append(reinterpret_cast<const char*>(&value), 4);
  }
  static WavReader* Self(void* data) { return static_cast<WavReader*>(data); }
  static sf_count_t Length(void* data) { return Self(data)->bytes_.size(); }
  static sf_count_t Tell(void* data) { return Self(data)->position_; }
  // Any whence other than SEEK_SET or SEEK_CUR counts from the end. The result is clamped to [0,
  // length].
  static sf_count_t Seek(sf_count_t offset, int whence, void* data) {
    WavReader* self = Self(data);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? self->position_
                                                 : Length(data);
    self->position_ = std::clamp<sf_count_t>(base + offset, 0, Length(data));
    return self->position_;
  }
  // Clamps the request to the bytes left, so a read at the end copies and returns 0.
  static sf_count_t Read(void* buffer, sf_count_t count, void* data) {
    WavReader* self = Self(data);
    count = std::min<sf_count_t>(count, Length(data) - self->position_);
    std::memcpy(buffer, self->bytes_.data() + self->position_, count);
    self->position_ += count;
    return count;
  }

  std::string bytes_;
  std::vector<int64_t> starts_;
  sf_count_t position_ = 0;
};

// The first call builds all three readers, whichever coding is asked for. Any coding that is
// neither PCM16 nor mu-law gets the iSAC reader.
CafReader& Reader(int coding) {
  static CafReader* const kPcm16 = new CafReader(us_test_voice::kPcm16);
  static CafReader* const kUlaw8 = new CafReader(us_test_voice::kUlaw8);
  static CafReader* const kIsac = new CafReader(us_test_voice::kIsac30kbps);
  if (coding == us_test_voice::kPcm16) return *kPcm16;
  return coding == us_test_voice::kUlaw8 ? *kUlaw8 : *kIsac;
}

WavReader& Wav() {
  static WavReader* const kWav = new WavReader();
  return *kWav;
}

// Runs during static initialisation, before any benchmark. It builds the PCM16 reader and the WAVE
// file, then aborts unless both PCM16 paths match libsndfile sample for sample and every unit is
// valid.
const bool kChecked = [] {
  std::vector<UnitAudio> units;
  Reader(us_test_voice::kPcm16).ReadAll(&units);
  std::vector<std::vector<int16_t>> ranges;
  Wav().ReadAll(&ranges);
  std::vector<std::vector<int16_t>> unit_ranges;
  Reader(us_test_voice::kPcm16).ReadAllSamples(&unit_ranges);
  if (unit_ranges != ranges) Fail("the sample ranges differ");
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i].samples != ranges[i]) Fail("the samples differ");
    if (!units[i].IsValid()) Fail("a unit is not valid");
  }
  return true;
}();

void ReadUnits(benchmark::State& state, int coding) {
  // Reused across iterations, so ReadAll resizes it to the same size each time.
  std::vector<UnitAudio> units;
  for (auto _ : state) {
    Reader(coding).ReadAll(&units);
    benchmark::DoNotOptimize(units.data());
  }
  // Each iteration reads every one of the kUnits units, so items per second means units per
  // second.
  state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_UnitAudioReadPcm16(benchmark::State& state) {
  ReadUnits(state, us_test_voice::kPcm16);
}
BENCHMARK(BM_UnitAudioReadPcm16)->Unit(benchmark::kMillisecond);

void BM_UnitAudioReadUlaw8(benchmark::State& state) {
  ReadUnits(state, us_test_voice::kUlaw8);
}
BENCHMARK(BM_UnitAudioReadUlaw8)->Unit(benchmark::kMillisecond);

void BM_UnitAudioReadIsac(benchmark::State& state) {
  ReadUnits(state, us_test_voice::kIsac30kbps);
}
BENCHMARK(BM_UnitAudioReadIsac)->Unit(benchmark::kMillisecond);

// Same ranges as BM_SndfileReadRanges, for a like-for-like comparison with libsndfile.
void BM_UnitSamplesReadPcm16(benchmark::State& state) {
  std::vector<std::vector<int16_t>> ranges;
  for (auto _ : state) {
    Reader(us_test_voice::kPcm16).ReadAllSamples(&ranges);
    benchmark::DoNotOptimize(ranges.data());
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_UnitSamplesReadPcm16)->Unit(benchmark::kMillisecond);

void BM_SndfileReadRanges(benchmark::State& state) {
  std::vector<std::vector<int16_t>> ranges;
  for (auto _ : state) {
    Wav().ReadAll(&ranges);
    benchmark::DoNotOptimize(ranges.data());
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_SndfileReadRanges)->Unit(benchmark::kMillisecond);

}  // namespace
