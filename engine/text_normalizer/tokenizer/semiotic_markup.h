// Semiotic markup tokens: a Say that carries an analysed value (a number,
// a date, money, a telephone number, ...) becomes one token of type "NAW"
// whose "semiotic_class" names the kind of value and whose "parse" map
// holds its fields. A date given as text is split by the basic tokenizer
// instead, each piece a "date" token numbered by "semiotic_pos".

#ifndef ENGINE_TEXT_NORMALIZER_TOKENIZER_SEMIOTIC_MARKUP_H_
#define ENGINE_TEXT_NORMALIZER_TOKENIZER_SEMIOTIC_MARKUP_H_

#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/text_normalizer/tokenizer/tokenizer_basic.h"
#include "speech/lyrra/public/glossway_markup.pb.h"

namespace speech {
namespace lyrra {

// Appends the semiotic tokens of `say` and returns how many it made; -1,
// logged, when the Say holds no supported value (the "EMPTY" token stays)
// or a decimal or percent number does not fit a signed 64-bit integer.
int AppendSemioticTokens(const markup::Say& say, TokenizerBasic* basic,
                         LinguisticUtterance* utterance);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_TOKENIZER_SEMIOTIC_MARKUP_H_
