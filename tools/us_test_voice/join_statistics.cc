/*
 * Measures the F0 jump and the MFCC jump at every unit that directly follows another in its
 * recording, gathers the jumps per pair of unit names and over all joins, and reduces each group
 * to a mean and a variance. MeasureJoin yields one join's jumps, and ComputeJoinStatistics groups
 * and summarises them. JoinStatsText and JoinStatsBinary render the resulting list in two formats.
 * The helpers in the unnamed namespace hold the statistics arithmetic and the little-endian byte
 * packing.
 */
#include "tools/us_test_voice/join_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "tools/us_test_voice/mfcc_codebook.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

struct Jumps {
  std::vector<double> df0;
  std::vector<double> dmfc;
};

// One pass of sums and sums of squares, with n - 1 as divisor: the values 1 and 3 give sum 4 and
// squares 10, so (10 - 16/2) / 1 = 2 and the variance is 2. The max with 0 keeps rounding from
// putting a negative under the root, and the deviation is rounded to float before it is squared.
void MeanAndVariance(const std::vector<double>& values, float* mean,
                     float* variance) {
  const double n = static_cast<double>(values.size());
  double sum = 0, squares = 0;
  for (double value : values) {
    sum += value;
    squares += value * value;
  }
  *mean = n == 0 ? 0.0f : static_cast<float>(sum / n);
  const double deviation =
      n < 2 ? 0.0 : std::sqrt(std::max(0.0, (squares - sum * sum / n) /
                                                 (n - 1)));
  const float rounded = static_cast<float>(deviation);
  *variance = rounded * rounded;
}

JoinStatistic Summarise(const std::string& key, const Jumps& jumps) {
  JoinStatistic statistic{key, 0, 0, 0, 0};
  MeanAndVariance(jumps.df0, &statistic.df0_mean, &statistic.df0_variance);
  MeanAndVariance(jumps.dmfc, &statistic.dmfc_mean, &statistic.dmfc_variance);
  return statistic;
}

std::string Line(const char* format, const std::string& key, float a,
                 float b) {
  char line[256];
  std::snprintf(line, sizeof(line), format, key.c_str(), a, b);
  return line;
}

// Least significant byte first, whatever the host's byte order.
void AppendWord(uint32_t word, std::string* bytes) {
  for (int i = 0; i < 4; ++i) {
    bytes->push_back(static_cast<char>(word >> (8 * i)));
  }
}

// The float's bit pattern is written as a word, not converted.
void AppendFloat(float value, std::string* bytes) {
  uint32_t word;
  std::memcpy(&word, &value, sizeof(word));
  AppendWord(word, bytes);
}

}  // namespace

JoinJump MeasureJoin(const Recording& recording, const Unit& unit) {
  JoinJump jump{0.0f, 0.0f};
  // pitch_marks[0] is the first mark counted from the one before it.
  const int join = unit.wave_start + unit.pitch_marks[0];
  if (unit.pitch_marks.size() >= 2 && unit.voicing[0] && unit.voicing[1]) {
    const double before = unit.pitch_marks[0];
    // The period after the join is pitch_marks[1] - pitch_marks[0] and the one before it is
    // pitch_marks[0]. At 16000 Hz, periods of 128 before and 120 after give 16000/120 - 16000/128
    // ≈ 133.33 - 125 = 8.33 Hz.
    const double after = unit.pitch_marks[1] - unit.pitch_marks[0];
    jump.df0 = static_cast<float>(recording.sample_rate / after -
                                  recording.sample_rate / before);
  }
  // A hundredth of the sample rate is 10 ms, which is 160 samples at 16 kHz.
  const int offset = recording.sample_rate / 100;
  const MfccFrame left = MfccAt(recording, join - offset);
  const MfccFrame right = MfccAt(recording, join + offset);
  double sum = 0;
  for (int k = 0; k < kMfccOrder; ++k) {
    const double d = right[k] - left[k];
    sum += d * d;
  }
  jump.dmfc = static_cast<float>(std::sqrt(sum));
  return jump;
}

std::vector<JoinStatistic> ComputeJoinStatistics(
    const std::vector<Recording>& recordings, const std::vector<Unit>& units) {
  std::vector<std::string> order;
  std::map<std::string, Jumps> pairs;
  Jumps all;
  for (const Unit& unit : units) {
    // A unit with a negative previous index starts no natural join and is skipped.
    if (unit.previous < 0) continue;
    const std::string key = units[unit.previous].name + "_" + unit.name;
    // A key is recorded only the first time it is seen, so the output follows first-join order
    // rather than the map's sorted order.
    if (pairs.count(key) == 0) order.push_back(key);
    const JoinJump jump = MeasureJoin(recordings[unit.filename_id], unit);
    // Each jump is added both to its pair's lists and to the overall lists.
    for (Jumps* jumps : {&pairs[key], &all}) {
      jumps->df0.push_back(jump.df0);
      jumps->dmfc.push_back(jump.dmfc);
    }
  }
  std::vector<JoinStatistic> statistics;
  for (const std::string& key : order) {
    statistics.push_back(Summarise(key, pairs[key]));
  }
  statistics.push_back(Summarise("all", all));
  return statistics;
}

std::vector<JoinStatistic> MakeJoinStatistics() {
  const std::vector<Recording> recordings = MakeRecordings(16000);
  return ComputeJoinStatistics(recordings, MakeUnits(recordings));
}

std::string JoinStatsText(const std::vector<JoinStatistic>& statistics) {
  std::string text = "<JOIN_STATS> " + std::to_string(statistics.size()) +
                     "\n<DF0_PDF_MAP>\n";
  for (const JoinStatistic& s : statistics) {
    text += Line("%s %5.2f %5.2f\n", s.key, s.df0_mean, s.df0_variance);
  }
  text += "<END_DF0_PDF_MAP>\n<DMFC_PDF_MAP>\n";
  for (const JoinStatistic& s : statistics) {
    text += Line("%s %5.2f %5.2f\n", s.key, s.dmfc_mean, s.dmfc_variance);
  }
  return text + "<END_DMFC_PDF_MAP>\n<END_JOIN_STATS>\n";
}

std::string JoinStatsBinary(const std::vector<JoinStatistic>& statistics) {
  // Unlike the text form, the count follows the first tag as a 4-byte word rather than as digits.
  std::string bytes = "<JOIN_STATS>\n";
  AppendWord(static_cast<uint32_t>(statistics.size()), &bytes);
  bytes += "<DF0_PDF_MAP>\n";
  for (const JoinStatistic& s : statistics) {
    bytes += s.key + " ";
    AppendFloat(s.df0_mean, &bytes);
    AppendFloat(s.df0_variance, &bytes);
  }
  bytes += "<END_DF0_PDF_MAP>\n<DMFC_PDF_MAP>\n";
  for (const JoinStatistic& s : statistics) {
    bytes += s.key + " ";
    AppendFloat(s.dmfc_mean, &bytes);
    AppendFloat(s.dmfc_variance, &bytes);
  }
  return bytes + "<END_DMFC_PDF_MAP>\n<END_JOIN_STATS>\n";
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
