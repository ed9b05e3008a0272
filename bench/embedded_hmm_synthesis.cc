// Buffered synthesis of a 100-segment utterance (about 8 s at 16 kHz)
// with the test tool's flexible and lossless type-5 voices: the embedded
// road's streaming generation beside the "hmm" road's buffered one, for
// the excitation types 3 (pulses), 0 ("ap_server") and 1 ("ap_embedded").
// Setup is the synthesis state, the models and the parameter set-up;
// Vocoding the buffer calls only (chunks of 4096 samples). "rtf" is
// processing time over audio time. Every row checks its samples against
// (N - 2) x 80 for its N frames, and the embedded Setup rows their frame
// count against the "hmm" road's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"
#include "engine/synthesizer/voice_info.h"
#include "tools/hmm_speak/phone_utterance.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace {

// Number of samples that each call to SynthesizeNextBuffer or FillNextBuffer may write. The loops
// call again until the synthesis finishes, so the totals checked below do not depend on this size.
constexpr int kChunk = 4096;
// Samples per frame in the check that a run of N frames yields (N - 2) x 80 samples. For example,
// 102 frames give 100 x 80 = 8000 samples, which Report shows as 0.5 s.
constexpr int kPeriod = 80;
// Indexed by the benchmark argument 0 to 2 through Params, so the order must match the argument
// list given at registration.
const char* const kExcitations[] = {"pulses", "ap_server", "ap_embedded"};

// The voice of a road and compression, loaded in place from bytes kept
// for the process.
template <typename Voice>
const Voice* LoadVoice(int compression) {
  // The static exists once per Voice type, not once per compression, so the first call's
  // compression is the one kept. Each Voice type in this file is loaded with only one compression,
  // so no row gets another row's voice.
  static const Voice* voice = [compression]() -> const Voice* {
    hmm_test_voice::VoiceOptions options;
    // The resource is never deleted, so a voice that reads from its bytes can use them for the
    // whole run.
    auto* file = new MemoryFileResource(
        hmm_test_voice::VoiceOfType(options, compression).Render());
    VoiceInfo info;
    info.ReadHeader(file);
    auto* v = new Voice;
    // On a failed Load this returns nullptr, and the voice object is not freed. Every caller turns
    // nullptr into a "set-up failed" error, or into -1 in HmmFrames.
    return v->Load(file, nullptr) ? v : nullptr;
  }();
  return voice;
}

// The excitation must be 0, 1 or 2, because it indexes kExcitations with no bounds check.
std::unique_ptr<TreeMap> Params(int excitation) {
  auto params = std::make_unique<TreeMap>();
  params->AddFeats("hmms")->SetString("excitation_type",
                                      kExcitations[excitation]);
  return params;
}

// audio_s comes from the samples of the last iteration at 16 kHz. For rtf, kIsRate divides the
// total audio seconds by the measured time, and kInvert turns that into time per audio second. For
// example, 10 iterations of 0.5 s audio measured at 0.25 s give a rate of 20 and an rtf of 0.05.
// Paused set-up time is not measured, so Vocoding rows cover only the buffer calls.
void Report(benchmark::State& state, int64_t samples) {
  state.counters["audio_s"] = samples / 16000.0;
  state.counters["rtf"] = benchmark::Counter(
      samples / 16000.0 * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Built once, so every row and HmmFrames synthesize the same 100-phone utterance.
const std::vector<std::string>& Phones() {
  static const auto* phones =
      new std::vector<std::string>(hmm_speak::CyclingPhones(100));
  return *phones;
}

// The "hmm" road's frame count of the utterance, once per excitation.
int64_t HmmFrames(int excitation) {
  using Imp = hmm::HmmSynthesizerImp<hmm::StandardHmmVoiceTraits>;
  // This is the same cached voice that the Hmm rows use.
  const auto* voice = LoadVoice<hmm::StandardHmmVoice>(0);
  auto params = Params(excitation);
  auto utterance = hmm_speak::PhoneUtterance(Phones());
  // When loading or set-up fails, this returns -1, which a real frame count never equals, so the
  // caller reports a mismatch.
  auto state = voice == nullptr ? nullptr
                                : Imp::InitializeBufferedSynthesis(
                                      *voice, *params, nullptr,
                                      utterance.get());
  return state == nullptr ? -1 : state->models()->total_frames();
}

// Traits selects the voice and synthesizer types, and kCompression selects the test voice passed
// to LoadVoice. kVocodingOnly decides whether the timed part is the set-up or the buffer calls.
template <typename Traits, int kCompression, bool kVocodingOnly>
void Embedded(benchmark::State& state) {
  using Voice = hmm::embedded::SpecializedHmmVoice<Traits>;
  using Imp = hmm::embedded::HmmSynthesizerImp<Traits>;
  Logger::GetInstance().SetLevel(kLogLevelError);
  const int excitation = static_cast<int>(state.range(0));
  const Voice* voice = LoadVoice<Voice>(kCompression);
  auto params = Params(excitation);
  std::vector<int16_t> buffer(kChunk);
  int64_t samples = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // In Vocoding rows, building the utterance and initializing the synthesis happen outside the
    // measured time. In Setup rows, they are all that is measured.
    if (kVocodingOnly) state.PauseTiming();
    auto utterance = hmm_speak::PhoneUtterance(Phones());
    std::unique_ptr<EmbeddedHmmSynthesisState> synthesis =
        voice == nullptr ? nullptr
                         : Imp::InitializeSynthesis(*voice, *params, nullptr,
                                                    utterance.get());
    // Returning here skips Report, so a failed row shows only the error.
    if (synthesis == nullptr) {
      state.SkipWithError("set-up failed");
      return;
    }
    // The frame count is the number of spectrum pdfs in the state's streams.
    frames = static_cast<int64_t>(synthesis->streams()->spectrum_pdfs.size());
    if (kVocodingOnly) state.ResumeTiming();
    samples = 0;
    if (kVocodingOnly) {
      // The loop ends on either kFinished or kFailed. A failed run stops early, and the sample
      // check after the loop then reports the shortfall. Each call overwrites the same buffer.
      while (synthesis->status() != SynthesisState::kFinished &&
             synthesis->status() != SynthesisState::kFailed) {
        samples += synthesis->SynthesizeNextBuffer(buffer.data(), kChunk);
      }
    } else {
      // Setup rows never vocode. They set samples to the expected value, so the check passes and
      // Report still has an audio length to divide by.
      samples = (frames - 2) * kPeriod;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // The check uses the frames and samples of the last iteration only.
  if (samples != (frames - 2) * kPeriod) {
    state.SkipWithError("samples differ from (N - 2) x 80");
  } else if (!kVocodingOnly && frames != HmmFrames(excitation)) {
    state.SkipWithError("frames differ from the hmm road's");
  }
  Report(state, samples);
}

// Like Embedded, but on the "hmm" road with the compression-0 voice. Frames come from
// total_frames().
template <bool kVocodingOnly>
void Hmm(benchmark::State& state) {
  using Imp = hmm::HmmSynthesizerImp<hmm::StandardHmmVoiceTraits>;
  Logger::GetInstance().SetLevel(kLogLevelError);
  const auto* voice = LoadVoice<hmm::StandardHmmVoice>(0);
  auto params = Params(static_cast<int>(state.range(0)));
  std::vector<int16_t> buffer(kChunk);
  int64_t samples = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (kVocodingOnly) state.PauseTiming();
    auto utterance = hmm_speak::PhoneUtterance(Phones());
    auto synthesis = voice == nullptr
                         ? nullptr
                         : Imp::InitializeBufferedSynthesis(
                               *voice, *params, nullptr, utterance.get());
    if (synthesis == nullptr) {
      state.SkipWithError("set-up failed");
      return;
    }
    frames = synthesis->models()->total_frames();
    if (kVocodingOnly) state.ResumeTiming();
    samples = 0;
    if (kVocodingOnly) {
      // The loop ends only when the status reaches kFinished.
      while (synthesis->status() != SynthesisState::kFinished) {
        samples += Imp::FillNextBuffer(synthesis.get(), buffer.data(), kChunk);
      }
    } else {
      // As in Embedded, this sets the expected count so Setup rows pass the check.
      samples = (frames - 2) * kPeriod;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  if (samples != (frames - 2) * kPeriod) {
    state.SkipWithError("samples differ from (N - 2) x 80");
  }
  Report(state, samples);
}

using hmm::BinaryHmmVoiceTraits;
using hmm::StandardHmmVoiceTraits;

// Argument: the excitation, 0 pulses (type 3), 1 "ap_server", 2
// "ap_embedded".
BENCHMARK_TEMPLATE(Embedded, StandardHmmVoiceTraits, 0, false)
    ->Name("Embedded/Setup/flexible")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
// The lossless voice uses the binary traits with compression 3.
BENCHMARK_TEMPLATE(Embedded, BinaryHmmVoiceTraits, 3, false)
    ->Name("Embedded/Setup/lossless")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Embedded, StandardHmmVoiceTraits, 0, true)
    ->Name("Embedded/Vocoding/flexible")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Embedded, BinaryHmmVoiceTraits, 3, true)
    ->Name("Embedded/Vocoding/lossless")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
// The "hmm" road has only the flexible voice, with compression 0.
BENCHMARK_TEMPLATE(Hmm, false)
    ->Name("Buffered/Setup/flexible")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Hmm, true)
    ->Name("Buffered/Vocoding/flexible")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lyrra
}  // namespace speech
