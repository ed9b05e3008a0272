// The four storage variants of a full HMM voice: which trees and PDF pools
// a voice file of each compression type holds, and the header kind its
// Save writes.

#ifndef ENGINE_HMM_SYNTHESIZER_HMM_VOICE_TRAITS_H_
#define ENGINE_HMM_SYNTHESIZER_HMM_VOICE_TRAITS_H_

#include <cstdint>

#include "engine/hmm/core/model_type.h"
#include "engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "engine/hmm/pdf_pools/pdf_pool_set.h"
#include "engine/synthesizer/voice_info.h"

namespace speech {
namespace lyrra {
namespace hmm {

struct StandardHmmVoiceTraits {
  static constexpr int kCompressionType = kFlexible;
  static constexpr int kVoiceKind = VoiceInfo::kHmm;
  using TreeRegistry = RegularDecisionTreeRegistry;
  using Pools = StandardPdfPools;
};

// Index is uint16_t (16-bit compression) or uint8_t (8-bit).
template <typename Index>
struct QuantizedHmmVoiceTraits {
  static constexpr int kCompressionType =
      sizeof(Index) == 2 ? k16BitCompression : k8BitCompression;
  static constexpr int kVoiceKind = VoiceInfo::kCompressedHmm;
  using TreeRegistry = CompactDecisionTreeRegistry;
  using Pools = QuantizedPdfPools<Index>;
};

struct BinaryHmmVoiceTraits {
  static constexpr int kCompressionType = kLosslessBinary;
  static constexpr int kVoiceKind = VoiceInfo::kCompressedHmm;
  using TreeRegistry = CompactDecisionTreeRegistry;
  using Pools = LosslessPdfPools;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_HMM_VOICE_TRAITS_H_
