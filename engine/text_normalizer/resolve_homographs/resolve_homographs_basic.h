// ResolveHomographsBasic: the normaliser module that gives each ambiguous
// word (name "HOM", candidate word IDs in "homographs") one reading: the
// first candidate listed in "text_norm.homographs.defaults", else the
// first candidate.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_BASIC_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_BASIC_H_

#include <set>
#include <string>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ResolveHomographsBasic : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // Reads the defaults; false, logged, without them.
  bool Setup() override;
  // True.
  bool Process(SynthesisOutput* output) override;

 private:
  std::set<std::string> defaults_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_BASIC_H_
