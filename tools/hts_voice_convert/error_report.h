// How the converter's readers and writers report a refusal: the message
// goes to the caller's error text, the call answers false.

#ifndef TOOLS_HTS_VOICE_CONVERT_ERROR_REPORT_H_
#define TOOLS_HTS_VOICE_CONVERT_ERROR_REPORT_H_

#include <string>

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

inline bool Fail(const std::string& message, std::string* error) {
  *error = message;
  return false;
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HTS_VOICE_CONVERT_ERROR_REPORT_H_
