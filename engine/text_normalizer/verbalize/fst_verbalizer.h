// FstVerbalizer: a verbaliser whose handlers rewrite numbers through the
// language's grammar archive, named by the project definition
// "TextNormNumberGrammar". Each language derives from it, fills in the
// handlers and checks in LoadGrammarRules that the archive holds the
// rules they use.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_VERBALIZER_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_VERBALIZER_H_

#include <memory>

#include "engine/text_normalizer/verbalize/fst_grammar.h"
#include "engine/text_normalizer/verbalize/verbalize_controller.h"

namespace speech {
namespace lyrra {

class FstVerbalizer : public VerbalizeController {
 public:
  FstVerbalizer(TreeMap* params, Lexicon* lexicon);
  ~FstVerbalizer() override;

  // Loads the grammar archive through a resource of `data_factory`, then
  // LoadGrammarRules. The third argument is unused.
  bool Init(ProjectFile* project, FileResourceFactoryBase* data_factory,
            FileResourceFactoryBase* lexicon_factory) override;

  FstGrammar* grammar() const { return grammar_.get(); }

 protected:
  // True when the grammar holds every rule the language's handlers use.
  virtual bool LoadGrammarRules() = 0;

 private:
  std::unique_ptr<FstGrammar> grammar_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_VERBALIZER_H_
