// Cuts log text to its last lines, at once and in two pieces as the stash
// reads it, and checks both against a plain split into lines. The first
// byte picks the line count, the second where the text is cut in two.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "tools/linkprobe_report/net_log_stash.h"

namespace {

std::vector<std::string> MakeSeeds() {
  return {std::string("\x03\x05one\ntwo\nthree\nfour\n"),
          std::string("\x01\x00no newline at the end"),
          std::string("\x02\x02\n\n\n\n"), std::string("\x00\x00")};
}

std::string LastLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  std::string tail;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
    tail += lines[i];
  }
  return tail;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv, MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t count = data[0] % 16 + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = text.empty() ? 0 : data[1] % (text.size() + 1);
  const std::string expected = LastLines(text, count);

  std::string whole = text;
  linkprobe::KeepLastLines(&whole, count);
  std::string pieces = text.substr(0, cut);
  linkprobe::KeepLastLines(&pieces, count);
  pieces += text.substr(cut);
  linkprobe::KeepLastLines(&pieces, count);
  if (whole != expected || pieces != expected) abort();
  return 0;
}
