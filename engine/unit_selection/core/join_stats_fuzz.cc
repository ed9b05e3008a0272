// Reads a join-statistics section with the text reader, and the same bytes
// with the binary one, then looks up "all", a stored pair and a missing
// pair in both maps.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/voice_file_tokens.h"
#include "engine/unit_selection/core/join_stats.h"
#include "tools/us_test_voice/join_statistics.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<std::string> MakeJoinStatsSeeds() {
  const std::vector<us_test_voice::JoinStatistic> statistics =
      us_test_voice::MakeJoinStatistics();
  const std::vector<us_test_voice::JoinStatistic> two(statistics.end() - 2,
                                                      statistics.end());
  return ForBothResourceKinds({us_test_voice::JoinStatsText(statistics),
                               us_test_voice::JoinStatsBinary(statistics),
                               us_test_voice::JoinStatsText(two),
                               us_test_voice::JoinStatsBinary(two)});
}

// Takes what an input read, so that the lookups are kept.
volatile float join_stats_sum;

float Lookups(const JoinStats& stats) {
  std::vector<std::string> keys = {"all", "a-t_t-a"};
  if (!stats.df0_pdf_map().empty()) {
    keys.push_back(stats.df0_pdf_map().begin()->first);
  }
  float sum = 0;
  for (const std::string& key : keys) {
    if (const JoinPdf* pdf = stats.GetDf0Pdf(key)) sum += pdf->mean;
    if (const JoinPdf* pdf = stats.GetDmfcPdf(key)) sum += pdf->variance;
  }
  return sum;
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(
      *argc, *argv, speech::lyrra::MakeJoinStatsSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  float sum = 0;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  if (ExpectToken("<JOIN_STATS>", file.get())) {
    JoinStats text;
    const std::string count = ReadToken(file.get());
    LoadJoinStats(&text, file.get(), StringToInt(count));
    sum += Lookups(text);
  }
  file = ResourceForFuzzInput(data, size);
  JoinStats binary;
  LoadJoinStatsBinary(&binary, file.get());
  sum += Lookups(binary);
  join_stats_sum = sum;
  return 0;
}
