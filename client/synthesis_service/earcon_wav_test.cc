/*
 * Tests ParseEarconWav and WriteWavHeader with files built byte by byte. Put writes little-endian
 * fields, and Chunk adds a tagged chunk whose length can be declared falsely. FmtContent fills a
 * format chunk with consistent defaults that a case can override, and Riff wraps the chunks in the
 * outer header. ParseError captures stderr and reduces the log line to its message, so each
 * refusal is matched to one of the parser's three errors.
 */
#include "client/synthesis_service/earcon_wav.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

void Put(std::vector<uint8_t>* out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk(std::vector<uint8_t>* out, const char* id,
           const std::vector<uint8_t>& content, int declared = -1) {
  out->insert(out->end(), id, id + 4);
  // declared lets a test give a length other than the content's, so a chunk can claim to run past
  // the file.
  Put(out, declared >= 0 ? declared : content.size(), 4);
  out->insert(out->end(), content.begin(), content.end());
}

struct Format {
  int format = 1, channels = 1, rate = 16000, bits = 16;
  int byte_rate = -1, block_align = -1, size = 16;
};

std::vector<uint8_t> FmtContent(const Format& f) {
  std::vector<uint8_t> c;
  Put(&c, f.format, 2);
  Put(&c, f.channels, 2);
  Put(&c, f.rate, 4);
  // -1 means the field is derived from rate and channels, so only a case that sets it gets a
  // mismatch.
  Put(&c, f.byte_rate >= 0 ? f.byte_rate : f.rate * f.channels * 2, 4);
  Put(&c, f.block_align >= 0 ? f.block_align : f.channels * 2, 2);
  Put(&c, f.bits, 2);
  // Pads or truncates the content to size, which builds the 15-byte and 1025-byte fmt cases.
  c.resize(f.size, 0);
  return c;
}

std::vector<uint8_t> Samples(std::vector<int16_t> samples) {
  std::vector<uint8_t> c;
  for (int16_t s : samples) Put(&c, static_cast<uint16_t>(s), 2);
  return c;
}

std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  // 4 for the WAVE tag plus the chunks.
  Put(&file, 4 + chunks.size(), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E'});
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

std::string ParseError(const std::vector<uint8_t>& file) {
  EarconWav wav;
  testing::internal::CaptureStderr();
  const bool ok = ParseEarconWav(file.data(), file.size(), &wav);
  std::string err = testing::internal::GetCapturedStderr();
  if (ok) return "parsed";
  // Keeps the text after the last ": " and drops its final character. This strips the log prefix
  // from the message.
  const size_t at = err.rfind(": ");
  return at == std::string::npos ? err : err.substr(at + 2, err.size() - at - 3);
}

TEST(EarconWavTest, SmallestFileHasTwoFrames) {
  std::vector<uint8_t> chunks;
  Chunk(&chunks, "fmt ", FmtContent(Format()));
  Chunk(&chunks, "data", Samples({100, -200}));
  std::vector<uint8_t> file = Riff(chunks);
  // 12 bytes of RIFF header, 24 of fmt, 8 of data header and 4 of samples make 48, just above the
  // 40-byte minimum.
  ASSERT_EQ(file.size(), 48u);
  EarconWav wav;
  ASSERT_TRUE(ParseEarconWav(file.data(), file.size(), &wav));
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.sample_rate, 16000);
  EXPECT_EQ(wav.frames(), 2);
  EXPECT_EQ(wav.samples, (std::vector<int16_t>{100, -200}));
}

TEST(EarconWavTest, SkipsOtherChunksAndJoinsDataChunks) {
  Format stereo;
  stereo.channels = 2;
  std::vector<uint8_t> chunks;
  Chunk(&chunks, "LIST", {1, 2, 3});
  Chunk(&chunks, "fmt ", FmtContent(stereo));
  // Five samples are 10 bytes, which is two whole stereo frames, so sample 5 is cut. The second
  // data chunk appends one more frame, for three in all.
  Chunk(&chunks, "data", Samples({1, 2, 3, 4, 5}));  // odd sample dropped
  Chunk(&chunks, "data", Samples({6, 7}));
  std::vector<uint8_t> file = Riff(chunks);
  EarconWav wav;
  ASSERT_TRUE(ParseEarconWav(file.data(), file.size(), &wav));
  EXPECT_EQ(wav.frames(), 3);
  EXPECT_EQ(wav.samples, (std::vector<int16_t>{1, 2, 3, 4, 6, 7}));
}

TEST(EarconWavTest, RefusesMalformedFiles) {
  const std::vector<uint8_t> data = Samples({1, 2, 3, 4});
  auto with = [&](const Format& f) {
    std::vector<uint8_t> chunks;
    Chunk(&chunks, "fmt ", FmtContent(f));
    Chunk(&chunks, "data", data);
    return Riff(chunks);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> chunks;
    Chunk(&chunks, "data", data);
    Chunk(&chunks, "fmt ", FmtContent(Format()));
    cases.push_back({"data before fmt", Riff(chunks)});
  }
  Format f;
  f.size = 15;
  cases.push_back({"fmt of 15 bytes", with(f)});
  f = Format();
  f.size = 1025;
  cases.push_back({"fmt of 1025 bytes", with(f)});
  f = Format();
  f.bits = 8;
  cases.push_back({"8-bit", with(f)});
  f = Format();
  f.channels = 3;
  cases.push_back({"3 channels", with(f)});
  f = Format();
  f.byte_rate = 16000;
  cases.push_back({"byte rate", with(f)});
  f = Format();
  f.block_align = 4;
  cases.push_back({"block align", with(f)});
  f = Format();
  f.format = 3;
  cases.push_back({"not PCM", with(f)});
  f = Format();
  f.rate = 0;
  // A rate of 0 also derives a byte rate of 0, which agrees, so only the final check refuses it.
  cases.push_back({"rate 0", with(f)});
  {
    std::vector<uint8_t> chunks;
    Chunk(&chunks, "fmt ", FmtContent(Format()));
    Chunk(&chunks, "LIST", std::vector<uint8_t>(20));
    cases.push_back({"no data", Riff(chunks)});
  }
  {
    std::vector<uint8_t> chunks;
    Chunk(&chunks, "fmt ", FmtContent(Format()));
    // The chunk claims 1000 bytes while only 8 follow.
    Chunk(&chunks, "data", data, 1000);
    cases.push_back({"chunk past the end", Riff(chunks)});
  }
  {
    std::vector<uint8_t> chunks;
    Chunk(&chunks, "fmt ", FmtContent(Format()));
    // One byte cannot hold a 2-byte mono sample, so no frame is kept.
    Chunk(&chunks, "data", {1});
    cases.push_back({"data shorter than a frame", Riff(chunks)});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(ParseError(c.file), "Error reading WAV file") << c.name;
  }

  std::vector<uint8_t> good = with(Format());
  // 39 bytes is one under the minimum.
  EXPECT_EQ(ParseError(std::vector<uint8_t>(good.begin(), good.begin() + 39)),
            "File too short to be a WAV file.");
  std::vector<uint8_t> not_riff(good.begin(), good.begin() + 40);
  // 40 bytes pass the size check, so changing the first tag reaches the format error.
  not_riff[0] = 'X';
  EXPECT_EQ(ParseError(not_riff), "File is not WAV format.");
  std::vector<uint8_t> not_wave = good;
  not_wave[8] = 'X';
  EXPECT_EQ(ParseError(not_wave), "File is not WAV format.");
}

TEST(EarconWavTest, HeaderDescribesTheData) {
  uint8_t header[44];
  WriteWavHeader(header, 2, 44100, 10);
  std::vector<uint8_t> file(header, header + 44);
  std::vector<uint8_t> audio = Samples(std::vector<int16_t>(20, 9));
  file.insert(file.end(), audio.begin(), audio.end());
  // 36 plus 20 samples of 2 bytes gives 76. Only the low two bytes are compared, which is enough
  // for that value.
  EXPECT_EQ(file[4] | file[5] << 8, 36 + 40);
  EarconWav wav;
  ASSERT_TRUE(ParseEarconWav(file.data(), file.size(), &wav));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.sample_rate, 44100);
  EXPECT_EQ(wav.frames(), 10);
}

}  // namespace
}  // namespace speech_client_synthesis_service
