// Page messages come from the page: any bytes must parse without a crash,
// and the pieces must account for every byte of the message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "plugin/capsa/page_command.h"

namespace {

std::vector<std::string> MakeSeeds() {
  return {"startService:4096", "speak:1:1:1:7:a\\:b c\\\\:a\\:b c\\\\",
          "addDataFile:https\\://x/y:/d/f:0123456789abcdef0123456789abcdef:10",
          "::status:", "speak:1:1:1:2:t\\"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv, MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  const speech_lyrra_vitrel_capsa::PageCommand parsed =
      speech_lyrra_vitrel_capsa::ParsePageMessage(message);
  size_t pieces = parsed.command.size();
  for (const std::string& argument : parsed.arguments) {
    pieces += argument.size();
    speech_lyrra_vitrel_capsa::ParseLeadingInt(argument);
    speech_lyrra_vitrel_capsa::ParseLeadingDouble(argument);
  }
  if (pieces > message.size()) std::abort();
  return 0;
}
