/*
 * Tests the composite audio reader on files laid out by the test voice's CAF writer. Tests build a
 * CafFile, change a header field, record or data byte, render it to bytes and open it through
 * OpenCaf, which runs Read on an in-memory file. Errors are checked through the lines a
 * ScopedLogCapture collects while in scope, so a log is opened just before the calls whose errors
 * a case expects. Most files hold the first three 16000 Hz recordings in PCM16, so expected names,
 * marks and samples come from FewRecordings.
 */
#include "engine/unit_selection/audio/composite_audio.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/caf_writer.h"
#include "tools/us_test_voice/recordings.h"
#include "tools/us_test_voice/wave_coding.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using us_test_voice::CafFile;
using us_test_voice::LayOutCaf;
using us_test_voice::Recording;

// A reader with the file it reads, which must outlive it.
struct OpenCaf {
  // Read runs in the constructor, so ok holds its result and the reader can still be inspected
  // after a refusal. file is declared before audio, so it is built first and destroyed after the
  // reader that keeps its pointer.
  explicit OpenCaf(const std::string& bytes)
      : file(std::make_unique<MemoryFileResource>(bytes)) {
    ok = audio.Read(file.get());
  }
  std::unique_ptr<MemoryFileResource> file;
  CompositeAudio audio;
  bool ok;
};

// Built once and never freed, so the returned reference stays valid for every test.
const std::vector<Recording>& FewRecordings() {
  static const std::vector<Recording>* const kFew = [] {
    std::vector<Recording> all = us_test_voice::MakeRecordings(16000);
    return new std::vector<Recording>(all.begin(), all.begin() + 3);
  }();
  return *kFew;
}

// Rate code 0 maps to 16000 Hz, the rate of FewRecordings.
CafFile Pcm16Caf(int version = 1) {
  return LayOutCaf(version, us_test_voice::kPcm16, 0, FewRecordings());
}

// One recording of 400 samples with the given marks and voicing bytes.
Recording SmallRecording(std::vector<int32_t> marks,
                         std::vector<uint8_t> voicing) {
  Recording recording;
  recording.name = "small";
  recording.sample_rate = 16000;
  recording.samples.assign(400, 7);
  recording.pitch_marks = std::move(marks);
  recording.voicing = std::move(voicing);
  return recording;
}

// v3 copies v1's records, offsets included, so equal entries show that 32-bit and 64-bit offset
// fields widen to the same values.
TEST(CompositeAudioTest,
     VersionOneAndThreeWithTheSameOffsetsGiveTheSameEntries) {
  CafFile v1 = Pcm16Caf(1);
  CafFile v3 = v1;
  v3.version = 3;
  OpenCaf one(v1.Render());
  OpenCaf three(v3.Render());
  ASSERT_TRUE(one.ok);
  ASSERT_TRUE(three.ok);
  EXPECT_EQ(one.audio.entries(), three.audio.entries());
  EXPECT_EQ(three.audio.entries()[1].name, FewRecordings()[1].name);
  EXPECT_EQ(three.audio.FindEntry(FewRecordings()[2].name), 2);
  EXPECT_EQ(three.audio.FindEntry("missing"), -1);

  // Names past 31 bytes fit only the 256-byte field.
  const std::string long_name(40, 'n');
  v1.records[0].name = long_name;
  v3.records[0].name = long_name;
  // The 32-byte field ends in a NUL, so a 40-byte name comes back as its first 31 bytes.
  EXPECT_EQ(OpenCaf(v1.Render()).audio.entries()[0].name,
            long_name.substr(0, 31));
  EXPECT_EQ(OpenCaf(v3.Render()).audio.entries()[0].name, long_name);
}

// Each case stops at a different step of the header read, with exactly one error. A file of 7
// bytes is short of the 64-bit header word, 8 bytes in version 4 ends before the checksum, and 10
// bytes ends inside the 32-bit count.
TEST(CompositeAudioTest, BadHeadersAreRefusedWithOneError) {
  CafFile v4 = Pcm16Caf(4);
  CafFile version5 = Pcm16Caf(1);
  version5.version = 5;
  CafFile bad_magic = Pcm16Caf(1);
  bad_magic.magic = 0x12345678;
  const struct {
    std::string bytes;
    const char* message;
  } kCases[] = {
      {v4.Render().substr(0, 8),
       "Composite audio: Failed to read CRC checksum"},
      {version5.Render(),
       "Invalid composite audio file: expected VERSION_1, VERSION_2, "
       "VERSION_3 or VERSION_4 index data"},
      {bad_magic.Render(),
       "Invalid composite audio file, magic number mismatch (305419896)"},
      {Pcm16Caf(1).Render().substr(0, 7),
       "Composite audio: Failed to read wave header"},
      {Pcm16Caf(1).Render().substr(0, 10),
       "Composite audio: Failed to read waveform count"},
  };
  for (const auto& c : kCases) {
    ScopedLogCapture log;
    OpenCaf caf(c.bytes);
    EXPECT_FALSE(caf.ok) << c.message;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.message)));
    EXPECT_TRUE(caf.audio.entries().empty());
  }
  // The header fields are kept even when the version is refused.
  ScopedLogCapture log;
  EXPECT_EQ(OpenCaf(version5.Render()).audio.version(), 5);
}

// Code 5 is outside the table and falls back to 16000, like the default code 63 of an unread
// reader.
TEST(CompositeAudioTest, RateCodesGiveTheirRates) {
  EXPECT_EQ(CompositeAudio().GetSamplingRate(), 16000);
  const int kRates[][2] = {{0, 16000}, {1, 8000},  {2, 48000},
                           {3, 44100}, {4, 22050}, {5, 16000}};
  for (const auto& rate : kRates) {
    CafFile caf = Pcm16Caf();
    caf.rate_code = static_cast<uint8_t>(rate[0]);
    OpenCaf open(caf.Render());
    ASSERT_TRUE(open.ok);
    EXPECT_EQ(open.audio.GetSamplingRate(), rate[1]) << rate[0];
    // Only the header code changed, so the decoded wave takes the mapped rate, not the recordings'
    // own 16000.
    EXPECT_EQ(open.audio.GetWave(0)->sample_rate(), rate[1]);
  }
}

TEST(CompositeAudioTest, VersionFourKeepsItsChecksum) {
  CafFile caf = Pcm16Caf(4);
  caf.checksum = 0xDEADBEEF;
  OpenCaf open(caf.Render());
  ASSERT_TRUE(open.ok);
  EXPECT_EQ(open.audio.checksum(), 0xDEADBEEFu);
  EXPECT_EQ(open.audio.entries().size(), 3u);
}

// 0xFFFFFFFF records cannot fit in 100 bytes, so the count is refused and logged as 4294967295
// before any record is read.
TEST(CompositeAudioTest, CountBeyondTheFileIsRefusedBeforeTheDirectory) {
  CafFile caf = Pcm16Caf();
  caf.count = 0xFFFFFFFF;
  ScopedLogCapture log;
  OpenCaf open(caf.Render().substr(0, 100));
  EXPECT_FALSE(open.ok);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("4294967295 directory records")));
  EXPECT_TRUE(open.audio.entries().empty());
}

// Each case breaks only entry 1 or 2, so the quoted name shows which record was refused; the valid
// entries are dropped with it.
TEST(CompositeAudioTest, EntriesWhoseDataLieOutsideTheFileAreRefusedByName) {
  CafFile pm_before_wave = Pcm16Caf();
  pm_before_wave.records[1].pm_offset =
      pm_before_wave.records[1].wave_offset - 2;
  CafFile odd_marks = Pcm16Caf();
  // 6 bytes is not a whole number of 4-byte marks.
  odd_marks.records[1].vuv_offset = odd_marks.records[1].pm_offset + 6;
  CafFile vuv_beyond = Pcm16Caf();
  vuv_beyond.records[1].vuv_offset = 1 << 30;
  const std::string whole = Pcm16Caf().Render();
  const struct {
    std::string bytes;
    int entry;
    const char* message;
  } kCases[] = {
      {pm_before_wave.Render(), 1, "are not in order"},
      {odd_marks.Render(), 1, "6 bytes of pitch marks"},
      {vuv_beyond.Render(), 1, "are not in order"},
      // The last entry's voicing cut short by one byte.
      {whole.substr(0, whole.size() - 1), 2,
       "voicing bytes are not in the file"},
  };
  for (const auto& c : kCases) {
    ScopedLogCapture log;
    OpenCaf open(c.bytes);
    EXPECT_FALSE(open.ok) << c.message;
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    ASSERT_EQ(errors.size(), 1u) << c.message;
    EXPECT_THAT(errors[0], HasSubstr(c.message));
    EXPECT_THAT(errors[0],
                HasSubstr("\"" + FewRecordings()[c.entry].name + "\""));
    EXPECT_TRUE(open.audio.entries().empty());
  }
}

TEST(CompositeAudioTest, IsacIsReadOnlyAt16000Hz) {
  CafFile isac =
      LayOutCaf(4, us_test_voice::kIsac18kbps, 0, {FewRecordings()[0]});
  EXPECT_TRUE(OpenCaf(isac.Render()).ok);
  isac.rate_code = 4;
  ScopedLogCapture log;
  EXPECT_FALSE(OpenCaf(isac.Render()).ok);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("iSAC audio must be at 16000 Hz")));
}

// PCM8 passes Read, but no waveform decodes; the track needs only marks and voicing bytes, so it
// still reads.
TEST(CompositeAudioTest, Pcm8ReadsTheDirectoryButNoWaveform) {
  CafFile caf = Pcm16Caf();
  caf.coding_type = us_test_voice::kPcm8;
  OpenCaf open(caf.Render());
  ASSERT_TRUE(open.ok);
  ASSERT_EQ(open.audio.entries().size(), 3u);
  ScopedLogCapture log;
  for (int id = 0; id < 3; ++id) EXPECT_EQ(open.audio.GetWave(id), nullptr);
  EXPECT_NE(open.audio.GetTrack(0), nullptr);
}

// ids 3 (one past the three entries) and -1 are refused, as are k one past the last mark and -1,
// each with one error in call order.
TEST(CompositeAudioTest, EntryReadsRefuseIdsAndMarksOutside) {
  OpenCaf open(Pcm16Caf().Render());
  ASSERT_TRUE(open.ok);
  const Recording& recording = FewRecordings()[0];
  const int last = static_cast<int>(recording.pitch_marks.size()) - 1;
  EXPECT_EQ(open.audio.ReadPitchmark(0, 0), recording.pitch_marks[0]);
  EXPECT_EQ(open.audio.ReadPitchmark(0, last), recording.pitch_marks[last]);

  ScopedLogCapture log;
  EXPECT_EQ(open.audio.GetTrack(3), nullptr);
  EXPECT_EQ(open.audio.GetWave(-1), nullptr);
  EXPECT_EQ(open.audio.ReadPitchmark(3, 0), 0);
  EXPECT_EQ(open.audio.ReadPitchmark(0, last + 1), 0);
  EXPECT_EQ(open.audio.ReadPitchmark(0, -1), 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid filename id: 3"),
                          HasSubstr("Invalid filename id: -1"),
                          HasSubstr("Invalid filename id: 3"),
                          HasSubstr("pitch mark " + std::to_string(last + 1)),
                          HasSubstr("pitch mark -1")));
}

// Mark 320 at 16000 Hz is 0.02 s. Only a voicing byte of exactly 1 is voiced. The second recording
// has no marks, so its track is empty but not null, and its waveform still decodes.
TEST(CompositeAudioTest, TracksHoldTimesAndVoicing) {
  OpenCaf open(LayOutCaf(1, us_test_voice::kPcm16, 0,
                         {SmallRecording({100, 200, 320}, {1, 2, 0}),
                          SmallRecording({}, {})})
                   .Render());
  ASSERT_TRUE(open.ok);
  const std::unique_ptr<Track> track = open.audio.GetTrack(0);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->num_frames(), 3);
  EXPECT_EQ(track->num_channels(), 1);
  EXPECT_TRUE(track->voicing_enabled());
  EXPECT_FLOAT_EQ(track->time(2), 0.02f);
  EXPECT_TRUE(track->voiced(0));
  EXPECT_FALSE(track->voiced(1));  // a voicing byte of 2
  EXPECT_FALSE(track->voiced(2));

  const std::unique_ptr<Track> empty = open.audio.GetTrack(1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->num_frames(), 0);
  EXPECT_EQ(open.audio.GetWave(1)->samples(), std::vector<int16_t>(400, 7));
}

TEST(CompositeAudioTest, CompareFindsTheFirstDifference) {
  const std::string bytes = Pcm16Caf().Render();
  OpenCaf expected(bytes);
  OpenCaf same(bytes);
  EXPECT_TRUE(expected.audio.Compare(same.audio, true));
  EXPECT_TRUE(expected.audio.Compare(same.audio, false));

  CafFile changed = Pcm16Caf();
  const int64_t data_start =
      us_test_voice::CafHeaderSize(1) + 3 * us_test_voice::CafRecordSize(1);
  // data begins after the header and the three version 1 records, so subtracting data_start turns
  // a file offset into an index into data; this flips the low bit of byte 10 of entry 1's
  // waveform.
  changed.data[changed.records[1].wave_offset - data_start + 10] ^= 1;
  CafFile moved = Pcm16Caf();
  moved.records[2].vuv_offset -= 4;
  // Both sides of the last case are PCM8, so Compare fails at waveforms neither can decode, even
  // with equal bytes.
  CafFile pcm8 = Pcm16Caf();
  pcm8.coding_type = us_test_voice::kPcm8;
  const struct {
    std::string expected;
    std::string given;
    std::string message;
  } kCases[] = {
      {bytes, LayOutCaf(1, us_test_voice::kUlaw8, 0, FewRecordings()).Render(),
       "Different coding types"},
      {bytes, Pcm16Caf(3).Render(), "Different file versions"},
      {bytes, changed.Render(),
       "Waveform data for file " + FewRecordings()[1].name + " differs"},
      {bytes, moved.Render(), "Different entries: vuv_offset differs"},
      {pcm8.Render(), pcm8.Render(), "cannot be read"},
  };
  for (const auto& c : kCases) {
    OpenCaf a(c.expected);
    OpenCaf b(c.given);
    ASSERT_TRUE(a.ok && b.ok) << c.message;
    // The log opens after both reads, so only Compare's errors are captured; the message is
    // matched against the last of them.
    ScopedLogCapture log;
    EXPECT_FALSE(a.audio.Compare(b.audio, true)) << c.message;
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    ASSERT_FALSE(errors.empty()) << c.message;
    EXPECT_THAT(errors.back(), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
