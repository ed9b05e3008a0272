// Reads an embedded HMM voice file from memory as the synthesizer does
// (header line, voice factory, the variant's Load), then queries what it
// loaded: the spectral order, a save that must load back equal, the
// vocoder chain's set-up for the default excitation, and two buffers of a
// three-phone utterance with the pulse, server and embedded excitations.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/embedded_synthesizer/embedded_vocoder_data.h"
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/synthesis_state.h"
#include "engine/synthesizer/voice_info.h"
#include "tools/hmm_speak/phone_utterance.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::unique_ptr<HmmVoice> Read(FileResource* file) {
  VoiceInfo info;
  if (info.ReadHeader(file) == VoiceInfo::kUnknown) return nullptr;
  std::unique_ptr<HmmVoice> voice =
      embedded::EmbeddedVoiceFactory::CreateVoice(file);
  if (voice == nullptr || !voice->Load(file, nullptr)) return nullptr;
  return voice;
}

void Query(const HmmVoice& voice) {
  if (voice.GetSpectralOrder() < -1) abort();
  const std::string saved = SaveToBytes(
      [&voice](FileResource* file) { return voice.Save(file); });
  MemoryFileResource copy(saved);
  const std::unique_ptr<HmmVoice> again = Read(&copy);
  if (again == nullptr) abort();
  // A voice holding a NaN equals no voice, itself included.
  if (voice.Compare(voice, 0.0f) && !again->Compare(voice, 0.0f)) abort();
  SynthesisControlParams control;
  control.excitation_type = kPulses;
  EmbeddedVocoderData vocoder;
  if (!vocoder.Initialize(control, voice)) abort();
}

void Speak(HmmVoice* voice) {
  for (const char* excitation : {"pulses", "ap_server", "ap_embedded"}) {
    TreeMap params;
    params.AddFeats("hmms")->SetString("excitation_type", excitation);
    std::unique_ptr<LinguisticUtterance> utterance =
        hmm_speak::PhoneUtterance({"sil", "a", "sil"});
    std::unique_ptr<SynthesisState> state =
        voice->InitializeSynthesis(&params, nullptr, utterance.get());
    if (state == nullptr) continue;
    int16_t buffer[256];
    for (int i = 0; i < 2; ++i) {
      voice->SynthesizeNextBuffer(nullptr, buffer, 256, state.get());
    }
  }
}

// The tool's variants of small voices of types 0, 5 and 8.
std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  for (const int voice_type : {0, 5, 8}) {
    hmm_test_voice::VoiceOptions options;
    options.states = 2;
    options.voice_type = voice_type;
    for (int type = 0; type <= 3; ++type) {
      const std::string bytes =
          hmm_test_voice::VoiceOfType(options, type).Render();
      MemoryFileResource file(bytes);
      if (Read(&file) == nullptr) abort();
      seeds.push_back(bytes);
    }
  }
  return seeds;
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::hmm::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  MemoryFileResource file(
      std::string(reinterpret_cast<const char*>(data), size));
  const std::unique_ptr<hmm::HmmVoice> voice = hmm::Read(&file);
  if (voice != nullptr) {
    hmm::Query(*voice);
    hmm::Speak(voice.get());
  }
  return 0;
}
