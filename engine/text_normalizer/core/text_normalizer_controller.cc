/*
 * Builds an ordered chain of normaliser modules from the params key text_norm.modules and runs it.
 * Setup creates each listed module through its registered factory, calls the module's Setup and
 * appends it under its name to chain_. Init and Process then walk chain_ front to back and stop at
 * the first false, while GetModule and ProcessModule search it by exact name.
 */
#include "engine/text_normalizer/core/text_normalizer_controller.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

TextNormalizerController::~TextNormalizerController() { DeleteModules(); }

bool TextNormalizerController::Init(ProjectFile* project,
                                    FileResourceFactoryBase* data_factory,
                                    FileResourceFactoryBase* lexicon_factory) {
  for (auto& entry : chain_) {
    if (!entry.second->Init(project, data_factory, lexicon_factory)) {
      return false;
    }
  }
  return true;
}

bool TextNormalizerController::Setup(TreeMap* params, Lexicon* lexicon) {
  if (params == nullptr || !params->HasPath("text_norm.modules")) {
    LYRRA_LOG_ERROR("XX Configuration does not contain text_norm.modules");
    return false;
  }
  const Val* value = params->GetPath("text_norm.modules");
  std::vector<std::string> names;
  // One string gives a one-module chain; any other value type fails before anything is created.
  if (value->type() == Val::STRING_LIST) {
    names = *value->GetStringList();
  } else if (value->type() == Val::STRING) {
    names.push_back(value->GetString());
  } else {
    LYRRA_LOG_ERROR("text_norm.modules must be a list of module names");
    return false;
  }
  for (const std::string& name : names) {
    const TextNormalizerModuleFactory factory =
        TextNormalizerModuleRegistry::Find(name);
    std::unique_ptr<TextNormalizerModule> module(
        factory == nullptr ? nullptr : factory(params, lexicon));
    if (module == nullptr) {
      LYRRA_LOG_ERROR("Configuration does not contain text_norm module '%s'",
                      name.c_str());
      return false;
    }
    // Returning frees this module through its unique_ptr; modules appended before it stay in
    // chain_, e.g. "ModuleA ModuleB" with B failing leaves one.
    if (!module->Setup()) {
      LYRRA_LOG_ERROR("Failed to setup text_norm module '%s'", name.c_str());
      return false;
    }
    chain_.emplace_back(name, std::move(module));
  }
  return true;
}

bool TextNormalizerController::Process(SynthesisOutput* output) {
  for (auto& entry : chain_) {
    if (!entry.second->Process(output)) return false;
  }
  return true;
}

bool TextNormalizerController::ProcessModule(const std::string& name,
                                             SynthesisOutput* output) {
  TextNormalizerModule* module = GetModule(name);
  // A name listed twice runs only its first instance.
  return module != nullptr && module->Process(output);
}

void TextNormalizerController::DeleteModules() {
  while (!chain_.empty()) chain_.pop_back();
}

TextNormalizerModule* TextNormalizerController::GetModule(
    const std::string& name) const {
  for (const auto& entry : chain_) {
    if (entry.first == name) return entry.second.get();
  }
  return nullptr;
}

}  // namespace lyrra
}  // namespace speech
