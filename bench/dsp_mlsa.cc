// The MLSA vocoder over ten seconds at 16 kHz of pulse excitation and
// smooth random mel-cepstra of order 24 and 39: the MLSA filter per sample
// beside SPTK's mlsadf() driven the same way (alpha 0.42, Pade order 5,
// coefficients interpolated every sample), and the whole per-frame paths
// (mel-cepstral, warped lattice, LSP) in ns per sample.
//
// The real-time factor prints as seconds per second (e.g. "12m" is 0.012).

#include <cmath>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/hmm/dsp/mlsa_vocoder.h"
#include "engine/hmm/dsp/sptk.h"

extern "C" {
#include <SPTK.h>
}

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr int kRate = 16000;
constexpr int kShift = 80;
// 10 * 16000 / 80 = 2000 frames of 5 ms, or 160000 samples.
constexpr int kFrames = 10 * kRate / kShift;
constexpr float kAlpha = 0.42f;

std::vector<std::vector<float>> MelCepstra(int m) {
  // The order seeds the generator, so each order gets its own repeatable track.
  std::mt19937 rng(m);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<std::vector<float>> frames(kFrames, std::vector<float>(m + 1));
  std::vector<float> target(m + 1), current(m + 1);
  for (int f = 0; f < kFrames; ++f) {
    // A new target is drawn every 20 frames (100 ms). Coefficient i is scaled by 1/i, and c0 falls
    // in [3, 5). The current frame moves a fifth of the way toward the target each frame, starting
    // from zeros, which keeps the track smooth.
    if (f % 20 == 0) {
      for (int i = 1; i <= m; ++i) target[i] = 0.7f * uniform(rng) / i;
      target[0] = 4 + uniform(rng);
    }
    for (int i = 0; i <= m; ++i) {
      current[i] += 0.2f * (target[i] - current[i]);
      frames[f][i] = current[i];
    }
  }
  return frames;
}

std::vector<float> Pulses() {
  std::vector<float> x(kFrames * kShift, 0.0f);
  // One pulse of height 10 every 100 samples, a steady 160 Hz at 16 kHz.
  for (size_t i = 0; i < x.size(); i += 100) x[i] = 10;
  return x;
}

void Counters(benchmark::State& state) {
  // Each iteration filters 2000 * 80 samples, which is ten seconds of audio, hence the 10.0 in the
  // real-time factor.
  state.counters["time_per_sample"] = benchmark::Counter(
      static_cast<double>(kFrames) * kShift * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["real_time_factor"] = benchmark::Counter(
      10.0 * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The MLSA filter alone over Mc2b coefficients interpolated per sample.
template <typename Value, typename Step>
void FilterLoop(const std::vector<std::vector<float>>& b_frames, int m,
                const std::vector<float>& x, Step step,
                std::vector<double>* out) {
  // The coefficients start at frame 0, so the first frame's increments are zero. After that, each
  // frame moves linearly from where the last one ended to its own values over kShift samples.
  // Value sets the precision of the interpolation and of what the step receives, and the gain
  // exp(c[0]) is applied to the input before step.
  std::vector<Value> c(b_frames[0].begin(), b_frames[0].end());
  std::vector<Value> inc(m + 1);
  out->resize(x.size());
  size_t t = 0;
  for (int f = 0; f < kFrames; ++f) {
    for (int i = 0; i <= m; ++i) inc[i] = (b_frames[f][i] - c[i]) / kShift;
    for (int j = 0; j < kShift; ++j, ++t) {
      (*out)[t] = step(x[t] * std::exp(c[0]), c.data());
      for (int i = 0; i <= m; ++i) c[i] += inc[i];
    }
  }
}

std::vector<std::vector<float>> ToFilterCoefficients(
    const std::vector<std::vector<float>>& mc, int m) {
  std::vector<std::vector<float>> b = mc;
  for (auto& frame : b) Sptk::Mc2b(frame.data(), frame.data(), m, kAlpha);
  return b;
}

void BM_Mlsadf(benchmark::State& state) {
  const int m = state.range(0);
  const auto b = ToFilterCoefficients(MelCepstra(m), m);
  const std::vector<float> x = Pulses();
  // 5m + 28 equals SPTK's 3 * 6 + 5 * (m + 2) with Pade order 5; for m = 24 that is 148.
  std::vector<float> memory(5 * m + 28, 0.0f);
  auto ours = [&](float v, float* c) {
    return MlsaVocoder::Mlsadf(v, c, m, kAlpha, memory.data());
  };
  std::vector<double> mine, theirs;
  // SPTK's memory: 3 (pd + 1) + pd (m + 2).
  std::vector<double> sptk_memory(3 * 6 + 5 * (m + 2), 0.0);
  auto sptk = [&](double v, double* c) {
    return mlsadf(v, c, m, kAlpha, 5, sptk_memory.data());
  };
  // Both filters run once untimed over the same coefficients and excitation. Ours must stay within
  // 0.1% of the peak of SPTK's output before it is timed.
  FilterLoop<float>(b, m, x, ours, &mine);
  FilterLoop<double>(b, m, x, sptk, &theirs);
  double error = 0, peak = 0;
  for (size_t i = 0; i < mine.size(); ++i) {
    error = std::max(error, std::fabs(mine[i] - theirs[i]));
    peak = std::max(peak, std::fabs(theirs[i]));
  }
  if (error > 1e-3 * peak) state.SkipWithError("mlsadf disagrees");
  for (auto _ : state) {
    // Clearing the filter memory makes every pass start from silence and repeat the output that
    // was checked.
    std::fill(memory.begin(), memory.end(), 0.0f);
    FilterLoop<float>(b, m, x, ours, &mine);
    benchmark::DoNotOptimize(mine.data());
  }
  Counters(state);
}

void BM_SptkMlsadf(benchmark::State& state) {
  const int m = state.range(0);
  const auto b = ToFilterCoefficients(MelCepstra(m), m);
  const std::vector<float> x = Pulses();
  std::vector<double> memory(3 * 6 + 5 * (m + 2), 0.0);
  auto sptk = [&](double v, double* c) {
    return mlsadf(v, c, m, kAlpha, 5, memory.data());
  };
  std::vector<double> out;
  for (auto _ : state) {
    std::fill(memory.begin(), memory.end(), 0.0);
    FilterLoop<double>(b, m, x, sptk, &out);
    benchmark::DoNotOptimize(out.data());
  }
  Counters(state);
}

// Every frame through the vocoder: emphasis, Mc2b, postfilter, filter and
// clip (or the lattice, or the LSP path).
void RunVocoder(benchmark::State& state, MlsaVocoderParams params, int m,
                const std::vector<std::vector<float>>& frames) {
  const std::vector<float> x = Pulses();
  std::vector<int16_t> out(kShift);
  for (auto _ : state) {
    // The vocoder is built and initialised inside the loop, so every pass starts from the same
    // state and includes that setup in its time.
    MlsaVocoder vocoder;
    if (!vocoder.InitializeFromParams(params, m, true)) {
      state.SkipWithError("initialise");
      break;
    }
    // Frame 0 goes through ProcessFrame once before the loop. Each frame is then copied afresh
    // from frames, so any change the calls make to it in place does not carry into later passes.
    std::vector<float> frame = frames[0];
    vocoder.ProcessFrame(params, frame.data(), m);
    for (int f = 0; f < kFrames; ++f) {
      frame = frames[f];
      vocoder.set_frame_index(f);
      // The excitation for frame f starts at sample f * kShift of the pulse train.
      vocoder.Filter(params, frame.data(), m, out.data(), x.data() + f * kShift,
                     true, true);
    }
    benchmark::DoNotOptimize(out.data());
  }
  Counters(state);
}

void BM_VocoderMelCepstral(benchmark::State& state) {
  const int m = state.range(0);
  MlsaVocoderParams params;
  params.alpha = kAlpha;
  RunVocoder(state, params, m, MelCepstra(m));
}

void BM_VocoderLattice(benchmark::State& state) {
  const int m = state.range(0);
  MlsaVocoderParams params;
  params.alpha = kAlpha;
  params.mcep_wlf = true;
  RunVocoder(state, params, m, MelCepstra(m));
}

void BM_VocoderLsp(benchmark::State& state) {
  const int m = state.range(0);
  MlsaVocoderParams params;
  params.alpha = kAlpha;
  params.gamma_stage = 1;
  params.gamma = -1;
  // Slot 0 holds 500, and slot i is pi (i + 0.3 sin(...)) / (m + 1). Neighbours stay at least 0.4
  // of a step apart, so the values rise strictly inside (0, pi): for m = 24, from at least 0.7 pi
  // / 25 to at most 24.3 pi / 25.
  std::vector<std::vector<float>> frames(kFrames, std::vector<float>(m + 1));
  for (int f = 0; f < kFrames; ++f) {
    frames[f][0] = 500;
    for (int i = 1; i <= m; ++i) {
      frames[f][i] = static_cast<float>(
          M_PI * (i + 0.3 * std::sin(0.05 * f + i)) / (m + 1));
    }
  }
  RunVocoder(state, params, m, frames);
}

BENCHMARK(BM_Mlsadf)->Arg(24)->Arg(39)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SptkMlsadf)->Arg(24)->Arg(39)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VocoderMelCepstral)->Arg(24)->Arg(39)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VocoderLattice)->Arg(24)->Arg(39)->Unit(benchmark::kMillisecond);
// The LSP path runs at order 24 only.
BENCHMARK(BM_VocoderLsp)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
