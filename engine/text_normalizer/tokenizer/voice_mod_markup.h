// Voice modification markup on tokens: a Say's VoiceMod becomes "f0" and
// "dur" scales on its tokens and, for a pitch contour, a numbered span map
// ("span_0", "span_1", ... in the order the Says come) whose
// "model_f0_piecewiselinear" sits on the Say's first token and whose "end"
// sits on the stream's last token.

#ifndef ENGINE_TEXT_NORMALIZER_TOKENIZER_VOICE_MOD_MARKUP_H_
#define ENGINE_TEXT_NORMALIZER_TOKENIZER_VOICE_MOD_MARKUP_H_

#include "engine/ling_arch/linguistic_utterance.h"
#include "speech/lyrra/public/voice_mod.pb.h"

namespace speech {
namespace lyrra {

// Writes `voicemod` into the "voicemod" maps of the tokens from `first` to
// the end of the utterance's token stream. `*spans` counts the span maps
// the utterance holds: a contour goes into "span_<*spans>", which adds one.
void ApplyVoiceMod(const VoiceMod& voicemod, LinguisticUtterance* utterance,
                   LinguisticItem* first, int* spans);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_TOKENIZER_VOICE_MOD_MARKUP_H_
