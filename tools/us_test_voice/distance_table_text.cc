/*
 * Renders the codebook's pairwise Euclidean distances as the upper triangle of one text table,
 * wrapped in the section's opening and closing tags.
 */
#include "tools/us_test_voice/distance_table_text.h"

#include <cmath>
#include <cstdio>

namespace speech {
namespace lyrra {
namespace us_test_voice {

std::string DistanceTablesText(const std::vector<MfccFrame>& codebook) {
  const int n = static_cast<int>(codebook.size());
  std::string text =
      "<DISTANCE_TABLES> 1\n   <TABLE> all " + std::to_string(n) + "\n";
  // With n entries there are n - 1 rows, and row i holds n - 1 - i values; for n of 0 or 1 no rows
  // are written, but the tags still are.
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      double sum = 0;
      for (int k = 0; k < kMfccOrder; ++k) {
        const double d = codebook[i][k] - codebook[j][k];
        sum += d * d;
      }
      char value[32];
      std::snprintf(value, sizeof(value), "%5.2f ", std::sqrt(sum));
      text += value;
    }
    text += "\n";
  }
  return text + "   <END_TABLE>\n<END_DISTANCE_TABLES>\n";
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
