// The written files, read back through the engine.

#include "tools/us_test_voice/test_voice_files.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/simple_file_resource.h"
#include "engine/unit_selection/audio/collection_resource_index.h"
#include "engine/unit_selection/audio/composite_audio.h"
#include "gtest/gtest.h"
#include "modules/audio_coding/codecs/isac/main/include/isac.h"
#include "tools/us_test_voice/recordings.h"
#include "tools/us_test_voice/wave_coding.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

// Opens a file from the directory named by the US_TEST_VOICE_DIR macro.
std::unique_ptr<SimpleFileResource> OpenVoiceFile(const std::string& name) {
  return SimpleFileResource::OpenFile(
      std::string(US_TEST_VOICE_DIR) + "/" + name, false);
}

// The frames of an iSAC stream as a fresh WebRTC decoder gives them.
std::vector<int16_t> DecodeIsac(const std::string& stream) {
  // The decoder runs at 16000 Hz, the same rate at which IsacFrames encodes.
  ISACStruct* decoder = nullptr;
  EXPECT_GE(WebRtcIsac_Create(&decoder), 0);
  WebRtcIsac_SetDecSampRate(decoder, 16000);
  WebRtcIsac_DecoderInit(decoder);
  std::vector<int16_t> samples;
  size_t at = 0;
  // Walks the records CodeWave writes: a two-byte little-endian payload size, then that many
  // payload bytes. A single trailing byte is ignored.
  while (at + 2 <= stream.size()) {
    const int size = static_cast<uint8_t>(stream[at]) |
                     static_cast<uint8_t>(stream[at + 1]) << 8;
    // Has room for 960 samples, although each 30 ms frame at 16 kHz is expected to decode to 480.
    int16_t frame[960];
    int16_t speech_type;
    const int n = WebRtcIsac_Decode(
        decoder, reinterpret_cast<const uint8_t*>(stream.data() + at + 2), size,
        frame, &speech_type);
    EXPECT_EQ(n, 480);
    // A failed decode ends the walk instead of advancing by the record's size.
    if (n <= 0) break;
    samples.insert(samples.end(), frame, frame + n);
    at += 2 + size;
  }
  WebRtcIsac_Free(decoder);
  return samples;
}

// Gives what the engine must return for samples stored in `coding`. PCM16 is returned unchanged
// and mu-law after one encode and decode. iSAC is returned as this decoder gives the encoded
// stream, so its length is a whole number of 480-sample frames; for example, 1000 samples give
// three frames, or 1440 samples.
std::vector<int16_t> ExpectedSamples(int coding,
                                     const std::vector<int16_t>& samples) {
  if (coding == kPcm16) return samples;
  if (coding == kUlaw8) {
    std::vector<int16_t> round_trip;
    for (int16_t sample : samples) {
      round_trip.push_back(LinearFromUlaw(UlawFromLinear(sample)));
    }
    return round_trip;
  }
  return DecodeIsac(CodeWave(coding, samples));
}

TEST(TestVoiceFilesTest, EveryEntryReadsBackThroughTheEngine) {
  for (const TestCafKind& kind : TestCafFiles()) {
    SCOPED_TRACE(kind.file_name);
    std::unique_ptr<SimpleFileResource> file = OpenVoiceFile(kind.file_name);
    ASSERT_NE(file, nullptr);
    CompositeAudio audio;
    ASSERT_TRUE(audio.Read(file.get()));
    EXPECT_EQ(audio.version(), kind.version);
    EXPECT_EQ(audio.coding_type(), kind.coding);
    EXPECT_EQ(audio.GetSamplingRate(), kind.sample_rate);
    const std::vector<Recording> recordings = MakeRecordings(kind.sample_rate);
    // Entries must be in MakeRecordings order, so an entry's id is also its recording's index.
    ASSERT_EQ(audio.entries().size(), recordings.size());
    for (size_t id = 0; id < recordings.size(); ++id) {
      const Recording& recording = recordings[id];
      SCOPED_TRACE(recording.name);
      EXPECT_EQ(audio.entries()[id].name, recording.name);
      const std::unique_ptr<WaveData> wave = audio.GetWave(id);
      ASSERT_NE(wave, nullptr);
      EXPECT_EQ(wave->sample_rate(), kind.sample_rate);
      EXPECT_EQ(wave->samples(),
                ExpectedSamples(kind.coding, recording.samples));
      const std::unique_ptr<Track> track = audio.GetTrack(id);
      ASSERT_NE(track, nullptr);
      const int n = static_cast<int>(recording.pitch_marks.size());
      ASSERT_EQ(track->num_frames(), n);
      for (int k = 0; k < n; ++k) {
        // Track times are in seconds: a mark at sample 160 of a 16000 Hz recording reads as 0.01.
        EXPECT_FLOAT_EQ(track->time(k),
                        float(recording.pitch_marks[k]) / kind.sample_rate);
        EXPECT_EQ(track->voiced(k), recording.voicing[k] == 1);
      }
      // ReadPitchmark returns the last mark as a sample index, not as a time.
      EXPECT_EQ(audio.ReadPitchmark(id, n - 1), recording.pitch_marks[n - 1]);
    }
  }
}

TEST(TestVoiceFilesTest, TheIndexNamesTheRecordings) {
  std::unique_ptr<SimpleFileResource> file = OpenVoiceFile(kIndexFileName);
  ASSERT_NE(file, nullptr);
  CollectionResourceIndex index;
  ASSERT_TRUE(index.Read(file.get()));
  const std::vector<Recording> recordings = MakeRecordings(16000);
  ASSERT_EQ(index.count(), recordings.size());
  for (size_t i = 0; i < recordings.size(); ++i) {
    EXPECT_EQ(index.GetEntryName(i), recordings[i].name);
    // FindEntry must invert GetEntryName, so this check only passes if the recordings' names are
    // distinct.
    EXPECT_EQ(index.FindEntry(recordings[i].name), static_cast<int>(i));
  }
}

}  // namespace
}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
