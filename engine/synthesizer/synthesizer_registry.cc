#include "engine/synthesizer/synthesizer_registry.h"

#include <unordered_map>

namespace speech {
namespace lyrra {
namespace {

typedef std::unordered_map<std::string, SynthesizerRegistry::Creator>
    CreatorMap;

// Made on first use so that registrations of other translation units may
// run before this one's static initialisation.
CreatorMap* registry = nullptr;

CreatorMap* Map() {
  if (registry == nullptr) {
    registry = new CreatorMap(11);
    registry->max_load_factor(1.0f);
  }
  return registry;
}

}  // namespace

void SynthesizerRegistry::Register(const std::string& name, Creator creator) {
  Map()->emplace(name, creator);
}

SynthesizerRegistry::Creator SynthesizerRegistry::Lookup(
    const std::string& name) {
  const CreatorMap* map = Map();
  const auto it = map->find(name);
  return it == map->end() ? nullptr : it->second;
}

void SynthesizerRegistry::Free() {
  delete registry;
  registry = nullptr;
}

}  // namespace lyrra
}  // namespace speech
