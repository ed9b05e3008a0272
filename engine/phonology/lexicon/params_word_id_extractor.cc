/*
 * Walks parameter paths through a tree of nested groups and gathers every text found below them
 * into a set of word IDs. ExtractTextNormWordIds reads the path list and the optional exclusion
 * list from the "text_norm" group and hands them to ExtractWordIds, which resolves each path from
 * the root. ExtractWordIdsFromPath consumes one dotted segment per call down to the last name,
 * then CollectFromValue descends into groups and passes each text to Offer, which trims it and
 * drops excluded IDs. The output set is only ever added to, so IDs gathered before a failing path
 * stay in it.
 */
#include "engine/phonology/lexicon/params_word_id_extractor.h"

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {
namespace {

// Takes the ID by value so it can be trimmed in place; exclusion is tested on the trimmed text, so
// "vier\t" is compared as "vier".
void Offer(std::string word_id, const std::set<std::string>& excluded,
           std::set<std::string>* word_ids) {
  StripWhitespace(&word_id);
  if (!excluded.empty() && excluded.count(word_id) > 0) return;
  word_ids->insert(word_id);
}

void CollectFromValue(const Val& value, const std::set<std::string>& excluded,
                      std::set<std::string>* word_ids);

// The result is a set, so the order in which the group's features are visited does not change it.
void CollectFromGroup(const TreeMap& group,
                      const std::set<std::string>& excluded,
                      std::set<std::string>* word_ids) {
  for (const auto& feature : group.features()) {
    CollectFromValue(*feature.second, excluded, word_ids);
  }
}

// Groups are visited recursively; a lone string is one word ID, list
// elements are split at blanks, and other kinds are skipped.
void CollectFromValue(const Val& value, const std::set<std::string>& excluded,
                      std::set<std::string>* word_ids) {
  switch (value.type()) {
    case Val::FEATS:
      CollectFromGroup(*value.GetFeats(), excluded, word_ids);
      break;
    case Val::STRING:
      Offer(value.GetString(), excluded, word_ids);
      break;
    case Val::STRING_LIST:
    case Val::INT_LIST:
    case Val::VAL_LIST:
      // ListTexts gives each element as text, so integer elements arrive as decimal texts; a lone
      // integer falls to the default case and yields nothing.
      for (const std::string& element : ListTexts(&value)) {
        for (const std::string& piece : SplitString(element, ' ')) {
          Offer(piece, excluded, word_ids);
        }
      }
      break;
    default:
      break;
  }
}

// Recurses once per dot. For "text_norm.numbers.de" the head "text_norm" must be a group, then
// "numbers.de" is resolved inside it, then "de" inside "numbers" is looked up and collected. Each
// error names the failing segment only, e.g. "fr" for "text_norm.numbers.fr".
bool ExtractWordIdsFromPath(const TreeMap& tree, const std::string& path,
                            const std::set<std::string>& excluded,
                            std::set<std::string>* word_ids) {
  const size_t dot = path.find('.');
  if (dot == std::string::npos) {
    const Val* value = FindValue(tree, path);
    if (value == nullptr) {
      LYRRA_LOG_ERROR("Feature \"%s\" is not in the params", path.c_str());
      return false;
    }
    CollectFromValue(*value, excluded, word_ids);
    return true;
  }
  const std::string head = path.substr(0, dot);
  const Val* value = FindValue(tree, head);
  if (value == nullptr) {
    LYRRA_LOG_ERROR("Prefix \"%s\" not found in the params", head.c_str());
    return false;
  }
  // An atomic value cannot hold a sub-path, so "tens.ten.x" fails at "ten".
  if (value->type() != Val::FEATS) {
    LYRRA_LOG_ERROR("Can't access atomic value \"%s\" as a feature",
                    head.c_str());
    return false;
  }
  return ExtractWordIdsFromPath(*value->GetFeats(), path.substr(dot + 1),
                                excluded, word_ids);
}

}  // namespace

bool ParamsWordIdExtractor::ExtractTextNormWordIds(
    std::set<std::string>* word_ids) const {
  const TreeMap* text_norm = FindFeats(*params_, "text_norm");
  if (text_norm == nullptr) {
    LYRRA_LOG_ERROR("Text normalization configuration not loaded!");
    return false;
  }
  const TreeMap& config = *text_norm;
  // Read through ListTexts, so a lone path string counts as a list of one.
  const Val* paths = FindValue(config, "all_explicit_wordids");
  if (paths == nullptr) {
    LYRRA_LOG_ERROR("Explicit word ID list \"text_norm.%s\" not defined!",
                    "all_explicit_wordids");
    return false;
  }
  // Built once before any path is read, so the same exclusions apply to every path.
  std::set<std::string> excluded;
  if (const Val* exclude = FindValue(config, "exclude_wordids")) {
    for (const std::string& id : ListTexts(exclude)) excluded.insert(id);
  }
  return ExtractWordIds(ListTexts(paths), excluded, word_ids);
}

bool ParamsWordIdExtractor::ExtractWordIds(
    const std::vector<std::string>& paths,
    const std::set<std::string>& excluded,
    std::set<std::string>* word_ids) const {
  for (const std::string& path : paths) {
    LYRRA_LOG_INFO("Extracting word IDs from \"%s\" ...", path.c_str());
    if (!ExtractWordIdsFromPath(*params_, path, excluded, word_ids)) {
      LYRRA_LOG_ERROR("Failed to extract word IDs from \"%s\"!", path.c_str());
      return false;
    }
  }
  // Added after all paths and past the exclusion filter, so listing "sil" in exclude_wordids never
  // removes it; it is reached only when every path resolved.
  word_ids->insert("sil");
  // The count is the set's whole size, including "sil" and any IDs the set held before the call.
  LYRRA_LOG_INFO("Extracted %d word IDs", static_cast<int>(word_ids->size()));
  return true;
}

}  // namespace lyrra
}  // namespace speech
