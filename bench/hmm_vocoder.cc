// The HMM synthesizer's vocoder data over five seconds at 16 kHz (frame
// period 80, mel-cepstral order 24, alpha 0.42): per frame
// GenerateExcitation and FilterFrame for the plain pulse-noise excitation
// (type 3) and the three mixed excitations (0 "ap_server", 1
// "ap_embedded", 2 "ap_embedded_pulses"), beside the toolkit's
// "excite | mlsadf" pipeline on the same pitch periods and mel-cepstra
// (processes started per run, so their start-up counts). The pipeline
// has no postfilter: type 3 also runs without it (postfilter 0) to do the
// same work; the engine's default postfilter coefficient is 0.4.
//
// The real-time factor prints as seconds per second (e.g. "12m" is 0.012).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/synthesizer/test_utterance.h"
#include "engine/hmm/synthesizer/vocoder_data.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kRate = 16000;
constexpr int kShift = 80;
constexpr int kSeconds = 5;
constexpr int kFrames = kSeconds * kRate / kShift;

void RealTimeFactor(benchmark::State& state) {
  state.counters["real_time_factor"] = benchmark::Counter(
      static_cast<double>(kSeconds) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VocoderData(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const int voice_type = type == 3 ? 0 : 10;
  testing_utterance::Voice voice(voice_type, kRate, kShift);
  SynthesisControlParams control;
  control.excitation_type = type;
  control.sample_rate = kRate;
  control.frame_period = kShift;
  if (state.range(1) == 0) control.beta = 0;
  std::vector<int16_t> out(kShift);
  for (auto _ : state) {
    state.PauseTiming();
    // Filtering postfilters the rows in place: a fresh set per run.
    ParameterGeneratorSet set;
    testing_utterance::MakeSet(kFrames, kShift, 5, type, &set);
    state.ResumeTiming();
    VocoderData vocoder;
    if (!vocoder.Initialize(control, voice) ||
        !vocoder.ProcessFrame(control, &set)) {
      state.SkipWithError("set-up failed");
      return;
    }
    for (int t = 0; t < kFrames; ++t) {
      const bool silent = set.silence.Get(t);
      if (t == 0) {
        vocoder.GenerateFirstExcitation(control, set, set.frame_samples,
                                        silent);
      } else {
        vocoder.GenerateExcitation(control, set, set.frame_samples, silent);
      }
      vocoder.FilterFrame(control, &set, t, out.data());
    }
    benchmark::DoNotOptimize(out.data());
  }
  RealTimeFactor(state);
}
BENCHMARK(BM_VocoderData)
    ->ArgNames({"excitation_type", "postfilter"})
    ->Args({3, 1})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 0})
    ->Unit(benchmark::kMillisecond);

// The toolkit's pipeline on the same data: pitch periods (0 unvoiced) into
// excite, its output through mlsadf with the same mel-cepstra.
void BM_SptkExciteMlsadf(benchmark::State& state) {
  ParameterGeneratorSet set;
  testing_utterance::MakeSet(kFrames, kShift, 5, 3, &set);
  const std::string pitch = "/tmp/lyrra_bench_vocoder_pitch.f32";
  const std::string mcep = "/tmp/lyrra_bench_vocoder_mcep.f32";
  const std::string output = "/tmp/lyrra_bench_vocoder_out.f32";
  FILE* file = std::fopen(pitch.c_str(), "wb");
  for (float f : set.f0) {
    const float period = f > 0 ? kRate / f : 0.0f;
    std::fwrite(&period, sizeof(period), 1, file);
  }
  std::fclose(file);
  file = std::fopen(mcep.c_str(), "wb");
  std::fwrite(set.mcep.output, sizeof(float),
              static_cast<size_t>(kFrames) * set.mcep.output_stride, file);
  std::fclose(file);
  const std::string bin = "/usr/libexec/sptk/bin/";
  const std::string command =
      bin + "excite -p " + std::to_string(kShift) + " " + pitch + " | " +
      bin + "mlsadf -m 24 -a 0.42 -P 5 -p " + std::to_string(kShift) + " " +
      mcep + " > " + output;
  if (std::system(command.c_str()) != 0) {
    state.SkipWithError("the toolkit's pipeline failed");
    return;
  }
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pipeline");
  }
  RealTimeFactor(state);
}
BENCHMARK(BM_SptkExciteMlsadf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lyrra
}  // namespace speech
