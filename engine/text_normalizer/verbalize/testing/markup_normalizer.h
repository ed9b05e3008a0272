// A text normaliser whose chain is one verbaliser module, loaded from
// params text, a word-list lexicon and a test archive, that turns markup
// sentences into word names.
//
//   MarkupNormalizer normalizer;
//   ASSERT_TRUE(normalizer.Load("VerbalizeDe", kParams, kWords, archive));
//   EXPECT_EQ(normalizer.Words("say { cardinal: 21 }"),
//             "sil einund zwanzig sil");

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_MARKUP_NORMALIZER_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_MARKUP_NORMALIZER_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/text_normalizer/core/text_normalizer.h"

namespace speech {
namespace lyrra {

class MarkupNormalizer {
 public:
  MarkupNormalizer();
  ~MarkupNormalizer();

  // The normaliser over `params` (the encoding and the module list are
  // added); false when a step fails.
  bool Load(const std::string& module, const std::string& params,
            const std::vector<std::string>& words, const std::string& archive);
  // The word names of the sentence (a markup Sentence in the protobuf text
  // form), blank-separated; "<failed>" when normalising fails.
  std::string Words(const std::string& sentence);
  // The same without the "sil" words.
  std::string SpokenWords(const std::string& sentence);

 private:
  std::string Names(const std::string& sentence, bool silences);

  TreeMap params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  std::unique_ptr<TextNormalizer> normalizer_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_MARKUP_NORMALIZER_H_
