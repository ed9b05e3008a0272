// Request text for debug lines. Warnings and errors name a token's or
// word's kind and its position in its stream instead, so that what a page
// says stays out of the ordinary logs.
//
//   LYRRA_LOG_ERROR("Failed to convert phone number of token %d.", position);
//   LYRRA_LOG_DEBUG("Failed to convert phone number '%s'.",
//                   LogText(number).c_str());

#ifndef ENGINE_COMMON_CORE_LOG_TEXT_H_
#define ENGINE_COMMON_CORE_LOG_TEXT_H_

#include <string>

namespace speech {
namespace lyrra {

// The first 256 bytes of `text`, printable ASCII as it is and every other
// byte and '\\' as \xNN, so that a line cannot be broken or forged.
std::string LogText(const std::string& text);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_LOG_TEXT_H_
