// The flexible HMM voice file (voice type 0, compression 0) of a read
// .htsvoice: the master form of a converted voice, which the engine loads
// with its checked loader and from which the lossless voice is made.
//
// The mapping is one to one: DSP values from [GLOBAL] and the MCP option
// (mel-cepstrum, gamma 0, natural log F0), the decision trees as regular
// tree text with the questions unchanged (blocks mcp, lf0, dur), the
// standard pools (the MSD weight w as voiced weight w and unvoiced 1 - w
// of every log-F0 dimension), the windows and one GV leaf per stream.
//
// What the format cannot hold, left behind:
// - GV trees: the engine has one GV model per stream, so one leaf is
//   chosen (by default the one typical sentences reach: MCP leaf 2, for
//   more than 9 syllables; LF0 leaf 1, for more than 7 words).
// - GV_OFF_CONTEXT: the engine takes GV statistics over all frames.
// - The peer's duration rounding (each state rounded on its own): the
//   engine carries the rounding remainder across the utterance, so a
//   state may differ by one frame.

#ifndef TOOLS_HTS_VOICE_CONVERT_FLEXIBLE_VOICE_FILE_H_
#define TOOLS_HTS_VOICE_CONVERT_FLEXIBLE_VOICE_FILE_H_

#include <string>

#include "tools/hts_voice_convert/htsvoice_reader.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

struct ConversionOptions {
  // 1-based GV leaves of the two streams.
  int mcp_gv_leaf = 2;
  int lf0_gv_leaf = 1;
};

// False, with a message, for a voice the format cannot hold: streams
// other than a plain MCP and an MSD LF0 of one coefficient, unequal
// window counts, no ALPHA option or a GV leaf the voice lacks.
bool FlexibleVoiceFile(const HtsVoice& voice,
                       const ConversionOptions& options, std::string* bytes,
                       std::string* error);

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HTS_VOICE_CONVERT_FLEXIBLE_VOICE_FILE_H_
