/*
 * Defines the load, save, compare and compress paths of PdfPools, the set of duration, cepstral,
 * mixed-excitation and log-F0 pools that make up one voice's MODELS body. Each set method walks
 * the pools in one fixed order and calls an overloaded step from the anonymous namespace. Overload
 * resolution on the pool type picks that step, so one template body serves the standard, lossless
 * and both quantized kinds. Load and Save must agree on that order and on the mixed-excitation
 * flag, because the body carries no marker of which pools are present. The set methods and
 * CompressFrom are explicitly instantiated at the end, which limits the kinds that link.
 */
#include "engine/hmm/pdf_pools/pdf_pool_set.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/pdf_pools/pool_dimension.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Zero bytes copied out as padding after a lossless spectral pool body.
const char kZeros[4] = {0, 0, 0, 0};

// The compressed kinds keep 16-bit state counts.
bool FitsSixteenBits(uint32_t states) {
  // The limit is 0xFFFF, which is 65535. A count of 65535 passes, while 70000 logs this error and
  // returns false before any cast to uint16_t could wrap it to 4464.
  if (states > 0xFFFF) {
    LYRRA_LOG_ERROR("%u states do not fit a compressed pool", states);
    return false;
  }
  return true;
}

// Load and save steps of one pool inside a set, per kind. `duration` picks
// the duration form of standard pools; the other kinds ignore it.
bool LoadPoolStep(FileResource* file, StandardPdfPool* pool, uint32_t states,
                  bool duration) {
  // Standard pools take the full 32-bit count and the duration flag unchanged.
  return pool->Load(file, states, duration);
}

bool LoadPoolStep(FileResource* file, LosslessPdfPool* pool, uint32_t states,
                  bool) {
  // The range check comes first, so a count above 65535 is refused rather than truncated, and the
  // pool reads nothing.
  if (!FitsSixteenBits(states) ||
      !pool->Load(file, static_cast<uint16_t>(states))) {
    return false;
  }
  // Skips the zero padding that SavePoolStep writes after the lossless body, so the next pool's
  // read starts where Save put it rather than inside the padding. Seek's result is not checked, so
  // a short file shows up as a failure in the next step.
  file->Seek(1, PaddingTo4(pool->BodySize()));
  return true;
}

template <typename Index>
bool LoadPoolStep(FileResource* file, QuantizedPdfPool<Index>* pool,
                  uint32_t states, bool) {
  // Quantized pools have no padding step here, unlike the lossless kind.
  return FitsSixteenBits(states) &&
         pool->Load(file, static_cast<uint16_t>(states));
}

bool SavePoolStep(FileResource* file, const StandardPdfPool& pool,
                  uint32_t states, bool duration) {
  return pool.Save(file, states, duration);
}

bool SavePoolStep(FileResource* file, const LosslessPdfPool& pool,
                  uint32_t states, bool) {
  if (!pool.Save(file, static_cast<uint16_t>(states))) return false;
  const uint32_t padding = PaddingTo4(pool.BodySize());
  // With no padding nothing is written; otherwise success requires the resource to take every
  // padding byte.
  return padding == 0 || file->Write(kZeros, 1, padding) == padding;
}

template <typename Index>
bool SavePoolStep(FileResource* file, const QuantizedPdfPool<Index>& pool,
                  uint32_t states, bool) {
  // Quantized save writes no padding, matching its load step.
  return pool.Save(file, static_cast<uint16_t>(states));
}

bool LoadF0PoolStep(FileResource* file, StandardF0PdfPool* pool,
                    uint32_t states, bool gtd) {
  // For the standard F0 pool, gtd selects the form read; the compressed F0 kinds ignore it.
  return pool->Load(file, states, gtd);
}

bool LoadF0PoolStep(FileResource* file, LosslessF0PdfPool* pool,
                    uint32_t states, bool) {
  return FitsSixteenBits(states) &&
         pool->Load(file, static_cast<uint16_t>(states));
}

template <typename Index>
bool LoadF0PoolStep(FileResource* file, QuantizedF0PdfPool<Index>* pool,
                    uint32_t states, bool) {
  return FitsSixteenBits(states) &&
         pool->Load(file, static_cast<uint16_t>(states));
}

bool SaveF0PoolStep(FileResource* file, const StandardF0PdfPool& pool,
                    uint32_t states) {
  // Unlike its load step, the F0 save takes no gtd flag.
  return pool.Save(file, states);
}

bool SaveF0PoolStep(FileResource* file, const LosslessF0PdfPool& pool,
                    uint32_t states) {
  return pool.Save(file, static_cast<uint16_t>(states));
}

template <typename Index>
bool SaveF0PoolStep(FileResource* file, const QuantizedF0PdfPool<Index>& pool,
                    uint32_t states) {
  return pool.Save(file, static_cast<uint16_t>(states));
}

// Returns the log-F0 pool's dimension, read as a field on the standard kind and through an
// accessor on the compressed kinds. Load uses it as the F0 stream count of a non-GTD voice.
int LogF0Dimension(const StandardF0PdfPool& pool) { return pool.dimension; }
int LogF0Dimension(const LosslessF0PdfPool& pool) { return pool.dimension(); }
template <typename Index>
int LogF0Dimension(const QuantizedF0PdfPool<Index>& pool) {
  return pool.dimension();
}

// Conversion of one standard pool into a compressed one.
bool EncodePool(const StandardPdfPool& source, LosslessPdfPool* pool) {
  // Lossless conversion goes through Build and quantized conversion through Encode. Either result
  // stops CompressFrom at the first false.
  return pool->Build(source);
}
bool EncodePool(const StandardF0PdfPool& source, LosslessF0PdfPool* pool) {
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
bool CheckF0Equivalent(const StandardF0PdfPool& mine,
                       const StandardF0PdfPool& theirs, float tolerance) {
  return mine.CheckEquivalent(theirs, tolerance);
}
bool CheckF0Equivalent(const LosslessF0PdfPool& mine,
                       const LosslessF0PdfPool& theirs, float tolerance) {
  // The lossless F0 pool's comparison method is IsEquivalent, the others are CheckEquivalent; this
  // overload hides the difference from PdfPools::CheckEquivalent.
  return mine.IsEquivalent(theirs, tolerance);
}
template <typename Index>
bool CheckF0Equivalent(const QuantizedF0PdfPool<Index>& mine,
                       const QuantizedF0PdfPool<Index>& theirs,
                       float tolerance) {
  return mine.CheckEquivalent(theirs, tolerance);
}

}  // namespace

template <typename DurationPool, typename SpectralPool, typename F0Pool>
bool PdfPools<DurationPool, SpectralPool, F0Pool>::Load(
    FileResource* file, bool has_mixed_excitation, bool gtd) {
  int32_t states = 0;
  // S is read signed, and a negative value is refused before the cast, so -1 cannot become
  // 4294967295 states. Nothing is logged for this case.
  if (ReadValues32(file, &states, 1, false) != 1 || states < 0) return false;
  num_states = static_cast<uint32_t>(states);
  // Durations are read with the duration flag set, which only the standard kind uses.
  if (!LoadPoolStep(file, &duration, num_states, true)) {
    LogAtLevel(kLogLevelError, "hmm: Failed to load duration PDFs");
    return false;
  }
  if (!LoadPoolStep(file, &mcp, num_states, false)) {
    LogAtLevel(kLogLevelError, "hmm: Failed to load cepstra PDFs");
    return false;
  }
  // Dimensions come from the loaded pools. When the voice has no mixed excitation, me_dimension
  // keeps its previous value, which is 0 on a fresh set.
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
  // A GTD voice always counts one F0 stream, whatever the pool dimension; the test's GTD body with
  // dimension 3 yields 1.
  num_f0_streams = gtd ? 1 : LogF0Dimension(lf0);
  return true;
}

template <typename DurationPool, typename SpectralPool, typename F0Pool>
bool PdfPools<DurationPool, SpectralPool, F0Pool>::Save(
    FileResource* file, bool has_mixed_excitation) const {
  // num_states is written back as a signed 32-bit value, mirroring the signed read in Load.
  const int32_t states = static_cast<int32_t>(num_states);
  // Unchecked: a resource that takes nothing fails the next step.
  file->Write(&states, sizeof(states), 1);
  LYRRA_LOG_INFO("[pdf pool] Saving durations ...");
  // Pools are written in Load's order, with the duration flag set only for durations, as in Load.
  if (!SavePoolStep(file, duration, num_states, true)) return false;
  LYRRA_LOG_INFO("[pdf pool] Saving cepstra ...");
  if (!SavePoolStep(file, mcp, num_states, false)) return false;
  // This flag must match the one later passed to Load, as nothing in the body records whether this
  // pool is present.
  if (has_mixed_excitation) {
    LYRRA_LOG_INFO("[pdf pool] Saving mixed excitation ...");
    if (!SavePoolStep(file, me, num_states, false)) return false;
  }
  LYRRA_LOG_INFO("[pdf pool] Saving F0s ...");
  return SaveF0PoolStep(file, lf0, num_states);
}

template <typename DurationPool, typename SpectralPool, typename F0Pool>
bool PdfPools<DurationPool, SpectralPool, F0Pool>::CheckEquivalent(
    const PdfPools& other, float tolerance) const {
  // The four counts are compared before any pool, so a mismatch is reported without walking pool
  // data.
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
    LYRRA_LOG_ERROR("Different number of F0 streams: (this %d) vs (other %d)",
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
  // The mixed-excitation pools are compared even for voices without that stream.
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

template <typename DurationPool, typename SpectralPool, typename F0Pool>
bool CompressFrom(const StandardPdfPools& source, bool has_mixed_excitation,
                  PdfPools<DurationPool, SpectralPool, F0Pool>* target) {
  // Counts are copied before encoding, so a failed encode leaves a target with its counts set and
  // only some pools filled.
  target->num_states = source.num_states;
  target->mcp_dimension = source.mcp_dimension;
  target->me_dimension = source.me_dimension;
  target->num_f0_streams = source.num_f0_streams;
  LogAtLevel(kLogLevelDebug, "[quantization]>>> Compressing duration ...");
  if (!EncodePool(source.duration, &target->duration)) return false;
  LogAtLevel(kLogLevelDebug, "[quantization]>>> Compressing cepstra ...");
  if (!EncodePool(source.mcp, &target->mcp)) return false;
  // Without the flag, target->me stays default-constructed while me_dimension is still copied from
  // the source.
  if (has_mixed_excitation) {
    LogAtLevel(kLogLevelDebug,
               "[quantization]>>> Compressing mixed excitation ...");
    if (!EncodePool(source.me, &target->me)) return false;
  }
  LogAtLevel(kLogLevelDebug, "[quantization]>>> Compressing F0 ...");
  return EncodePool(source.lf0, &target->lf0);
}

// The member definitions live in this file, so at link time only these four set kinds and these
// three CompressFrom targets exist; another kind needs a line here.
template class PdfPools<StandardPdfPool, StandardPdfPool, StandardF0PdfPool>;
template class PdfPools<LosslessPdfPool, LosslessPdfPool, LosslessF0PdfPool>;
template class PdfPools<QuantizedPdfPool<uint16_t>, QuantizedPdfPool<uint16_t>,
                        QuantizedF0PdfPool<uint16_t>>;
template class PdfPools<QuantizedPdfPool<uint8_t>, QuantizedPdfPool<uint8_t>,
                        QuantizedF0PdfPool<uint8_t>>;
template bool CompressFrom(const StandardPdfPools&, bool, LosslessPdfPools*);
template bool CompressFrom(const StandardPdfPools&, bool,
                           QuantizedPdfPools<uint16_t>*);
template bool CompressFrom(const StandardPdfPools&, bool,
                           QuantizedPdfPools<uint8_t>*);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
