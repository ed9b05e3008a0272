// Whole-utterance and buffered synthesis of a 100-segment utterance (about
// 8 s at 16 kHz) with the test tool's flexible and lossless voices, for the
// excitation types 3 (pulses), 0 ("ap_server") and 1 ("ap_embedded").
// "rtf" is processing time over audio time. Phases apart: Setup is the
// synthesis state, the models and parameter generation; Vocoding the
// buffer calls only (chunks of 4096 samples); Whole both, into one wave.
//
// Peer/*: the same label strings through the peer engine (libHTSEngine) at
// 16 kHz, frame period 80, with the HTS voice of Debian's festvox-us-slt-hts,
// which the benchmark downloads and unpacks into PEER_VOICE_CACHE on first
// use. Peer/lyrra/* is type 3 on a voice without mixed excitation, as the
// peer voice has none. Phases: "states" the state sequence with its
// durations, "setup" the states and parameter generation, "waveform" the
// vocoding, "total" all. Each side's frames must equal the sum of its own
// state durations and its samples the frames times 80 (the peer's trees
// choose other durations than the test voice's). The test voice there has
// the peer voice's mel-cepstral order, 44.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HTS_engine.h"
#include "benchmark/benchmark.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/create_synthesis_state.h"
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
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
template <typename Traits, int kVoiceType = 5,
          int kOrder = hmm_test_voice::kMelCepstrumOrder>
const hmm::SpecializedHmmVoice<Traits>* LoadVoice(int compression) {
  using Voice = hmm::SpecializedHmmVoice<Traits>;
  static std::string* bytes = [compression] {
    hmm_test_voice::VoiceOptions options;
    options.voice_type = kVoiceType;
    options.mel_cepstrum_order = kOrder;
    return new std::string(
        hmm_test_voice::VoiceOfType(options, compression).Render());
  }();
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

// The peer's voice inside the unpacked package.
constexpr char kPeerVoice[] = PEER_VOICE_CACHE
    "/root/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/"
    "cmu_us_slt_arctic_hts.htsvoice";

// The peer engine with its voice at 16 kHz, frame period 80; null when the
// voice cannot be fetched or loaded.
HTS_Engine* PeerEngine() {
  static HTS_Engine* engine = []() -> HTS_Engine* {
    struct stat info;
    if (stat(kPeerVoice, &info) != 0 &&
        std::system("mkdir -p '" PEER_VOICE_CACHE "' && cd '" PEER_VOICE_CACHE
                    "' && apt-get download festvox-us-slt-hts && dpkg-deb -x "
                    "festvox-us-slt-hts_*_all.deb root") != 0) {
      return nullptr;
    }
    auto* e = new HTS_Engine;
    HTS_Engine_initialize(e);
    char* voices[] = {const_cast<char*>(kPeerVoice)};
    if (!HTS_Engine_load(e, voices, 1)) return nullptr;
    HTS_Engine_set_sampling_frequency(e, 16000);
    HTS_Engine_set_fperiod(e, 80);
    return e;
  }();
  return engine;
}

// The full-context labels of the 100-segment utterance, as both engines
// get them.
const std::vector<std::string>& LabelStrings() {
  static const auto* labels = [] {
    auto* lines = new std::vector<std::string>;
    auto utterance = hmm_speak::PhoneUtterance(hmm_speak::CyclingPhones(100));
    for (const LinguisticItem* item = utterance->specification_stream()->head();
         item != nullptr; item = item->next()) {
      lines->push_back(item->features().Get("hmm_label")->GetString());
    }
    return lines;
  }();
  return *labels;
}

// The frames of the peer's last run, the sum of its state durations; -1
// when its vocoded frames or samples (once `generated`) differ.
int64_t PeerFrames(HTS_Engine* engine, bool generated) {
  size_t frames = 0;
  for (size_t s = 0; s < HTS_Engine_get_total_state(engine); ++s) {
    frames += HTS_Engine_get_state_duration(engine, s);
  }
  if (frames == 0 ||
      (generated && HTS_Engine_get_total_frame(engine) != frames) ||
      (generated && HTS_Engine_get_nsamples(engine) != frames * 80)) {
    return -1;
  }
  return static_cast<int64_t>(frames);
}

enum PeerPhase { kStates, kSetup, kWaveform, kTotal };

template <PeerPhase kPhase>
void PeerHts(benchmark::State& state) {
  HTS_Engine* engine = PeerEngine();
  if (engine == nullptr) {
    state.SkipWithError("peer voice not available");
    return;
  }
  std::vector<char*> lines;
  for (const std::string& line : LabelStrings()) {
    lines.push_back(const_cast<char*>(line.c_str()));
  }
  int64_t samples = 0;
  double rms = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    HTS_Engine_refresh(engine);
    bool ok = true;
    if (kPhase == kTotal) {
      state.ResumeTiming();
      ok = HTS_Engine_synthesize_from_strings(engine, lines.data(),
                                              lines.size());
    } else {
      if (kPhase != kWaveform) state.ResumeTiming();
      ok = HTS_Engine_generate_state_sequence_from_strings(engine, lines.data(),
                                                           lines.size());
      if (ok && kPhase != kStates) {
        ok = HTS_Engine_generate_parameter_sequence(engine);
        if (ok && kPhase == kWaveform) {
          state.ResumeTiming();
          ok = HTS_Engine_generate_sample_sequence(engine);
        }
      }
    }
    state.PauseTiming();
    const int64_t frames = ok ? PeerFrames(engine, kPhase >= kWaveform) : -1;
    if (frames < 0) {
      state.SkipWithError("peer synthesis failed or inconsistent");
      break;
    }
    samples = frames * 80;
    if (kPhase >= kWaveform) {
      double sum = 0.0;
      for (int64_t i = 0; i < samples; ++i) {
        const double x = HTS_Engine_get_generated_speech(engine, i);
        sum += x * x;
      }
      rms = std::sqrt(sum / static_cast<double>(samples));
    }
    state.ResumeTiming();
  }
  if (kPhase >= kWaveform) state.counters["rms"] = rms;
  state.counters["frames"] = samples / 80;
  Report(state, samples);
}

// Our side of the comparison: the test voice without mixed excitation and
// of the peer voice's mel-cepstral order, type 3, the same labels.
using PeerTraits = hmm::StandardHmmVoiceTraits;
constexpr int kPeerOrder = 44;

bool OursConsistent(const hmm::ModelList& models, int64_t samples) {
  int64_t frames = 0;
  for (const auto& model : models.models()) frames += model->duration();
  return frames == models.total_frames() &&
         (samples < 0 || samples == frames * 80);
}

template <PeerPhase kPhase>
void PeerOurs(benchmark::State& state) {
  Logger::GetInstance().SetLevel(kLogLevelError);
  const auto* voice = LoadVoice<PeerTraits, 0, kPeerOrder>(0);
  auto params = Params(0);
  const std::vector<std::string> phones = hmm_speak::CyclingPhones(100);
  std::vector<int16_t> buffer(kChunk);
  int64_t samples = 0;
  int64_t frames = 0;
  double rms = 0.0;
  // The frames of the buffered set-up, which the whole wave must match.
  int64_t expected = -1;
  if (voice != nullptr) {
    auto utterance = hmm_speak::PhoneUtterance(phones);
    auto synthesis =
        hmm::HmmSynthesizerImp<PeerTraits>::InitializeBufferedSynthesis(
            *voice, *params, nullptr, utterance.get());
    if (synthesis != nullptr) expected = synthesis->models()->total_frames();
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<LinguisticUtterance> utterance =
        hmm_speak::PhoneUtterance(phones);
    SynthesisOutput output;
    bool ok = voice != nullptr;
    std::unique_ptr<HmmSynthesisState> synthesis;
    const hmm::ModelList* models = nullptr;
    int64_t produced = -1;
    state.ResumeTiming();
    if (ok && kPhase == kStates) {
      synthesis = CreateSynthesisState(*voice, *params, utterance.get());
      ok = synthesis != nullptr &&
           hmm::SetupModelsFromTrees(*voice, &synthesis->control(), *utterance,
                                     synthesis->models(), nullptr, nullptr,
                                     true, false);
    } else if (ok && kPhase == kTotal) {
      output.utterance = std::move(utterance);
      ok = hmm::HmmSynthesizerImp<PeerTraits>::SynthesizeUtterance(
          *voice, *params, nullptr, &output);
    } else if (ok) {
      if (kPhase == kWaveform) state.PauseTiming();
      synthesis =
          hmm::HmmSynthesizerImp<PeerTraits>::InitializeBufferedSynthesis(
              *voice, *params, nullptr, utterance.get());
      ok = synthesis != nullptr;
      if (kPhase == kWaveform) state.ResumeTiming();
      if (ok && kPhase == kWaveform) {
        produced = 0;
        while (synthesis->status() != SynthesisState::kFinished) {
          produced += hmm::HmmSynthesizerImp<PeerTraits>::FillNextBuffer(
              synthesis.get(), buffer.data(), kChunk);
        }
      }
    }
    state.PauseTiming();
    if (ok && kPhase == kTotal) {
      const auto& wave = output.wave->wave()->samples();
      produced = static_cast<int64_t>(wave.size());
      double sum = 0.0;
      for (const auto x : wave) sum += static_cast<double>(x) * x;
      rms =
          std::sqrt(sum / static_cast<double>(std::max<int64_t>(produced, 1)));
    } else if (ok && kPhase == kWaveform) {
      // The buffers hold all frames but the first and the last.
      produced += 2 * 80;
    }
    if (ok) models = synthesis != nullptr ? synthesis->models() : nullptr;
    if (!ok || (models != nullptr && !OursConsistent(*models, produced)) ||
        (kPhase == kTotal && produced != expected * 80)) {
      state.SkipWithError("synthesis failed or inconsistent");
      break;
    }
    if (models != nullptr) frames = models->total_frames();
    if (kPhase == kTotal) frames = produced / 80;
    samples = frames * 80;
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  if (kPhase == kTotal) state.counters["rms"] = rms;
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

BENCHMARK_TEMPLATE(PeerHts, kStates)
    ->Name("Peer/hts_engine/states")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PeerHts, kSetup)
    ->Name("Peer/hts_engine/setup")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PeerHts, kWaveform)
    ->Name("Peer/hts_engine/waveform")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PeerHts, kTotal)
    ->Name("Peer/hts_engine/total")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PeerOurs, kStates)
    ->Name("Peer/lyrra/states")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PeerOurs, kSetup)
    ->Name("Peer/lyrra/setup")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PeerOurs, kWaveform)
    ->Name("Peer/lyrra/waveform")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PeerOurs, kTotal)
    ->Name("Peer/lyrra/total")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lyrra
}  // namespace speech
