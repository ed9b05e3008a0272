// Whole-utterance and buffered synthesis of a 100-segment utterance (about
// 8 s at 16 kHz) with the test tool's flexible and lossless voices, for the
// excitation types 3 (pulses), 0 ("ap_server") and 1 ("ap_embedded").
// "rtf" is processing time over audio time. Phases apart: Setup is the
// synthesis state, the models and parameter generation; Vocoding the
// buffer calls only (chunks of 4096 samples); Whole both, into one wave.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"
#include "engine/synthesizer/voice_info.h"
#include "tools/hmm_speak/phone_utterance.h"
#include "tools/hmm_test_voice/compressed_voice.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kChunk = 4096;
const char* const kExcitations[] = {"pulses", "ap_server", "ap_embedded"};

// The voice of a compression type, loaded in place from bytes kept for the
// process.
template <typename Traits>
const hmm::SpecializedHmmVoice<Traits>* LoadVoice(int compression) {
  using Voice = hmm::SpecializedHmmVoice<Traits>;
  static std::string* bytes = new std::string(
      hmm_test_voice::VoiceOfType(hmm_test_voice::VoiceOptions(), compression)
          .Render());
  static MemoryFileResource* file = new MemoryFileResource(*bytes);
  static Voice* voice = [] {
    VoiceInfo info;
    info.ReadHeader(file);
    auto* v = new Voice;
    return v->Load(file, nullptr) ? v : nullptr;
  }();
  return voice;
}

std::unique_ptr<TreeMap> Params(int excitation) {
  auto params = std::make_unique<TreeMap>();
  params->SetString("unit_type", "phone");
  TreeMap* hmms = params->AddFeats("hmms");
  hmms->SetString("excitation_type", kExcitations[excitation]);
  hmms->Set("use_gv", Val::NewBool(true));
  return params;
}

void Report(benchmark::State& state, int64_t samples) {
  state.counters["audio_s"] = samples / 16000.0;
  // Seconds of processing per second of audio.
  state.counters["rtf"] = benchmark::Counter(
      samples / 16000.0 * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Traits, int kCompression>
void Whole(benchmark::State& state) {
  Logger::GetInstance().SetLevel(kLogLevelError);
  const auto* voice = LoadVoice<Traits>(kCompression);
  auto params = Params(static_cast<int>(state.range(0)));
  const std::vector<std::string> phones = hmm_speak::CyclingPhones(100);
  int64_t samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SynthesisOutput output;
    output.utterance = hmm_speak::PhoneUtterance(phones);
    state.ResumeTiming();
    if (voice == nullptr ||
        !hmm::HmmSynthesizerImp<Traits>::SynthesizeUtterance(
            *voice, *params, nullptr, &output)) {
      state.SkipWithError("synthesis failed");
      break;
    }
    samples = output.wave->wave()->samples().size();
  }
  Report(state, samples);
}

// Setup (phase 1) or the buffer calls (phase 2).
template <typename Traits, int kCompression, bool kVocodingOnly>
void Buffered(benchmark::State& state) {
  Logger::GetInstance().SetLevel(kLogLevelError);
  const auto* voice = LoadVoice<Traits>(kCompression);
  auto params = Params(static_cast<int>(state.range(0)));
  const std::vector<std::string> phones = hmm_speak::CyclingPhones(100);
  std::vector<int16_t> buffer(kChunk);
  int64_t samples = 0;
  for (auto _ : state) {
    if (kVocodingOnly) state.PauseTiming();
    std::unique_ptr<LinguisticUtterance> utterance =
        hmm_speak::PhoneUtterance(phones);
    std::unique_ptr<HmmSynthesisState> synthesis =
        voice == nullptr ? nullptr
                         : hmm::HmmSynthesizerImp<Traits>::
                               InitializeBufferedSynthesis(
                                   *voice, *params, nullptr, utterance.get());
    if (synthesis == nullptr) {
      state.SkipWithError("set-up failed");
      break;
    }
    if (kVocodingOnly) state.ResumeTiming();
    samples = 0;
    if (kVocodingOnly) {
      while (synthesis->status() != SynthesisState::kFinished) {
        samples += hmm::HmmSynthesizerImp<Traits>::
            FillNextBuffer(synthesis.get(), buffer.data(), kChunk);
      }
    } else {
      samples = static_cast<int64_t>(synthesis->models()->total_frames()) *
                synthesis->control().frame_period;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  Report(state, samples);
}

using hmm::BinaryHmmVoiceTraits;
using hmm::StandardHmmVoiceTraits;

// Argument: the excitation, 0 pulses (type 3), 1 "ap_server", 2
// "ap_embedded".
BENCHMARK_TEMPLATE(Whole, StandardHmmVoiceTraits, 0)
    ->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Whole, BinaryHmmVoiceTraits, 3)
    ->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Buffered, StandardHmmVoiceTraits, 0, false)
    ->Name("Setup/flexible")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Buffered, StandardHmmVoiceTraits, 0, true)
    ->Name("Vocoding/flexible")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Buffered, BinaryHmmVoiceTraits, 3, true)
    ->Name("Vocoding/lossless")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lyrra
}  // namespace speech
