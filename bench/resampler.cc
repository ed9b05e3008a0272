// The service's Resampler (16000 to 44100 Hz, engine-sized chunks) beside
// libsamplerate and speexdsp's resampler on the same input, in CPU seconds
// per second of audio. The three outputs are checked to agree in length and
// frequency before anything is timed.

#include <samplerate.h>
#include <speex/speex_resampler.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchmark/benchmark.h"
#include "client/synthesis_service/resampler.h"

namespace {

using speech_client_synthesis_service::Resampler;
using speech_client_synthesis_service::TtsGenericDataReceiver;

const int kInputRate = 16000;
const int kOutputRate = 44100;
const int kChunk = 4096;     // the service's default chunk size
// Two seconds give 32000 input samples, for an expected 88200 output samples.
const int kSeconds = 2;

// The signal is the sum of a 440 Hz and a 2500 Hz sine. Both lie below the 8000 Hz Nyquist limit
// of the input rate. The peaks add to at most 12000, well inside the range of short.
std::vector<short> Input() {
  std::vector<short> in(kInputRate * kSeconds);
  for (size_t i = 0; i < in.size(); ++i) {
    in[i] = static_cast<short>(9000 * std::sin(2 * M_PI * 440 * i / kInputRate) +
                               3000 * std::sin(2 * M_PI * 2500 * i / kInputRate));
  }
  return in;
}

// Every chunk the resampler hands over is appended to out. The rate and channel arguments are
// ignored.
class Collect : public TtsGenericDataReceiver<short> {
 public:
  int Receive(int, int, const short samples[], int n) override {
    out.insert(out.end(), samples, samples + n);
    return 1;
  }
  int Done() override { return 0; }
  std::vector<short> out;
};

std::vector<short> WithResampler(const std::vector<short>& in) {
  Collect collect;
  // A reserve of three times the input covers the ratio 44100 / 16000 ≈ 2.76.
  collect.out.reserve(in.size() * 3);
  Resampler resampler(collect, kInputRate, kOutputRate, kChunk);
  // Chunks are kChunk samples long, and the last one is shorter: 32000 = 7 × 4096 + 3328. Done is
  // called only after the final chunk.
  for (size_t start = 0; start < in.size(); start += kChunk) {
    const int n = static_cast<int>(std::min<size_t>(kChunk, in.size() - start));
    resampler.Receive(kInputRate, 1, in.data() + start, n);
  }
  resampler.Done();
  return collect.out;
}

std::vector<short> WithLibsamplerate(const std::vector<short>& in) {
  int error = 0;
  SRC_STATE* state = src_new(SRC_SINC_FASTEST, 1, &error);
  std::vector<float> fin(kChunk), fout(kChunk * 3);
  std::vector<short> out;
  out.reserve(in.size() * 3);
  SRC_DATA data = {};
  data.src_ratio = static_cast<double>(kOutputRate) / kInputRate;
  // With `<=`, an input that is an exact multiple of kChunk still gets one more call with zero
  // frames at start == size, and that call carries end_of_input. For 32000 samples the last start
  // is 28672, which already passes the end.
  for (size_t start = 0; start <= in.size(); start += kChunk) {
    const long n = static_cast<long>(std::min<size_t>(kChunk, in.size() - start));
    for (long i = 0; i < n; ++i) fin[i] = in[start + i] / 32768.0f;
    data.data_in = fin.data();
    data.input_frames = n;
    // This is true for the chunk whose end would pass the input. Here that is the 3328-sample
    // chunk starting at 28672.
    data.end_of_input = start + kChunk > in.size();
    // src_process is called again until the chunk's input is used up. After end of input, it keeps
    // being called until a call generates no output, which drains the filter.
    do {
      data.data_out = fout.data();
      data.output_frames = static_cast<long>(fout.size());
      src_process(state, &data);
      for (long i = 0; i < data.output_frames_gen; ++i) {
        // Scaled samples are clamped to the range of short before conversion, since a full-scale
        // float becomes 32768.
        out.push_back(static_cast<short>(
            std::max(-32768.0f, std::min(32767.0f, fout[i] * 32768.0f))));
      }
      data.data_in += data.input_frames_used;
      data.input_frames -= data.input_frames_used;
    } while (data.input_frames > 0 ||
             (data.end_of_input && data.output_frames_gen > 0));
  }
  src_delete(state);
  return out;
}

std::vector<short> WithSpeex(const std::vector<short>& in) {
  int error = 0;
  SpeexResamplerState* state =
      speex_resampler_init(1, kInputRate, kOutputRate, 3, &error);
  std::vector<short> out;
  out.reserve(in.size() * 3);
  std::vector<short> piece(kChunk * 3);
  // in_len and out_len go in as capacities and come back as the samples used and written. The loop
  // repeats until the whole input is used, in case one call stops early when piece fills up.
  auto feed = [&](const short* samples, spx_uint32_t n) {
    while (n > 0) {
      spx_uint32_t in_len = n, out_len = static_cast<spx_uint32_t>(piece.size());
      speex_resampler_process_int(state, 0, samples, &in_len, piece.data(),
                                  &out_len);
      out.insert(out.end(), piece.begin(), piece.begin() + out_len);
      samples += in_len;
      n -= in_len;
    }
  };
  for (size_t start = 0; start < in.size(); start += kChunk) {
    feed(in.data() + start,
         static_cast<spx_uint32_t>(std::min<size_t>(kChunk, in.size() - start)));
  }
  // Flush the filter's delay with silence.
  const std::vector<short> zeros(speex_resampler_get_input_latency(state), 0);
  feed(zeros.data(), static_cast<spx_uint32_t>(zeros.size()));
  speex_resampler_destroy(state);
  return out;
}

int ZeroCrossings(const std::vector<short>& s) {
  // Over the steady middle half.
  int crossings = 0;
  // Only the middle half is counted, which skips the start-up and flush edges. Starting one past
  // the quarter keeps s[i - 1] in range.
  for (size_t i = s.size() / 4 + 1; i < 3 * s.size() / 4; ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  return crossings;
}

// Ends the run when the three disagree on length or frequency content.
void CheckAgreement() {
  const std::vector<short> in = Input();
  const std::vector<short> ours = WithResampler(in);
  const std::vector<short> others[] = {WithLibsamplerate(in), WithSpeex(in)};
  // 32000 × 44100 / 16000 = 88200.
  const double want = in.size() * static_cast<double>(kOutputRate) / kInputRate;
  // ours is also compared with itself. For ours this checks only its length, since its crossing
  // difference is zero.
  for (const std::vector<short>* out : {&ours, &others[0], &others[1]}) {
    if (std::fabs(out->size() - want) > 200 ||
        std::abs(ZeroCrossings(*out) - ZeroCrossings(ours)) > 4) {
      fprintf(stderr, "resamplers disagree: %zu samples, %d crossings; "
              "ours %zu samples, %d crossings\n", out->size(),
              ZeroCrossings(*out), ours.size(), ZeroCrossings(ours));
      exit(1);
    }
  }
}

template <std::vector<short> (*kConvert)(const std::vector<short>&)>
void BM_Resample(benchmark::State& state) {
  // Each template instantiation has its own static, so the check runs once for each of the three
  // benchmarks, before its first timed loop.
  static const bool checked = (CheckAgreement(), true);
  (void)checked;
  const std::vector<short> in = Input();
  for (auto _ : state) {
    // Each iteration builds and tears down its resampler, so setup time is counted in every
    // conversion.
    std::vector<short> out = kConvert(in);
    benchmark::DoNotOptimize(out.data());
  }
  // Rate counters divide by CPU time; inverted: CPU seconds per audio second.
  state.counters["cpu_s_per_audio_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSeconds,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Name replaces the name built from the template argument.
BENCHMARK_TEMPLATE(BM_Resample, WithResampler)->Name("BM_ServiceResampler");
BENCHMARK_TEMPLATE(BM_Resample, WithLibsamplerate)->Name("BM_Libsamplerate");
BENCHMARK_TEMPLATE(BM_Resample, WithSpeex)->Name("BM_SpeexResampler");

}  // namespace
