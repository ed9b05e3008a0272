// PdfPools: the four PDF pools of one voice and their counts, in one of the
// storage kinds: standard, lossless or quantised (16 or 8-bit indices).
//
// File form (the MODELS body): state count S (int32), the duration pool,
// the cepstral pool, the mixed-excitation pool when the voice has that
// stream, then the log-F0 pool; lossless spectral pools are padded to 4
// bytes, and the whole body is a multiple of 4 bytes. The compressed kinds
// refuse more than 65535 states.
//
// The set exists for the four kinds named at the end of this header only.
#ifndef ENGINE_HMM_PDF_POOLS_PDF_POOL_SET_H_
#define ENGINE_HMM_PDF_POOLS_PDF_POOL_SET_H_

#include <cstdint>

#include "engine/common/core/file_resource.h"
#include "engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {

template <typename DurationPool, typename SpectralPool, typename F0Pool>
class PdfPools {
 public:
  PdfPools() = default;
  PdfPools(const PdfPools&) = delete;
  PdfPools& operator=(const PdfPools&) = delete;

  // Reads the MODELS body: S, then the pools as Save writes them, filling
  // the four counts (the log-F0 one is 1 for a GTD voice). False at the
  // first step that fails; a pool that fails is named in one plain error
  // (no source prefix), an unreadable or negative S logs nothing, and the
  // caller adds its own error. The set may then be partly filled and is
  // destroyed safely.
  bool Load(FileResource* file, bool has_mixed_excitation, bool gtd);

  // Writes the MODELS body; false at the first pool not written.
  bool Save(FileResource* file, bool has_mixed_excitation) const;

  // The four counts, then the pools stream by stream within `tolerance`
  // (empty mixed-excitation pools match); logs the first difference and
  // the stream it lies in.
  bool CheckEquivalent(const PdfPools& other, float tolerance) const;

  uint32_t num_states = 0;
  uint32_t mcp_dimension = 0;
  uint32_t me_dimension = 0;
  uint32_t num_f0_streams = 0;
  DurationPool duration;
  SpectralPool mcp;
  SpectralPool me;
  F0Pool lf0;
};

using StandardPdfPools =
    PdfPools<StandardPdfPool, StandardPdfPool, StandardF0PdfPool>;
using LosslessPdfPools =
    PdfPools<LosslessPdfPool, LosslessPdfPool, LosslessF0PdfPool>;
template <typename Index>
using QuantizedPdfPools = PdfPools<QuantizedPdfPool<Index>,
                                   QuantizedPdfPool<Index>,
                                   QuantizedF0PdfPool<Index>>;

// Converts a standard set into a new, empty compressed set: copies the
// four counts and encodes every pool (the mixed-excitation one only with
// the flag), announcing each in a plain debug line. False, with an error,
// when a pool is too large for the kind.
template <typename DurationPool, typename SpectralPool, typename F0Pool>
bool CompressFrom(const StandardPdfPools& source, bool has_mixed_excitation,
                  PdfPools<DurationPool, SpectralPool, F0Pool>* target);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_PDF_POOL_SET_H_
