/*
 * Holds two maps of join pdfs, a mean and a variance keyed by string, one for df0 and one for
 * dmfc. Lookups fall back to the "all" entry. Both maps are saved and loaded as a text section or
 * as a binary section, df0 first, each between its marker tokens, and both forms carry a single
 * count: the size of the df0 map, which the loaders apply to each map. The text loader expects its
 * caller to have read "<JOIN_STATS>" and the count and leaves "<END_JOIN_STATS>" to it, while the
 * binary loader reads all three itself. Each loader checks its count against the bytes left before
 * reading any entry.
 */
#include "engine/unit_selection/core/join_stats.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/voice_file_tokens.h"

namespace speech {
namespace lyrra {
namespace {

// The smallest entries of both maps: three one-character tokens with their
// separators in text, a one-character key, its blank and two floats in
// binary.
constexpr int64_t kMinTextEntryPairBytes = 2 * 6;
// The factor 2 is there because one count stands for an entry in each map. A binary count
// therefore needs 20 bytes, so with 200 bytes left at most 10 entries pass.
constexpr int64_t kMinBinaryEntryPairBytes = 2 * 10;

// Tries the exact key, then "all", and gives null when neither exists. The pointer points into the
// map.
const JoinPdf* FindPdf(const JoinStats::PdfMap& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) it = map.find("all");
  return it == map.end() ? nullptr : &it->second;
}

// False, with an error, when `count` entries a map cannot fit in what is
// left of `file`.
bool CountFits(FileResource* file, int64_t count, int64_t min_pair_bytes) {
  // Negative counts fail. Dividing the bytes left, instead of multiplying the count, keeps huge
  // counts from overflowing. For example, 25 bytes left with the text minimum of 12 allows at most
  // 2 entries.
  const int64_t left = file->Size() - file->Tell();
  if (count >= 0 && count <= left / min_pair_bytes) return true;
  LYRRA_LOG_ERROR("Join statistics of %lld entries do not fit in %lld bytes",
                  static_cast<long long>(count), static_cast<long long>(left));
  return false;
}

void LogEndInside(const char* map_name) {
  LYRRA_LOG_ERROR("Join statistics end inside %s", map_name);
}

// Lets one reader fill either map through the matching setter.
typedef void (JoinStats::*PdfSetter)(const std::string&, const JoinPdf&);

// Reads `count` text entries, storing each with `set`; false at the end of
// the file.
bool ReadTextEntries(FileResource* file, int64_t count, const char* map_name,
                     PdfSetter set, JoinStats* stats) {
  // An empty variance token marks the end of the file, since it is the last of the three read. A
  // repeated key overwrites the earlier entry.
  for (int64_t i = 0; i < count; ++i) {
    const std::string key = ReadToken(file);
    const std::string mean = ReadToken(file);
    const std::string variance = ReadToken(file);
    if (variance.empty()) {
      LogEndInside(map_name);
      return false;
    }
    (stats->*set)(key, {StringToFloat(mean), StringToFloat(variance)});
  }
  return true;
}

bool ReadBinaryEntries(FileResource* file, int64_t count,
                       const char* map_name, PdfSetter set,
                       JoinStats* stats) {
  for (int64_t i = 0; i < count; ++i) {
    const std::string key = ReadToken(file);
    float values[2];
    // An empty key means the file ended; the two floats are then read as 32-bit values right after
    // the key's blank.
    if (key.empty() || ReadValues32(file, values, 2, false) != 2) {
      LogEndInside(map_name);
      return false;
    }
    (stats->*set)(key, {values[0], values[1]});
  }
  return true;
}

void WriteTextEntries(const JoinStats::PdfMap& map, FileResource* file) {
  // "%5.2f" rounds to two decimals, so a text round trip loses finer values.
  for (const auto& entry : map) {
    file->Printf("%s %5.2f %5.2f\n", entry.first.c_str(), entry.second.mean,
                 entry.second.variance);
  }
}

void WriteBinaryEntries(const JoinStats::PdfMap& map, FileResource* file) {
  for (const auto& entry : map) {
    file->Printf("%s ", entry.first.c_str());
    // The floats follow the key and its blank as raw 4-byte values, matching what
    // ReadBinaryEntries reads.
    file->Write(&entry.second.mean, 4, 1);
    file->Write(&entry.second.variance, 4, 1);
  }
}

}  // namespace

const JoinPdf* JoinStats::GetDf0Pdf(const std::string& key) const {
  return FindPdf(df0_pdf_map_, key);
}

const JoinPdf* JoinStats::GetDmfcPdf(const std::string& key) const {
  return FindPdf(dmfc_pdf_map_, key);
}

void JoinStats::SetDf0Pdf(const std::string& key, const JoinPdf& pdf) {
  // Replaces any entry with the same key.
  df0_pdf_map_[key] = pdf;
}

void JoinStats::SetDmfcPdf(const std::string& key, const JoinPdf& pdf) {
  dmfc_pdf_map_[key] = pdf;
}

// The header count is the df0 map's size; the loader reads that many entries from each map.
void SaveJoinStats(const JoinStats& stats, FileResource* file) {
  file->Printf("<JOIN_STATS> %d\n",
               static_cast<int>(stats.df0_pdf_map().size()));
  file->Printf("<DF0_PDF_MAP>\n");
  WriteTextEntries(stats.df0_pdf_map(), file);
  file->Printf("<END_DF0_PDF_MAP>\n");
  file->Printf("<DMFC_PDF_MAP>\n");
  WriteTextEntries(stats.dmfc_pdf_map(), file);
  file->Printf("<END_DMFC_PDF_MAP>\n");
  file->Printf("<END_JOIN_STATS>\n");
}

// The end-marker tokens are read without checking their text, so any single token there is
// accepted.
bool LoadJoinStats(JoinStats* stats, FileResource* file, int64_t count) {
  if (!CountFits(file, count, kMinTextEntryPairBytes) ||
      !ExpectToken("<DF0_PDF_MAP>", file) ||
      !ReadTextEntries(file, count, "<DF0_PDF_MAP>", &JoinStats::SetDf0Pdf,
                       stats)) {
    return false;
  }
  ReadToken(file);  // "<END_DF0_PDF_MAP>"
  if (!ExpectToken("<DMFC_PDF_MAP>", file) ||
      !ReadTextEntries(file, count, "<DMFC_PDF_MAP>", &JoinStats::SetDmfcPdf,
                       stats)) {
    return false;
  }
  ReadToken(file);  // "<END_DMFC_PDF_MAP>"
  return true;
}

void SaveJoinStatsBinary(const JoinStats& stats, FileResource* file) {
  LYRRA_LOG_DEBUG("Saving unit selection join stats ...");
  const uint32_t count = static_cast<uint32_t>(stats.df0_pdf_map().size());
  // The count is written as 4 raw bytes after the header line, not as text.
  file->Printf("<JOIN_STATS>\n");
  file->Write(&count, 4, 1);
  file->Printf("<DF0_PDF_MAP>\n");
  WriteBinaryEntries(stats.df0_pdf_map(), file);
  file->Printf("<END_DF0_PDF_MAP>\n<DMFC_PDF_MAP>\n");
  WriteBinaryEntries(stats.dmfc_pdf_map(), file);
  file->Printf("<END_DMFC_PDF_MAP>\n<END_JOIN_STATS>\n");
}

bool LoadJoinStatsBinary(JoinStats* stats, FileResource* file) {
  LYRRA_LOG_DEBUG("Loading unit selection join stats ...");
  if (!ExpectToken("<JOIN_STATS>", file)) return false;
  uint32_t count = 0;
  if (ReadValues32(file, &count, 1, false) != 1) {
    LogEndInside("<JOIN_STATS>");
    return false;
  }
  // The count is unsigned and widened to 64 bits, so CountFits never sees it negative here.
  if (!CountFits(file, count, kMinBinaryEntryPairBytes) ||
      !ExpectToken("<DF0_PDF_MAP>", file) ||
      !ReadBinaryEntries(file, count, "<DF0_PDF_MAP>", &JoinStats::SetDf0Pdf,
                         stats)) {
    return false;
  }
  ReadToken(file);  // "<END_DF0_PDF_MAP>"
  if (!ExpectToken("<DMFC_PDF_MAP>", file) ||
      !ReadBinaryEntries(file, count, "<DMFC_PDF_MAP>",
                         &JoinStats::SetDmfcPdf, stats)) {
    return false;
  }
  ReadToken(file);  // "<END_DMFC_PDF_MAP>"
  // Unlike the text loader, this consumes the section's closing token as well.
  ReadToken(file);  // "<END_JOIN_STATS>"
  return true;
}

}  // namespace lyrra
}  // namespace speech
