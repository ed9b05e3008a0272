// Reads a .htsvoice and walks what it read: every count and range against
// the bytes. What reads is converted and loaded through the engine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "tools/hts_voice_convert/flexible_voice_file.h"
#include "tools/hts_voice_convert/htsvoice_reader.h"
#include "tools/hts_voice_convert/synthetic_htsvoice.h"

namespace {

// Seeds both synthetic variants, with and without GV, so the fuzzer starts from inputs that read
// in full.
std::vector<std::string> MakeSeeds() {
  using speech::lyrra::hts_voice_convert::SyntheticHtsVoice;
  return {SyntheticHtsVoice(true), SyntheticHtsVoice(false)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv, MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra::hts_voice_convert;  // NOLINT
  HtsVoice voice;
  std::string error;
  if (!ReadHtsVoice(std::string(reinterpret_cast<const char*>(data), size),
                    &voice, &error)) {
    return 0;
  }
  // Reads the first or last element of every vector the reader filled, which relies on each one
  // being non-empty after a successful read; the sum is discarded.
  double sum = 0;
  for (const auto& pdf : voice.duration_pdfs) sum += pdf.back();
  for (const HtsStream& stream : voice.streams) {
    for (const auto& window : stream.windows) sum += window.back();
    for (const HtsStatePdfs& state : stream.states) {
      for (const auto& pdf : state) sum += pdf.front() + pdf.back();
    }
    for (const HtsGvPdf& gv : stream.gv_pdfs) {
      sum += gv.means.back() + gv.variances.back();
    }
    double alpha = 0;
    if (OptionAlpha(stream.option, &alpha)) sum += alpha;
  }
  (void)sum;
  std::string bytes;
  // Only a voice that the converter accepts is loaded. Logging is raised to fatal so the loader's
  // complaints about odd input stay quiet, and the loader's results are ignored.
  if (FlexibleVoiceFile(voice, ConversionOptions(), &bytes, &error)) {
    speech::lyrra::Logger::GetInstance().SetLevel(
        speech::lyrra::kLogLevelFatal);
    speech::lyrra::MemoryFileResource file(bytes);
    speech::lyrra::VoiceInfo info;
    info.ReadHeader(&file);
    speech::lyrra::hmm::StandardHmmVoice loaded;
    loaded.Load(&file, nullptr);
  }
  return 0;
}
