/*
 * Keeps the process-wide map from module name to factory and gives TextNormalizerModule its
 * default Init and Setup, both true, plus OwnConfig. The map is created on first use by Map and
 * freed by Destroy. Registration only inserts, so the first factory for a name stays.
 */
#include "engine/text_normalizer/core/text_normalizer_module.h"

#include <unordered_map>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"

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

const TreeMap* TextNormalizerModule::OwnConfig(
    const std::string& name) const {
  // Both levels must exist; a missing "text_norm", or a missing "<name>" under it, gives null with
  // one error.
  const TreeMap* text_norm = FindFeats(*params_, "text_norm");
  const TreeMap* config =
      text_norm == nullptr ? nullptr : FindFeats(*text_norm, name);
  if (config == nullptr) {
    LYRRA_LOG_ERROR(
        "Error - params does not contain \"text_norm\".\"%s\"\n",
        name.c_str());
  }
  return config;
}

bool TextNormalizerModule::Init(ProjectFile*, FileResourceFactoryBase*,
                                FileResourceFactoryBase*) {
  return true;
}

bool TextNormalizerModule::Setup() { return true; }

void TextNormalizerModuleRegistry::Touch() {}

void TextNormalizerModuleRegistry::FindOrInsert(
    const std::string& name, TextNormalizerModuleFactory factory) {
  // emplace leaves an existing entry, so a second registration of a name is ignored.
  Map()->emplace(name, factory);
}

TextNormalizerModuleFactory TextNormalizerModuleRegistry::Find(
    const std::string& name) {
  const FactoryMap* map = Map();
  const auto it = map->find(name);
  return it == map->end() ? nullptr : it->second;
}

void TextNormalizerModuleRegistry::Destroy() {
  // Reset to null so a later Map call builds a new empty map.
  delete registry;
  registry = nullptr;
}

}  // namespace lyrra
}  // namespace speech
