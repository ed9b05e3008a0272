/*
 * Defines the macro-name hash and the levelled log function of the model-set code; Log maps the
 * toolkit's six levels onto the base logging severities.
 */
#include "voice_building/hmm/odran/mmi/mmi_macro.h"

#include "base/logging.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

uint32_t MacroNameHash(const std::string& name) {
  uint32_t h = 0;
  for (char c : name) {
    // A name with an embedded zero byte hashes like its prefix.
    if (c == '\0') break;
    // Bytes are sign-extended before unsigned wrapping arithmetic, so 0xe9 adds -23.
    h = h * 31 + static_cast<uint32_t>(static_cast<int32_t>(
                     static_cast<signed char>(c)));
  }
  return h % 250007;
}

void Log(int level, const char* context, const char* message) {
  switch (level) {
    case 0:
    case 1:
    case 2:
      LOG(INFO) << context << ": " << message;
      return;
    case 3:
      LOG(WARNING) << context << ": " << message;
      return;
    case 4:
      LOG(ERROR) << context << ": " << message;
      return;
    case 5:
      LOG(FATAL) << context << ": " << message;
      return;
    default:
      LOG(FATAL) << "Unknown error level " << context << ": " << message;
  }
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
