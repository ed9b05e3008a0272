/*
 * Tests Track's binary file form through SaveBinary and Load on memory and stdio resources, and
 * counts writes and short writes with a byte-budgeted writer. Also covered: files without voicing,
 * header keys in any order, malformed headers, the string form's round trip and errors, and the
 * text lines. MakeTrack builds the shared 2-frame, 3-channel track, and kHeader is exactly what
 * SaveBinary prints for it.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/ling_arch/track.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

const char kHeader[] =
    "EST_File Track\nDataType binary2\nNumFrames 2\nNumChannels 3\n"
    "FrameShift 0.005000\nVoicingEnabled true\nEST_Header_End\n";

// Times are 0 and 0.005, and values are f + 0.25c, giving rows (0, 0.25, 0.5) and (1, 1.25, 1.5).
// Frame 1 is unvoiced, so the voicing bytes are 01 00.
void MakeTrack(Track* track) {
  track->Resize(2, 3);
  track->SetUniformTimes(0.005f, 0);
  for (int f = 0; f < 2; ++f) {
    for (int c = 0; c < 3; ++c) track->value(f, c) = f + 0.25f * c;
  }
  track->voicing(1) = false;
}

// The raw bytes of each float in machine byte order, the same bytes SaveBinary writes.
std::string Floats(std::initializer_list<float> values) {
  std::string bytes;
  for (float v : values) bytes.append(reinterpret_cast<const char*>(&v), 4);
  return bytes;
}

TEST(TrackFileTest, BinaryLayoutAndRoundTrip) {
  Track track;
  MakeTrack(&track);
  const std::string bytes =
      SaveToBytes([&track](FileResource* f) { return track.SaveBinary(f); });
  // The header, then 8 bytes of times, 2 voicing bytes and 24 bytes of row values.
  const std::string expected = std::string(kHeader) + Floats({0, 0.005f}) +
                               std::string("\x01\x00", 2) +
                               Floats({0, 0.25f, 0.5f, 1, 1.25f, 1.5f});
  EXPECT_EQ(bytes, expected);
  // Kind 0 loads from a memory resource and kind 1 from a stdio resource over the same bytes.
  for (int kind = 0; kind < 2; ++kind) {
    std::unique_ptr<FileResource> file =
        kind == 0 ? std::unique_ptr<FileResource>(new MemoryFileResource(bytes))
                  : StdioResourceOver(bytes);
    Track loaded;
    ASSERT_TRUE(loaded.Load(file.get()));
    EXPECT_TRUE(loaded.Compare(track, 0));
    EXPECT_TRUE(loaded.voicing_enabled());
    EXPECT_EQ(loaded.frame_shift(), 0.005f);
  }
}

// A writable kind that keeps the whole elements fitting in `budget` bytes
// and counts the writes.
class BudgetWriter : public MemoryFileResource {
 public:
  explicit BudgetWriter(size_t budget)
      : MemoryFileResource("", "out"), budget_(budget) {
    set_writable(true);
  }
  bool IsMemoryResource() const override { return false; }
  int64_t WriteRaw(const void* data, int64_t element_size,
                   int64_t count) override {
    ++writes;
    const int64_t fit =
        std::min<int64_t>(count, (budget_ - written.size()) / element_size);
    written.append(static_cast<const char*>(data), element_size * fit);
    return fit;
  }
  std::string written;
  int writes = 0;

 private:
  const size_t budget_;
};

TEST(TrackFileTest, WritesWholeRowsAndReportsShortWrites) {
  Track track;
  MakeTrack(&track);
  const std::string full =
      SaveToBytes([&track](FileResource* f) { return track.SaveBinary(f); });
  {
    // A budget of the full size lets every write succeed.
    BudgetWriter file(full.size());
    EXPECT_TRUE(track.SaveBinary(&file));
    EXPECT_EQ(file.written, full);
    // The header, the times, the voicing and one write per frame.
    EXPECT_EQ(file.writes, 1 + 1 + 1 + 2);
  }
  const size_t header = strlen(kHeader);
  // Cut in the times, in the voicing, in the first and the last row.
  for (size_t kept :
       {header + 4, header + 9, header + 10 + 8, full.size() - 4}) {
    SCOPED_TRACE(kept);
    BudgetWriter file(kept);
    ScopedLogCapture log;
    EXPECT_FALSE(track.SaveBinary(&file));
    EXPECT_EQ(file.written, full.substr(0, kept));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Failed to write to track file")));
  }
}

TEST(TrackFileTest, WithoutVoicing) {
  Track track;
  MakeTrack(&track);
  track.set_voicing_enabled(false);
  const std::string bytes =
      SaveToBytes([&track](FileResource* f) { return track.SaveBinary(f); });
  // "VoicingEnabled false" is 1 byte longer than "true". There are no voicing bytes, only 8 bytes
  // of times and 24 of values.
  EXPECT_EQ(bytes.size(), strlen(kHeader) + 1 + 8 + 24);
  MemoryFileResource file(bytes);
  Track loaded;
  ASSERT_TRUE(loaded.Load(&file));
  // Voicing was not saved, so both frames load as voiced even though frame 1 was not.
  EXPECT_EQ(loaded.voicing_bits().ToString(), "11");
  EXPECT_FALSE(loaded.voicing_enabled());
}

TEST(TrackFileTest, HeaderInAnyOrder) {
  // Keys are reordered and an unknown pair is added. With no VoicingEnabled there is no voicing
  // byte, so the data is just the time 0.5 and the value 2.
  const std::string text =
      "EST_File Track\nNumChannels 1\nextra key\nFrameShift 0.01\n"
      "DataType binary2\nNumFrames 1\nEST_Header_End\n" +
      Floats({0.5f, 2});
  MemoryFileResource file(text);
  Track loaded;
  ASSERT_TRUE(loaded.Load(&file));
  EXPECT_EQ(loaded.time(0), 0.5f);
  EXPECT_EQ(loaded.value(0, 0), 2);
}

TEST(TrackFileTest, BadFiles) {
  // 16 bytes: enough for the 1x1 cases (8 needed), but short of the 24 that the 2x2 case needs.
  const std::string values = Floats({0, 1, 2, 3});
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"EST_File Track\nDataType ascii\nNumFrames 1\nNumChannels 1\n"
       "EST_Header_End\n" + values,
       "Track is not binary2 format data"},
      {"EST_File Track\nDataType binary2\nNumFrames 1\nEST_Header_End\n" +
           values,
       "NumChannels was not found in the track header"},
      {"EST_File Track\nDataType binary2\nNumChannels 1\nEST_Header_End\n" +
           values,
       "NumFrames was not found in the track header"},
      {"EST_File Track\nDataType binary2\nNumFrames 1\nNumChannels 1\n"
       "FrameShift -0.01\nEST_Header_End\n" + values,
       "Invalid frame shift: -0.010000"},
      {"EST_File Track\nDataType binary2\nNumFrames 0\nNumChannels 1\n"
       "EST_Header_End\n",
       "Unexpected end of file while loading track"},
      {"EST_File Track\nDataType binary2\nNumFrames 2\nNumChannels 2\n"
       "EST_Header_End\n" + values + Floats({4}),
       "Failed to read frames from track"},
      {"EST_File Track\nDataType binary2\nNumFrames -2\nNumChannels 1\n"
       "EST_Header_End\n" + values,
       "Invalid track size: -2 frames, 1 channels"},
      {"EST_File Track\nDataType binary2\nNumFrames 2000000000\n"
       "NumChannels 2000000000\nEST_Header_End\n" + values,
       "Failed to read frames from track"},
      {"EST_File Track\nDataType binary2\nNumFrames 9000000000\n"
       "NumChannels 1\nEST_Header_End\n" + values,
       "Invalid track size: 9000000000 frames, 1 channels"},
      // A row of the track holds channels + 1 cells.
      {"EST_File Track\nDataType binary2\nNumFrames 0\n"
       "NumChannels 2147483647\nEST_Header_End\n" + values,
       "Invalid track size: 0 frames, 2147483647 channels"},
      {"EST_File Track\nDataType binary2\nNumFrames 1x\nNumChannels 1\n"
       "EST_Header_End\n" + values,
       "Invalid NumFrames in the track header: \"1x\""},
  };
  for (const auto& c : cases) {
    MemoryFileResource file(c.text);
    Track track;
    ScopedLogCapture log;
    EXPECT_FALSE(track.Load(&file)) << c.message;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
    // Every refusal here happens before Resize, so the track keeps no frames.
    EXPECT_EQ(track.num_frames(), 0);
  }
}

TEST(TrackFileTest, FileEndingInsideTheValues) {
  Track track;
  MakeTrack(&track);
  std::string bytes =
      SaveToBytes([&track](FileResource* f) { return track.SaveBinary(f); });
  // Dropping 4 bytes leaves 30 bytes where 2 * 17 = 34 are needed, so CountsFit refuses the load
  // before any read.
  bytes.resize(bytes.size() - 4);
  MemoryFileResource file(bytes);
  Track loaded;
  ScopedLogCapture log;
  EXPECT_FALSE(loaded.Load(&file));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Failed to read frames from track")));
}

TEST(TrackStringTest, RoundTripAndErrors) {
  Track track;
  MakeTrack(&track);
  // An odd shift checks the 5-digit rounding to 0.00512 and moves the times to 0 and 0.0051234.
  track.SetUniformTimes(0.0051234f, 0);
  // The leading text checks that ToBinaryString appends rather than replaces.
  std::string data = "prefix";
  track.ToBinaryString(&data);
  data.erase(0, 6);
  EXPECT_THAT(data, StartsWith("EST_File Track\nDataType binary2\nNumFrames "
                               "2\nNumChannels 3\nFrameShift 0.00512\n"
                               "Voicing 10\nEST_Header_End\n"));
  Track loaded;
  ASSERT_TRUE(loaded.FromBinaryString(data));
  EXPECT_TRUE(loaded.Compare(track, 0));
  EXPECT_FLOAT_EQ(loaded.frame_shift(), 0.00512f);
  EXPECT_TRUE(loaded.voicing_enabled());

  // An empty track writes "Voicing" with no bits. The look-ahead keeps the voicing empty, which
  // matches its 0 frames.
  Track empty, empty_loaded;
  std::string empty_data;
  empty.ToBinaryString(&empty_data);
  EXPECT_TRUE(empty_loaded.FromBinaryString(empty_data));

  ScopedLogCapture log;
  const struct {
    std::string data;
    const char* message;
  } cases[] = {
      {"", "Track: data is emtpy"},
      {"EST_Track x", "This is not EST_File"},
      {"EST_File Wave", "This is not Track data"},
      {"EST_File Track\nDataType ascii\n", "This is not binary2 data"},
      {"EST_File Track\nNumFrames 1\nNumChannels 0\nVoicing 1\n",
       "Track data without a complete header"},
      {data.substr(0, data.size() - 1), "do not fit the data"},
      {"EST_File Track\nNumFrames 2\nNumChannels 0\nVoicing 1\n"
       "EST_Header_End\n" + Floats({1, 2}),
       "Track voicing has 1 bits for 2 frames"},
      {"EST_File Track\nNumFrames 1\nNumChannels 9223372036854775807\n"
       "Voicing 1\nEST_Header_End\n" + Floats({1, 2}),
       "do not fit the data"},
      {"EST_File Track\nNumFrames 0\nNumChannels 2147483647\n"
       "EST_Header_End\n",
       "do not fit the data"},
  };
  for (const auto& c : cases) {
    log.Clear();
    Track t;
    EXPECT_FALSE(t.FromBinaryString(c.data)) << c.message;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
  }
}

TEST(TrackAsciiTest, Lines) {
  Track track;
  track.Resize(1, 1);
  track.time(0) = 0.01f;
  track.value(0, 0) = 1.5f;
  // The new frame prints as voiced with voicing disabled, and the default precision prints 6
  // decimals.
  EXPECT_EQ(track.ToAsciiString(),
            "EST_File Track\nDataType ascii\nNumFrames 1\nNumChannels 1\n"
            "FrameShift 0.00000\nVoicingEnabled false\nEST_Header_End\n"
            "0.010000 1 1.500000\n");
  // Precision 2 changes only the value; the time keeps "%f".
  EXPECT_EQ(track.ToAsciiString(2).substr(track.AsciiHeader().size()),
            "0.010000 1 1.50\n");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
