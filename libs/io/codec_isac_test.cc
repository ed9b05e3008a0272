/*
 * Checks IsacCodec against streams it encodes itself, read back from in-memory files. The tests
 * cover the record layout written, the header bytes and the header checks, the byte-budget cases
 * of whole-stream reads with the single error each failure logs, and the bound on reserved room.
 * They also cover reuse of held frames within one recording but not across two. CountingInstance
 * wraps real instances to count decoder resets and decodes, FailingInstance makes Init fail, and
 * the signal helpers give input on which the lossy codec can be measured.
 */
#include "libs/io/codec_isac.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "libs/io/coding_type.h"
#include "libs/io/isac_instance.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One Calls is shared by both instances a codec's factory makes, so the counts add the encoder
// instance's calls to the decoder's.
struct Calls {
  int decodes = 0;
  int decoder_inits = 0;
};

// Counts the calls made on a real instance.
class CountingInstance : public IsacInstance {
 public:
  // calls_ is not owned and must outlive the instance.
  explicit CountingInstance(Calls* calls) : calls_(calls) {}
  bool DecoderInit() override {
    ++calls_->decoder_inits;
    return IsacInstance::DecoderInit();
  }
  int16_t Decode(const uint8_t* payload, int16_t size, int16_t* samples,
                 int16_t* speech_type) override {
    ++calls_->decodes;
    return IsacInstance::Decode(payload, size, samples, speech_type);
  }

 private:
  Calls* calls_;
};

class FailingInstance : public IsacInstance {
 public:
  // Refusing creation makes Init drop both instances.
  bool Create() override { return false; }
};

std::vector<int16_t> Sine(int n, double hz, double amplitude) {
  std::vector<int16_t> samples(n);
  for (int i = 0; i < n; ++i) {
    samples[i] = static_cast<int16_t>(
        amplitude * std::sin(2 * M_PI * hz * i / 16000.0));
  }
  return samples;
}

// Speech-like: two partials with a slow envelope.
std::vector<int16_t> Signal(int n, double phase = 0) {
  std::vector<int16_t> samples(n);
  for (int i = 0; i < n; ++i) {
    const double t = i / 16000.0;
    samples[i] = static_cast<int16_t>(
        (3000 + 2000 * std::sin(2 * M_PI * 3 * t + phase)) *
        (std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 660 * t)));
  }
  return samples;
}

// Uses a fresh codec per call, so each stream starts from a new encoder state; the result holds
// frame records only, with no header.
std::string Encode(const std::vector<int16_t>& samples,
                   int type = ISAC_24kbps) {
  IsacCodec codec;
  EXPECT_TRUE(codec.Init(type));
  return SaveToBytes(
      [&](FileResource* file) { return codec.WriteAudioData(samples, file); });
}

// The byte lengths of the frame records of a stream.
std::vector<int> RecordSizes(const std::string& stream) {
  std::vector<int> sizes;
  // Each entry includes the 2-byte size field; a trailing single byte is ignored.
  for (size_t at = 0; at + 2 <= stream.size();) {
    int16_t size;
    memcpy(&size, stream.data() + at, 2);
    sizes.push_back(2 + size);
    at += 2 + size;
  }
  return sizes;
}

TEST(IsacCodecTest, WritesWholeFrames) {
  // 481 samples make two frames, and the two records fill the stream exactly.
  const std::string stream = Encode(Signal(481));
  const std::vector<int> sizes = RecordSizes(stream);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0] + sizes[1], static_cast<int>(stream.size()));
  // No samples give no records.
  EXPECT_EQ(Encode({}), "");
}

TEST(IsacCodecTest, Header) {
  IsacCodec codec;
  ASSERT_TRUE(codec.Init(ISAC_20kbps));
  const std::string bytes = SaveToBytes([&](FileResource* file) {
    return codec.WriteHeader(16000, 481, file);
  });
  // The count field holds 481 rounded up to 960, followed by the rate, the coding type, 20000
  // bit/s and 16 kHz.
  EXPECT_EQ(bytes, std::string("\xc0\x03\0\0\x80\x3e\0\0\x04\0\x20\x4e\x10\0",
                               14));
  // UpdateHeaderWaveLength writes only the count, rounded down to 480.
  EXPECT_EQ(SaveToBytes([&](FileResource* file) {
              return codec.UpdateHeaderWaveLength(file, 481);
            }),
            std::string("\xe0\x01\0\0", 4));
  ScopedLogCapture log;
  // An unsupported rate writes nothing, and the helper reports the failed save.
  EXPECT_EQ(SaveToBytes([&](FileResource* file) {
              return codec.WriteHeader(22050, 481, file);
            }),
            "<save failed>");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "codec ISAC does not support a sampling rate of 22050 Hz")));
}

TEST(IsacCodecTest, ReadHeaderChecksTheFramesFit) {
  IsacCodec codec;
  int n, rate;
  // 960 samples need two records of at least 3 bytes.
  const std::string header("\xc0\x03\0\0\x80\x3e\0\0\x04\0\x20\x4e\x10\0", 14);
  // Six bytes are the least that two records can take; the file is left at the first record.
  MemoryFileResource enough(header + "123456");
  ASSERT_TRUE(codec.ReadHeader(&enough, &n, &rate));
  EXPECT_EQ(n, 960);
  EXPECT_EQ(rate, 16000);
  EXPECT_EQ(enough.Tell(), 14);
  ScopedLogCapture log;
  // One byte fewer fails.
  MemoryFileResource short_file(header + "12345");
  EXPECT_FALSE(codec.ReadHeader(&short_file, &n, &rate));
  // A negative count fails even though it needs no frames; the rest of the header is read, which
  // leaves 0 bytes.
  MemoryFileResource negative(std::string("\xff\xff\xff\xff", 4) +
                              header.substr(4));
  EXPECT_FALSE(codec.ReadHeader(&negative, &n, &rate));
  // 13 bytes cut the last field short.
  MemoryFileResource truncated(header.substr(0, 13));
  EXPECT_FALSE(codec.ReadHeader(&truncated, &n, &rate));
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(HasSubstr("960 samples cannot be in 5 bytes"),
                  HasSubstr("-1 samples cannot be in 0 bytes"),
                  HasSubstr("IsacCodec::ReadAudioData: error reading header")));
}

TEST(IsacCodecTest, WholeStreamBudget) {
  const std::string stream = Encode(Signal(4 * 480));
  const int bytes = stream.size();
  // "budget of the first size field" allows 2 bytes, so frame 0's payload already exceeds it;
  // "budget of one byte" is refused before any read; "file ends inside a size field" leaves one
  // byte, a short read reported for frame 4.
  const struct {
    const char* name;
    std::string file;
    int max_bytes;
    bool ok;
    const char* error;
  } cases[] = {
      {"exact budget", stream, bytes, true, nullptr},
      {"budget inside the file", stream + "junk", bytes, true, nullptr},
      {"to the end of the file", stream, -1, true, nullptr},
      {"no budget, 0", stream, 0, true, nullptr},
      {"empty stream", "", -1, true, nullptr},
      {"one byte short", stream, bytes - 1, false,
       "stream ends inside frame 3"},
      {"budget of the first size field", stream, 2, false,
       "stream ends inside frame 0"},
      {"budget of one byte", stream, 1, false,
       "IsacCodec::ReadAudioData: error reading header of frame 0"},
      {"file ends inside a payload", stream.substr(0, bytes - 1), -1, false,
       "IsacCodec:ReadAudioData: error reading payload of frame 3"},
      {"file ends inside a size field", stream + "x", -1, false,
       "IsacCodec::ReadAudioData: error reading header of frame 4"},
      {"size 0", std::string("\0\0", 2), -1, false,
       "invalid payload size 0 of frame 0"},
      {"size 601", stream + std::string("\x59\x02", 2) + std::string(601, 'x'),
       -1, false, "invalid payload size 601 of frame 4"},
      {"negative size", std::string("\xff\xff", 2), -1, false,
       "invalid payload size -1 of frame 0"},
  };
  // Each case uses a new codec, so no held frames or decoder state carry over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IsacCodec codec;
    ASSERT_TRUE(codec.Init(ISAC_24kbps));
    MemoryFileResource file(c.file);
    std::vector<int16_t> samples;
    ScopedLogCapture log;
    EXPECT_EQ(codec.ReadAudioData(0, -1, c.max_bytes, &samples, &file), c.ok);
    if (c.ok) {
      // A successful read yields all four frames, or none for the empty file.
      EXPECT_EQ(samples.size(), c.file.empty() ? 0u : 4 * 480u);
      EXPECT_THAT(log.messages(), IsEmpty());
    } else {
      EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    }
  }
}

// The bit rate of a container's header sizes nothing: the room a whole
// stream's read reserves stays within a few times the bytes present.
TEST(IsacCodecTest, WholeStreamRoomFollowsTheBytes) {
  // 4 MiB of zero bytes: the header's count fits, and the first size field, 0, fails after the
  // room is reserved.
  const int64_t bytes = 4 << 20;
  // The stream fails at its first size field, once the room is reserved.
  const std::string stream(bytes, '\0');
  // 0 and -30000 clamp to 18000, and 32767 clamps to 30000. The slowest rate reserves the most:
  // 69-byte records give 4194304/69 + 5 = 60792 frames, 29180160 samples or about 58 MB, which is
  // under the 64 MiB bound.
  for (int16_t bits : {0, -30000, 32767}) {
    SCOPED_TRACE(bits);
    IsacCodec codec;
    ASSERT_TRUE(codec.Init(ISAC_24kbps));
    std::string header("\xe0\x01\0\0\x80\x3e\0\0\x04\0\0\0\x10\0", 14);
    // Offset 10 is the bit-rate field, after the count, the rate and the type.
    memcpy(&header[10], &bits, 2);
    MemoryFileResource file(header + stream);
    int n, rate;
    ASSERT_TRUE(codec.ReadHeader(&file, &n, &rate));
    std::vector<int16_t> samples;
    ScopedLogCapture log;
    EXPECT_FALSE(codec.ReadAudioData(0, -1, -1, &samples, &file));
    EXPECT_LE(samples.capacity() * sizeof(int16_t), 16 * bytes);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("invalid payload size 0 of frame 0")));
  }
}

TEST(IsacCodecTest, RangeReadsReuseHeldFrames) {
  const std::string stream = Encode(Signal(5 * 480));
  Calls calls;
  IsacCodec codec(
      [&calls] { return std::make_unique<CountingInstance>(&calls); });
  ASSERT_TRUE(codec.Init(ISAC_24kbps));
  // Counting starts after Init, so its own DecoderInit calls are left out.
  calls = Calls();
  MemoryFileResource file(stream);

  std::vector<int16_t> first;
  // Samples 500 to 999 lie in frames 1 and 2, so frame 0 is decoded first to warm the decoder,
  // after both instances' decoders are reset.
  ASSERT_TRUE(codec.ReadAudioData(500, 500, -1, &first, &file));
  EXPECT_EQ(calls.decoder_inits, 2);  // both instances, once
  EXPECT_EQ(calls.decodes, 3);        // frame 0 pre-decoded, then 1 and 2

  // Back to the same start, so the held frames still belong to this recording.
  ASSERT_TRUE(file.Seek(0, 0));
  calls = Calls();
  std::vector<int16_t> second;
  // Frames 1 and 2 are held from the first read, so only frame 3 is decoded and nothing is reset.
  ASSERT_TRUE(codec.ReadAudioData(900, 600, -1, &second, &file));
  EXPECT_EQ(calls.decoder_inits, 0);
  EXPECT_EQ(calls.decodes, 1);  // frame 3 only
  // Samples 900 to 999 come from the held frame 1 and 2 in both reads.
  for (int s = 900; s < 1000; ++s) {
    ASSERT_EQ(first[s - 500], second[s - 900]) << s;
  }
  double energy = 0;
  for (int16_t v : second) energy += v * v;
  // The decoded range is not silence.
  EXPECT_GT(energy, 0);
}

TEST(IsacCodecTest, HeldFramesBelongToTheirRecording) {
  // Two recordings of one file, read through one codec as the unit audio is.
  const std::string a = Encode(Signal(5 * 480));
  const std::string b = Encode(Signal(5 * 480, 1.5));
  // The two streams follow each other in one file; b starts at a.size().
  MemoryFileResource file(a + b);
  Calls calls;
  IsacCodec codec(
      [&calls] { return std::make_unique<CountingInstance>(&calls); });
  ASSERT_TRUE(codec.Init(ISAC_24kbps));
  std::vector<int16_t> samples;
  ASSERT_TRUE(codec.ReadAudioData(500, 500, -1, &samples, &file));

  // A different start makes a different recording, so the first read's held frames are not taken.
  ASSERT_TRUE(file.Seek(0, a.size()));
  calls = Calls();
  std::vector<int16_t> from_b;
  ASSERT_TRUE(codec.ReadAudioData(900, 600, -1, &from_b, &file));
  EXPECT_EQ(calls.decodes, 4);  // frames 0 and 1 pre-decoded, 2 and 3

  IsacCodec fresh;
  ASSERT_TRUE(fresh.Init(ISAC_24kbps));
  MemoryFileResource only_b(b);
  std::vector<int16_t> expected;
  ASSERT_TRUE(fresh.ReadAudioData(900, 600, -1, &expected, &only_b));
  // The result matches what a fresh codec decodes from b alone.
  EXPECT_EQ(from_b, expected);
}

TEST(IsacCodecTest, RangePastTheBudget) {
  const std::string stream = Encode(Signal(2 * 480));
  IsacCodec codec;
  ASSERT_TRUE(codec.Init(ISAC_24kbps));
  MemoryFileResource file(stream);
  std::vector<int16_t> samples;
  ScopedLogCapture log;
  // Two frames hold 960 samples, so a 1000-sample range under a budget of the whole stream falls
  // 40 samples short.
  EXPECT_FALSE(codec.ReadAudioData(0, 1000, stream.size(), &samples, &file));
  ASSERT_EQ(samples.size(), 1000u);
  // The vector was empty before the read, so the undecoded tail is zero.
  for (int i = 960; i < 1000; ++i) EXPECT_EQ(samples[i], 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "IsacCodec::ReadAudioData: decoded 960 samples, requested "
                  "1000 samples")));
}

TEST(IsacCodecTest, SineSurvives) {
  const std::vector<int16_t> input = Sine(16000, 1000, 8000);
  const std::string stream = Encode(input);
  IsacCodec codec;
  ASSERT_TRUE(codec.Init(ISAC_24kbps));
  MemoryFileResource file(stream);
  std::vector<int16_t> output;
  ASSERT_TRUE(codec.ReadAudioData(0, -1, stream.size(), &output, &file));
  // 16000 samples round up to 34 frames, which is 16320 samples.
  ASSERT_EQ(output.size(), 16320u);
  // The codec shapes its noise around the tone and lets the tone's gain and
  // phase drift, so the tone is measured in the spectrum: the energy within
  // 50 Hz of 1 kHz against all the rest, over a Hann-windowed stretch.
  const int n = 12000;
  // Starting at 2400 and taking 12000 samples keeps the window inside the decoded output.
  const int start = 2400;
  double total = 0;
  std::vector<double> windowed(n);
  for (int i = 0; i < n; ++i) {
    windowed[i] = output[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
    total += windowed[i] * windowed[i];
  }
  double band = 0;
  // Bins are 16000/12000 Hz apart, so k runs from 712 to 787.
  for (int k = 950 * n / 16000; k <= 1050 * n / 16000; ++k) {
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      re += windowed[i] * std::cos(2 * M_PI * k * i / n);
      im -= windowed[i] * std::sin(2 * M_PI * k * i / n);
    }
    // Doubled for the matching negative-frequency bin and divided by n, so band and total are on
    // the same energy scale.
    band += 2 * (re * re + im * im) / n;
  }
  const double snr = 10 * std::log10(band / (total - band));
  // The tone must stand more than 15 dB above everything else.
  EXPECT_GT(snr, 15);
}

TEST(IsacCodecTest, FailedCreationIsReported) {
  IsacCodec codec([] { return std::make_unique<FailingInstance>(); });
  ScopedLogCapture log;
  EXPECT_FALSE(codec.Init(ISAC_24kbps));
  std::vector<int16_t> samples;
  MemoryFileResource file("");
  // After the failed Init the decoder is null, so the read fails with its own error.
  EXPECT_FALSE(codec.ReadAudioData(0, -1, -1, &samples, &file));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Error initializing iSAC API!"),
                          HasSubstr("error in decoder")));
  // 22 is not a coding type, so Init fails before creating any instance.
  EXPECT_FALSE(codec.Init(22));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
