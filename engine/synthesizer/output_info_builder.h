// OutputInfoBuilder: the output information of a synthesised utterance,
// which tells the page which input text each word covers and when each of
// its phonemes ends.
//
// From the utterance of a SynthesisOutput it appends one token entry per
// token item (its "start_char" and "end_char", code points of the input
// text; nothing for a phrase-break token) and one word entry per word item
// (the position of its token, its syllables and their phonemes, each with
// the "end" of its specification item in seconds). Missing features are
// warnings and leave the message's defaults (-1).

#ifndef ENGINE_SYNTHESIZER_OUTPUT_INFO_BUILDER_H_
#define ENGINE_SYNTHESIZER_OUTPUT_INFO_BUILDER_H_

#include "engine/synthesizer/synthesis_output.h"
#include "speech/lyrra/public/glossway_output_info.pb.h"

namespace speech {
namespace lyrra {

class OutputInfoBuilder {
 public:
  // Appends the entries of output's utterance to `info`. Always true.
  static bool Build(const SynthesisOutput& output, output_info::Utterance* info);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_OUTPUT_INFO_BUILDER_H_
