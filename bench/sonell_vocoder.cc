// The sinusoidal vocoder at 16 kHz beside public peers: envelopes sampled at
// the harmonics of periods of 64, 128 and 256 samples (harmonics on
// 512-point FFT bins) beside SPTK, and period synthesis beside cosf.
//
// - Mel-cepstral amplitudes of smooth random mel-cepstra (alpha of the
//   warper, 25 and 40 coefficients) beside mgc2sp() over 512 points.
// - Mel-LSP amplitudes of random stable LSPs (p = 24) beside lsp2lpc() and
//   |gain / A| at the warped angles in double.
// - The band aperiodicity sampler and the spectral processor per harmonic.
// - DspEngine::SynthesizePeriod on steady voiced frames (every harmonic
//   present, aperiodicity 0) beside a plain sum of libm cosf over the same
//   harmonics; "per_sample" is the time per output sample.
// - The Sonell engine's push and pull on a voiced track; "real_time" is the
//   share of a frame's duration spent on it.
//
// Each pair is checked to agree before it is timed; "per_harmonic" is the
// time per sampled harmonic.

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/vocoder/dsp_engine.h"
#include "engine/vocoder/fast_math_functions.h"
#include "engine/vocoder/sonell.h"
#include "engine/vocoder/sonell_creator.h"
#include "engine/vocoder/spectral_processor.h"
#include "engine/vocoder/spectral_sampler_dsp.h"
#include "engine/vocoder/spectral_samplers.h"
#include "engine/vocoder/speech_frame.h"
#include "engine/vocoder/vocoder_prerequisite_data.h"

extern "C" {
#include <SPTK.h>
}

namespace speech {
namespace lyrra {
namespace {

constexpr float kRate = 16000;
constexpr int kFftLength = 512;
constexpr int kFrames = 200;
constexpr int kLspOrder = 24;

const SonellPrerequisiteData<float>& Prerequisites() {
  static auto* data = [] {
    auto* d = new SonellPrerequisiteData<float>;
    d->Initialize(kRate);
    return d;
  }();
  return *data;
}

const MelWarper& Warper() { return Prerequisites().mel_warper(); }

// Frames drifting towards a new random target every 20 frames.
std::vector<std::vector<float>> MelCepstra(int count) {
  std::mt19937 rng(count);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<std::vector<float>> frames(kFrames, std::vector<float>(count));
  std::vector<float> target(count), current(count);
  for (int f = 0; f < kFrames; ++f) {
    if (f % 20 == 0) {
      for (int i = 1; i < count; ++i) target[i] = 0.7f * uniform(rng) / i;
      target[0] = 4 + uniform(rng);
    }
    for (int i = 0; i < count; ++i) {
      current[i] += 0.2f * (target[i] - current[i]);
      frames[f][i] = current[i];
    }
  }
  return frames;
}

// A gain followed by p increasing LSPs in [0.15, pi - 0.15], none closer
// than a third of the mean spacing. Near 0 and pi the cosine is flat, so
// the table's error (5e-6) weighs most there: speech keeps its LSPs away.
std::vector<std::vector<float>> MelLsps() {
  std::mt19937 rng(kLspOrder);
  std::uniform_real_distribution<float> uniform(0, 1);
  std::vector<std::vector<float>> frames(kFrames);
  for (auto& frame : frames) {
    std::vector<double> gaps(kLspOrder - 1);
    double total = 0;
    for (double& g : gaps) total += g = 0.5 + uniform(rng);
    frame.push_back(0.5f + uniform(rng));
    double position = 0;
    for (int j = 0; j < kLspOrder; ++j) {
      if (j > 0) position += gaps[j - 1];
      frame.push_back(
          static_cast<float>(0.15 + (M_PI - 0.3) * position / total));
    }
  }
  return frames;
}

// mgc2sp's amplitudes at the harmonics of t0, which fall on its bins.
void PeerMelCepstral(const std::vector<float>& c, int t0,
                     std::vector<double>* mgc, std::vector<double>* x,
                     std::vector<double>* y, std::vector<float>* out) {
  mgc->assign(c.begin(), c.end());
  mgc2sp(mgc->data(), static_cast<int>(c.size()) - 1, Warper().alpha(), 0,
         x->data(), y->data(), kFftLength);
  const int n = t0 / 2;
  const int stride = kFftLength / t0;
  out->resize(n);
  for (int k = 0; k < n; ++k) {
    (*out)[k] = static_cast<float>(std::exp((*x)[(k + 1) * stride]));
  }
}

// lsp2lpc() (LSPs in cycles per sample), then |gain / A| at the warped
// angles of t0 in double.
void PeerMelLsp(const std::vector<float>& l, int t0, std::vector<double>* lsp,
                std::vector<double>* a, std::vector<float>* out) {
  for (int j = 0; j < kLspOrder; ++j) (*lsp)[j] = l[j + 1] / (2 * M_PI);
  lsp2lpc(lsp->data(), a->data(), kLspOrder);
  const std::vector<float>& w = Warper().row(t0);
  out->resize(w.size());
  for (size_t k = 0; k < w.size(); ++k) {
    std::complex<double> sum = 0;
    for (int i = 0; i <= kLspOrder; ++i) {
      sum += (*a)[i] * std::complex<double>(std::cos(i * double{w[k]}),
                                            -std::sin(i * double{w[k]}));
    }
    (*out)[k] = static_cast<float>(l[0] / std::abs(sum));
  }
}

double WorstRelativeError(const std::vector<float>& mine,
                          const std::vector<float>& peer) {
  double worst = mine.size() == peer.size() ? 0 : INFINITY;
  for (size_t k = 0; k < mine.size() && k < peer.size(); ++k) {
    worst = std::fmax(worst, std::fabs(mine[k] - peer[k]) / peer[k]);
  }
  return worst;
}

void PerHarmonic(benchmark::State& state, int t0) {
  state.counters["per_harmonic"] = benchmark::Counter(
      static_cast<double>(t0 / 2) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MelCepstral(benchmark::State& state) {
  const auto frames = MelCepstra(static_cast<int>(state.range(0)));
  const int t0 = static_cast<int>(state.range(1));
  FastMathFunctions<float> math;
  std::vector<float> mine, peer;
  std::vector<double> mgc, x(kFftLength), y(kFftLength);
  double worst = 0;
  for (const auto& c : frames) {
    SampleMcepSpectraAtHarmonicFrequencies(math, Warper(), kRate, c, t0,
                                           &mine);
    PeerMelCepstral(c, t0, &mgc, &x, &y, &peer);
    worst = std::fmax(worst, WorstRelativeError(mine, peer));
  }
  state.counters["worst_relative_error"] = worst;
  if (!(worst <= 2e-5)) state.SkipWithError("mgc2sp disagrees");
  size_t f = 0;
  for (auto _ : state) {
    SampleMcepSpectraAtHarmonicFrequencies(math, Warper(), kRate, frames[f],
                                           t0, &mine);
    benchmark::DoNotOptimize(mine.data());
    f = (f + 1) % frames.size();
  }
  PerHarmonic(state, t0);
}

void BM_SptkMgc2sp(benchmark::State& state) {
  const auto frames = MelCepstra(static_cast<int>(state.range(0)));
  const int t0 = static_cast<int>(state.range(1));
  std::vector<float> peer;
  std::vector<double> mgc, x(kFftLength), y(kFftLength);
  size_t f = 0;
  for (auto _ : state) {
    PeerMelCepstral(frames[f], t0, &mgc, &x, &y, &peer);
    benchmark::DoNotOptimize(peer.data());
    f = (f + 1) % frames.size();
  }
  PerHarmonic(state, t0);
}

void BM_MelLsp(benchmark::State& state) {
  const auto frames = MelLsps();
  const int t0 = static_cast<int>(state.range(0));
  FastMathFunctions<float> math;
  std::vector<float> mine, peer;
  std::vector<double> lsp(kLspOrder), a(kLspOrder + 1);
  double worst = 0;
  for (const auto& l : frames) {
    SampleMelLspSpectraAtHarmonicFrequencies(math, Warper(), kRate, l, t0,
                                             &mine);
    PeerMelLsp(l, t0, &lsp, &a, &peer);
    worst = std::fmax(worst, WorstRelativeError(mine, peer));
  }
  state.counters["worst_relative_error"] = worst;
  if (!(worst <= 2e-3)) state.SkipWithError("lsp2lpc disagrees");
  size_t f = 0;
  for (auto _ : state) {
    SampleMelLspSpectraAtHarmonicFrequencies(math, Warper(), kRate, frames[f],
                                             t0, &mine);
    benchmark::DoNotOptimize(mine.data());
    f = (f + 1) % frames.size();
  }
  PerHarmonic(state, t0);
}

void BM_SptkLsp2lpc(benchmark::State& state) {
  const auto frames = MelLsps();
  const int t0 = static_cast<int>(state.range(0));
  std::vector<float> peer;
  std::vector<double> lsp(kLspOrder), a(kLspOrder + 1);
  size_t f = 0;
  for (auto _ : state) {
    PeerMelLsp(frames[f], t0, &lsp, &a, &peer);
    benchmark::DoNotOptimize(peer.data());
    f = (f + 1) % frames.size();
  }
  PerHarmonic(state, t0);
}

void BM_BandAperiodicities(benchmark::State& state) {
  const int t0 = static_cast<int>(state.range(0));
  FastMathFunctions<float> math;
  const std::vector<float> bands = {-20, -12, -8, -4, -1};
  std::vector<float> out;
  for (auto _ : state) {
    SampleBandAperiodicitiesAtHarmonicFrequencies(math, Warper(), kRate,
                                                  bands, t0, &out);
    benchmark::DoNotOptimize(out.data());
  }
  PerHarmonic(state, t0);
}

void BM_SpectralProcessor(benchmark::State& state) {
  const int t0 = static_cast<int>(state.range(0));
  SpectralSamplerForMelLspWithBandAperiodicities sampler;
  sampler.Initialize(Prerequisites(), kRate, 64);
  SpeechFrame frame;
  frame.Initialize(kRate, 0, MelLsps()[0], {}, {-20, -12, -8, -4, -1},
                   kRate / t0);
  if (!sampler.Sample(&frame)) state.SkipWithError("sampling failed");
  frame.voiced_run = 400;  // past the voicing onset
  SpectralProcessor processor;
  processor.Initialize(kRate, 80);
  // Processing the same frame again keeps its values in range.
  for (auto _ : state) {
    frame.processed = false;
    processor.Process(&frame);
    benchmark::DoNotOptimize(frame.phases.data());
  }
  PerHarmonic(state, t0);
}

// A voiced frame of period t0 with all t0 / 2 harmonics, sampled by hand:
// the phases of a fixed pulse, a falling envelope, no aperiodicity.
SpeechFrame SteadyFrame(int t0) {
  SpeechFrame frame;
  frame.t0 = t0;
  frame.f0 = kRate / static_cast<float>(t0);
  frame.num_sinusoids = t0 / 2;
  for (int k = 0; k < frame.num_sinusoids; ++k) {
    frame.frequencies.push_back(512.0f * static_cast<float>(k + 1) /
                                static_cast<float>(t0));
    frame.amplitudes.push_back(1.0f / std::sqrt(static_cast<float>(k + 1)));
    frame.phases.push_back(static_cast<float>((k * 181 + 23) % 512));
    frame.aperiodicities.push_back(0);
  }
  return frame;
}

// The same period as cosf sums: sample n = i + 1 after the left anchor.
void PeerPeriod(const SpeechFrame& frame, std::vector<float>* out) {
  const float radians = static_cast<float>(2 * M_PI / 512);
  out->assign(frame.t0, 0.0f);
  for (int k = 0; k < frame.num_sinusoids; ++k) {
    const float gain = (k == 0 ? 1.0f : 1.5f) * frame.amplitudes[k];
    const float phase = frame.phases[k] * radians;
    const float w = frame.frequencies[k] * radians;
    for (int i = 0; i < frame.t0; ++i) {
      (*out)[i] += gain * cosf(phase + w * static_cast<float>(i + 1));
    }
  }
}

void PerSample(benchmark::State& state, int t0) {
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(t0) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SynthesizePeriod(benchmark::State& state) {
  const int t0 = static_cast<int>(state.range(0));
  const SpeechFrame frame = SteadyFrame(t0);
  DspEngine engine;
  engine.Initialize();
  std::vector<float> mine, peer;
  if (!engine.SynthesizePeriod(t0, frame, frame, &mine)) {
    state.SkipWithError("synthesis failed");
    return;
  }
  PeerPeriod(frame, &peer);
  double amplitude_sum = 0;
  for (int k = 0; k < frame.num_sinusoids; ++k) {
    amplitude_sum += (k == 0 ? 1.0 : 1.5) * frame.amplitudes[k];
  }
  double worst = 0;
  for (int i = 0; i < t0; ++i) {
    worst = std::fmax(worst, std::fabs(mine[i] - peer[i]) / amplitude_sum);
  }
  state.counters["worst_error_of_amplitude_sum"] = worst;
  // One table step (2 pi / 512) bounds the truncated cosine's error.
  if (!(worst <= 0.013)) state.SkipWithError("cosf sum disagrees");
  mine.reserve(4096);
  for (auto _ : state) {
    mine.clear();
    engine.SynthesizePeriod(t0, frame, frame, &mine);
    benchmark::DoNotOptimize(mine.data());
  }
  PerSample(state, t0);
}

void BM_CosfPeriod(benchmark::State& state) {
  const int t0 = static_cast<int>(state.range(0));
  const SpeechFrame frame = SteadyFrame(t0);
  std::vector<float> peer;
  for (auto _ : state) {
    PeerPeriod(frame, &peer);
    benchmark::DoNotOptimize(peer.data());
  }
  PerSample(state, t0);
}

// 1000-frame utterances with F0 gliding between 90 and 210 Hz.
void BM_SonellVoicedTrack(benchmark::State& state) {
  constexpr int kFrameSize = 80;
  constexpr int kUtterance = 1000;
  Sonell engine;
  if (!SonellCreator<SpectralSamplerForMcep>(Prerequisites(), kFrameSize,
                                             kRate, &engine)) {
    state.SkipWithError("creation failed");
    return;
  }
  const std::vector<float> mcep = {1, 1.5f, 0.4f, -0.2f, 0.1f, 0.05f};
  const std::vector<float> aperiodicity = {-2, 0.5f};
  const std::vector<float> no_phases;
  std::vector<float> samples;
  int frame = 0;
  int64_t handed_out = 0;
  int64_t empty = 0;
  for (auto _ : state) {
    if (frame == kUtterance) {
      empty += engine.empty_pulls();
      engine.Reset();
      frame = 0;
    }
    const float f0 = 150 + 60 * std::sin(static_cast<float>(frame) * 0.02f);
    if (!engine.PushFrameParameters(mcep, no_phases, aperiodicity, f0) ||
        !engine.PullFrameWaveform(&samples)) {
      state.SkipWithError("push or pull failed");
      break;
    }
    handed_out += static_cast<int64_t>(samples.size());
    ++frame;
  }
  empty += engine.empty_pulls();
  // Every pull but the empty ones hands out a whole frame.
  if (handed_out !=
      (static_cast<int64_t>(state.iterations()) - empty) * kFrameSize) {
    state.SkipWithError("frames went missing");
  }
  // Seconds of work per second of speech.
  state.counters["real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFrameSize / kRate,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MelCepstral)->ArgsProduct({{25, 40}, {64, 128, 256}});
BENCHMARK(BM_SptkMgc2sp)->ArgsProduct({{25, 40}, {64, 128, 256}});
BENCHMARK(BM_MelLsp)->Arg(64)->Arg(128)->Arg(256);
BENCHMARK(BM_SptkLsp2lpc)->Arg(64)->Arg(128)->Arg(256);
BENCHMARK(BM_BandAperiodicities)->Arg(64)->Arg(128)->Arg(256);
BENCHMARK(BM_SpectralProcessor)->Arg(64)->Arg(128)->Arg(256);
BENCHMARK(BM_SynthesizePeriod)->Arg(20)->Arg(80)->Arg(133)->Arg(160)->Arg(441);
BENCHMARK(BM_CosfPeriod)->Arg(20)->Arg(80)->Arg(133)->Arg(160)->Arg(441);
BENCHMARK(BM_SonellVoicedTrack);

}  // namespace
}  // namespace lyrra
}  // namespace speech
