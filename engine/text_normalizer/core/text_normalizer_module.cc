#include "engine/text_normalizer/core/text_normalizer_module.h"

#include <unordered_map>

namespace speech {
namespace lyrra {
namespace {

typedef std::unordered_map<std::string, TextNormalizerModuleFactory>
    FactoryMap;

// Made on first use: registrations of other translation units may run
// before this one's static initialisation.
FactoryMap* registry = nullptr;

FactoryMap* Map() {
  if (registry == nullptr) {
    registry = new FactoryMap(11);
    registry->max_load_factor(1.0f);
  }
  return registry;
}

}  // namespace

bool TextNormalizerModule::Init(ProjectFile*, FileResourceFactoryBase*,
                                FileResourceFactoryBase*) {
  return true;
}

bool TextNormalizerModule::Setup() { return true; }

void TextNormalizerModuleRegistry::FindOrInsert(
    const std::string& name, TextNormalizerModuleFactory factory) {
  Map()->emplace(name, factory);
}

TextNormalizerModuleFactory TextNormalizerModuleRegistry::Find(
    const std::string& name) {
  const FactoryMap* map = Map();
  const auto it = map->find(name);
  return it == map->end() ? nullptr : it->second;
}

void TextNormalizerModuleRegistry::Destroy() {
  delete registry;
  registry = nullptr;
}

}  // namespace lyrra
}  // namespace speech
