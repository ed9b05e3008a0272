/*
 * Splits page messages into a command and its arguments in one pass, and reads numbers with the C
 * library's lenient conversions.
 */
#include "plugin/capsa/page_command.h"

#include <climits>
#include <cstdlib>

namespace speech_lyrra_vitrel_capsa {

PageCommand ParsePageMessage(const std::string& message) {
  PageCommand parsed;
  std::string token;
  const size_t length = message.size();
  size_t i = 0;
  // The bound includes length so the last token is flushed; a backslash escapes only when a
  // character follows it, so a trailing one stays.
  while (i <= length) {
    if (i + 1 < length && message[i] == '\\') {
      token.push_back(message[i + 1]);
      i += 2;
    } else if (i == length || message[i] == ':') {
      // While the command is still empty, each empty token takes its place, which skips leading
      // colons.
      if (parsed.command.empty()) {
        parsed.command = token;
      } else {
        parsed.arguments.push_back(token);
      }
      token.clear();
      ++i;
    } else {
      token.push_back(message[i]);
      ++i;
    }
  }
  return parsed;
}

int32_t ParseLeadingInt(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // Saturates: "99999999999" gives INT_MAX.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(value);
}

double ParseLeadingDouble(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace speech_lyrra_vitrel_capsa
