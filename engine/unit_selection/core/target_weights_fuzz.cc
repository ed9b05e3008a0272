// Reads a parameter text, then the value-cost tables of the test voice's
// table features (and the text's top level as one), coded through a fixed
// map, and its phone-position table; prices every code 0-255 against a few
// and two pairs of phone positions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/bidirectional_map.h"
#include "engine/unit_selection/core/phon_pos.h"
#include "engine/unit_selection/core/phon_pos_cost_table.h"
#include "engine/unit_selection/core/value_cost_table.h"
#include "tools/us_test_voice/voice_params.h"

namespace speech {
namespace lyrra {
namespace {

// The seeds are the test voice's parameter text plus two small tables: one of manner pairs with a
// "-1" key, and one of phone-position pair keys.
std::vector<std::string> MakeTargetWeightsSeeds() {
  return ForBothResourceKinds(
      {us_test_voice::VoiceParamsText(),
       "scale 2 ; sub.default 3 ; sub.stop_nasal 4 ; sub.-1_none 1 ;\n",
       "scale 1 ; sub.default 5 ; sub.i**-v%c**-v 2 ; sub.*v-f12%v-c** 3 ;\n"});
}

// Built once and never freed, so every input codes values the same way: "sil" is 0 and "nasal" is
// 6.
const BidirectionalMap<short>& Manners() {
  static const auto* const kMap = [] {
    auto* map = new BidirectionalMap<short>("manner");
    map->Initialize({"sil", "none", "stop", "fricative", "approximant",
                     "lateral", "nasal"});
    return map;
  }();
  return *kMap;
}

// Takes what an input read, so that the lookups are kept.
volatile float target_weights_sum;

// Prices codes 0-255 in both directions against 0, 1, 6, 7 and 255. Code 6 is the table's last
// code and 7 the first past it, so both the matrix lookup and the out-of-range default run.
float PriceEveryCode(const ValueCostTable& table) {
  float sum = 0;
  for (int t = 0; t < 256; ++t) {
    for (int c : {0, 1, 6, 7, 255}) {
      sum += table.ScaledDistance(t, c) + table.ScaledDistance(c, t);
    }
  }
  return sum;
}

// The parse results are ignored; a failed parse leaves the zeroed position. The pairs are priced
// in both orders and against themselves.
float PriceTwoPairs(const PhonPosCostTable& table) {
  PhonPosPair a = {}, b = {};
  ParsePhonPos(&a.left, "i**");
  ParsePhonPos(&a.right, "v");
  ParsePhonPos(&b.left, "c**");
  ParsePhonPos(&b.right, "v*");
  return table.Cost(a, b) + table.Cost(b, a) + table.Cost(a, a);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(
      *argc, *argv, speech::lyrra::MakeTargetWeightsSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  // Null when the input gives no resource; the input is then skipped.
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  TreeMap params;
  params.Load(file.get());
  // The top level is also read as a table, so inputs without a voice's layout still reach
  // ReadFeatureValueCosts.
  std::vector<const TreeMap*> subtrees = {&params};
  const TreeMap* model = nullptr;
  if (const TreeMap* function = FindFeats(params, "target_function")) {
    model = FindFeats(*function, "model");
  }
  if (model != nullptr) {
    for (const auto& feature : us_test_voice::ValueCostFeatures()) {
      if (const TreeMap* subtree = FindFeats(*model, feature.path)) {
        subtrees.push_back(subtree);
      }
    }
  }
  float sum = 0;
  for (const TreeMap* subtree : subtrees) {
    ValueCostTable table;
    if (ReadFeatureValueCosts(&table, *subtree, Manners())) {
      sum += PriceEveryCode(table);
    }
  }
  // Without target_function.model the top level is read as the phone-position table; otherwise the
  // model's kPhonPosFeature subtree is used, which may be missing.
  const TreeMap* phon_pos =
      model == nullptr ? &params : FindFeats(*model, kPhonPosFeature);
  PhonPosCostTable table;
  if (phon_pos != nullptr && ReadFeatureScales(&table, *phon_pos)) {
    sum += PriceTwoPairs(table);
  }
  target_weights_sum = sum;
  return 0;
}
