/*
 * Prepares the intermediate data for compiling a lexicon. CollectFixedWordIds gathers into one set
 * the word IDs named by the parameters and the word IDs of every homograph. CompileSpellings then
 * turns each (spelling, position) pair into a key. The key is mapped to a pronunciation key and,
 * for fixed word IDs, to an index, and callers read the resulting maps through the accessors.
 * WriteWordIdMap prints a word-ID map as parameter lines.
 */
#include "engine/phonology/lexicon/lexicon_compression_helper.h"

#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/lexicon.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "engine/phonology/lexicon/params_word_id_extractor.h"

namespace speech {
namespace lyrra {

bool LexiconCompressionHelper::CollectFixedWordIds(
    std::set<std::string>* fixed) const {
  if (!ParamsWordIdExtractor(params_).ExtractTextNormWordIds(fixed)) {
    LYRRA_LOG_ERROR("Failed to extract word IDs from the params");
    return false;
  }
  LYRRA_LOG_INFO("Extracting homographs ...");
  // count tallies every ID listed under a homograph, including IDs already in the set, so it can
  // exceed the number of IDs the set gained.
  int count = 0;
  for (const auto& homograph : lexicon_->FindHomographs()) {
    for (const std::string& id : homograph.second) {
      fixed->insert(id);
      ++count;
    }
  }
  LYRRA_LOG_INFO("Extracted %d homographs from combined lexicon.", count);
  LYRRA_LOG_INFO("Will hardcode total of %d word IDs.",
                 static_cast<int>(fixed->size()));
  return true;
}

bool LexiconCompressionHelper::CompileSpellings(
    const std::set<std::string>& fixed, const std::set<std::string>& pruned,
    const std::map<std::string, uint32_t>& pron_keys,
    const std::map<std::string, uint32_t>& fixed_to_index) {
  LYRRA_LOG_DEBUG("[trie] Compiling spellings ...");
  const std::vector<std::string> spellings = lexicon_->GetAllSpellings();
  int total = 0, unique = 0;
  for (const std::string& spelling : spellings) {
    const std::vector<std::string> ids = lexicon_->GetWordIdsForSpelling(spelling);
    for (size_t j = 0; j < ids.size(); ++j) {
      const std::string& id = ids[j];
      // j is the word ID's position within this spelling. For example, "read" with word IDs
      // (read_now, read_past) gives the keys SpellingKey("read", 0) and SpellingKey("read", 1).
      const std::string key = SpellingKey(spelling, static_cast<uint32_t>(j));
      const auto pron = pron_keys.find(id);
      if (pron == pron_keys.end()) {
        LYRRA_LOG_ERROR("Failed to locate encoding offset for word ID \"%s\"",
                        id.c_str());
        return false;
      }
      // emplace leaves an existing key unchanged, so unique counts only keys seen for the first
      // time.
      if (spellings_.emplace(key, pron->second).second) ++unique;
      const auto index = fixed_to_index.find(id);
      // Only word IDs that are in the fixed set and also have an index get an entry here.
      if (fixed.count(id) > 0 && index != fixed_to_index.end()) {
        spelling_to_fixed_.emplace(key, index->second);
      }
      ++total;
    }
  }
  LYRRA_LOG_INFO("Done (%d spellings and %d unique out of total %d word IDs)",
                 static_cast<int>(spellings.size()), unique, total);
  // When there are no pruned spellings, one "___" entry is stored, so removed_spellings_ is never
  // empty after success.
  if (pruned.empty()) {
    removed_spellings_["___"] = 0;
    return true;
  }
  for (const std::string& spelling : pruned) removed_spellings_[spelling] = 0;
  LYRRA_LOG_INFO("Added %d pruned spellings", static_cast<int>(pruned.size()));
  return true;
}

bool WriteWordIdMap(FileResource* file,
                    const std::map<std::string, uint32_t>& word_ids) {
  // std::map iterates in key order, so the lines come out sorted by word ID. Each value is printed
  // as an int with %d. The function always returns true.
  for (const auto& word : word_ids) {
    file->Printf("lex.wordid.%s %d ;\n", word.first.c_str(),
                 static_cast<int>(word.second));
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
