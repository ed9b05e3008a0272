// Parses phone-position texts alone and as a pair feature, and prints what
// was parsed; a successful parse must print a text that parses again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "engine/unit_selection/core/phon_pos.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<std::string> MakePhonPosSeeds() {
  std::vector<std::string> seeds;
  for (uint8_t type = 0; type < 5; ++type) {
    for (uint8_t number : {0, 1, 5, 10}) {
      const PhonPos left = {static_cast<uint8_t>(type % 3), type, number,
                            static_cast<uint8_t>(number % 3)};
      const PhonPos right = {0, static_cast<uint8_t>(4 - type), number, 1};
      seeds.push_back(PhonPosToString(left) + "-" + PhonPosToString(right));
    }
  }
  return seeds;
}

// Takes what an input read, so that the reads are kept.
volatile size_t phon_pos_printed;

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakePhonPosSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  const std::string text(reinterpret_cast<const char*>(data), size);
  PhonPos position = {};
  if (ParsePhonPos(&position, text)) {
    PhonPos again = {};
    if (!ParsePhonPos(&again, PhonPosToString(position))) abort();
  }
  TreeMap features;
  features.Set(kPhonPosFeature, Val::NewString(text));
  PhonPosPair pair = {};
  GetPhonPos(&pair, true, features);
  phon_pos_printed =
      PhonPosToString(pair.left).size() + PhonPosToString(pair.right).size();
  return 0;
}
