/*
 * Tests RiffCodec against hand-built byte strings: U32, U16, Fmt, Riff and Data assemble headers
 * field by field, so each case shows exactly which bytes the reader sees. Header writing is
 * compared byte for byte. ReadHeader runs through a table of accepted and refused files, each
 * refusal with the one error it must log. The mu-law tests check the clip limits, the error per
 * step size and a write-then-read round trip.
 */
#include "libs/io/codec_riff.h"

#include <cstdint>
#include <cstdlib>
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

// These copy the value's bytes as they lie in memory, so the expected strings use the host's byte
// order.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); }
std::string U16(uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); }

// A format block: tag, channels, rate, byte rate, frame bytes, bits.
std::string Fmt(uint16_t channels = 1, uint32_t rate = 16000,
                uint16_t bits = 16, uint16_t tag = 1,
                const std::string& extra = "") {
  // The block length is 16 plus any extra bytes; byte rate and frame bytes follow from rate and
  // bits, e.g. 16000 Hz at 16 bits gives 32000 and 2.
  return "fmt " + U32(16 + extra.size()) + U16(tag) + U16(channels) +
         U32(rate) + U32(rate * bits / 8) + U16(bits / 8) + U16(bits) + extra;
}

std::string Riff(const std::string& blocks) {
  return "RIFF" + U32(4 + blocks.size()) + "WAVE" + blocks;
}

std::string Data(const std::string& bytes) {
  return "data" + U32(bytes.size()) + bytes;
}

TEST(RiffCodecTest, HeaderBytesAreExact) {
  RiffCodec codec;
  // 7 PCM16 samples take 14 bytes, so the RIFF length is 50 and the byte rate is 22050 x 2 =
  // 44100.
  const std::string bytes = SaveToBytes(
      [&](FileResource* file) { return codec.WriteHeader(22050, 7, file); });
  EXPECT_EQ(bytes, "RIFF" + U32(36 + 14) + "WAVEfmt " + U32(16) + U16(1) +
                       U16(1) + U32(22050) + U32(44100) + U16(2) + U16(16) +
                       "data" + U32(14));
  ASSERT_TRUE(codec.SetCodingType(ULAW8));
  // After switching to ULAW8 the same call writes tag 7, one byte per sample and 8 bits, so 7
  // samples take 7 bytes.
  const std::string ulaw = SaveToBytes(
      [&](FileResource* file) { return codec.WriteHeader(8000, 7, file); });
  EXPECT_EQ(ulaw, "RIFF" + U32(36 + 7) + "WAVEfmt " + U32(16) + U16(7) +
                      U16(1) + U32(8000) + U32(8000) + U16(1) + U16(8) +
                      "data" + U32(7));
}

TEST(RiffCodecTest, UpdateHeaderWaveLength) {
  RiffCodec codec;
  // Writing a header for 0 samples and patching it to 1000 must leave the file at 44 bytes, with
  // 2000 data bytes and a RIFF length of 2036.
  const std::string bytes = SaveToBytes([&](FileResource* file) {
    return codec.WriteHeader(16000, 0, file) &&
           codec.UpdateHeaderWaveLength(file, 1000) && file->Tell() == 44;
  });
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(4, 4), U32(2036));
  EXPECT_EQ(bytes.substr(40, 4), U32(2000));
}

TEST(RiffCodecTest, SetCodingTypeKeepsTheLastGoodType) {
  RiffCodec codec;
  EXPECT_TRUE(codec.SetCodingType(ULAW8));
  // 3 is ISAC_18kbps, outside the RIFF family, and -1 is no type; neither replaces ULAW8.
  EXPECT_FALSE(codec.SetCodingType(3));
  EXPECT_FALSE(codec.SetCodingType(-1));
  EXPECT_EQ(codec.coding_type(), ULAW8);
}

TEST(RiffCodecTest, ReaderCases) {
  const std::string four = std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
  // Worked cases: "data inside an earlier block" stops at the LIST payload's "data" with length 2,
  // so 1 sample; "data length past the end" gives 10 / 2 = 5 samples needing 10 of the 8 bytes
  // left; "fmt past the end" asks to skip 99984 bytes.
  const struct {
    const char* name;
    std::string file;
    int samples;        // expected count, or -1 for a failure
    const char* error;  // regex of the one logged error
  } cases[] = {
      {"plain", Riff(Fmt() + Data(four)), 4, nullptr},
      {"LIST block skipped", Riff(Fmt() + "LIST" + U32(6) + "abcdef" +
                                  Data(four)),
       4, nullptr},
      {"fmt of 18 bytes", Riff(Fmt(1, 16000, 16, 1, U16(0)) + Data(four)), 4,
       nullptr},
      {"float tag not noticed", Riff(Fmt(1, 16000, 16, 3) + Data(four)), 4,
       nullptr},
      {"bext skipped", Riff("bext" + U32(3) + "xyz" + Fmt() + Data(four)), 4,
       nullptr},
      {"data inside an earlier block",
       Riff(Fmt() + "LIST" + U32(8) + "data" + U32(2) + "ab" + Data(four)), 1,
       nullptr},
      {"stereo", Riff(Fmt(2) + Data(four)), -1,
       "Attempt to load multi channel audio"},
      {"fact block", Riff("fact" + U32(4) + U32(4) + Fmt() + Data(four)), -1,
       "Invalid file: RIFF type must be fmt or bext"},
      {"dddata not found", Riff(Fmt() + "ddata" + U32(4) + four), -1,
       "Unexpected end of file: no data"},
      {"no RIFF", "RIFX" + Riff(Fmt()).substr(4), -1,
       "Invalid file: Expected \"RIFF\" in header"},
      {"no WAVE", "RIFF" + U32(0) + "WAVX", -1,
       "Invalid file: Expected \"WAVE\" in header"},
      {"no block", "RIFF" + U32(0) + "WAVE", -1,
       "Invalid file: Missing RIFF type header"},
      {"bext without fmt", Riff("bext" + U32(0) + "fmtx"), -1,
       "Invalid file: fmt subtype not found in bext header"},
      {"bext past the end", Riff("bext" + U32(1000) + Fmt()), -1,
       "Invalid file: bext block longer than the file"},
      {"short fmt", Riff("fmt " + U32(14) + std::string(14, '\0')), -1,
       "Invalid of the wave format buffer"},
      {"fmt past the end", Riff("fmt " + U32(100000) + Fmt().substr(8)), -1,
       "Invalid file: format block longer than the file"},
      {"data length past the end", Riff(Fmt() + "data" + U32(10) + four), -1,
       "Invalid file: 5 samples of data, only 8 bytes left"},
      {"huge data length", Riff(Fmt() + "data" + U32(0xFFFFFFFF)), -1,
       "Invalid file: 2147483647 samples of data, only 0 bytes left"},
      {"missing data length", Riff(Fmt() + "data"), -1,
       "Failed to read number of bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileResource file(c.file);
    RiffCodec codec;
    // The outputs start at -7, so a failure case can show that ReadHeader left them untouched.
    int n = -7;
    int rate = -7;
    ScopedLogCapture log;
    const bool ok = codec.ReadHeader(&file, &n, &rate);
    if (c.samples >= 0) {
      ASSERT_TRUE(ok);
      EXPECT_EQ(n, c.samples);
      EXPECT_EQ(rate, 16000);
      EXPECT_THAT(log.messages(), IsEmpty());
      std::vector<int16_t> samples;
      // Reading the counted samples from where ReadHeader stopped checks both the position and
      // that the count fits the bytes left.
      EXPECT_TRUE(codec.ReadSamples(0, n, &samples, &file));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(n, -7);
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(MatchesRegex(
                      std::string("\\[codec_riff.cc:[0-9]+\\] ") + c.error)));
    }
  }
}

TEST(RiffCodecTest, ReadHeaderLeavesTheFileAtTheData) {
  MemoryFileResource file(
      Riff(Fmt() + Data(std::string("\x05\x00\x06\x00\x07\x00", 6))));
  RiffCodec codec;
  int n, rate;
  ASSERT_TRUE(codec.ReadHeader(&file, &n, &rate));
  // 12 bytes of RIFF, length and WAVE, 24 of fmt block and 8 of data tag and length put the data
  // at byte 44.
  EXPECT_EQ(file.Tell(), 44);
  std::vector<int16_t> samples;
  // Starting at sample 1 skips two bytes, so the second and third of the three samples come back.
  ASSERT_TRUE(codec.ReadSamples(1, 2, &samples, &file));
  EXPECT_THAT(samples, ElementsAre(6, 7));
}

TEST(RiffCodecTest, ShortReadKeepsZeros) {
  MemoryFileResource file(std::string("\x05\x00\x06\x00", 4));
  RiffCodec codec;
  std::vector<int16_t> samples;
  ScopedLogCapture log;
  // Four samples are asked of four bytes: two are read, the last two stay 0, and the call fails
  // with one error.
  EXPECT_FALSE(codec.ReadSamples(0, 4, &samples, &file));
  EXPECT_THAT(samples, ElementsAre(5, 6, 0, 0));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(MatchesRegex(
                  ".*WaveIO::ReadSamples: only 2 out of 4 values read")));
}

TEST(RiffCodecTest, Pcm8IsNeitherReadNorWritten) {
  RiffCodec codec;
  ASSERT_TRUE(codec.SetCodingType(PCM8));
  ScopedLogCapture log;
  // A failed save shows as "<save failed>"; PCM8 writes fail in WriteAudioData, and reads fail in
  // ReadSamples, which logs the type number 1.
  EXPECT_EQ(SaveToBytes([&](FileResource* file) {
              return codec.WriteAudioData({1, 2}, file);
            }),
            "<save failed>");
  MemoryFileResource file("ab");
  std::vector<int16_t> samples;
  EXPECT_FALSE(codec.ReadAudioData(2, &samples, &file));
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(MatchesRegex(".*WaveIO::WriteAudioData: Unsupported coding "
                               "type"),
                  MatchesRegex(".*WaveIO::ReadSamples: Unsupported coding "
                               "type \\(1\\)")));
}

TEST(UlawTest, Limits) {
  // 8159 and above clip to the top code, which decodes to 8031, the largest magnitude a code
  // gives; 0 encodes to 0xFF, which decodes back to 0.
  EXPECT_EQ(LinearToUlaw(8159), 0x80);
  EXPECT_EQ(LinearToUlaw(32767), 0x80);
  EXPECT_EQ(LinearToUlaw(-8159), 0x00);
  EXPECT_EQ(LinearToUlaw(-32768), 0x00);
  EXPECT_EQ(UlawToLinear(0x80), 8031);
  EXPECT_EQ(UlawToLinear(0x00), -8031);
  EXPECT_EQ(UlawToLinear(LinearToUlaw(0)), 0);
}

TEST(UlawTest, RoundTripWithinTheStep) {
  for (int s = -8031; s <= 8031; ++s) {
    const int back = UlawToLinear(LinearToUlaw(static_cast<int16_t>(s)));
    // Steps double per segment: 2 near zero, 256 at the top.
    int step = 2;
    while (step < 256 && (std::abs(s) + 33) >= 32 * step) step *= 2;
    // The bound is 2^(segment + 1): for s = 100, 133 passes 64 and 128 but not 256, so step is 8
    // while the real error is 1.
    ASSERT_LE(std::abs(back - s), step) << s;
  }
}

TEST(UlawTest, FileRoundTrip) {
  std::vector<int16_t> samples = {0, 100, -100, 4000, -7000, 8159, -8159, 12};
  RiffCodec codec;
  ASSERT_TRUE(codec.SetCodingType(ULAW8));
  const std::string bytes = SaveToBytes([&](FileResource* file) {
    return codec.WriteHeader(8000, samples.size(), file) &&
           codec.WriteAudioData(samples, file);
  });
  // ULAW8 takes one byte per sample after the 44-byte header, so these 8 samples make 52 bytes.
  ASSERT_EQ(bytes.size(), 44 + samples.size());
  MemoryFileResource file(bytes);
  int n, rate;
  ASSERT_TRUE(codec.ReadHeader(&file, &n, &rate));
  EXPECT_EQ(n, static_cast<int>(samples.size()));
  std::vector<int16_t> read;
  ASSERT_TRUE(codec.ReadSamples(0, n, &read, &file));
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(read[i], UlawToLinear(LinearToUlaw(samples[i])));
  }
}

TEST(UlawTest, ReadsFilesWithThe16BitHeader) {
  // Earlier writers put a PCM header (16 bits, 2n data bytes) on n mu-law
  // bytes.
  const std::string codes = {'\x80', '\x00', '\xff'};
  MemoryFileResource file(Riff(Fmt()) + "data" + U32(6) + codes);
  RiffCodec codec;
  ASSERT_TRUE(codec.SetCodingType(ULAW8));
  int n, rate;
  // Data length 6 with 16 bits gives 3 samples, and a ULAW8 codec needs only the 3 bytes present.
  ASSERT_TRUE(codec.ReadHeader(&file, &n, &rate));
  EXPECT_EQ(n, 3);
  std::vector<int16_t> read;
  ASSERT_TRUE(codec.ReadAudioData(3, &read, &file));
  EXPECT_THAT(read, ElementsAre(8031, -8031, 0));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
