// Loads a compact registry's stored form and evaluates every tree of it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "engine/hmm/decision_trees/testing/random_trees.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Builds four corpus seeds from random tree sections that grow with the seed: seed s asks for 4s
// questions, 3s question nodes and s states, so seed 4 has 16 questions, 12 question nodes and 4
// states. A seed whose regular load or compact compile fails is skipped, not fatal. Each saved
// registry is handed to ForBothResourceKinds along with the rest.
std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    RandomTreeOptions options;
    options.questions = 4 * seed;
    options.question_nodes = 3 * seed;
    options.states = seed;
    RegularDecisionTreeRegistry regular;
    MemoryFileResource resource(RandomTreesSection(seed, options));
    CompactDecisionTreeRegistry compact;
    if (!regular.Load(&resource, options.streams) ||
        !compact.Compile(regular)) {
      continue;
    }
    seeds.push_back(SavedSeed(
        [&compact](FileResource* out) { return compact.Save(out, {}); }));
  }
  return ForBothResourceKinds(seeds);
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
  using namespace speech::lyrra::hmm;
  std::unique_ptr<FileResource> resource = ResourceForFuzzInput(data, size);
  // An input that cannot be made into a resource is dropped with 0, the same result as any other
  // unusable input.
  if (resource == nullptr) return 0;
  CompactDecisionTreeRegistry registry;
  // Only registries that pass Load's checks are evaluated, since those are the ones Load promises
  // are within bounds.
  if (!registry.Load(resource.get(), {})) return 0;
  // Static, so the labels are made once and reused by every input.
  static const std::vector<std::string> labels = RandomLabels(1, 20, 8);
  for (const auto& entry : registry) {
    for (size_t state = 0; state < entry.second->trees().size(); ++state) {
      for (const std::string& label : labels) {
        uint16_t pdf = 0;
        // The result is ignored: the run only needs every state's tree to be evaluated for every
        // label without reading outside the data.
        entry.second->FindPdf(registry, label, static_cast<uint16_t>(state),
                              &pdf);
      }
    }
  }
  return 0;
}
