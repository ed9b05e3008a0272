// LexiconCompressionHelper: the intermediate maps of MarisaLexicon::Build
// while it chooses the fixed word IDs and compiles the spelling keys, and
// WriteWordIdMap, which writes a compiled lexicon's word-ID map as
// parameter-file lines.

#ifndef ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPRESSION_HELPER_H_
#define ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPRESSION_HELPER_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace speech {
namespace lyrra {

class FileResource;
class Lexicon;
class TreeMap;

class LexiconCompressionHelper {
 public:
  // Neither is owned; both must outlive the helper.
  LexiconCompressionHelper(const TreeMap* params, const Lexicon* lexicon)
      : params_(params), lexicon_(lexicon) {}

  // Adds the configuration's explicit word IDs (ParamsWordIdExtractor) and
  // every word ID of every homograph spelling to *fixed.
  bool CollectFixedWordIds(std::set<std::string>* fixed) const;

  // Fills the three maps from the lexicon's spellings: SpellingKey(s, j) to
  // the pronunciation key of the spelling's j-th word ID, the same keys of
  // fixed word IDs to their index in the fixed word-ID trie, and the pruned
  // spellings (or "___" when there are none). False, with an error, when a
  // word ID has no pronunciation key.
  bool CompileSpellings(const std::set<std::string>& fixed,
                        const std::set<std::string>& pruned,
                        const std::map<std::string, uint32_t>& pron_keys,
                        const std::map<std::string, uint32_t>& fixed_to_index);

  const std::map<std::string, uint32_t>& spellings() const {
    return spellings_;
  }
  const std::map<std::string, uint32_t>& spelling_to_fixed() const {
    return spelling_to_fixed_;
  }
  const std::map<std::string, uint32_t>& removed_spellings() const {
    return removed_spellings_;
  }

 private:
  const TreeMap* params_;
  const Lexicon* lexicon_;
  std::map<std::string, uint32_t> spellings_;
  std::map<std::string, uint32_t> spelling_to_fixed_;
  std::map<std::string, uint32_t> removed_spellings_;
};

// Writes "lex.wordid.<word ID> <number> ;\n" per entry, in word-ID order.
bool WriteWordIdMap(FileResource* file,
                    const std::map<std::string, uint32_t>& word_ids);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPRESSION_HELPER_H_
