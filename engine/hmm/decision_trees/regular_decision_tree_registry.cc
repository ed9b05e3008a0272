/*
 * Reads and writes the TREES section of a voice: an outer TREES tag pair around one tagged block
 * per requested model type, each block holding a RegularDecisionTreeSet in its text form. Load
 * walks the type list in order. For each type it reads the opening tag, then lets the set read up
 * to the matching closing tag, which the set takes as its end marker and consumes. Only after the
 * last block does it check the outer closing tag. Save follows the same order and needs a set for
 * every listed type.
 */
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/voice_file_sections.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr char kTreesTag[] = "TREES";

}  // namespace

bool RegularDecisionTreeRegistry::Load(
    FileResource* resource, const std::vector<ModelType>& model_types) {
  if (ReadToken(resource) != MakeOpeningTag(kTreesTag)) {
    LYRRA_LOG_ERROR("Opening tag \"%s\" not found", kTreesTag);
    return false;
  }
  for (const ModelType type : model_types) {
    const std::string name = ModelTypeName(type);
    if (ReadToken(resource) != MakeOpeningTag(name)) {
      LYRRA_LOG_ERROR("Opening tag \"%s\" not found", name.c_str());
      return false;
    }
    auto set = std::make_unique<RegularDecisionTreeSet>();
    // The closing tag is the set's end marker, so the set stops right after consuming it and the
    // next ReadToken meets the following block's opening tag.
    if (!set->Load(resource, MakeClosingTag(name))) {
      LYRRA_LOG_ERROR("Failed to load regular tree \"%s\"", name.c_str());
      return false;
    }
    emplace(type, std::move(set));
  }
  if (ReadToken(resource) != MakeClosingTag(kTreesTag)) {
    LYRRA_LOG_ERROR("Closing tag \"%s\" not found", kTreesTag);
    return false;
  }
  return true;
}

bool RegularDecisionTreeRegistry::Save(
    FileResource* resource, const std::vector<ModelType>& model_types) const {
  resource->Printf("%s\n", MakeOpeningTag(kTreesTag).c_str());
  for (const ModelType type : model_types) {
    const std::string name = ModelTypeName(type);
    const auto it = find(type);
    if (it == end() || it->second == nullptr) {
      LYRRA_LOG_ERROR("No decision trees for \"%s\"", name.c_str());
      return false;
    }
    resource->Printf("%s\n", MakeOpeningTag(name).c_str());
    // Stream lists are asked for here, though a tree whose hide_streams is set still leaves its
    // own out.
    if (!it->second->Save(resource, true)) return false;
    resource->Printf("%s\n", MakeClosingTag(name).c_str());
  }
  resource->Printf("%s\n", MakeClosingTag(kTreesTag).c_str());
  return true;
}

bool RegularDecisionTreeRegistry::Compile(const RegularDecisionTreeRegistry&) {
  return false;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
