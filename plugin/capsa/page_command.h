// Page messages: a command word and its arguments joined by ':', a
// backslash taking the character after it literally.

#ifndef PLUGIN_CAPSA_PAGE_COMMAND_H_
#define PLUGIN_CAPSA_PAGE_COMMAND_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech_lyrra_vitrel_capsa {

struct PageCommand {
  std::string command;
  std::vector<std::string> arguments;
};

// Splits `message` at every ':' that no backslash escapes. "\:" gives ':'
// and "\\" gives '\'; a backslash that ends the message stays itself. Empty
// tokens before the command word are skipped; after it they are arguments,
// so "speak:a:" has the arguments "a" and "".
PageCommand ParsePageMessage(const std::string& message);

// The leading decimal number of `text` as the C library reads it (leading
// blanks and a sign allowed); 0 when there is none. The integer saturates
// to the int32 range.
int32_t ParseLeadingInt(const std::string& text);
double ParseLeadingDouble(const std::string& text);

}  // namespace speech_lyrra_vitrel_capsa

#endif  // PLUGIN_CAPSA_PAGE_COMMAND_H_
