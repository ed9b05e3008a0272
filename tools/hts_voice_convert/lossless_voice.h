// The lossless binary form (compression 3) of a flexible voice file, made
// by the engine itself: the file is loaded with the engine's checked
// loader and converted with its CompressFrom (compact trees, lossless
// pools) before it is saved.

#ifndef TOOLS_HTS_VOICE_CONVERT_LOSSLESS_VOICE_H_
#define TOOLS_HTS_VOICE_CONVERT_LOSSLESS_VOICE_H_

#include <string>

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

// False, with a message, when the flexible voice does not load or the
// lossless one cannot be made or written; the engine logs the detail.
bool WriteLosslessVoice(const std::string& flexible_path,
                        const std::string& lossless_path, std::string* error);

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HTS_VOICE_CONVERT_LOSSLESS_VOICE_H_
