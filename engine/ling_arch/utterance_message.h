// Conversions between the engine's feature maps and values and the
// linguistic utterance messages (ling_utt::Val, ling_utt::TreeMap); the
// utterance-level ones are LinguisticUtterance::ToProto and FromProto.
//
// Each value kind has one message field: ival (32-bit integers), fval,
// sval, bval, svval, fvval, ivval, Vvval (lists of values, each element
// named like the list) and tmval (nested maps, one element per entry).
// Values the message cannot hold are refused with an error: unset and void
// values, integers outside 32 bits and nested maps inside lists.

#ifndef ENGINE_LING_ARCH_UTTERANCE_MESSAGE_H_
#define ENGINE_LING_ARCH_UTTERANCE_MESSAGE_H_

#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_stream.h"
#include "speech/lyrra/public/linguistic_utterance.pb.h"

namespace speech {
namespace lyrra {

bool StreamToProto(ling_utt::Stream* message, const LinguisticStream& stream,
                   const std::string& name);
bool TreeMapToItemProto(ling_utt::Item* message, const TreeMap& features);
bool TreeMapToProto(const TreeMap& features, ling_utt::TreeMap* message);
bool TreeMapToProtoVal(ling_utt::Val* message, const std::string& name,
                       const TreeMap& features);
bool ValToProto(ling_utt::Val* message, const std::string& name,
                const Val& value);

bool ItemsFromProto(const ling_utt::Stream& message, LinguisticStream* stream);
bool ItemFeaturesFromProto(const ling_utt::Item& message, LinguisticItem* item);
bool TreeMapFromProto(const ling_utt::TreeMap& message, TreeMap* features);
// Stores the value of `message` in `features` under its name and returns
// it; null for a message without a name, or with no kind or several.
Val* ValFromProto(const ling_utt::Val& message, TreeMap* features);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_UTTERANCE_MESSAGE_H_
