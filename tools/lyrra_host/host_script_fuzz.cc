// Scripts are files: any bytes must parse or be refused without a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "tools/lyrra_host/host_script.h"

namespace {

std::vector<std::string> MakeSeeds() {
  return {"# comment\nstartService\n#wait idle 500\nspeak:1:1:1:2:a\\:b:a\\:b\n"
          "#sleep 5\n#drain\n#quit\n",
          "\n\n#wait end:2\n\\#x"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv, MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<lyrra_host::ScriptStep> steps;
  std::string error;
  if (lyrra_host::ParseScript(script, &steps, &error)) {
    // One step at most per line.
    if (steps.size() > script.size() + 1) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
