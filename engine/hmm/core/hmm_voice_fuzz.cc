// Reads the base sections of a voice file: header, DSP, window
// coefficients, GV models and regression classes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/voice_file_sections.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// The base sections alone, in the order of the voice file.
class BaseOnlyVoice : public HmmVoice {
 public:
  // Load reads no header line or opening tag, so seeds and fuzz inputs start directly at the base
  // header. It succeeds only when the token left after the optional regression-class map is the
  // voice closing tag.
  bool Load(FileResource* file, ProjectFile*) override {
    std::string token;
    return LoadHeader(file) && LoadWindowCoefficients(file) &&
           LoadGlobalVariance(file) &&
           LoadRegressionClassMapping(file, &token) &&
           token == MakeClosingTag(kVoiceSection);
  }
  // Save writes the same sections in the same order as Load, so every seed saved here loads back
  // through Load.
  bool Save(FileResource* file) const override {
    return SaveHeader(file) && SaveWindowCoefficients(file) &&
           SaveGlobalVariance(file) && SaveRegressionClassMapping(file) &&
           WritePaddedLine(file, MakeClosingTag(kVoiceSection));
  }
  bool ConvertFrom(const HmmVoice& other) override {
    return CopyBaseFrom(other);
  }
  int GetSpectralOrder() const override { return 0; }
};

// Builds one seed. The voice type picks the streams through SetupModelTypes, and every stream but
// duration gets the same window set. With extras, each such stream also gets a GV model (25 values
// for mcp, 1 otherwise), and a two-entry regression-class mapping is added.
std::string SavedVoice(int voice_type, bool with_extras) {
  BaseOnlyVoice voice;
  voice.set_voice_type(voice_type);
  voice.set_sample_rate(16000);
  voice.set_frame_period(80);
  voice.set_frequency_warping(0.42f);
  voice.SetupModelTypes();
  for (ModelType type : voice.model_types()) {
    if (type == kDur) continue;
    (*voice.mutable_window_sets())[type] =
        DeltaWindowSet::Create("1 1\n3 -0.5 0 0.5\n3 1 -2 1\n");
    if (with_extras) {
      auto gv = std::make_shared<GvModel>(type == kMcp ? 25 : 1);
      gv->set_mean(0, 0.5);
      gv->set_variance(0, 0.1);
      (*voice.mutable_gv_models())[type] = gv;
    }
  }
  if (with_extras) {
    RegressionClassMapping* map = voice.mutable_regression_class_mapping();
    map->Add("mcp_s2_untied_1", 3);
    map->Add("lf0_s2_untied_1-3", 1);
    // If the mapping cannot be built, abort stops the setup.
    if (!map->Build()) abort();
  }
  return SavedSeed([&](FileResource* file) { return voice.Save(file); });
}

std::vector<std::string> MakeSeeds() {
  // Three seeds: type 0 without extras, and types 3 and 8 with GV models and a mapping, each given
  // for both resource kinds.
  return ForBothResourceKinds(
      {SavedVoice(0, false), SavedVoice(3, true), SavedVoice(8, true)});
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
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  // Inputs that yield no resource are skipped.
  if (file == nullptr) return 0;
  hmm::BaseOnlyVoice voice;
  // The load result is ignored: the input only has to run through the section readers.
  voice.Load(file.get(), nullptr);
  return 0;
}
