/*
 * Maps model types, compression types and voice-type codes to and from their text forms, and
 * defines the reserved compact-tree node values.
 */
#include "engine/hmm/core/model_type.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

const uint16_t kUnsetNodeValue = 0xFFFF;
const uint16_t kFirstInvalidPdfIndex = 0xFFFE;

std::string ModelTypeName(const ModelType& type) {
  switch (type) {
    case kDur:
      return "dur";
    case kMcp:
      return "mcp";
    case kMe:
      return "me";
    case kLf0:
      return "lf0";
  }
  // This is reached only when `type` holds a value outside the four enumerators, since every
  // enumerator returns from the switch.
  LYRRA_LOG_ERROR("Unknown model type");
  return "UNKNOWN!";
}

std::string CompressionTypeName(int type) {
  switch (type) {
    case k16BitCompression:
      return "16bit compression";
    case k8BitCompression:
      return "8bit compression";
    case kLosslessBinary:
      return "lossless binary";
    default:
      return "flexible";
  }
}

int VoiceTypeFromString(const std::string& text) {
  // Compares the text with the decimal spelling of each code from 0 to 10, so only exact matches
  // are accepted.
  for (int code = 0; code < kUnknownVoiceType; ++code) {
    if (text == std::to_string(code)) return code;
  }
  return kUnknownVoiceType;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
