/*
 * Turns a flexible voice file into the engine's binary voice form. The file is loaded as a
 * StandardHmmVoice, converted into a BinaryHmmVoice by ConvertFrom, and saved through a
 * SimpleFileResource.
 */
#include "tools/hts_voice_convert/lossless_voice.h"

#include <memory>

#include "engine/common/core/simple_file_resource.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

bool WriteLosslessVoice(const std::string& flexible_path,
                        const std::string& lossless_path,
                        std::string* error) {
  hmm::StandardHmmVoice flexible;
  if (!flexible.LoadFromFile(flexible_path)) {
    *error = "The engine does not load " + flexible_path;
    return false;
  }
  hmm::BinaryHmmVoice lossless;
  if (!lossless.ConvertFrom(flexible)) {
    *error = "The engine cannot compress " + flexible_path;
    return false;
  }
  std::unique_ptr<SimpleFileResource> out =
      SimpleFileResource::OpenFile(lossless_path, true);
  // A failed Flush counts as a failed write, just like a failed open or Save, and the message
  // names only the output path.
  if (out == nullptr || !lossless.Save(out.get()) || !out->Flush()) {
    *error = "Cannot write " + lossless_path;
    return false;
  }
  return true;
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
