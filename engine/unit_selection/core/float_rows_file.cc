#include "engine/unit_selection/core/float_rows_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// Closes the file when the reader or writer returns.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePointer;

// The bytes from the position to the end; the position stays.
int64_t BytesLeft(FILE* file) {
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return end < position ? 0 : end - position;
}

}  // namespace

bool WriteFloatRows(const char* path,
                    const std::vector<std::vector<float>>& rows) {
  FilePointer file(std::fopen(path, "wb"));
  if (file == nullptr) {
    LYRRA_LOG_ERROR("Cannot write float rows to %s", path);
    return false;
  }
  const uint32_t counts[2] = {
      static_cast<uint32_t>(rows.size()),
      rows.empty() ? 0u : static_cast<uint32_t>(rows[0].size())};
  bool ok = std::fwrite(counts, sizeof(uint32_t), 2, file.get()) == 2;
  for (const std::vector<float>& row : rows) {
    ok = ok && std::fwrite(row.data(), sizeof(float), row.size(), file.get()) ==
                   row.size();
  }
  if (!ok) LYRRA_LOG_ERROR("Cannot write float rows to %s", path);
  return ok;
}

bool ReadFloatRows(const char* path, std::vector<std::vector<float>>* rows) {
  rows->clear();
  FilePointer file(std::fopen(path, "rb"));
  if (file == nullptr) {
    LYRRA_LOG_ERROR("Cannot open float rows file %s", path);
    return false;
  }
  uint32_t counts[2];
  if (std::fread(counts, sizeof(uint32_t), 2, file.get()) != 2) {
    LYRRA_LOG_ERROR("Float rows file %s has no counts", path);
    return false;
  }
  const uint32_t row_count = counts[0];
  const uint32_t row_length = counts[1];
  // Rows of nothing leave the count unbounded by the file's size.
  if (row_count > 0 && row_length == 0) {
    LYRRA_LOG_ERROR("Float rows file %s has %u rows of no values", path,
                    row_count);
    return false;
  }
  // Rows are added as they are read, so that the file bounds what the
  // counts make the reader allocate.
  const bool row_fits = int64_t{row_length} * 4 <= BytesLeft(file.get());
  std::vector<float> row(row_fits ? row_length : 0);
  for (uint32_t r = 0; r < row_count; ++r) {
    if (!row_fits || std::fread(row.data(), sizeof(float), row_length,
                                file.get()) != row_length) {
      LYRRA_LOG_ERROR("Float rows file %s ends in row %u", path, r);
      return false;
    }
    rows->push_back(row);
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
