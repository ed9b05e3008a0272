// Models from the trees and PDF-to-speech conversion of a 100-segment
// utterance on the test tool's flexible and lossless voices, per utterance.

#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/create_synthesis_state.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
#include "engine/hmm/synthesizer/pdf2speech_converter.h"
#include "engine/synthesizer/voice_info.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace {

// Times the per-utterance path from PDF choice to speech parameters, on one voice rendered by the
// test tool and on the lossless voice converted from it. Flexible renders the voice to bytes and
// loads it, returning null when the load fails. MakeUtterance writes the 100 labels once, before
// timing. The templated Run holds the timed loop, and both benchmark functions share it. Each
// iteration builds a synthesis state, sets up models from the trees and converts them, and any
// failure ends the run with an error rather than timing a partial pass.
std::unique_ptr<hmm::StandardHmmVoice> Flexible() {
  MemoryFileResource resource(
      hmm_test_voice::FlexibleVoice(hmm_test_voice::VoiceOptions()).Render());
  VoiceInfo info;
  info.ReadHeader(&resource);
  auto voice = std::make_unique<hmm::StandardHmmVoice>();
  if (!voice->Load(&resource, nullptr)) return nullptr;
  return voice;
}

// sil, then 98 segments cycling a i u s, then sil.
void MakeUtterance(LinguisticUtterance* utterance) {
  // 1 + 98 + 1 = 100 phones; i % 4 walks the cycle, so the last cycled phone (i = 97) is "i".
  const std::vector<std::string> cycle = {"a", "i", "u", "s"};
  std::vector<std::string> phones = {"sil"};
  for (int i = 0; i < 98; ++i) phones.push_back(cycle[i % 4]);
  phones.push_back("sil");
  for (size_t i = 0; i < phones.size(); ++i) {
    // Phones at either end get "x" as their missing neighbour, e.g. the first label is
    // "x^x-sil+a=x" and the second "x^sil-a+i=x".
    const std::string left = i > 0 ? phones[i - 1] : "x";
    const std::string right = i + 1 < phones.size() ? phones[i + 1] : "x";
    utterance->phoneme_stream()->AppendNew()->features().SetString(
        "hmm_label", "x^" + left + "-" + phones[i] + "+" + right + "=x");
  }
}

template <typename Traits>
void Run(const hmm::SpecializedHmmVoice<Traits>& voice,
         benchmark::State& state) {
  TreeMap params;
  LinguisticUtterance utterance;
  // Built once; every iteration reads the same utterance.
  MakeUtterance(&utterance);
  for (auto _ : state) {
    // A fresh state per iteration, so each model setup and conversion starts from nothing.
    auto synthesis = CreateSynthesisState(voice, params, &utterance);
    // The chain short-circuits: conversion only runs when the state exists and model setup
    // succeeded.
    if (synthesis == nullptr ||
        !hmm::SetupModelsFromTrees(voice, &synthesis->control(), utterance,
                                   synthesis->models(), nullptr, nullptr,
                                   false, true) ||
        !Pdf2SpeechConverter<Traits>::Convert(synthesis.get(), voice,
                                              Pdf2SpeechInputs())) {
      state.SkipWithError("conversion failed");
      break;
    }
    // Passing the generated output through DoNotOptimize keeps the conversion from being discarded
    // as unused.
    benchmark::DoNotOptimize(synthesis->generator_set()->mcep.output);
  }
}

void FlexibleVoice(benchmark::State& state) {
  // With the level at errors, lower-level log output stays out of the timed loop.
  Logger::GetInstance().SetLevel(kLogLevelError);
  const auto voice = Flexible();
  Run(*voice, state);
}
BENCHMARK(FlexibleVoice)->Unit(benchmark::kMillisecond);

void LosslessVoice(benchmark::State& state) {
  Logger::GetInstance().SetLevel(kLogLevelError);
  const auto flexible = Flexible();
  hmm::BinaryHmmVoice voice;
  // The binary voice is built from the loaded flexible one; when that fails the benchmark is
  // skipped before timing.
  if (!voice.ConvertFrom(*flexible)) {
    state.SkipWithError("no lossless voice");
    return;
  }
  Run(voice, state);
}
BENCHMARK(LosslessVoice)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lyrra
}  // namespace speech
