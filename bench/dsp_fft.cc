// The engine's FFTs beside FFTW3 (single precision, FFTW_ESTIMATE and
// FFTW_MEASURE plans) and SPTK's fft(), and the polyphase resampler beside
// libsamplerate (SRC_SINC_BEST_QUALITY) and libsoxr (very high quality).
// Each peer's output is checked against ours before it is timed. Each size
// runs ours and its peers one after another, so that their ratios come
// from the same stretch of a shared machine's time.

#include <fftw3.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/dsp/core/fft.h"
#include "engine/dsp/core/polyphase_resampler.h"

extern "C" {
#include <SPTK.h>
}

namespace speech {
namespace lyrra {
namespace {

// Each caller passes the transform size as the seed, so every benchmark at one size draws the same
// samples, uniform in [-1, 1), and a rerun times the same input.
std::vector<float> RandomSignal(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> x(n);
  for (float& v : x) v = uniform(rng);
  return x;
}

// Largest difference relative to the largest magnitude.
double Mismatch(const float* ours, const float* theirs, size_t n) {
  // The peak comes from the peer's output alone, so the result is the worst absolute error as a
  // fraction of the peer's largest value: for example, a peak of 4 and a worst error of 2e-5 give
  // 5e-6, under the 1e-5 that the checks below allow.
  double peak = 0, error = 0;
  for (size_t i = 0; i < n; ++i) {
    peak = std::max(peak, std::fabs(static_cast<double>(theirs[i])));
    error = std::max(error, std::fabs(static_cast<double>(ours[i]) - theirs[i]));
  }
  return error / peak;
}

// Each timed loop copies its input first (ours destroys it). A plain vector
// loop: glibc's string copy of 8 KiB and more costs microseconds on this
// machine's virtual processors and would swamp the transforms. Each
// compiler has its own way of keeping the loop from becoming a call.
#if defined(__clang__)
__attribute__((no_builtin("memcpy", "memmove")))
#else
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void CopyFloats(const float* from, size_t n, float* to) {
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

// Records n items per iteration, counting complex points for the complex transforms and real
// samples for the real ones, so the printed rate is points per second.
void SetBytes(benchmark::State& state, unsigned n) {
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ForwardTransform(benchmark::State& state) {
  const unsigned n = state.range(0);
  // The input holds n complex points as 2n interleaved floats, real then imaginary, which is the
  // layout that ForwardTransform reads.
  const std::vector<float> x = RandomSignal(2 * n, n);
  std::vector<float> work(2 * n), out(2 * n);
  const SplitRadixFft fft;
  for (auto _ : state) {
    CopyFloats(x.data(), x.size(), work.data());
    fft.ForwardTransform(work.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, n);
}

void FftwComplex(benchmark::State& state, unsigned flags) {
  const unsigned n = state.range(0);
  const std::vector<float> x = RandomSignal(2 * n, n);
  fftwf_complex* in = fftwf_alloc_complex(n);
  fftwf_complex* out = fftwf_alloc_complex(n);
  // Planning comes before the input is filled because FFTW_MEASURE planning overwrites the arrays
  // it is given.
  fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, flags);
  // An fftwf_complex is two floats, real then imaginary, so the 2n interleaved floats fill the n
  // points directly.
  std::copy(x.begin(), x.end(), reinterpret_cast<float*>(in));
  // One untimed run compares FFTW with ours on the same signal, so a mismatched layout or sign
  // convention skips the benchmark instead of timing it.
  fftwf_execute(plan);
  std::vector<float> work = x, ours(2 * n);
  SplitRadixFft().ForwardTransform(work.data(), n, ours.data());
  if (Mismatch(ours.data(), reinterpret_cast<float*>(out), 2 * n) > 1e-5) {
    state.SkipWithError("FFTW disagrees");
  }
  for (auto _ : state) {
    // The copy stays inside the loop so that each timed pass pays the same copy that ours pays.
    CopyFloats(x.data(), x.size(), reinterpret_cast<float*>(in));
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
  SetBytes(state, n);
}

// The two plan flags make two peers: ESTIMATE plans without trial runs, while MEASURE times
// candidate algorithms when it plans.
void BM_FftwEstimate(benchmark::State& state) { FftwComplex(state, FFTW_ESTIMATE); }
void BM_FftwMeasure(benchmark::State& state) { FftwComplex(state, FFTW_MEASURE); }

void BM_SptkFft(benchmark::State& state) {
  const unsigned n = state.range(0);
  const std::vector<float> x = RandomSignal(2 * n, n);
  std::vector<double> re(n), im(n);
  // SPTK's fft works in place on separate double arrays of real and imaginary parts, so load
  // splits the interleaved floats into them. It runs again in every timed pass because each
  // transform overwrites the previous input.
  auto load = [&] {
    for (unsigned i = 0; i < n; ++i) {
      re[i] = x[2 * i];
      im[i] = x[2 * i + 1];
    }
  };
  load();
  fft(re.data(), im.data(), n);
  std::vector<float> theirs(2 * n), work = x, ours(2 * n);
  // The result is interleaved back into floats so that Mismatch can compare it with ours element
  // by element.
  for (unsigned i = 0; i < n; ++i) {
    theirs[2 * i] = static_cast<float>(re[i]);
    theirs[2 * i + 1] = static_cast<float>(im[i]);
  }
  SplitRadixFft().ForwardTransform(work.data(), n, ours.data());
  if (Mismatch(ours.data(), theirs.data(), 2 * n) > 1e-5) {
    state.SkipWithError("SPTK disagrees");
  }
  for (auto _ : state) {
    load();
    fft(re.data(), im.data(), n);
    benchmark::DoNotOptimize(re.data());
  }
  SetBytes(state, n);
}

void BM_RealFft(benchmark::State& state) {
  const unsigned n = state.range(0);
  const std::vector<float> x = RandomSignal(n, n);
  std::vector<float> out(n);
  for (auto _ : state) {
    // Any n other than 1024 takes the 2048-point routine, so RegisterFfts gives this benchmark
    // only those two sizes.
    n == 1024 ? RealFft1024(x.data(), out.data())
              : RealFft2048(x.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, n);
}

void FftwReal(benchmark::State& state, unsigned flags) {
  const unsigned n = state.range(0);
  const std::vector<float> x = RandomSignal(n, n);
  float* in = fftwf_alloc_real(n);
  // A real-to-complex plan of n samples yields n/2 + 1 bins, with bin 0 and the Nyquist bin purely
  // real.
  fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, flags);
  std::copy(x.begin(), x.end(), in);
  fftwf_execute(plan);
  std::vector<float> ours(n);
  n == 1024 ? RealFft1024(x.data(), ours.data())
            : RealFft2048(x.data(), ours.data());
  // This keeps the first n floats, bins 0 to n/2 - 1, and then writes the Nyquist real part into
  // bin 0's imaginary slot to match our packing. For n = 1024, FFTW gives 513 bins, the copy
  // covers bins 0 to 511, and the real part of bin 512 replaces float 1.
  std::vector<float> theirs(reinterpret_cast<float*>(out),
                            reinterpret_cast<float*>(out) + n);
  theirs[1] = out[n / 2][0];  // Nyquist in bin 0's imaginary slot
  if (Mismatch(ours.data(), theirs.data(), n) > 1e-5) {
    state.SkipWithError("FFTW disagrees");
  }
  for (auto _ : state) {
    CopyFloats(x.data(), x.size(), in);
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
  SetBytes(state, n);
}

void BM_FftwRealEstimate(benchmark::State& state) { FftwReal(state, FFTW_ESTIMATE); }
void BM_FftwRealMeasure(benchmark::State& state) { FftwReal(state, FFTW_MEASURE); }

void RegisterFfts() {
  using benchmark::RegisterBenchmark;
  // n doubles from 256 to 8192, giving six sizes with four benchmarks each. The real transforms
  // run only at the two sizes that have their own routines.
  for (int n = 256; n <= 8192; n *= 2) {
    RegisterBenchmark("BM_ForwardTransform", BM_ForwardTransform)->Arg(n);
    RegisterBenchmark("BM_FftwEstimate", BM_FftwEstimate)->Arg(n);
    RegisterBenchmark("BM_FftwMeasure", BM_FftwMeasure)->Arg(n);
    RegisterBenchmark("BM_SptkFft", BM_SptkFft)->Arg(n);
  }
  for (int n : {1024, 2048}) {
    RegisterBenchmark("BM_RealFft", BM_RealFft)->Arg(n);
    RegisterBenchmark("BM_FftwRealEstimate", BM_FftwRealEstimate)->Arg(n);
    RegisterBenchmark("BM_FftwRealMeasure", BM_FftwRealMeasure)->Arg(n);
  }
}
// This calls the registration during static initialisation, before the benchmark library lists its
// benchmarks; nothing in this file reads the value.
const bool kFftsRegistered = (RegisterFfts(), true);

// Ten seconds of a two-tone signal at the input rate.
std::vector<int16_t> Tones(int rate) {
  // The peaks add to at most 8000 + 4000 = 12000, well inside int16. Both tones lie below 8 kHz,
  // the Nyquist of the lowest rate used.
  std::vector<int16_t> x(10 * rate);
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate) +
                                4000 * std::sin(2 * M_PI * 2500 * i / rate));
  }
  return x;
}

// RMS difference over the middle, relative to the signal's RMS.
double Disagreement(const std::vector<int16_t>& ours,
                    const std::vector<float>& theirs) {
  // The first and last tenth are skipped, so filter start-up and the tails stay out of the
  // measure; with 441000 samples, only indices 44100 to 396899 count. Sample i is compared with
  // sample i, with no alignment between the two outputs.
  const size_t n = std::min(ours.size(), theirs.size());
  double diff = 0, power = 0;
  for (size_t i = n / 10; i < n - n / 10; ++i) {
    diff += (ours[i] - theirs[i]) * (ours[i] - theirs[i]);
    power += theirs[i] * theirs[i];
  }
  return std::sqrt(diff / power);
}

void BM_Resample(benchmark::State& state) {
  const int from = state.range(0), to = state.range(1);
  const bool precise = state.range(2) != 0;
  const std::vector<int16_t> input = Tones(from);
  std::vector<int16_t> output;
  for (auto _ : state) {
    // The resampler is built inside the loop, so each pass includes whatever its constructor does.
    // range(2) chooses the precise flag.
    PolyphaseResampler resampler(from, to, precise);
    resampler.Resample(input, &output);
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["time_per_output_sample"] = benchmark::Counter(
      static_cast<double>(output.size()) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ResamplerDesign(benchmark::State& state) {
  PolyphaseResampler resampler(state.range(0), state.range(1), true);
  // The filter table has up() phases of fir_length taps each, which is the space DesignFilter
  // fills.
  std::vector<int32_t> table(resampler.up() * resampler.fir_length());
  for (auto _ : state) {
    resampler.DesignFilter(table.data());
    benchmark::DoNotOptimize(table.data());
  }
}

std::vector<float> ToFloat(const std::vector<int16_t>& x) {
  return std::vector<float>(x.begin(), x.end());
}

void BM_Libsamplerate(benchmark::State& state) {
  const int from = state.range(0), to = state.range(1);
  const std::vector<float> input = ToFloat(Tones(from));
  // The output holds the ideal length plus 16 samples of slack: 160000 * 44100 / 16000 = 441000
  // gives 441016, and 220500 * 16000 / 22050 gives 160016.
  std::vector<float> output(input.size() * to / from + 16);
  SRC_DATA data = {};
  data.data_in = input.data();
  data.input_frames = input.size();
  data.data_out = output.data();
  data.output_frames = output.size();
  data.src_ratio = static_cast<double>(to) / from;
  // An untimed run on one channel fills output for the check against our precise resampler on the
  // same tones.
  src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
  std::vector<int16_t> ours;
  PolyphaseResampler(from, to, true).Resample(Tones(from), &ours);
  if (Disagreement(ours, output) > 0.01) state.SkipWithError("outputs differ");
  // src_simple converts the whole buffer in one call, so each pass starts afresh and
  // output_frames_gen from the last call sizes the counter.
  for (auto _ : state) {
    src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["time_per_output_sample"] = benchmark::Counter(
      static_cast<double>(data.output_frames_gen) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Soxr(benchmark::State& state) {
  const int from = state.range(0), to = state.range(1);
  const std::vector<float> input = ToFloat(Tones(from));
  std::vector<float> output(input.size() * to / from + 16);
  // SOXR_VHQ is libsoxr's very high quality recipe; a flag value of 0 asks for its defaults.
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  size_t produced = 0;
  // The call writes the sample count to produced, which the counter below uses. Its null arguments
  // leave the error and the I/O and runtime specs at the library's defaults.
  soxr_oneshot(from, to, 1, input.data(), input.size(), nullptr,
               output.data(), output.size(), &produced, nullptr, &quality,
               nullptr);
  std::vector<int16_t> ours;
  PolyphaseResampler(from, to, true).Resample(Tones(from), &ours);
  if (Disagreement(ours, output) > 0.01) state.SkipWithError("outputs differ");
  for (auto _ : state) {
    soxr_oneshot(from, to, 1, input.data(), input.size(), nullptr,
                 output.data(), output.size(), &produced, nullptr, &quality,
                 nullptr);
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["time_per_output_sample"] = benchmark::Counter(
      static_cast<double>(produced) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments are the input rate, the output rate and precise (1) or not (0).
BENCHMARK(BM_Resample)
    ->Args({16000, 44100, 1})
    ->Args({16000, 44100, 0})
    ->Args({22050, 16000, 1})
    ->Args({22050, 16000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResamplerDesign)
    ->Args({16000, 44100})
    ->Args({22050, 16000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libsamplerate)
    ->Args({16000, 44100})
    ->Args({22050, 16000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soxr)
    ->Args({16000, 44100})
    ->Args({22050, 16000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lyrra
}  // namespace speech
