// A small well-formed .htsvoice written in code, for the tests and the
// fuzz seeds of the reader and the conversion: 32000 Hz, frame period
// 160, 5 states, MCP of 3 coefficients and MSD LF0, 3 windows each, GV
// with two leaves per stream. Every tree asks whether the centre phone is
// "a" (yes: PDF 1, no: PDF 2), and the PDFs' values count up so that a
// misplaced float shows.

#ifndef TOOLS_HTS_VOICE_CONVERT_SYNTHETIC_HTSVOICE_H_
#define TOOLS_HTS_VOICE_CONVERT_SYNTHETIC_HTSVOICE_H_

#include <string>

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

constexpr int kSyntheticStates = 5;
constexpr int kSyntheticMcpLength = 3;

// `gv` false writes USE_GV 0 and no GV sections.
std::string SyntheticHtsVoice(bool gv = true);

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HTS_VOICE_CONVERT_SYNTHETIC_HTSVOICE_H_
