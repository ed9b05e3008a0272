// ResolveHomographsDefault: the normaliser module that gives each ambiguous
// word (name "HOM", candidates in "homographs") one reading by its context,
// tried in this order:
//
//   1. proper nouns: after one ("proper" on the nearest previous word, or
//      nothing follows) a candidate of "follow_proper"; before one (or
//      nothing precedes) a candidate of "before_proper"
//   2. the adjacent words: "before_word"/"follow_word" list, per
//      candidate, the spellings (or names) of the next/previous word
//   3. the nearest words' "semiotic_class": "before_semclass" and
//      "follow_semclass"
//   4. the reading of its spelling in "default" ("'" written "_apos_"),
//      else the first candidate
//
// The nearest word passes over "." and ":" punctuation but stops at other
// punctuation and phrase breaks. All keys lie in "text_norm.homographs";
// "default", "follow_proper" and "before_proper" are required. Over a
// combined lexicon Setup warns where the defaults and the lexicon's
// homographs disagree.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_DEFAULT_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_DEFAULT_H_

#include <set>
#include <string>
#include <vector>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ResolveHomographsDefault : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // Reads the tables; false, logged, when a required one is missing.
  bool Setup() override;
  // False, logged, at an ambiguous word that no rule resolves and that has
  // no "spelling"; the words after it stay unresolved.
  bool Process(SynthesisOutput* output) override;

 private:
  enum Direction { kNext, kPrevious };

  // The neighbouring word, passing over "." and ":" punctuation; null at
  // the stream's end, other punctuation or a phrase break.
  static const LinguisticItem* NearestWord(const LinguisticItem* word,
                                           Direction direction);
  int MatchWordContext(const LinguisticItem* word,
                       const std::vector<std::string>& candidates) const;
  int MatchSemclassContext(const LinguisticItem* word,
                           const std::vector<std::string>& candidates) const;
  static bool NeighbourHasSemclass(const LinguisticItem* word,
                                   const std::string& candidate,
                                   const TreeMap* map, Direction direction);
  // Whether the word's "spelling" (or, without one, its "name") is listed.
  static bool WordInList(const std::vector<std::string>& list,
                         const LinguisticItem* word);
  void WarnAboutLexicon() const;

  const TreeMap* default_map_ = nullptr;
  std::set<std::string> follow_proper_;
  std::set<std::string> before_proper_;
  const TreeMap* before_word_ = nullptr;
  const TreeMap* follow_word_ = nullptr;
  const TreeMap* before_semclass_ = nullptr;
  const TreeMap* follow_semclass_ = nullptr;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_DEFAULT_H_
