// TextNormalizer: turns a request's markup into a SynthesisOutput of
// tokens and words for the synthesizer.
//
//   TextNormalizer normalizer;                       // one per voice
//   if (!normalizer.Load(project, resources, data_factory, lexicon_factory))
//     ...                                            // once, at start
//   std::unique_ptr<SynthesisOutput> output =
//       normalizer.NormalizeText(&sentence);         // per request
//
// Load reads "DataParamsFile" and then "TextNormParamsFile" into the
// resources' params tree (a later definition replaces an earlier one),
// takes the resources' lexicon (or loads "ActiveLexicon" into them) and
// builds the module chain of "text_norm.modules". Per request a new
// TokenizerBrisk makes the utterance, the request's lexicon entries and
// transform go into the output, and the chain runs over it.
//
// The params and the lexicon belong to the SynthesizerResources, which
// must outlive the normaliser.

#ifndef ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_H_
#define ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_H_

#include <memory>

#include "engine/common/core/project_file.h"
#include "engine/synthesizer/file_resource_factory.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/synthesizer/synthesizer_resources.h"
#include "engine/text_normalizer/core/text_normalizer_controller.h"
#include "speech/lyrra/public/glossway_markup.pb.h"
#include "speech/lyrra2/public/glossway_markup.pb.h"

namespace speech {
namespace lyrra {

class TextNormalizer {
 public:
  TextNormalizer();
  TextNormalizer(const TextNormalizer&) = delete;
  TextNormalizer& operator=(const TextNormalizer&) = delete;
  virtual ~TextNormalizer();

  // The controller's Init.
  virtual bool Init(ProjectFile* project, FileResourceFactoryBase* data_factory,
                    FileResourceFactoryBase* lexicon_factory);

  // Loads the parameters, the lexicon and the module chain; false, logged,
  // at the first failure (what was loaded stays).
  bool Load(ProjectFile* project, SynthesizerResources* resources,
            FileResourceFactoryBase* data_factory,
            FileResourceFactoryBase* lexicon_factory);

  // The output of a first-generation sentence; null, logged, on failure.
  std::unique_ptr<SynthesisOutput> NormalizeText(
      const markup::Sentence* sentence);
  // The output of a second-generation sentence; refused unless the chain
  // holds the bridge module.
  std::unique_ptr<SynthesisOutput> NormalizeMarkup(
      const speech::lyrra::Sentence* sentence);

  Lexicon* lexicon() const { return lexicon_; }
  void set_lexicon(Lexicon* lexicon) { lexicon_ = lexicon; }
  TreeMap* params() const { return params_; }
  void set_params(TreeMap* params) { params_ = params; }
  TextNormalizerController* controller() { return controller_.get(); }

 private:
  // The utterance, user lexicon and transform of one sentence, before the
  // chain; exactly one of the two must be given.
  std::unique_ptr<SynthesisOutput> Normalize(
      const markup::Sentence* first, const speech::lyrra::Sentence* second);
  // The chain over a new output; null when either fails.
  std::unique_ptr<SynthesisOutput> RunChain(
      std::unique_ptr<SynthesisOutput> output);
  bool LoadLexicon(FileResource* file, std::unique_ptr<Lexicon>* owner);

  Lexicon* lexicon_ = nullptr;
  TreeMap* params_ = nullptr;
  std::unique_ptr<TextNormalizerController> controller_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_H_
