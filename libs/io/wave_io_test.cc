/*
 * Tests coding-type names and WaveIO: unknown types, WAVE and iSAC round trips through in-memory
 * files, where the file stands after each call, and failures that must leave the file or vector
 * alone.
 */
#include "libs/io/wave_io.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "libs/io/coding_type.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Every known type survives a name round trip. Out-of-range numbers print "UNKNOWN". Unknown
// names, including "UNKNOWN" and the lowercase "ulaw8", map to 0.
TEST(CodingTypeTest, Names) {
  for (int type = 0; type <= 8; ++type) {
    EXPECT_EQ(CodingTypeFromString(CodingTypeToString(type)), type);
  }
  EXPECT_EQ(CodingTypeToString(ISAC_26kbps), "ISAC_26kbps");
  EXPECT_EQ(CodingTypeToString(ISAC_30kbps), "ISAC_30kbps");
  EXPECT_EQ(CodingTypeToString(9), "UNKNOWN");
  EXPECT_EQ(CodingTypeToString(-1), "UNKNOWN");
  EXPECT_EQ(CodingTypeFromString("PCM16"), 0);
  EXPECT_EQ(CodingTypeFromString("UNKNOWN"), 0);
  EXPECT_EQ(CodingTypeFromString("ulaw8"), 0);
}

TEST(WaveIOTest, UnknownCodingType) {
  ScopedLogCapture log;
  WaveIO io(9);
  EXPECT_EQ(io.coding_type(), 9);
  MemoryFileResource file("RIFF");
  int n, rate;
  std::vector<int16_t> samples;
  EXPECT_FALSE(io.ReadHeader(&file, &n, &rate));
  EXPECT_FALSE(io.WriteHeader(16000, 1, &file));
  EXPECT_FALSE(io.UpdateHeaderWaveLength(&file, 1));
  EXPECT_FALSE(io.WriteAudioData({1}, &file));
  EXPECT_FALSE(io.ReadAllAudioData(2, &samples, &file));
  EXPECT_FALSE(io.ReadAudioData(0, 1, &samples, &file));
  EXPECT_EQ(file.Tell(), 0);
  const std::string at = "\\[wave_io.cc:[0-9]+\\] WaveIO:";
  // The constructor's and ReadAllAudioData's messages carry no "[wave_io.cc:N]" prefix; the other
  // five do.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre("WaveIO:WaveIO: unknown coding type 9",
                  MatchesRegex(at + "ReadHeader: unknown coding type 9"),
                  MatchesRegex(at + "WriteHeader: unknown coding type 9"),
                  MatchesRegex(at +
                               "UpdateHeaderWaveLength: unknown coding type 9"),
                  MatchesRegex(at + "WriteAudioData: unknown coding type 9"),
                  "WaveIO:ReadAudioData: unknown coding type 9",
                  MatchesRegex(at + "ReadAudioData: unknown coding type 9")));
  // SetCodingType returns to normal once it is given a known type.
  EXPECT_FALSE(io.SetCodingType(-1));
  EXPECT_TRUE(io.SetCodingType(ULAW8));
  EXPECT_EQ(io.coding_type(), ULAW8);
}

TEST(WaveIOTest, WriteAndReadWave) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  WaveIO io;
  const std::string bytes = SaveToBytes(
      [&](FileResource* file) { return io.WriteWave(samples, 22050, file); });
  // 44 header bytes plus 2 bytes per PCM16 sample: 44 + 12 = 56.
  ASSERT_EQ(bytes.size(), 44u + 2 * samples.size());
  MemoryFileResource file(bytes);
  std::vector<int16_t> read;
  int rate = 0;
  ASSERT_TRUE(io.ReadWave(&file, &read, &rate));
  EXPECT_EQ(read, samples);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(file.Tell(), 44);  // at the data, not the end
  // The next read addresses the same data.
  ASSERT_TRUE(io.ReadAudioData(4, 2, &read, &file));
  EXPECT_THAT(read, ElementsAre(-32768, 1234));
  // A budget of 4 bytes is two PCM16 samples, so only the first two come back.
  ASSERT_TRUE(io.ReadAllAudioData(4, &read, &file));
  EXPECT_THAT(read, ElementsAre(0, 1));
  EXPECT_EQ(file.Tell(), 44);
}

// WriteWave with no samples still writes the full header. ReadWave then empties the vector.
TEST(WaveIOTest, WriteWaveOfNothingWritesTheHeader) {
  WaveIO io;
  const std::string bytes = SaveToBytes(
      [&](FileResource* file) { return io.WriteWave({}, 16000, file); });
  EXPECT_EQ(bytes.size(), 44u);
  MemoryFileResource file(bytes);
  std::vector<int16_t> read = {5};
  int rate;
  ASSERT_TRUE(io.ReadWave(&file, &read, &rate));
  EXPECT_THAT(read, IsEmpty());
}

// A null vector is refused with a warning before any seek.
TEST(WaveIOTest, NullVectorLeavesTheFileAlone) {
  MemoryFileResource file(std::string(100, '\0'));
  ASSERT_TRUE(file.Seek(0, 10));
  WaveIO io;
  ScopedLogCapture log;
  EXPECT_FALSE(io.ReadAudioData(0, 4, nullptr, &file));
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(::testing::HasSubstr(
                  "CodecApi::ReadAudioData: empty pointer was given")));
}

TEST(WaveIOTest, FailedHeaderLeavesTheVectorAlone) {
  MemoryFileResource file("RIFF");
  WaveIO io;
  std::vector<int16_t> read = {5};
  int rate;
  ScopedLogCapture log;
  EXPECT_FALSE(io.ReadWave(&file, &read, &rate));
  EXPECT_THAT(read, ElementsAre(5));
}

TEST(WaveIOTest, IsacContainerRoundTrip) {
  std::vector<int16_t> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
  }
  std::string bytes;
  {
    WaveIO io(ISAC_24kbps);
    bytes = SaveToBytes(
        [&](FileResource* file) { return io.WriteWave(samples, 16000, file); });
  }
  WaveIO io(ISAC_24kbps);
  MemoryFileResource file(bytes);
  std::vector<int16_t> read;
  int rate;
  ASSERT_TRUE(io.ReadWave(&file, &read, &rate));
  // The decoded length, 1440, exceeds the 1000 samples written. The header reports it, and
  // decoding the whole stream after the 14-byte header gives the same count.
  EXPECT_EQ(read.size(), 1440u);
  EXPECT_EQ(rate, 16000);
  EXPECT_EQ(file.Tell(), 14);
  std::vector<int16_t> whole;
  ASSERT_TRUE(io.ReadAllAudioData(bytes.size() - 14, &whole, &file));
  EXPECT_EQ(whole.size(), 1440u);
  EXPECT_EQ(file.Tell(), 14);
}

TEST(WaveIOTest, IsacRefusesOtherRates) {
  WaveIO io(ISAC_18kbps);
  ScopedLogCapture log;
  // SaveToBytes yields "<save failed>" because the 22050 Hz header is refused.
  EXPECT_EQ(SaveToBytes([&](FileResource* file) {
              return io.WriteWave({1, 2}, 22050, file);
            }),
            "<save failed>");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(::testing::HasSubstr(
                  "codec ISAC does not support a sampling rate of 22050 Hz")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
