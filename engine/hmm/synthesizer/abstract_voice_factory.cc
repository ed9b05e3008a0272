/*
 * Reads which compression variant an HMM voice file declares, leaving the file where it was found.
 * It checks the voice opening tag and looks at the next token for an optional compression section.
 * If one is there, it validates the section's number and closing tag, then seeks back to the
 * starting position.
 */
#include "engine/hmm/synthesizer/abstract_voice_factory.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/voice_file_sections.h"

namespace speech {
namespace lyrra {
namespace hmm {

int ReadVoiceCompressionType(FileResource* file) {
  const int64_t start = file->Tell();
  if (ReadLine(file) != MakeOpeningTag(kVoiceSection)) {
    LYRRA_LOG_ERROR("Invalid opening tag in HMM voice");
    return -1;
  }
  int type = kFlexible;
  if (ReadToken(file) == MakeOpeningTag(kCompressionSection)) {
    const std::string line = ReadLine(file);
    // The leading number counts, as atoi reads it; overflow saturates.
    const long value = std::strtol(line.c_str(), nullptr, 10);
    type = value < INT32_MIN ? INT32_MIN
                             : value > INT32_MAX ? INT32_MAX
                                                 : static_cast<int>(value);
    // Casting to unsigned sends negative values above kMaxCompressionType, so "-1" is refused
    // along with values that are too large.
    if (static_cast<unsigned>(type) > kMaxCompressionType) {
      LYRRA_LOG_ERROR("Invalid compression type: %d", type);
      return -1;
    }
    if (ReadToken(file) != MakeClosingTag(kCompressionSection)) {
      LYRRA_LOG_ERROR("Closing tag \"%s\" not found", kCompressionSection);
      return -1;
    }
  }
  file->Seek(0, start);
  return type;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
