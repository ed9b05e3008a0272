// Writes the unit-selection test voice's audio files:
//
//   make_us_test_voice OUT_DIR
//
// OUT_DIR receives the composite audio files of TestCafFiles() and the
// collection resource index recordings.idx, and the distance-table section
// over the MFCC codebook, distance_tables.txt; the join statistics of its
// units, join_stats.txt and join_stats.bin; and the voice's parameters,
// voice_params.txt.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/us_test_voice/distance_table_text.h"
#include "tools/us_test_voice/join_statistics.h"
#include "tools/us_test_voice/mfcc_codebook.h"
#include "tools/us_test_voice/test_voice_files.h"
#include "tools/us_test_voice/voice_params.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "Cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace speech::lyrra::us_test_voice;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  bool ok = Write(directory + "/" + kIndexFileName, MakeTestIndex().Render());
  for (const TestCafKind& kind : TestCafFiles()) {
    ok = ok &&
         Write(directory + "/" + kind.file_name, MakeTestCaf(kind).Render());
  }
  ok = ok && Write(directory + "/" + kDistanceTablesFileName,
                   DistanceTablesText(MakeMfccCodebook()));
  const std::vector<JoinStatistic> join_statistics = MakeJoinStatistics();
  ok = ok && Write(directory + "/" + kJoinStatsTextFileName,
                   JoinStatsText(join_statistics));
  ok = ok && Write(directory + "/" + kJoinStatsBinaryFileName,
                   JoinStatsBinary(join_statistics));
  ok = ok && Write(directory + "/" + kVoiceParamsFileName, VoiceParamsText());
  return ok ? 0 : 1;
}
