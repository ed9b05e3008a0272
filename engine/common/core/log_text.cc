/*
 * Renders at most 256 bytes of request text for logs, keeping printable ASCII and writing every
 * other byte, and '\\', as \xNN.
 */
#include "engine/common/core/log_text.h"

#include <cstddef>
#include <cstdio>

namespace speech {
namespace lyrra {

std::string LogText(const std::string& text) {
  constexpr size_t kShown = 256;
  std::string shown;
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Escaping the backslash itself keeps a literal "\x41" in the text distinct from an escaped
    // byte.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      // Eight bytes hold "\xNN" and its terminator.
      char escaped[8];
      snprintf(escaped, sizeof(escaped), "\\x%02x", c);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace lyrra
}  // namespace speech
