// The files that go with a converted voice: the engine's synthesis
// options set as the peer engine synthesises (GV of five steps of full
// weight, no postfilter, the edge pauses from the duration model), and the
// data file and lexicon of a voice spoken from label files.

#ifndef TOOLS_HTS_VOICE_CONVERT_VOICE_PARAMS_H_
#define TOOLS_HTS_VOICE_CONVERT_VOICE_PARAMS_H_

#include <string>

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

std::string EngineParams();
std::string DataParams();
std::string LexiconText();
// The project naming the parameter files and `voice_file`.
std::string ProjectText(const std::string& voice_file);

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HTS_VOICE_CONVERT_VOICE_PARAMS_H_
