// Reading a 60 s 16 kHz WAVE file with WaveIO beside libsndfile reading the
// same file; both must deliver the same samples.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/common/core/simple_file_resource.h"
#include "libs/io/wave_io.h"

namespace {

using speech::lyrra::SimpleFileResource;
using speech::lyrra::WaveIO;

const std::string kPath = "/tmp/bench_wave_read.wav";

// Runs during static initialization, before any benchmark, so both readers find the file in place.
// Peaks stay within 8000 + 2000 = 10000, inside the int16 range, and a failed write aborts.
const bool kWritten = [] {
  std::vector<int16_t> samples(16000 * 60);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.031) +
                                      2000 * std::sin(i * 0.4));
  }
  auto file = SimpleFileResource::OpenFile(kPath, true);
  WaveIO io;
  if (!io.WriteWave(samples, 16000, file.get())) std::abort();
  return true;
}();

// Opens the file anew on each call, so every timed iteration includes opening as well as parsing.
std::vector<int16_t> ReadWithWaveIO() {
  auto file = SimpleFileResource::OpenFile(kPath, false);
  WaveIO io;
  std::vector<int16_t> samples;
  int rate;
  if (!io.ReadWave(file.get(), &samples, &rate)) std::abort();
  return samples;
}

std::vector<int16_t> ReadWithSndfile() {
  SF_INFO info{};
  SNDFILE* file = sf_open(kPath.c_str(), SFM_READ, &info);
  if (file == nullptr) std::abort();
  // Sized from the header's frame count. A short read aborts, so a partial decode is never timed.
  std::vector<int16_t> samples(info.frames);
  if (sf_read_short(file, samples.data(), info.frames) != info.frames) {
    std::abort();
  }
  sf_close(file);
  return samples;
}

// Defined after kWritten, so within this file's initialization order the file exists before the
// two readers are compared.
const bool kChecked = [] {
  if (ReadWithWaveIO() != ReadWithSndfile()) std::abort();
  return true;
}();

void BM_WaveIORead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadWithWaveIO());
  // Two bytes per sample times 960000 samples gives 1920000 bytes per iteration.
  state.SetBytesProcessed(state.iterations() * 2 * 16000 * 60);
}
BENCHMARK(BM_WaveIORead)->Unit(benchmark::kMillisecond);

void BM_SndfileRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadWithSndfile());
  state.SetBytesProcessed(state.iterations() * 2 * 16000 * 60);
}
BENCHMARK(BM_SndfileRead)->Unit(benchmark::kMillisecond);

}  // namespace
