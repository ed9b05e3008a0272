/*
 * Builds the PDF names that key a voice's regression-class trie, and resolves a PDF through its
 * class to an adaptation transform id. It also transfers classes from a source voice to a target
 * voice. Remap first checks its inputs and then calls BuildRemapping, which maps each target PDF
 * name to the class of its source PDF. UpdateTrie then merges that map into this trie and rebuilds
 * it.
 */
#include "engine/hmm/core/regression_class_mapping.h"

#include "base/stringprintf.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

std::string MakeRegressionPdfName(const ModelType& type, int state,
                                  int stream, int pdf) {
  // The state number is offset by 2 and the PDF number by 1. For example, kMcp with state 0 and
  // pdf 0 gives "mcp_s2_untied_1".
  std::string name = StringPrintf("%s_s%d_%s%d", ModelTypeName(type).c_str(),
                                  state + 2, "untied_", pdf + 1);
  if (stream != -1) name = StringPrintf("%s-%d", name.c_str(), stream);
  return name;
}

bool RegressionClassMapping::Append(const RegressionClassMapping& other) {
  // An empty `other` returns true early, so no Build is run for it.
  if (other.NumKeys() == 0) return true;
  for (uint32_t id = 0; id < other.NumKeys(); ++id) {
    std::string key;
    uint16_t value;
    if (!other.GetEntry(id, &key, &value)) return false;
    Add(key, value);
  }
  return Build();
}

int RegressionClassMapping::LookupClass(const ModelType& type, int state,
                                        int stream, int pdf) const {
  const std::string key = MakeRegressionPdfName(type, state, stream, pdf);
  uint16_t value;
  if (GetValue(key, &value)) return value;
  LYRRA_LOG_ERROR("No transforms for \"%s\"!", key.c_str());
  return -1;
}

int RegressionClassMapping::GetTransform(
    const SpeakerTransformsProto& transforms, const ModelType& type,
    int state, int stream, int pdf) const {
  // LookupClass has already logged the miss, so a missing class needs no second message here.
  const int c = LookupClass(type, state, stream, pdf);
  if (c < 0) return -1;
  // The class indexes classes_to_xforms, so it must be below that list's size. Class 7 against a
  // four-entry list is refused here.
  if (c >= transforms.classes_to_xforms_size()) {
    LYRRA_LOG_ERROR("Regression class %d out of range (%d classes)!", c,
                    transforms.classes_to_xforms_size());
    return -1;
  }
  // Unsigned, as stored: a large entry must not pass as a negative id.
  const uint32_t id = transforms.classes_to_xforms(c);
  const uint32_t total = transforms.transforms_size();
  // Ids run from 0 (no transform) up to `total`, so `total` itself is valid. With 2 transforms, an
  // id of 2 passes and 3 fails.
  if (id <= total) return static_cast<int>(id);
  LYRRA_LOG_ERROR(
      "Invalid transform ID: %u (total number of transforms is %u)!", id,
      total);
  return -1;
}

bool RegressionClassMapping::Remap(const std::string& name,
                                   const RegressionClassMapping& source,
                                   const LeafNames& source_leaves,
                                   const LeafNames& target_leaves,
                                   const std::vector<int32_t>& voice_mapping) {
  LYRRA_LOG_INFO(
      "%s: Constructing the remapping for %d target PDFs (%d source leafs "
      "and %d target leafs) ...",
      name.c_str(), static_cast<int>(voice_mapping.size()),
      static_cast<int>(source_leaves.size()),
      static_cast<int>(target_leaves.size()));
  if (!source.HasEntries()) {
    LYRRA_LOG_ERROR("%s: Source regression classes are missing!",
                    name.c_str());
    return false;
  }
  // An empty target is allowed: BuildRemapping then skips its check on target names, and
  // UpdateTrie takes every remapped entry.
  if (!HasEntries()) {
    LYRRA_LOG_WARNING("%s: Target (this) regression classes are missing!",
                      name.c_str());
  }
  // Each target PDF needs one source PDF number, so the two sizes must match.
  if (voice_mapping.size() != target_leaves.size()) {
    LYRRA_LOG_ERROR(
        "%s: Voice mapping (%d PDFs) mismatches target PDF-to-leaf map (%d "
        "PDFs)!",
        name.c_str(), static_cast<int>(voice_mapping.size()),
        static_cast<int>(target_leaves.size()));
    return false;
  }
  std::unordered_map<std::string, uint16_t> classes;
  if (!BuildRemapping(name, source, source_leaves, target_leaves,
                      voice_mapping, &classes)) {
    LYRRA_LOG_ERROR("%s: Remapping failed!", name.c_str());
    return false;
  }
  return UpdateTrie(name, classes);
}

bool RegressionClassMapping::BuildRemapping(
    const std::string& name, const RegressionClassMapping& source,
    const LeafNames& source_leaves, const LeafNames& target_leaves,
    const std::vector<int32_t>& voice_mapping,
    std::unordered_map<std::string, uint16_t>* classes) const {
  for (size_t i = 0; i < voice_mapping.size(); ++i) {
    // voice_mapping holds 0-based source PDF numbers while the leaf maps are keyed from 1. For
    // example, voice_mapping {1,0,1} sends target PDF 1 ("t1") to source PDF 2 ("s2").
    const int s = voice_mapping[i] + 1;
    const auto source_leaf = source_leaves.find(s);
    if (source_leaf == source_leaves.end()) {
      LYRRA_LOG_ERROR(
          "%s: Failed to locate source leaf corresponding to source PDF %d",
          name.c_str(), s);
      return false;
    }
    uint16_t source_class;
    if (!source.GetValue(source_leaf->second, &source_class)) {
      LYRRA_LOG_ERROR("%s: Failed to locate source regresison class for %s",
                      name.c_str(), source_leaf->second.c_str());
      return false;
    }
    const int t = static_cast<int>(i) + 1;
    const auto target_leaf = target_leaves.find(t);
    if (target_leaf == target_leaves.end()) {
      LYRRA_LOG_ERROR(
          "%s: Failed to locate target leaf corresponding to target PDF %d",
          name.c_str(), t);
      return false;
    }
    uint16_t unused;
    // Only a target that already has entries must know the target name. An empty target accepts
    // any name.
    if (HasEntries() && !GetValue(target_leaf->second, &unused)) {
      LYRRA_LOG_ERROR("%s: Failed to locate target regression class for %s",
                      name.c_str(), target_leaf->second.c_str());
      return false;
    }
    // emplace leaves an existing key alone, so if two target PDFs share a name, the first one's
    // class is kept.
    classes->emplace(target_leaf->second, source_class);
  }
  return true;
}

bool RegressionClassMapping::UpdateTrie(
    const std::string& name,
    const std::unordered_map<std::string, uint16_t>& classes) {
  LYRRA_LOG_INFO("%s: Updating the trie (%d current entries) with %d entries",
                 name.c_str(), static_cast<int>(NumKeys()),
                 static_cast<int>(classes.size()));
  // An ordered map, so the entries are added below in key order.
  std::map<std::string, uint16_t> merged;
  if (HasEntries()) {
    for (uint32_t id = 0; id < NumKeys(); ++id) {
      std::string key;
      uint16_t value;
      if (!GetEntry(id, &key, &value)) {
        LYRRA_LOG_ERROR("%s: Invalid PDF name: \"%s\"!", name.c_str(),
                        key.c_str());
        return false;
      }
      const auto found = classes.find(key);
      // Names not in `classes` keep their current class. Names in `classes` that this trie lacks
      // are dropped: in the tests "t9" is never added.
      merged[key] = found != classes.end() ? found->second : value;
    }
  } else {
    merged.insert(classes.begin(), classes.end());
  }
  // The merged set is added and the trie is built again. A failed build makes the whole update
  // fail.
  for (const auto& entry : merged) Add(entry.first, entry.second);
  if (!Build()) return false;
  LYRRA_LOG_INFO("%s: Done. Regression class mapping with %d PDFs",
                 name.c_str(), static_cast<int>(NumKeys()));
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
