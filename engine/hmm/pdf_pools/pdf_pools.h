// The four PDF pools of one voice and their counts, in one of the storage
// kinds: standard, lossless or quantised (16 or 8-bit indices).
//
// File form (the MODELS body): state count S (int32), the duration pool,
// the cepstral pool, the mixed-excitation pool when the voice has that
// stream, then the log-F0 pool; lossless spectral pools are padded to 4
// bytes, and the whole body is a multiple of 4 bytes.
#ifndef ENGINE_HMM_PDF_POOLS_PDF_POOLS_H_
#define ENGINE_HMM_PDF_POOLS_PDF_POOLS_H_

#include <cstdint>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"
#include "engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "engine/hmm/pdf_pools/pdf_pool_equivalence.h"
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Load and save steps of one pool inside a set, per kind. `duration` picks
// the duration form of standard pools; the other kinds ignore it. The
// compressed kinds refuse more than 65535 states.
bool LoadPoolStep(FileResource* file, StandardPdfPool* pool, uint32_t states,
                  bool duration);
bool LoadPoolStep(FileResource* file, LosslessPdfPool* pool, uint32_t states,
                  bool duration);
template <typename Index>
bool LoadPoolStep(FileResource* file, QuantizedPdfPool<Index>* pool,
                  uint32_t states, bool duration);
bool SavePoolStep(FileResource* file, const StandardPdfPool& pool,
                  uint32_t states, bool duration);
bool SavePoolStep(FileResource* file, const LosslessPdfPool& pool,
                  uint32_t states, bool duration);
template <typename Index>
bool SavePoolStep(FileResource* file, const QuantizedPdfPool<Index>& pool,
                  uint32_t states, bool duration);

bool LoadF0PoolStep(FileResource* file, StandardF0PdfPool* pool,
                    uint32_t states, bool gtd);
bool LoadF0PoolStep(FileResource* file, LosslessF0PdfPool* pool,
                    uint32_t states, bool gtd);
template <typename Index>
bool LoadF0PoolStep(FileResource* file, QuantizedF0PdfPool<Index>* pool,
                    uint32_t states, bool gtd);
bool SaveF0PoolStep(FileResource* file, const StandardF0PdfPool& pool,
                    uint32_t states);
bool SaveF0PoolStep(FileResource* file, const LosslessF0PdfPool& pool,
                    uint32_t states);
template <typename Index>
bool SaveF0PoolStep(FileResource* file, const QuantizedF0PdfPool<Index>& pool,
                    uint32_t states);

int LogF0Dimension(const StandardF0PdfPool& pool);
int LogF0Dimension(const LosslessF0PdfPool& pool);
template <typename Index>
int LogF0Dimension(const QuantizedF0PdfPool<Index>& pool) {
  return pool.dimension();
}
inline int PoolDimension(const StandardPdfPool& pool) { return pool.dimension; }
inline int PoolDimension(const LosslessPdfPool& pool) {
  return pool.dimension();
}
template <typename Index>
int PoolDimension(const QuantizedPdfPool<Index>& pool) {
  return pool.dimension();
}

// Conversion of one standard pool into a compressed one.
inline bool EncodePool(const StandardPdfPool& source, LosslessPdfPool* pool) {
  return pool->Build(source);
}
inline bool EncodePool(const StandardF0PdfPool& source,
                       LosslessF0PdfPool* pool) {
  return pool->Build(source);
}
template <typename Index>
bool EncodePool(const StandardPdfPool& source, QuantizedPdfPool<Index>* pool) {
  return pool->Encode(source);
}
template <typename Index>
bool EncodePool(const StandardF0PdfPool& source,
                QuantizedF0PdfPool<Index>* pool) {
  return pool->Encode(source);
}

// The F0 check per kind: the pool check, then for the compressed kinds
// the voicing bits.
inline bool CheckF0Equivalent(const StandardF0PdfPool& mine,
                              const StandardF0PdfPool& theirs,
                              float tolerance) {
  return mine.CheckEquivalent(theirs, tolerance);
}
inline bool CheckF0Equivalent(const LosslessF0PdfPool& mine,
                              const LosslessF0PdfPool& theirs,
                              float tolerance) {
  return mine.IsEquivalent(theirs, tolerance);
}
template <typename Index>
bool CheckF0Equivalent(const QuantizedF0PdfPool<Index>& mine,
                       const QuantizedF0PdfPool<Index>& theirs,
                       float tolerance) {
  return mine.CheckEquivalent(theirs, tolerance);
}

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
  bool Load(FileResource* file, bool has_mixed_excitation, bool gtd) {
    int32_t states = 0;
    if (ReadValues32(file, &states, 1, false) != 1 || states < 0) {
      return false;
    }
    num_states = static_cast<uint32_t>(states);
    if (!LoadPoolStep(file, &duration, num_states, true)) {
      LogAtLevel(kLogLevelError, "hmm: Failed to load duration PDFs");
      return false;
    }
    if (!LoadPoolStep(file, &mcp, num_states, false)) {
      LogAtLevel(kLogLevelError, "hmm: Failed to load cepstra PDFs");
      return false;
    }
    mcp_dimension = PoolDimension(mcp);
    if (has_mixed_excitation) {
      if (!LoadPoolStep(file, &me, num_states, false)) {
        LogAtLevel(kLogLevelError, "hmm: Failed to load mixed excitation PDFs");
        return false;
      }
      me_dimension = PoolDimension(me);
    }
    if (!LoadF0PoolStep(file, &lf0, num_states, gtd)) {
      LogAtLevel(kLogLevelError, "hmm: Failed to load mixed F0 PDFs");
      return false;
    }
    num_f0_streams = gtd ? 1 : LogF0Dimension(lf0);
    return true;
  }

  // Writes the MODELS body; false at the first pool not written.
  bool Save(FileResource* file, bool has_mixed_excitation) const {
    const int32_t states = static_cast<int32_t>(num_states);
    // Unchecked: a resource that takes nothing fails the next step.
    file->Write(&states, sizeof(states), 1);
    LYRRA_LOG_INFO("[pdf pool] Saving durations ...");
    if (!SavePoolStep(file, duration, num_states, true)) return false;
    LYRRA_LOG_INFO("[pdf pool] Saving cepstra ...");
    if (!SavePoolStep(file, mcp, num_states, false)) return false;
    if (has_mixed_excitation) {
      LYRRA_LOG_INFO("[pdf pool] Saving mixed excitation ...");
      if (!SavePoolStep(file, me, num_states, false)) return false;
    }
    LYRRA_LOG_INFO("[pdf pool] Saving F0s ...");
    return SaveF0PoolStep(file, lf0, num_states);
  }

  // The four counts, then the pools stream by stream within `tolerance`
  // (empty mixed-excitation pools match); logs the first difference and
  // the stream it lies in.
  bool CheckEquivalent(const PdfPools& other, float tolerance) const {
    if (num_states != other.num_states) {
      LYRRA_LOG_ERROR("Different number of states: (this %d) vs (other %d)",
                      static_cast<int>(num_states),
                      static_cast<int>(other.num_states));
      return false;
    }
    if (mcp_dimension != other.mcp_dimension) {
      LYRRA_LOG_ERROR("Different mcp dimension: (this %d) vs (other %d)",
                      static_cast<int>(mcp_dimension),
                      static_cast<int>(other.mcp_dimension));
      return false;
    }
    if (me_dimension != other.me_dimension) {
      LYRRA_LOG_ERROR("Different me dimensions: (this %d) vs (other %d)",
                      static_cast<int>(me_dimension),
                      static_cast<int>(other.me_dimension));
      return false;
    }
    if (num_f0_streams != other.num_f0_streams) {
      LYRRA_LOG_ERROR(
          "Different number of F0 streams: (this %d) vs (other %d)",
          static_cast<int>(num_f0_streams),
          static_cast<int>(other.num_f0_streams));
      return false;
    }
    LYRRA_LOG_INFO("Comparing durations ...");
    if (!duration.CheckEquivalent(other.duration, tolerance)) {
      LYRRA_LOG_ERROR("Durations differ");
      return false;
    }
    LYRRA_LOG_INFO("Comparing spectrum ...");
    if (!mcp.CheckEquivalent(other.mcp, tolerance)) {
      LYRRA_LOG_ERROR("Spectrum differs");
      return false;
    }
    LYRRA_LOG_INFO("Comparing mixed excitation ...");
    if (!me.CheckEquivalent(other.me, tolerance)) {
      LYRRA_LOG_ERROR("Mixed excitation differs");
      return false;
    }
    LYRRA_LOG_INFO("Comparing F0 ...");
    if (!CheckF0Equivalent(lf0, other.lf0, tolerance)) {
      LYRRA_LOG_ERROR("F0 differs");
      return false;
    }
    return true;
  }

  uint32_t num_states = 0;
  uint32_t mcp_dimension = 0;
  uint32_t me_dimension = 0;
  uint32_t num_f0_streams = 0;
  DurationPool duration;
  SpectralPool mcp;
  SpectralPool me;
  F0Pool lf0;
};

// Converts a standard set into a new, empty compressed set: copies the
// four counts and encodes every pool (the mixed-excitation one only with
// the flag), announcing each in a plain debug line. False, with an error,
// when a pool is too large for the kind.
template <typename DurationPool, typename SpectralPool, typename F0Pool>
bool CompressFrom(
    const PdfPools<StandardPdfPool, StandardPdfPool, StandardF0PdfPool>& source,
    bool has_mixed_excitation,
    PdfPools<DurationPool, SpectralPool, F0Pool>* target) {
  target->num_states = source.num_states;
  target->mcp_dimension = source.mcp_dimension;
  target->me_dimension = source.me_dimension;
  target->num_f0_streams = source.num_f0_streams;
  LogAtLevel(kLogLevelDebug, "[quantization]>>> Compressing duration ...");
  if (!EncodePool(source.duration, &target->duration)) return false;
  LogAtLevel(kLogLevelDebug, "[quantization]>>> Compressing cepstra ...");
  if (!EncodePool(source.mcp, &target->mcp)) return false;
  if (has_mixed_excitation) {
    LogAtLevel(kLogLevelDebug,
               "[quantization]>>> Compressing mixed excitation ...");
    if (!EncodePool(source.me, &target->me)) return false;
  }
  LogAtLevel(kLogLevelDebug, "[quantization]>>> Compressing F0 ...");
  return EncodePool(source.lf0, &target->lf0);
}

using StandardPdfPools =
    PdfPools<StandardPdfPool, StandardPdfPool, StandardF0PdfPool>;
using LosslessPdfPools =
    PdfPools<LosslessPdfPool, LosslessPdfPool, LosslessF0PdfPool>;
template <typename Index>
using QuantizedPdfPools = PdfPools<QuantizedPdfPool<Index>,
                                   QuantizedPdfPool<Index>,
                                   QuantizedF0PdfPool<Index>>;

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_PDF_POOLS_H_
