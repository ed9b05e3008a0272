// Reads float-rows files and every value of the rows read.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/unit_selection/core/float_rows_file.h"

namespace speech {
namespace lyrra {
namespace {

typedef std::vector<std::vector<float>> FloatRows;

// A new temporary file's path, or "" when none could be made.
std::string NewTempPath() {
  char path[] = "/tmp/float_rows_fuzz_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  close(fd);
  return path;
}

// Reads the whole file one byte at a time, giving "" when it cannot be opened.
std::string BytesOfFile(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    bytes.push_back(static_cast<char>(c));
  }
  std::fclose(file);
  return bytes;
}

// Seeds come from WriteFloatRows itself so they follow its layout. abort stops setup when a seed
// cannot be made.
std::string WrittenRows(const FloatRows& rows) {
  const std::string path = NewTempPath();
  if (path.empty() || !WriteFloatRows(path.c_str(), rows)) abort();
  const std::string bytes = BytesOfFile(path);
  unlink(path.c_str());
  return bytes;
}

// The seeds are no rows, two rows of 3, and rows of lengths 1 and 2. The last is written with a
// header length of 1, so its three values read back as {1} and {2}.
std::vector<std::string> MakeFloatRowsSeeds() {
  return {WrittenRows({}), WrittenRows({{1.5f, -2.0f, 3.0f}, {4, 5, 6}}),
          WrittenRows({{1.0f}, {2, 3}})};
}

// Takes what an input read, so that the reads are kept.
volatile float float_rows_sum;

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeFloatRowsSeeds);
}

// ReadFloatRows takes a path, so the input is first written to a temporary file. Its result is
// ignored because the rows read before a failure are kept and are checked as well. Every row must
// have the first row's length, or abort reports the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  const std::string path = NewTempPath();
  if (path.empty()) return 0;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  FloatRows rows;
  ReadFloatRows(path.c_str(), &rows);
  // The file is removed before the checks so an abort leaves no temporary file behind.
  unlink(path.c_str());
  float sum = 0;
  for (const std::vector<float>& row : rows) {
    if (row.size() != rows[0].size()) abort();
    for (float value : row) sum += value;
  }
  float_rows_sum = sum;
  return 0;
}
