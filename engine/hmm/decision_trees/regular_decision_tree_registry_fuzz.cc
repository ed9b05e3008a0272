// Reads a TREES section and looks up every state of every stream read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "engine/hmm/decision_trees/testing/random_trees.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// The four types Load expects, in this order, both for the seeds and for each input.
const std::vector<ModelType> kStreams = {kDur, kMcp, kMe, kLf0};

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  // Three seeds, each bigger than the last: 5, 10 and 15 questions with 4, 8 and 12 question
  // nodes, two states each.
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    RandomTreeOptions options;
    options.questions = 5 * seed;
    options.question_nodes = 4 * seed;
    options.states = 2;
    RegularDecisionTreeRegistry registry;
    MemoryFileResource resource(RandomTreesSection(seed, options));
    // A generated section that does not load is left out of the seeds.
    if (!registry.Load(&resource, kStreams)) continue;
    // Re-saved, so that the seeds hold the writer's layout.
    seeds.push_back(SavedSeed([&registry](FileResource* out) {
      return registry.Save(out, kStreams);
    }));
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
  // Inputs that yield no resource are ignored.
  if (resource == nullptr) return 0;
  RegularDecisionTreeRegistry registry;
  // The result is not checked: sets read before a failure stay in the registry and are still
  // looked up below.
  registry.Load(resource.get(), kStreams);
  const std::string label = "^a-e+i=/A:1:/B:2:";
  for (const auto& entry : registry) {
    // Every tree position of each set is asked for the one fixed label; the PDF is discarded and
    // only the walk matters.
    for (size_t state = 0; state < entry.second->trees().size(); ++state) {
      int32_t pdf = 0;
      entry.second->FindPdf(&registry, label, static_cast<uint16_t>(state),
                            &pdf);
    }
    std::map<int32_t, std::string> names;
    // CollectLeafNames walks every tree of the set as well, with its per-tree PDF offsets.
    entry.second->CollectLeafNames(&names);
  }
  return 0;
}
