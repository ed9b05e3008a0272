// EmbeddedHmmSynthesizer: the synthesis method "embedded_hmm", compact HMM
// synthesis in buffers. Everything but the voice it makes is
// SynthesizerCommon's; its voices are the embedded variants
// (embedded_synthesizer/specialized_hmm_voice.h).
//
// The registration of "embedded_hmm" lies in embedded_hmm_synthesizer.cc;
// the library's link options keep it in every program that links the
// library.

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIZER_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIZER_H_

#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer_common/synthesizer_common.h"
#include "engine/synthesizer/synthesizer.h"

namespace speech {
namespace lyrra {

class EmbeddedHmmSynthesizer : public hmm::SynthesizerCommon {
 public:
  // Both log "Embedded HMM synthesizer initialized." (info).
  EmbeddedHmmSynthesizer();
  explicit EmbeddedHmmSynthesizer(TreeMap* params);

  // The embedded voice factory's voice for the file.
  std::unique_ptr<hmm::HmmVoice> CreateVoice(FileResource* voice_file) override;
};

// The creator registered under "embedded_hmm".
Synthesizer* CreateEmbeddedHmmSynthesizer();

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIZER_H_
