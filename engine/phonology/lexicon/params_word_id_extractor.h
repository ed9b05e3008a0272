// Collects the word IDs that the text-normalisation configuration names
// explicitly, so that the compressed lexicon compiler keeps them as they are
// written.
//
// "text_norm.all_explicit_wordids" lists parameter paths, each resolved from
// the root of the tree; every text below a path (a single text, or every
// blank-separated word of every list element, at any depth of nested
// groups) is a word ID. "text_norm.exclude_wordids" lists word IDs to leave
// out. "sil" is always collected.

#ifndef ENGINE_PHONOLOGY_LEXICON_PARAMS_WORD_ID_EXTRACTOR_H_
#define ENGINE_PHONOLOGY_LEXICON_PARAMS_WORD_ID_EXTRACTOR_H_

#include <set>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

class TreeMap;
class Val;

class ParamsWordIdExtractor {
 public:
  // The tree is not owned and must outlive the extractor.
  explicit ParamsWordIdExtractor(const TreeMap* params) : params_(params) {}

  // Adds the configured word IDs to *word_ids. False, with an error logged,
  // when the configuration is missing or a path cannot be resolved (word IDs
  // collected before stay in the set).
  bool ExtractTextNormWordIds(std::set<std::string>* word_ids) const;

  // Adds the word IDs below each path, then "sil".
  bool ExtractWordIds(const std::vector<std::string>& paths,
                      const std::set<std::string>& excluded,
                      std::set<std::string>* word_ids) const;

 private:
  const TreeMap* params_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_PARAMS_WORD_ID_EXTRACTOR_H_
