#include "engine/common/compat/byte_label_arcs.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "util/math/half_float.h"

namespace fst {
namespace {

constexpr uint8_t kFinalLabel = 255;

// Element k alone.
void ExpandOne(size_t k, const uint8_t* ilabels, const uint8_t* olabels,
               const uint16_t* weights, const uint32_t* nextstates,
               unsigned char* arcs) {
  const bool final = ilabels[k] == kFinalLabel;
  const int32_t fields[3] = {final ? -1 : ilabels[k], final ? -1 : olabels[k],
                             final ? -1 : static_cast<int32_t>(nextstates[k])};
  const float weight = HalfToFloat(weights[k]);
  unsigned char* const arc = arcs + 16 * k;
  std::memcpy(arc, fields, 8);
  std::memcpy(arc + 8, &weight, 4);
  std::memcpy(arc + 12, fields + 2, 4);
}

#if defined(__x86_64__)

// Whether the processor has AVX2, found once; false until then, so that
// static initialisers before take the other path. F16C has its own flag,
// set by another file's initialiser, so it is read at each call.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// Eight elements from k on. The weights are F16cHalfToFloat on eight
// lanes; the four columns become eight records by interleaving lanes,
// within each 128-bit half and then across them.
__attribute__((target("avx2,f16c"))) size_t ExpandEights(
    size_t count, const uint8_t* ilabels, const uint8_t* olabels,
    const uint16_t* weights, const uint32_t* nextstates,
    unsigned char* arcs) {
  const __m256i final_label = _mm256_set1_epi32(kFinalLabel);
  const __m256i floor = _mm256_set1_epi32(
      static_cast<int>(half_float_internal::kF16cExponentFloor[0]));
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    __m256i in = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ilabels + k)));
    __m256i out = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(olabels + k)));
    __m256i next =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(nextstates + k));
    const __m128i halves =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
    const __m256i converted = _mm256_castps_si256(_mm256_cvtph_ps(halves));
    const __m256i table_bits = _mm256_or_si256(
        _mm256_slli_epi32(_mm256_cvtepi16_epi32(halves), 13), floor);
    const __m256i weight = _mm256_min_epu32(converted, table_bits);
    const __m256i final = _mm256_cmpeq_epi32(in, final_label);
    in = _mm256_or_si256(in, final);
    out = _mm256_or_si256(out, final);
    next = _mm256_or_si256(next, final);
    // Per half: labels of arcs 0, 1 | 2, 3 and weight and state of the
    // same, then whole arcs 0 | 4, 1 | 5, 2 | 6 and 3 | 7.
    const __m256i labels_low = _mm256_unpacklo_epi32(in, out);
    const __m256i labels_high = _mm256_unpackhi_epi32(in, out);
    const __m256i rest_low = _mm256_unpacklo_epi32(weight, next);
    const __m256i rest_high = _mm256_unpackhi_epi32(weight, next);
    const __m256i arcs04 = _mm256_unpacklo_epi64(labels_low, rest_low);
    const __m256i arcs15 = _mm256_unpackhi_epi64(labels_low, rest_low);
    const __m256i arcs26 = _mm256_unpacklo_epi64(labels_high, rest_high);
    const __m256i arcs37 = _mm256_unpackhi_epi64(labels_high, rest_high);
    __m256i* const to = reinterpret_cast<__m256i*>(arcs + 16 * k);
    _mm256_storeu_si256(to, _mm256_permute2x128_si256(arcs04, arcs15, 0x20));
    _mm256_storeu_si256(to + 1,
                        _mm256_permute2x128_si256(arcs26, arcs37, 0x20));
    _mm256_storeu_si256(to + 2,
                        _mm256_permute2x128_si256(arcs04, arcs15, 0x31));
    _mm256_storeu_si256(to + 3,
                        _mm256_permute2x128_si256(arcs26, arcs37, 0x31));
  }
  return k;
}

#endif  // defined(__x86_64__)

}  // namespace

void ExpandByteLabelArcs(size_t count, const uint8_t* ilabels,
                         const uint8_t* olabels, const uint16_t* weights,
                         const uint32_t* nextstates, void* arcs) {
  unsigned char* const bytes = static_cast<unsigned char*>(arcs);
  size_t k = 0;
#if defined(__x86_64__)
  if (kHasAvx2 && half_float_internal::kHasF16c) {
    k = ExpandEights(count, ilabels, olabels, weights, nextstates, bytes);
  }
#endif
  for (; k < count; ++k) {
    ExpandOne(k, ilabels, olabels, weights, nextstates, bytes);
  }
}

}  // namespace fst
