// The shared vocabulary of HMM voices: stream kinds, compression types,
// voice-type codes and the reserved node values of compact trees.

#ifndef ENGINE_HMM_CORE_MODEL_TYPE_H_
#define ENGINE_HMM_CORE_MODEL_TYPE_H_

#include <cstdint>
#include <string>

namespace speech {
namespace lyrra {
namespace hmm {

// The streams of an HMM voice; maps keyed by ModelType order them so.
enum ModelType : int {
  kDur = 0,  // state durations
  kMcp = 1,  // mel-cepstral spectrum
  kMe = 2,   // mixed excitation (band aperiodicities)
  kLf0 = 3,  // log F0
};

// "dur", "mcp", "me", "lf0"; any other value logs "Unknown model type" and
// gives "UNKNOWN!".
std::string ModelTypeName(const ModelType& type);

// Compression types of a voice file; values above 3 are invalid there.
enum CompressionType : int {
  kFlexible = 0,
  k16BitCompression = 1,
  k8BitCompression = 2,
  kLosslessBinary = 3,
};
constexpr int kMaxCompressionType = 3;

// 1, 2, 3 by name; every other value "flexible".
std::string CompressionTypeName(int type);

// Voice-type codes 0 to 10 of the DSP section; kUnknownVoiceType for any
// other text.
constexpr int kUnknownVoiceType = 11;
// Exactly "0" to "10"; no trimming, no parsing ("07" and " 1" are unknown).
int VoiceTypeFromString(const std::string& text);

// Compact-tree node values: a new node holds the unset value, and a leaf's
// PDF index lies below kFirstInvalidPdfIndex.
extern const uint16_t kUnsetNodeValue;         // 65535
extern const uint16_t kFirstInvalidPdfIndex;   // 65534
inline uint16_t UnsetNodeValue() { return kUnsetNodeValue; }
inline bool IsUnsetNodeValue(uint16_t value) {
  return value == kUnsetNodeValue;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_MODEL_TYPE_H_
