// Reads model-set text through the test reader: mean, variance, mixture and
// transition definitions and references, in any order, into one model set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

// Returns what SavedSeed yields once `write` has filled its file through a TextWriter, so seeds
// share the text form the reader parses.
std::string Written(const std::function<bool(Writer*)>& write) {
  return SavedSeed([&](FileResource* file) {
    TextWriter writer(file);
    return write(&writer);
  });
}

// Builds three seeds. The first has mean, variance and mixture macros, an inline mixture and a
// mixture reference; the second a transition definition then its reference; the third a
// discrete-probability body.
std::vector<std::string> MakeSeeds() {
  Mean mean;
  mean.values = {1, 2, 3};
  Variance variance;
  variance.values = {0.5, 1, 2};
  Mixture mixture;
  // These point at locals, which holds because each Written call runs before MakeSeeds returns.
  mixture.mean = &mean;
  mixture.variance = &variance;
  mixture.gconst = 4.5;
  Transition transition;
  transition.num_states = 3;
  transition.values.Resize(3, 3);
  transition.values(0, 1) = 1;
  transition.values(1, 1) = 0.5;
  transition.values(1, 2) = 0.5;
  // Rows are linear and each one but the last sums to 1, so conversion passes. Write needs logs;
  // unconverted, row 0 would sum to exp(0)+exp(1)+exp(0), about 4.7, and fail.
  transition.ConvertToLog();
  const std::string inline_mixture =
      Written([&](Writer* w) { return mixture.Write(w); });
  return {
      "~u \"m\" " + Written([&](Writer* w) { return mean.Write(w); }) +
          "~v \"v\" " + Written([&](Writer* w) { return variance.Write(w); }) +
          "~m \"x\" <RCLASS> 3 ~u \"m\" ~v \"v\" <GCONST> 1\n" +
          inline_mixture + "~m \"x\"\n<EOF>\n",
      "~t \"t\" " + Written([&](Writer* w) { return transition.Write(w); }) +
          "~t \"t\"\n<EOF>\n",
      "<DPROB> 5*3 7 2*2 <EOF>\n",
  };
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(
      *argc, *argv, speech::lyrra::hmm::odran::mmi::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  using namespace speech::lyrra::hmm::odran::mmi;
  if (size > 20000) return 0;
  MemoryFileResource file(std::string(reinterpret_cast<const char*>(data), size));
  TextReader reader(&file);
  // A leading 'B' switches the reader to binary, so one corpus drives both modes.
  reader.SetBinary(size > 0 && data[0] == 'B');
  ModelSet set;
  if (!reader.ReadNextToken()) return 0;
  // Every construct either fails or moves on, so this ends.
  for (int steps = 0; steps < 1000; ++steps) {
    const Token token = reader.CurrentToken();
    bool ok = false;
    // A macro token is followed by its name; an unknown letter leaves ok false and ends the loop.
    if (token.IsMacro()) {
      std::string name;
      if (!reader.ReadString(&name, kDelimiters)) break;
      switch (token.macro_letter) {
        case 'u': ok = Mean::ReadMacro(&set.means, name, &reader); break;
        case 'v': ok = Variance::ReadMacro(&set.variances, name, &reader); break;
        case 'm':
          ok = Mixture::ReadMacro(&set.mixtures, name, &reader, &set.means,
                                  &set.variances);
          break;
        case 't':
          ok = Transition::ReadMacro(&set.transitions, name, &reader);
          break;
        default: break;
      }
    } else if (token.Is(kDProb)) {
      ok = Mixture::ReadDiscrete(&set.mixtures, &reader, 7) != nullptr;
    } else if (token.Is(kTransP)) {
      ok = Transition::Read(&set.transitions, &reader) != nullptr;
    } else {
      // Any other token is taken as the start of an inline mixture.
      ok = Mixture::Read(&set.mixtures, &reader, &set.means,
                         &set.variances) != nullptr;
    }
    if (!ok) break;
  }
  ObservationProto frame;
  for (int i = 0; i < 4; ++i) frame.add_vals(i * 0.5);
  // Parsed mixtures are then evaluated on the frame 0, 0.5, 1, 1.5 and at discrete index 3, so the
  // values the readers accepted get used.
  for (const Mixture* mixture : set.mixtures.items()) {
    mixture->LogDensity(frame, 1);
    mixture->DiscreteLogProb(3);
  }
  // Transitions read here are linear. Conversion may fail on fuzzed rows, and its result is
  // ignored.
  set.transitions.ConvertToLog();
  return 0;
}
