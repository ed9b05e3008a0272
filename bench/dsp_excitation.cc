// The excitation generators over ten seconds at 16 kHz (F0 from 80 to
// 250 Hz with unvoiced stretches): the mixed excitation per frame, with its
// transforms beside FFTW plans of the same size, and the pulse and cosine
// generators per sample beside SPTK's excite program (sixty seconds, its
// process start included). The real-time factor prints as seconds per
// second (e.g. "3m" is 0.003).

#include <fftw3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/dsp/core/fft.h"
#include "engine/hmm/dsp/cosine_excitation_generator.h"
#include "engine/hmm/dsp/me_ap_excitation.h"
#include "engine/hmm/dsp/me_pulses_excitation.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kRate = 16000;
constexpr int kShift = 80;

// One F0 per 5 ms frame: a slow sweep between 80 and 250 Hz, unvoiced for
// 150 ms out of every second.
std::vector<float> PitchTrack(int seconds) {
  const int frames = seconds * kRate / kShift;
  std::vector<float> f0(frames);
  for (int f = 0; f < frames; ++f) {
    f0[f] = (f % 200) < 30 ? 0.0f
                           : static_cast<float>(165 + 85 * std::sin(f * 0.01));
  }
  return f0;
}

void BM_MeApExcitation(benchmark::State& state) {
  const bool per_bin = state.range(0) != 0;
  const std::vector<float> f0 = PitchTrack(10);
  const int frames = static_cast<int>(f0.size());
  const int stride = per_bin ? 257 : 5;
  std::vector<float> ap(static_cast<size_t>(frames) * stride);
  for (size_t i = 0; i < ap.size(); ++i) ap[i] = -20.0f + (i % stride);
  dsp::me::ApMatrix matrix;
  matrix.data = ap.data();
  matrix.stride = stride;
  dsp::me::MeApExcitation excitation(kRate);
  if (!excitation.Initialize(false)) state.SkipWithError("initialise");
  excitation.set_ap_type(per_bin ? dsp::me::kBinDb : dsp::me::kBandDb);
  std::vector<float> out(kShift);
  for (auto _ : state) {
    excitation.Reset();
    excitation.Generate(f0.data(), matrix, kShift, frames, out.data(), false);
    for (int f = 1; f < frames; ++f) {
      excitation.GenerateFrame(f0.data(), matrix, kShift, frames, f,
                               out.data(), false);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["time_per_frame"] = benchmark::Counter(
      static_cast<double>(frames) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["real_time_factor"] = benchmark::Counter(
      10.0 * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MeApExcitation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The mixed excitation's transform: a forward and an inverse of 512 points.
void BM_BufferFft512(benchmark::State& state) {
  ComplexBuffer buf, work;
  buf.Fill(512, 0.0f);
  for (unsigned i = 0; i < 512; ++i) buf.data[2 * i] = std::sin(i * 0.1f);
  for (auto _ : state) {
    ForwardFft(buf, work, 512);
    InverseFft(buf, work, 512);
    benchmark::DoNotOptimize(buf.data.data());
  }
}
BENCHMARK(BM_BufferFft512);

void BM_FftwPlans512(benchmark::State& state) {
  fftwf_complex* data = fftwf_alloc_complex(512);
  fftwf_plan forward =
      fftwf_plan_dft_1d(512, data, data, FFTW_FORWARD, FFTW_MEASURE);
  fftwf_plan inverse =
      fftwf_plan_dft_1d(512, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  for (unsigned i = 0; i < 512; ++i) {
    data[i][0] = std::sin(i * 0.1f);
    data[i][1] = 0;
  }
  // Same round trip as ours: check it returns the input.
  fftwf_execute(forward);
  fftwf_execute(inverse);
  if (std::fabs(data[7][0] / 512 - std::sin(0.7f)) > 1e-4) {
    state.SkipWithError("FFTW round trip");
  }
  for (auto _ : state) {
    fftwf_execute(forward);
    fftwf_execute(inverse);
    for (unsigned i = 0; i < 512; ++i) {
      data[i][0] *= 1.0f / 512;
      data[i][1] *= 1.0f / 512;
    }
    benchmark::DoNotOptimize(data);
  }
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(data);
}
BENCHMARK(BM_FftwPlans512);

void BM_MePulsesExcitation(benchmark::State& state) {
  const int seconds = state.range(0);
  const std::vector<float> f0 = PitchTrack(seconds);
  const unsigned frames = f0.size();
  dsp::me::MePulsesExcitation excitation(kRate, kShift + 33, kShift);
  std::vector<float> pulses, noise;
  for (auto _ : state) {
    excitation.Reset(f0.data(), frames);
    excitation.AdvanceFrame(&pulses, &noise);
    for (unsigned f = 1; f + 1 < frames; ++f) {
      excitation.ShiftBuffers(kShift);
      excitation.GenerateFrame(&pulses, &noise);
    }
    benchmark::DoNotOptimize(pulses.data());
  }
  state.counters["time_per_sample"] = benchmark::Counter(
      static_cast<double>(frames) * kShift * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MePulsesExcitation)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_CosineExcitation(benchmark::State& state) {
  const int seconds = state.range(0);
  const std::vector<float> f0 = PitchTrack(seconds);
  const unsigned frames = f0.size();
  hmm::CosineExcitationGenerator generator(kRate, kShift + 33, kShift);
  std::vector<float> pulse(kShift + 33), noise(kShift + 33);
  for (auto _ : state) {
    generator.Start(f0.data(), frames);
    generator.GenerateFirstFrame(pulse.data(), noise.data());
    do {
      generator.Shift(kShift);
    } while (generator.GenerateFrame(pulse.data(), noise.data()));
    benchmark::DoNotOptimize(pulse.data());
  }
  state.counters["time_per_sample"] = benchmark::Counter(
      static_cast<double>(frames) * kShift * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CosineExcitation)->Arg(60)->Unit(benchmark::kMillisecond);

// Pulses of `signal` (kShift samples per frame of `f0`) in the voiced
// frames whose neighbours are voiced too: away from the unvoiced noise, a
// pulse is any sample that is not zero.
long CountPulses(const std::vector<float>& signal,
                 const std::vector<float>& f0) {
  long pulses = 0;
  const size_t frames = std::min(f0.size(), signal.size() / kShift);
  for (size_t f = 1; f + 1 < frames; ++f) {
    if (f0[f - 1] <= 0 || f0[f] <= 0 || f0[f + 1] <= 0) continue;
    for (size_t i = f * kShift; i < (f + 1) * kShift; ++i) {
      if (signal[i] != 0) ++pulses;
    }
  }
  return pulses;
}

// Our pulse train over `f0` but its last frame (which the generator needs
// as lookahead), the first kShift samples of each frame.
std::vector<float> OurPulses(const std::vector<float>& f0) {
  dsp::me::MePulsesExcitation excitation(kRate, kShift + 33, kShift);
  std::vector<float> pulses, noise, train;
  excitation.Reset(f0.data(), f0.size());
  excitation.AdvanceFrame(&pulses, &noise);
  train.insert(train.end(), pulses.begin(), pulses.begin() + kShift);
  for (size_t f = 1; f + 1 < f0.size(); ++f) {
    excitation.ShiftBuffers(kShift);
    excitation.GenerateFrame(&pulses, &noise);
    train.insert(train.end(), pulses.begin(), pulses.begin() + kShift);
  }
  return train;
}

// SPTK's excite over the same track (pitch as a period in samples, 0
// unvoiced), its output checked for our length and pulse count. Its files
// go to a folder of their own, so that runs side by side do not collide.
void BM_SptkExcite(benchmark::State& state) {
  const std::vector<float> f0 = PitchTrack(state.range(0));
  char folder[] = "/tmp/lyrra_bench_excite_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string input = std::string(folder) + "/pitch.f32";
  const std::string output = std::string(folder) + "/excite.f32";
  {
    FILE* file = std::fopen(input.c_str(), "wb");
    for (float f : f0) {
      const float period = f > 0 ? kRate / f : 0.0f;
      std::fwrite(&period, sizeof(period), 1, file);
    }
    std::fclose(file);
  }
  const std::string command = "/usr/libexec/sptk/bin/excite -p " +
                              std::to_string(kShift) + " -i 1 < " + input +
                              " > " + output;
  if (std::system(command.c_str()) == 0) {
    std::vector<float> theirs;
    FILE* file = std::fopen(output.c_str(), "rb");
    float sample;
    while (std::fread(&sample, sizeof(sample), 1, file) == 1) {
      theirs.push_back(sample);
    }
    std::fclose(file);
    const long length = static_cast<long>(f0.size()) * kShift;
    const long ours = CountPulses(OurPulses(f0), f0);
    const long their_pulses = CountPulses(theirs, f0);
    if (std::labs(static_cast<long>(theirs.size()) - length) > kShift) {
      state.SkipWithError("excite produced another length");
    } else if (ours == 0 || std::labs(their_pulses - ours) > ours / 100) {
      // Within 1%: the generators may start a voiced stretch at another
      // phase.
      const std::string error = "excite produced " +
                                std::to_string(their_pulses) +
                                " pulses, ours " + std::to_string(ours);
      state.SkipWithError(error.c_str());
    }
    for (auto _ : state) {
      if (std::system(command.c_str()) != 0) state.SkipWithError("excite");
    }
  } else {
    state.SkipWithError("excite failed");
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
  rmdir(folder);
  state.counters["time_per_sample"] = benchmark::Counter(
      static_cast<double>(f0.size()) * kShift * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SptkExcite)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lyrra
}  // namespace speech
