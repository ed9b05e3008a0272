// TextNormalizerController: the chain of normaliser modules of one
// TextNormalizer, built from "text_norm.modules" and run in list order.
//
//   TextNormalizerController controller;
//   if (!controller.Setup(params, lexicon)) ...        // once
//   if (!controller.Init(project, data, lexicons)) ...  // once
//   if (!controller.Process(output)) ...                // per request
//
// A name listed twice makes two instances. Init and Process stop at the
// first module that returns false.

#ifndef ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_CONTROLLER_H_
#define ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_CONTROLLER_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class TextNormalizerController {
 public:
  TextNormalizerController() = default;
  TextNormalizerController(const TextNormalizerController&) = delete;
  TextNormalizerController& operator=(const TextNormalizerController&) = delete;
  virtual ~TextNormalizerController();

  // Each module's Init in chain order, up to the first false.
  virtual bool Init(ProjectFile* project, FileResourceFactoryBase* data_factory,
                    FileResourceFactoryBase* lexicon_factory);
  // Creates and sets up the modules of "text_norm.modules" (a list of
  // strings, or one string). On failure the modules made before stay.
  virtual bool Setup(TreeMap* params, Lexicon* lexicon);
  // Each module's Process in chain order, up to the first false.
  virtual bool Process(SynthesisOutput* output);
  // Process of the first module created under `name`; false when none is.
  virtual bool ProcessModule(const std::string& name, SynthesisOutput* output);
  // Deletes every module, last first.
  virtual void DeleteModules();

  // The first module created under `name`, or null.
  TextNormalizerModule* GetModule(const std::string& name) const;
  int size() const { return static_cast<int>(chain_.size()); }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TextNormalizerModule>>>
      chain_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_CONTROLLER_H_
