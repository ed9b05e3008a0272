// The iSAC wrapper (IsacCodec through its frame stream) beside the codec
// called directly, encoding and decoding 60 s of a 16 kHz speech-like
// signal; both must produce the same bytes and samples.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/common/core/file_resource.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "libs/io/codec_isac.h"
#include "libs/io/coding_type.h"
#include "modules/audio_coding/codecs/isac/main/include/isac.h"

namespace {

using speech::lyrra::IsacCodec;
using speech::lyrra::MemoryFileResource;

constexpr int kRate = 16000;
constexpr int kSeconds = 60;

// Appends what is written to a string, so that encoding is timed without a
// disk.
class StringSink : public speech::lyrra::FileResource {
 public:
  StringSink() { Open("sink", true, nullptr); }
  std::unique_ptr<FileResource> Clone() const override { return nullptr; }
  int64_t Size() override { return bytes.size(); }
  bool Open(const std::string& name, bool writable, void*) override {
    set_name(name);
    set_writable(writable);
    return true;
  }
  bool Seek(int, int64_t) override { return false; }
  int64_t Tell() const override { return bytes.size(); }
  const char* Data() const override { return nullptr; }
  bool IsMemoryResource() const override { return false; }
  bool Eof() const override { return true; }
  bool Flush() override { return true; }
  void Rewind() override {}
  int64_t Read(void*, int64_t, int64_t) override { return 0; }
  int GetChar() override { return -1; }
  int UngetChar(int c) override { return c; }
  char* GetLine(char*, int) override { return nullptr; }
  int64_t WriteRaw(const void* data, int64_t size, int64_t count) override {
    bytes.append(static_cast<const char*>(data), size * count);
    return count;
  }
  std::string bytes;
};

const std::vector<int16_t>& Signal() {
  static const std::vector<int16_t> samples = [] {
    std::vector<int16_t> s(kRate * kSeconds);
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f0 = 120 + 30 * std::sin(2 * M_PI * 0.7 * t);
      const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
      s[i] = static_cast<int16_t>(envelope * 4000 *
                                  (std::sin(2 * M_PI * f0 * t) +
                                   0.5 * std::sin(2 * M_PI * 3 * f0 * t) +
                                   0.25 * std::sin(2 * M_PI * 7 * f0 * t)));
    }
    return s;
  }();
  return samples;
}

std::string Encoded() {
  StringSink sink;
  IsacCodec codec;
  if (!codec.Init(speech::lyrra::ISAC_24kbps) ||
      !codec.WriteAudioData(Signal(), &sink)) {
    std::abort();
  }
  return sink.bytes;
}

struct Direct {
  Direct() {
    WebRtcIsac_Create(&encoder);
    WebRtcIsac_Create(&decoder);
    WebRtcIsac_SetEncSampRate(encoder, kRate);
    WebRtcIsac_SetDecSampRate(decoder, kRate);
    WebRtcIsac_EncoderInit(encoder, 1);
    WebRtcIsac_EncoderInit(decoder, 1);
    WebRtcIsac_DecoderInit(decoder);
    WebRtcIsac_DecoderInit(encoder);
    WebRtcIsac_Control(encoder, 24000, 30);
    WebRtcIsac_Control(decoder, 24000, 30);
  }
  ~Direct() {
    WebRtcIsac_Free(encoder);
    WebRtcIsac_Free(decoder);
  }
  std::string Encode(const std::vector<int16_t>& s) {
    std::string out;
    uint8_t payload[600];
    for (size_t p = 0; p < s.size(); p += 480) {
      int size = 0;
      for (int b = 0; b < 3; ++b) {
        size = WebRtcIsac_Encode(encoder, s.data() + p + 160 * b, payload);
      }
      const int16_t field = static_cast<int16_t>(size);
      out.append(reinterpret_cast<const char*>(&field), 2);
      out.append(reinterpret_cast<const char*>(payload), size);
    }
    return out;
  }
  std::vector<int16_t> Decode(const std::string& stream) {
    std::vector<int16_t> out;
    out.reserve(kRate * kSeconds);
    int16_t frame[960];
    int16_t type;
    for (size_t at = 0; at + 2 <= stream.size();) {
      int16_t size;
      std::memcpy(&size, stream.data() + at, 2);
      const int n = WebRtcIsac_Decode(
          decoder, reinterpret_cast<const uint8_t*>(stream.data() + at + 2),
          size, frame, &type);
      out.insert(out.end(), frame, frame + n);
      at += 2 + size;
    }
    return out;
  }
  ISACStruct* encoder;
  ISACStruct* decoder;
};

std::vector<int16_t> WrapperDecode(const std::string& stream) {
  IsacCodec codec;
  MemoryFileResource file(stream);
  std::vector<int16_t> out;
  if (!codec.Init(speech::lyrra::ISAC_24kbps) ||
      !codec.ReadAudioData(0, -1, stream.size(), &out, &file)) {
    std::abort();
  }
  return out;
}

// The two roads agree before anything is timed.
const bool kChecked = [] {
  const std::string stream = Encoded();
  Direct direct;
  if (direct.Encode(Signal()) != stream) std::abort();
  if (direct.Decode(stream) != WrapperDecode(stream)) std::abort();
  return true;
}();

void BM_WrapperEncode(benchmark::State& state) {
  for (auto _ : state) {
    StringSink sink;
    IsacCodec codec;
    codec.Init(speech::lyrra::ISAC_24kbps);
    benchmark::DoNotOptimize(codec.WriteAudioData(Signal(), &sink));
  }
  state.SetItemsProcessed(state.iterations() * Signal().size());
}
BENCHMARK(BM_WrapperEncode)->Unit(benchmark::kMillisecond);

void BM_DirectEncode(benchmark::State& state) {
  for (auto _ : state) {
    Direct direct;
    benchmark::DoNotOptimize(direct.Encode(Signal()));
  }
  state.SetItemsProcessed(state.iterations() * Signal().size());
}
BENCHMARK(BM_DirectEncode)->Unit(benchmark::kMillisecond);

void BM_WrapperDecode(benchmark::State& state) {
  const std::string stream = Encoded();
  for (auto _ : state) benchmark::DoNotOptimize(WrapperDecode(stream));
  state.SetItemsProcessed(state.iterations() * Signal().size());
}
BENCHMARK(BM_WrapperDecode)->Unit(benchmark::kMillisecond);

void BM_DirectDecode(benchmark::State& state) {
  const std::string stream = Encoded();
  for (auto _ : state) {
    Direct direct;
    benchmark::DoNotOptimize(direct.Decode(stream));
  }
  state.SetItemsProcessed(state.iterations() * Signal().size());
}
BENCHMARK(BM_DirectDecode)->Unit(benchmark::kMillisecond);

}  // namespace
