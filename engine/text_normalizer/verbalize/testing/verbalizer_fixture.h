// A language verbaliser made through the module registry, set up over
// params text, a word-list lexicon (word ID = spelling) and a test archive,
// with one-token utterances to run it on.
//
//   VerbalizerFixture de;
//   ASSERT_TRUE(de.Make("VerbalizeDe", kParams, kWords, archive));
//   EXPECT_EQ(de.Words("cardinal", "number 21 ;"), "einund zwanzig");

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_VERBALIZER_FIXTURE_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_VERBALIZER_FIXTURE_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

class VerbalizerFixture {
 public:
  VerbalizerFixture();
  ~VerbalizerFixture();

  // Makes the module `name`, then Setup and Init over the archive bytes;
  // false when any step fails.
  bool Make(const std::string& name, const std::string& params,
            const std::vector<std::string>& words, const std::string& archive);

  // The word names, blank-separated, of one "NAW" token of the class whose
  // "parse" map holds the definitions `parse` (in the params text form),
  // after the whole verbalisation pass.
  std::string Words(const std::string& semiotic_class,
                    const std::string& parse);
  // The same for a token the caller fills in.
  std::string Words(const std::function<void(LinguisticItem*)>& fill);

  FstVerbalizer* verbalizer() const { return verbalizer_.get(); }
  TreeMap* params() const { return params_.get(); }
  Lexicon* lexicon() const { return lexicon_.get(); }

 private:
  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  std::unique_ptr<FstVerbalizer> verbalizer_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_VERBALIZER_FIXTURE_H_
