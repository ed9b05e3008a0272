/*
 * Holds the out-of-line pool steps declared in pdf_pools.h, where PdfPools is defined inline and
 * calls them for each pool it loads or saves. The standard and lossless overloads are plain
 * functions. The quantized ones are templates defined here and explicitly instantiated through a
 * macro at the end, so uint16_t and uint8_t are the only index types that link.
 */
#include "engine/hmm/pdf_pools/pdf_pools.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Zero bytes copied out as padding after a lossless pool body.
const char kZeros[4] = {0, 0, 0, 0};

// The compressed kinds keep 16-bit state counts.
bool FitsSixteenBits(uint32_t states) {
  // Counts up to 65535 pass; anything larger is logged and refused, so the later uint16_t casts
  // never wrap.
  if (states > 0xFFFF) {
    LYRRA_LOG_ERROR("%u states do not fit a compressed pool", states);
    return false;
  }
  return true;
}

}  // namespace

bool LoadPoolStep(FileResource* file, StandardPdfPool* pool, uint32_t states,
                  bool duration) {
  return pool->Load(file, states, duration);
}

bool LoadPoolStep(FileResource* file, LosslessPdfPool* pool, uint32_t states,
                  bool) {
  if (!FitsSixteenBits(states) ||
      !pool->Load(file, static_cast<uint16_t>(states))) {
    return false;
  }
  // Skips the padding written by the lossless save below, so the next pool's read starts at its
  // first byte.
  file->Seek(1, PaddingTo4(pool->BodySize()));
  return true;
}

template <typename Index>
bool LoadPoolStep(FileResource* file, QuantizedPdfPool<Index>* pool,
                  uint32_t states, bool) {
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
  // With no padding nothing is written; otherwise the resource must take every padding byte.
  return padding == 0 || file->Write(kZeros, 1, padding) == padding;
}

template <typename Index>
bool SavePoolStep(FileResource* file, const QuantizedPdfPool<Index>& pool,
                  uint32_t states, bool) {
  return pool.Save(file, static_cast<uint16_t>(states));
}

bool LoadF0PoolStep(FileResource* file, StandardF0PdfPool* pool,
                    uint32_t states, bool gtd) {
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

// Only these two overloads are defined here; the quantized one stays a header template.
int LogF0Dimension(const StandardF0PdfPool& pool) { return pool.dimension; }
int LogF0Dimension(const LosslessF0PdfPool& pool) { return pool.dimension(); }

#define LYRRA_POOL_STEPS(Index)                                              \
  template bool LoadPoolStep(FileResource*, QuantizedPdfPool<Index>*,        \
                             uint32_t, bool);                                \
  template bool SavePoolStep(FileResource*, const QuantizedPdfPool<Index>&,  \
                             uint32_t, bool);                                \
  template bool LoadF0PoolStep(FileResource*, QuantizedF0PdfPool<Index>*,    \
                               uint32_t, bool);                              \
  template bool SaveF0PoolStep(FileResource*,                                \
                               const QuantizedF0PdfPool<Index>&, uint32_t);
// Each expansion instantiates the four quantized steps for one index type. LogF0Dimension needs
// none, since its template is in the header.
LYRRA_POOL_STEPS(uint16_t)
LYRRA_POOL_STEPS(uint8_t)
#undef LYRRA_POOL_STEPS

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
