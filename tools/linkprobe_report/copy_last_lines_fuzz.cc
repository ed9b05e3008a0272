// Copies the last lines of up to three logs, read from anonymous files, and
// checks the copy against a plain split of their text into lines. The
// first byte picks the line count and whether the last log claims a byte
// more than it holds (the copy must then fail); the next two where the
// text is cut into logs.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "tools/linkprobe_report/net_log_stash.h"

namespace {

std::vector<std::string> MakeSeeds() {
  return {std::string("\x03\x05\x09one\ntwo\nthree\nfour\n"),
          std::string("\x01\x00\x00no newline at the end"),
          std::string("\x02\x02\x03\n\n\n\n"), std::string("\x00\x00\x00"),
          std::string("\x81\x01\x02a\nb\nc")};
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
  for (size_t i = lines.size() > count ? lines.size() - count : 0;
       i < lines.size(); ++i) {
    tail += lines[i];
  }
  return tail;
}

// An anonymous file emptied for each input.
int EmptyFile() {
  static std::vector<int>* files = new std::vector<int>;
  static size_t used = 0;
  if (used == files->size()) {
    const int fd = memfd_create("fuzz", MFD_CLOEXEC);
    if (fd < 0) abort();
    files->push_back(fd);
  }
  const int fd = (*files)[used];
  used = (used + 1) % 4;
  // The copy writes at the file's offset.
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) abort();
  return fd;
}

void WriteAt(int fd, const std::string& text) {
  if (pwrite(fd, text.data(), text.size(), 0) !=
      static_cast<ssize_t>(text.size())) {
    abort();
  }
}

std::string Contents(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  std::string text(size, '\0');
  if (pread(fd, &text[0], size, 0) != size) abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv, MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t count = data[0] % 16 + 1;
  const bool overstated = (data[0] & 0x80) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  size_t cuts[2] = {data[1] % (text.size() + 1), data[2] % (text.size() + 1)};
  std::sort(cuts, cuts + 2);

  std::vector<linkprobe::LogFile> logs;
  size_t from = 0;
  for (size_t to : {cuts[0], cuts[1], text.size()}) {
    const int fd = EmptyFile();
    WriteAt(fd, text.substr(from, to - from));
    logs.push_back({fd, static_cast<off_t>(to - from)});
    from = to;
  }
  if (overstated) ++logs.back().size;
  const int out = EmptyFile();
  const bool copied = linkprobe::CopyLastLines(logs, count, out);
  if (overstated) {
    // Read from the end, the missing byte is met first.
    if (copied) abort();
  } else if (!copied || Contents(out) != LastLines(text, count)) {
    abort();
  }
  return 0;
}
