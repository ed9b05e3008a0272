// Reads a distance-table section as a voice file holds it, then every pair
// of every table (and past them) and each table's byte matrix.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/voice_file_tokens.h"
#include "engine/unit_selection/core/distance_table.h"
#include "tools/us_test_voice/distance_table_text.h"
#include "tools/us_test_voice/mfcc_codebook.h"

namespace speech {
namespace lyrra {
namespace {

// Seeds are the section text for the whole codebook and for its first three frames, each passed
// through ForBothResourceKinds.
std::vector<std::string> MakeDistanceTableSeeds() {
  const std::vector<us_test_voice::MfccFrame> codebook =
      us_test_voice::MakeMfccCodebook();
  const std::vector<us_test_voice::MfccFrame> three(codebook.begin(),
                                                    codebook.begin() + 3);
  return ForBothResourceKinds({us_test_voice::DistanceTablesText(codebook),
                               us_test_voice::DistanceTablesText(three)});
}

// Takes what an input read, so that the reads are kept.
volatile float distance_tables_sum;

}  // namespace
}  // namespace lyrra
}  // namespace speech

// Hands the seed maker to the shared fuzz-target setup.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(
      *argc, *argv, speech::lyrra::MakeDistanceTableSeeds);
}

// An input is used only when it starts with the section token and a non-negative count, as a voice
// file holds it; anything else returns early. Every table is queried at i and j up to n inclusive,
// so the row and column just past the table are read too. Every above-diagonal pair index of the
// byte matrix must fall below byte_count, and abort makes the fuzzer report any index that does
// not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  if (!ExpectToken("<DISTANCE_TABLES>", file.get())) return 0;
  // Negative counts are dropped before they reach ReadDistanceTables.
  const int32_t count = StringToInt(ReadToken(file.get()));
  if (count < 0) return 0;
  std::unique_ptr<DistanceTableMap> tables =
      ReadDistanceTables(file.get(), count);
  if (tables == nullptr) return 0;
  float sum = 0;
  for (const auto& entry : *tables) {
    const DistanceTable& table = *entry.second;
    const uint32_t n = table.size();
    for (uint32_t i = 0; i <= n; ++i) {
      for (uint32_t j = 0; j <= n; ++j) sum += table.Get(i, j);
    }
    // The matrix is built at the scale the engine uses, so the index check covers the same sizes
    // it would see.
    std::unique_ptr<ScaledDistanceMatrix> matrix =
        FromDistanceTable(table, kDistanceTableScale);
    for (uint32_t i = 0; i < n; ++i) {
      for (uint32_t j = i + 1; j < n; ++j) {
        const uint32_t index = matrix->PairIndex(i, j);
        if (index >= matrix->byte_count()) abort();
        sum += matrix->bytes()[index];
      }
    }
  }
  distance_tables_sum = sum;
  return 0;
}
