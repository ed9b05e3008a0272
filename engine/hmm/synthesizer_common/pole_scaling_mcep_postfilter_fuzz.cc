// Reads scale files of the pole-scaling postfilter from both resource
// kinds and spreads the table over a few models.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"

namespace speech {
namespace lyrra {
namespace {

// Seeds cover a padded line with CRLF, nan and inf values, the highest state index, an empty
// token, text after the values, a line without '=', a negative index and a truncated line.
std::vector<std::string> MakeSeeds() {
  return ForBothResourceKinds({
      "{abcdef^a-b+c -s2}=0.5,0.25\n{abcdef^a-b+c -s0}=1,,2 x\n",
      "  {abcdef^p-sil+q -s1}=nan\r\n{abcdef^a-b+c -s64}=1.0,inf\n",
      "# comment\n{abcdef^a b -sx}0.5\n{abcdef^k -s-1}=3\n{abc\n",
  });
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

// Passes the seed maker to the shared fuzz setup.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// Each input is parsed as a scale file and then spread over three models of three states and two
// frames each: an ordinary key, a silence centre that skips lookup, and a key with no '-'.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  PoleScalingPostfilter postfilter;
  postfilter.ReadScaleFile(file.get());
  hmm::ModelList models;
  for (const char* name : {"x^a-b+c=d", "x^p-sil+q=r", "x^k=y"}) {
    auto model = std::make_unique<hmm::Model>(3, nullptr, nullptr);
    model->set_name(name);
    for (uint32_t s = 0; s < 3; ++s) model->state(s).duration = 2;
    models.models().push_back(std::move(model));
  }
  ParameterGeneratorSet set;
  postfilter.Apply(models, &set);
  return 0;
}
