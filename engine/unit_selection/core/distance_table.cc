/*
 * Stores a triangular table of pair distances and moves it between the text voice file and a byte
 * matrix. Read checks the header and size before Init allocates, then fills the rows in order.
 * ReadDistanceTables quantises each table it reads, so its floats already match what a byte can
 * hold. FromDistanceTable packs a table into a ScaledDistanceMatrix.
 */
#include "engine/unit_selection/core/distance_table.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/voice_file_tokens.h"

namespace speech {
namespace lyrra {
namespace {

// The smallest text of one value: a character and its separator.
constexpr int64_t kMinValueBytes = 2;

// Counts the pairs of distinct items: 4 items give 6. The 64-bit type keeps a count near the int32
// limit from overflowing.
uint64_t PairCount(uint64_t n) { return n < 2 ? 0 : n * (n - 1) / 2; }

// The scale a matrix works at: 0 stands for 1.
float MatrixScale(float scale) { return scale == 0.0f ? 1.0f : scale; }

}  // namespace

void DistanceTable::Init(uint32_t n, const std::string& name) {
  if (n == 0) return;
  // Row i gets n-1-i slots; for n = 4 the rows hold 3, 2, 1 and 0 values, 6 in all.
  rows_.assign(n, {});
  for (uint32_t i = 0; i + 1 < n; ++i) rows_[i].assign(n - 1 - i, 0.0f);
  n_ = n;
  name_ = name;
}

bool DistanceTable::Set(uint32_t i, uint32_t j, float d) {
  if (i >= j || j >= n_) return false;
  // The distance goes to slot j-i-1 of row i, so (1, 3) lands in rows_[1][1].
  rows_[i][j - i - 1] = d;
  return true;
}

float DistanceTable::Get(uint32_t i, uint32_t j) const {
  // Ordering the pair lets one stored value serve both (i, j) and (j, i).
  const uint32_t a = std::min(i, j);
  const uint32_t b = std::max(i, j);
  if (a == b || b >= n_) return 0.0f;
  return rows_[a][b - a - 1];
}

bool DistanceTable::Read(FileResource* file) {
  if (!ExpectToken("<TABLE>", file)) return false;
  const std::string name = ReadToken(file);
  const std::string count_text = ReadToken(file);
  const int32_t count = IsInt(count_text) ? StringToInt(count_text) : -1;
  // These are the bytes still unread. Each value needs at least two, so a count whose pairs cannot
  // fit is refused before anything is allocated. For n = 1000, the 499500 pairs need at least
  // 999000 bytes left.
  const int64_t left = file->Size() - file->Tell();
  if (count < 0 ||
      PairCount(count) > static_cast<uint64_t>(left / kMinValueBytes)) {
    LYRRA_LOG_ERROR(
        "Distance table '%s' of '%s' items does not fit in %lld "
        "bytes",
        name.c_str(), count_text.c_str(), static_cast<long long>(left));
    return false;
  }
  Init(count, name);
  for (uint32_t i = 0; i + 1 < n_; ++i) {
    for (float& value : rows_[i]) {
      const std::string token = ReadToken(file);
      // An empty token marks the end of the input, which here means the rows ended early.
      if (token.empty()) {
        LYRRA_LOG_ERROR("Distance table '%s' ends in row %u", name.c_str(), i);
        return false;
      }
      value = StringToFloat(token);
    }
  }
  ReadToken(file);  // "<END_TABLE>"
  return true;
}

void DistanceTable::Write(FileResource* file) const {
  file->Printf("   <TABLE> %s %d\n", name_.c_str(), static_cast<int>(n_));
  for (uint32_t i = 0; i + 1 < n_; ++i) {
    // "%5.2f " keeps two decimals, so a written table is rounded.
    for (float value : rows_[i]) file->Printf("%5.2f ", value);
    file->Printf("\n");
  }
  file->Printf("   <END_TABLE>\n");
}

void DistanceTable::Quantize(float scale) {
  ScaledDistanceMatrix quantiser;
  quantiser.set_scale(MatrixScale(scale));
  for (std::vector<float>& row : rows_) {
    // Each distance becomes the float its byte stands for, so later reads of the table see the
    // values a compact voice would hold.
    for (float& value : row) value = quantiser.QuantizedValue(value);
  }
}

std::unique_ptr<DistanceTableMap> ReadDistanceTables(FileResource* file,
                                                     uint32_t count) {
  auto tables = std::make_unique<DistanceTableMap>();
  for (uint32_t t = 0; t < count; ++t) {
    auto table = std::make_unique<DistanceTable>();
    // A refused block leaves the rest of the section unreadable.
    if (!table->Read(file)) return nullptr;
    // Quantised at kDistanceTableScale, so each distance keeps only what a byte at that scale can
    // show.
    table->Quantize(kDistanceTableScale);
    const std::string name = table->GetName();
    (*tables)[name] = std::move(table);
  }
  return tables;
}

void WriteDistanceTables(FileResource* file, const DistanceTableMap& tables) {
  // The count written is the map's size. Tables replaced by a same-named one when reading are
  // therefore not counted.
  file->Printf("<DISTANCE_TABLES> %d\n", static_cast<int>(tables.size()));
  for (const auto& entry : tables) entry.second->Write(file);
  file->Printf("<END_DISTANCE_TABLES>\n");
}

std::unique_ptr<ScaledDistanceMatrix> FromDistanceTable(
    const DistanceTable& table, float scale) {
  auto matrix = std::make_unique<ScaledDistanceMatrix>();
  matrix->set_scale(MatrixScale(scale));
  matrix->Allocate(table.size());
  uint8_t* bytes = matrix->mutable_bytes();
  // Only pairs with i < j are filled, at their PairIndex positions; the diagonal is left as
  // Allocate made it.
  for (uint32_t i = 0; i < table.size(); ++i) {
    for (uint32_t j = i + 1; j < table.size(); ++j) {
      bytes[matrix->PairIndex(i, j)] = matrix->Quantize(table.Get(i, j));
    }
  }
  return matrix;
}

}  // namespace lyrra
}  // namespace speech
