// JoinStats: how F0 (DF0) and the spectrum (DMFC) jump where the recordings
// put one unit right before another, as a mean and a variance per ordered
// pair of base types ("earlier_later") and over all natural joins ("all").
// Both maps hold the same keys.
//
// Text section (the caller reads the first line and the last tag):
//   <JOIN_STATS> N
//   <DF0_PDF_MAP>
//   key mean variance          N lines, each number "%5.2f"
//   <END_DF0_PDF_MAP>
//   <DMFC_PDF_MAP>
//   ...                        N lines
//   <END_DMFC_PDF_MAP>
//   <END_JOIN_STATS>
// Binary section: "<JOIN_STATS>\n", N as a little-endian uint32, then the
// same tags each ended by "\n", every entry being the key, a blank and the
// two floats as little-endian 4-byte values.

#ifndef ENGINE_UNIT_SELECTION_CORE_JOIN_STATS_H_
#define ENGINE_UNIT_SELECTION_CORE_JOIN_STATS_H_

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

struct JoinPdf {
  float mean;
  float variance;
};

class JoinStats {
 public:
  typedef std::unordered_map<std::string, JoinPdf> PdfMap;

  // The pair under `key`, else the one under "all", else null.
  const JoinPdf* GetDf0Pdf(const std::string& key) const;
  const JoinPdf* GetDmfcPdf(const std::string& key) const;
  // Stores `pdf` under `key`, replacing what was there.
  void SetDf0Pdf(const std::string& key, const JoinPdf& pdf);
  void SetDmfcPdf(const std::string& key, const JoinPdf& pdf);

  const PdfMap& df0_pdf_map() const { return df0_pdf_map_; }
  const PdfMap& dmfc_pdf_map() const { return dmfc_pdf_map_; }

 private:
  PdfMap df0_pdf_map_;
  PdfMap dmfc_pdf_map_;
};

// Writes the whole text section, entries in the maps' order.
void SaveJoinStats(const JoinStats& stats, FileResource* file);
// Reads the text section from "<DF0_PDF_MAP>" to "<END_DMFC_PDF_MAP>",
// `count` entries a map. False, with one error logged, for a wrong map tag,
// a count that is negative or more than the bytes left can hold, and a file
// that ends inside a map; the entries read before stay in `stats`. The end
// tags are consumed unchecked.
bool LoadJoinStats(JoinStats* stats, FileResource* file, int64_t count);

void SaveJoinStatsBinary(const JoinStats& stats, FileResource* file);
// Reads the binary section from "<JOIN_STATS>" on, refusing it as the text
// reader does.
bool LoadJoinStatsBinary(JoinStats* stats, FileResource* file);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_JOIN_STATS_H_
