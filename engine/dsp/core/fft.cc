#include "engine/dsp/core/fft.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kSqrtHalf = 0.707106781186547524f;
constexpr unsigned kMaxLog2 = 13;               // 8192

// The twiddle and permutation tables, computed once.
struct Tables {
  Tables();

  std::vector<float> twiddle_storage;
  std::vector<uint32_t> permutation_storage;
  const float* twiddles[kMaxLog2 + 1] = {};
  const uint32_t* permutations[kMaxLog2 + 1] = {};
  // (cos, sin) of 2 pi k / n for k = 0 .. n/4 - 1, n = 8 .. 8192: the same
  // values as the twiddle tables, laid out for two k at a time.
  std::vector<float> full_storage;
  const float* full[kMaxLog2 + 1] = {};
  // Forward transforms from 16 points (LaneForward below). stage[log2 L],
  // L = 4 .. 2048: per p < L/4, (re, im) of w^p, w^2p, w^3p, with
  // w = e^(-2 pi i / L).
  // lane[log2 N], N = 16 .. 8192: per block of four k, w^rk for r = 1, 2, 3
  // as vectors over the block: re of w^k .. w^(k+3), im, re of w^2k, ...
  std::vector<float> stage_storage;
  const float* stage[kMaxLog2 + 1] = {};
  std::vector<float> lane_storage;
  const float* lane[kMaxLog2 + 1] = {};
  // The same per block as eight-float vectors: for each r, re in both
  // halves, then -im in the low half and im in the high one.
  std::vector<float> lane_avx2_storage;
  const float* lane_avx2[kMaxLog2 + 1] = {};
  bool avx2 = false;
};

void StorageOrder(unsigned n, std::vector<uint32_t>* order) {
  order->clear();
  if (n == 1) {
    order->push_back(0);
    return;
  }
  if (n == 2) {
    *order = {0, 1};
    return;
  }
  std::vector<uint32_t> half;
  std::vector<uint32_t> quarter;
  StorageOrder(n / 2, &half);
  StorageOrder(n / 4, &quarter);
  for (uint32_t j : half) order->push_back(2 * j);
  for (uint32_t j : quarter) order->push_back(4 * j + 1);
  for (uint32_t j : quarter) order->push_back((4 * j + n - 1) % n);
}

Tables::Tables() {
  size_t twiddle_floats = 0;
  for (unsigned n = 32; n <= 8192; n *= 2) twiddle_floats += n <= 512 ? n / 2 : n / 4;
  twiddle_storage.assign(twiddle_floats, 0.0f);
  size_t offset = 0;
  for (unsigned log2 = 5; log2 <= kMaxLog2; ++log2) {
    const unsigned n = 1u << log2;
    float* table = twiddle_storage.data() + offset;
    twiddles[log2] = table;
    const unsigned count = n / 8;
    if (n <= 512) {
      for (unsigned j = 0; j < count; ++j) {
        const double a = 2 * kPi * (2 * j + 1) / n;
        const double b = 2 * kPi * (2 * j + 2) / n;
        table[4 * j] = static_cast<float>(std::cos(a));
        table[4 * j + 1] = static_cast<float>(std::sin(a));
        if (j + 1 < count) {
          table[4 * j + 2] = static_cast<float>(std::cos(b));
          table[4 * j + 3] = static_cast<float>(std::sin(b));
        }
      }
      offset += n / 2;
    } else {
      for (unsigned j = 0; j + 1 < count; ++j) {
        const double a = 2 * kPi * (j + 1) / n;
        table[2 * j] = static_cast<float>(std::cos(a));
        table[2 * j + 1] = static_cast<float>(std::sin(a));
      }
      offset += n / 4;
    }
  }
  size_t full_floats = 0;
  for (unsigned n = 8; n <= 8192; n *= 2) full_floats += n / 2;
  full_storage.assign(full_floats, 0.0f);
  offset = 0;
  for (unsigned log2 = 3; log2 <= kMaxLog2; ++log2) {
    const unsigned n = 1u << log2;
    float* table = full_storage.data() + offset;
    full[log2] = table;
    for (unsigned k = 0; k < n / 4; ++k) {
      table[2 * k] = static_cast<float>(std::cos(2 * kPi * k / n));
      table[2 * k + 1] = static_cast<float>(std::sin(2 * kPi * k / n));
    }
    offset += n / 2;
  }
  size_t stage_floats = 0;
  for (unsigned l = 4; l <= 2048; l *= 2) stage_floats += 6 * (l / 4);
  stage_storage.assign(stage_floats, 0.0f);
  offset = 0;
  for (unsigned log2 = 2; log2 <= kMaxLog2 - 2; ++log2) {
    const unsigned l = 1u << log2;
    float* table = stage_storage.data() + offset;
    stage[log2] = table;
    for (unsigned p = 0; p < l / 4; ++p) {
      for (unsigned r = 1; r <= 3; ++r) {
        const double a = 2 * kPi * r * p / l;
        table[6 * p + 2 * (r - 1)] = static_cast<float>(std::cos(a));
        table[6 * p + 2 * (r - 1) + 1] = static_cast<float>(-std::sin(a));
      }
    }
    offset += 6 * (l / 4);
  }
  size_t lane_floats = 0;
  for (unsigned n = 16; n <= 8192; n *= 2) lane_floats += 6 * (n / 4);
  lane_storage.assign(lane_floats, 0.0f);
  offset = 0;
  for (unsigned log2 = 4; log2 <= kMaxLog2; ++log2) {
    const unsigned n = 1u << log2;
    float* table = lane_storage.data() + offset;
    lane[log2] = table;
    for (unsigned k = 0; k < n / 4; ++k) {
      float* block = table + 24 * (k / 4) + k % 4;
      for (unsigned r = 1; r <= 3; ++r) {
        const double a = 2 * kPi * ((r * k) % n) / n;
        block[8 * (r - 1)] = static_cast<float>(std::cos(a));
        block[8 * (r - 1) + 4] = static_cast<float>(-std::sin(a));
      }
    }
    offset += 6 * (n / 4);
  }
  lane_avx2_storage.assign(2 * lane_floats, 0.0f);
  for (unsigned log2 = 4; log2 <= kMaxLog2; ++log2) {
    const unsigned n = 1u << log2;
    float* table = lane_avx2_storage.data() + 2 * (lane[log2] - lane[4]);
    lane_avx2[log2] = table;
    for (unsigned block = 0; block < n / 16; ++block) {
      const float* from = lane[log2] + 24 * block;
      float* to = table + 48 * block;
      for (unsigned r = 0; r < 3; ++r) {
        for (unsigned i = 0; i < 4; ++i) {
          to[16 * r + i] = to[16 * r + 4 + i] = from[8 * r + i];
          to[16 * r + 8 + i] = -from[8 * r + 4 + i];
          to[16 * r + 12 + i] = from[8 * r + 4 + i];
        }
      }
    }
  }
  __builtin_cpu_init();
  avx2 = __builtin_cpu_supports("avx2");
  permutation_storage.assign((2u << kMaxLog2) - 2, 0);
  offset = 0;
  std::vector<uint32_t> order;
  for (unsigned log2 = 1; log2 <= kMaxLog2; ++log2) {
    const unsigned n = 1u << log2;
    uint32_t* perm = permutation_storage.data() + offset;
    permutations[log2] = perm;
    StorageOrder(n, &order);
    for (unsigned p = 0; p < n; ++p) perm[(n - order[p]) % n] = p;
    offset += n;
  }
}

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

int Log2(unsigned n) {
  if (n < 2 || (n & (n - 1)) != 0) return -1;
  int log2 = 0;
  while ((1u << log2) < n) ++log2;
  return log2;
}

// One k of the combine pass, w^k = c - i s: with Z at 2q and Z' at 3q,
// s = w^k Z + w^-k Z' and t = w^k Z - w^-k Z'.
inline void Butterfly(float* d, unsigned q, unsigned k, float c, float s) {
  float* u0 = d + 2 * k;
  float* u1 = d + 2 * (k + q);
  float* z = d + 2 * (k + 2 * q);
  float* zc = d + 2 * (k + 3 * q);
  const float ar = c * z[0] + s * z[1];
  const float ai = c * z[1] - s * z[0];
  const float br = c * zc[0] - s * zc[1];
  const float bi = c * zc[1] + s * zc[0];
  const float sr = ar + br;
  const float si = ai + bi;
  const float tr = ar - br;
  const float ti = ai - bi;
  const float u0r = u0[0];
  const float u0i = u0[1];
  const float u1r = u1[0];
  const float u1i = u1[1];
  u0[0] = u0r + sr;
  u0[1] = u0i + si;
  z[0] = u0r - sr;
  z[1] = u0i - si;
  u1[0] = u1r + ti;
  u1[1] = u1i - tr;
  zc[0] = u1r - ti;
  zc[1] = u1i + tr;
}

void CombinePass(float* d, const float* table, unsigned count) {
  const unsigned q = 2 * count;
  Butterfly(d, q, 0, 1.0f, 0.0f);
  for (unsigned j = 0; j < count; ++j) {
    Butterfly(d, q, 2 * j + 1, table[4 * j], table[4 * j + 1]);
    if (j + 1 < count) {
      Butterfly(d, q, 2 * j + 2, table[4 * j + 2], table[4 * j + 3]);
    }
  }
}

void CombineLargePass(float* d, const float* table, unsigned count) {
  const unsigned q = 2 * count;
  Butterfly(d, q, 0, 1.0f, 0.0f);
  for (unsigned k = 1; k < count; ++k) {
    const float c = table[2 * (k - 1)];
    const float s = table[2 * (k - 1) + 1];
    Butterfly(d, q, k, c, s);
    Butterfly(d, q, q - k, s, c);
  }
  Butterfly(d, q, count, kSqrtHalf, kSqrtHalf);
}

// Two k at a time: (re, im) of points k and k + 1 in one vector.
typedef float V4 __attribute__((vector_size(16)));

inline V4 Load(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
inline void Store(float* p, V4 v) { std::memcpy(p, &v, sizeof(v)); }
inline V4 SwapPairs(V4 v) { return __builtin_shufflevector(v, v, 1, 0, 3, 2); }

// The combine pass over q = N/4 (even) values of k, twiddles (cos, sin) of
// every k in w. A constant q lets the short passes unroll.
template <unsigned q>
inline void VectorCombinePass(float* d, const float* w) {
  const V4 plus_minus = {1, -1, 1, -1};
  float* u0 = d;
  float* u1 = d + 2 * q;
  float* z = d + 4 * q;
  float* zc = d + 6 * q;
  for (unsigned k = 0; k < q; k += 2) {
    const V4 tw = Load(w + 2 * k);
    const V4 c = __builtin_shufflevector(tw, tw, 0, 0, 2, 2);
    const V4 s = __builtin_shufflevector(tw, tw, 1, 1, 3, 3);
    const V4 zv = Load(z + 2 * k);
    const V4 zcv = Load(zc + 2 * k);
    const V4 a = c * zv + s * SwapPairs(zv) * plus_minus;
    const V4 b = c * zcv - s * SwapPairs(zcv) * plus_minus;
    const V4 sum = a + b;
    const V4 twisted = SwapPairs(a - b) * plus_minus;
    const V4 u0v = Load(u0 + 2 * k);
    const V4 u1v = Load(u1 + 2 * k);
    Store(u0 + 2 * k, u0v + sum);
    Store(z + 2 * k, u0v - sum);
    Store(u1 + 2 * k, u1v + twisted);
    Store(zc + 2 * k, u1v - twisted);
  }
}

template <unsigned q>
inline void VectorInverseCombinePass(float* d, const float* w) {
  const V4 plus_minus = {1, -1, 1, -1};
  float* p0 = d;
  float* p1 = d + 2 * q;
  float* p2 = d + 4 * q;
  float* p3 = d + 6 * q;
  for (unsigned k = 0; k < q; k += 2) {
    const V4 tw = Load(w + 2 * k);
    const V4 c = __builtin_shufflevector(tw, tw, 0, 0, 2, 2);
    const V4 s = __builtin_shufflevector(tw, tw, 1, 1, 3, 3);
    const V4 x0 = Load(p0 + 2 * k);
    const V4 x1 = Load(p1 + 2 * k);
    const V4 x2 = Load(p2 + 2 * k);
    const V4 x3 = Load(p3 + 2 * k);
    const V4 diff = x0 - x2;
    const V4 t = -SwapPairs(x1 - x3) * plus_minus;  // i (x1 - x3)
    Store(p0 + 2 * k, x0 + x2);
    Store(p1 + 2 * k, x1 + x3);
    const V4 p = diff + t;
    const V4 m = diff - t;
    Store(p2 + 2 * k, c * p - s * SwapPairs(p) * plus_minus);
    Store(p3 + 2 * k, c * m + s * SwapPairs(m) * plus_minus);
  }
}

// Two points (a, b) to (a + b, a - b) in one vector.
inline V4 Dft2Vector(V4 v) {
  const V4 low = __builtin_shufflevector(v, v, 0, 1, 0, 1);
  const V4 high = __builtin_shufflevector(v, v, 2, 3, 2, 3);
  const V4 signs = {1, 1, -1, -1};
  return low + high * signs;
}

inline void Dft2(float* d) { Store(d, Dft2Vector(Load(d))); }

// The 4-point kernel on order O_4 input.
inline void Dit4(float* d) {
  const V4 u = Dft2Vector(Load(d));      // (U0, U1)
  const V4 st = Dft2Vector(Load(d + 4));  // (s, t) = (Z + Z', Z - Z')
  const V4 signs = {1, 1, 1, -1};
  const V4 twisted = __builtin_shufflevector(st, st, 0, 1, 3, 2) * signs;
  Store(d, u + twisted);
  Store(d + 4, u - twisted);
}

// Its mirror image: natural input, output in storage order with negated
// frequencies.
inline void Dif4(float* d) {
  const V4 a = Load(d);
  const V4 b = Load(d + 4);
  const V4 sum = a + b;     // (x0 + x2, x1 + x3)
  const V4 diff = a - b;    // (s, e), e = x1 - x3
  const V4 s = __builtin_shufflevector(diff, diff, 0, 1, 0, 1);
  const V4 signs = {-1, 1, 1, -1};
  const V4 ie = __builtin_shufflevector(diff, diff, 3, 2, 3, 2) * signs;
  Store(d, Dft2Vector(sum));
  Store(d + 4, s + ie);
}

template <unsigned N>
inline void Dit(float* d, const Tables& t) {
  if constexpr (N == 2) {
    Dft2(d);
  } else if constexpr (N == 4) {
    Dit4(d);
  } else {
    Dit<N / 2>(d, t);
    Dit<N / 4>(d + N, t);
    Dit<N / 4>(d + 3 * N / 2, t);
    VectorCombinePass<N / 4>(d, t.full[__builtin_ctz(N)]);
  }
}

template <unsigned N>
inline void Dif(float* d, const Tables& t) {
  if constexpr (N == 2) {
    Dft2(d);
  } else if constexpr (N == 4) {
    Dif4(d);
  } else {
    VectorInverseCombinePass<N / 4>(d, t.full[__builtin_ctz(N)]);
    Dif<N / 2>(d, t);
    Dif<N / 4>(d + N, t);
    Dif<N / 4>(d + 3 * N / 2, t);
  }
}

bool RunDit(float* d, unsigned n, const Tables& t) {
  switch (n) {
    case 2: Dit<2>(d, t); return true;
    case 4: Dit<4>(d, t); return true;
    case 8: Dit<8>(d, t); return true;
    case 16: Dit<16>(d, t); return true;
    case 32: Dit<32>(d, t); return true;
    case 64: Dit<64>(d, t); return true;
    case 128: Dit<128>(d, t); return true;
    case 256: Dit<256>(d, t); return true;
    case 512: Dit<512>(d, t); return true;
    case 1024: Dit<1024>(d, t); return true;
    case 2048: Dit<2048>(d, t); return true;
    case 4096: Dit<4096>(d, t); return true;
    case 8192: Dit<8192>(d, t); return true;
    default: return false;
  }
}

// The decimation-in-frequency kernels serve the sizes below 16.
bool RunDif(float* d, unsigned n, const Tables& t) {
  switch (n) {
    case 2: Dif<2>(d, t); return true;
    case 4: Dif<4>(d, t); return true;
    case 8: Dif<8>(d, t); return true;
    default: return false;
  }
}

// Forward transforms from 16 points. Element m of the n/4 elements holds
// the points 4m .. 4m + 3, one per lane (the four real parts, then the four
// imaginary parts), so lane r runs the n/4-point transform of the points
// 4m + r with plain vector arithmetic; a last radix-4 pass transposes blocks
// of four elements and combines the lanes. The n/4-point transforms are
// radix-4 passes that sort themselves (each reads one buffer and writes the
// other in order), ending in one radix-2 pass when log2(n/4) is odd.
//
// The passes are written once over two element types: two four-float
// vectors, or one eight-float vector where the processor has AVX2. Both do
// the same operations in the same order, so their results are identical.

#define LYRRA_FFT_INLINE inline __attribute__((always_inline))
#define LYRRA_FFT_INLINE_LAMBDA __attribute__((always_inline))

struct SseLanes {
  struct E {
    V4 re;
    V4 im;
  };
  // w = wr + i wi.
  struct Twiddle {
    V4 wr;
    V4 wi;
  };
  static constexpr unsigned kLaneBlockFloats = 24;

  static LYRRA_FFT_INLINE E Get(const float* p) {
    return {Load(p), Load(p + 4)};
  }
  static LYRRA_FFT_INLINE void Put(float* p, E v) {
    Store(p, v.re);
    Store(p + 4, v.im);
  }
  static LYRRA_FFT_INLINE E GetInterleaved(const float* p) {
    const V4 low = Load(p);
    const V4 high = Load(p + 4);
    return {__builtin_shufflevector(low, high, 0, 2, 4, 6),
            __builtin_shufflevector(low, high, 1, 3, 5, 7)};
  }
  static LYRRA_FFT_INLINE void PutInterleaved(float* p, E v) {
    Store(p, __builtin_shufflevector(v.re, v.im, 0, 4, 1, 5));
    Store(p + 4, __builtin_shufflevector(v.re, v.im, 2, 6, 3, 7));
  }
  static LYRRA_FFT_INLINE E Add(E a, E b) { return {a.re + b.re, a.im + b.im}; }
  static LYRRA_FFT_INLINE E Sub(E a, E b) { return {a.re - b.re, a.im - b.im}; }
  static LYRRA_FFT_INLINE E TimesMinusI(E a) { return {a.im, -a.re}; }
  static LYRRA_FFT_INLINE E Times(E a, Twiddle w) {
    return {a.re * w.wr - a.im * w.wi, a.re * w.wi + a.im * w.wr};
  }
  // (re, im) of one value for every lane.
  static LYRRA_FFT_INLINE Twiddle StageTwiddle(const float* w) {
    return {V4{w[0], w[0], w[0], w[0]}, V4{w[1], w[1], w[1], w[1]}};
  }
  static LYRRA_FFT_INLINE Twiddle LaneTwiddle(const float* block, int r) {
    return {Load(block + 8 * r), Load(block + 8 * r + 4)};
  }
  static LYRRA_FFT_INLINE void Transpose(V4& a, V4& b, V4& c, V4& d) {
    const V4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const V4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const V4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const V4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  }
  static LYRRA_FFT_INLINE void Transpose(E& a, E& b, E& c, E& d) {
    Transpose(a.re, b.re, c.re, d.re);
    Transpose(a.im, b.im, c.im, d.im);
  }
};

// Every function that takes or returns an eight-float vector is inlined
// into LaneForwardAvx2, so no call passes one under the SSE convention.
// The note stays off to the end of the file: GCC reports it where the
// templates are emitted, at the end of the unit.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float V8 __attribute__((vector_size(32)));

struct AvxLanes {
  // Real parts in the low half, imaginary parts in the high half.
  typedef V8 E;
  // wr in both halves; -wi in the low half and wi in the high one.
  struct Twiddle {
    V8 wr;
    V8 wi;
  };
  static constexpr unsigned kLaneBlockFloats = 48;

  static LYRRA_FFT_INLINE E Get(const float* p) {
    E v;
    std::memcpy(&v, p, sizeof(v));
    return v;
  }
  static LYRRA_FFT_INLINE void Put(float* p, E v) {
    std::memcpy(p, &v, sizeof(v));
  }
  static LYRRA_FFT_INLINE E GetInterleaved(const float* p) {
    const E v = Get(p);
    return __builtin_shufflevector(v, v, 0, 2, 4, 6, 1, 3, 5, 7);
  }
  static LYRRA_FFT_INLINE void PutInterleaved(float* p, E v) {
    Put(p, __builtin_shufflevector(v, v, 0, 4, 1, 5, 2, 6, 3, 7));
  }
  static LYRRA_FFT_INLINE E Add(E a, E b) { return a + b; }
  static LYRRA_FFT_INLINE E Sub(E a, E b) { return a - b; }
  static LYRRA_FFT_INLINE E Swap(E a) {
    return __builtin_shufflevector(a, a, 4, 5, 6, 7, 0, 1, 2, 3);
  }
  static LYRRA_FFT_INLINE E TimesMinusI(E a) {
    const E signs = {1, 1, 1, 1, -1, -1, -1, -1};
    return Swap(a) * signs;
  }
  static LYRRA_FFT_INLINE E Times(E a, Twiddle w) {
    return a * w.wr + Swap(a) * w.wi;
  }
  static LYRRA_FFT_INLINE Twiddle StageTwiddle(const float* w) {
    return {E{w[0], w[0], w[0], w[0], w[0], w[0], w[0], w[0]},
            E{-w[1], -w[1], -w[1], -w[1], w[1], w[1], w[1], w[1]}};
  }
  static LYRRA_FFT_INLINE Twiddle LaneTwiddle(const float* block, int r) {
    return {Get(block + 16 * r), Get(block + 16 * r + 8)};
  }
  // Both halves at once.
  static LYRRA_FFT_INLINE void Transpose(E& a, E& b, E& c, E& d) {
    const E t0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const E t1 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const E t2 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const E t3 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
  }
};

// One radix-4 pass of length l and stride s (l * s elements, 8 floats each):
// for p < l/4 and q < s, with a..d at q + s (p + j l/4), writes a + b + c + d
// and the twiddled differences at q + s (4p + j). Interleaved: the source is
// the natural input.
template <class Ops, bool kInterleaved>
LYRRA_FFT_INLINE void Radix4Pass(const float* src, float* dst, size_t l,
                                 size_t s, const float* w) {
  typedef typename Ops::E E;
  // Inlined like the rest: unoptimised, a call would pass Ops::E under the
  // SSE convention.
  auto get = [src](size_t e) LYRRA_FFT_INLINE_LAMBDA {
    return kInterleaved ? Ops::GetInterleaved(src + 8 * e)
                        : Ops::Get(src + 8 * e);
  };
  const size_t quarter = s * (l / 4);
  for (size_t p = 0; p < l / 4; ++p) {
    const bool twiddled = p != 0;
    const typename Ops::Twiddle w1 = Ops::StageTwiddle(w + 6 * p);
    const typename Ops::Twiddle w2 = Ops::StageTwiddle(w + 6 * p + 2);
    const typename Ops::Twiddle w3 = Ops::StageTwiddle(w + 6 * p + 4);
    for (size_t q = 0; q < s; ++q) {
      const size_t i = q + s * p;
      const E a = get(i);
      const E b = get(i + quarter);
      const E c = get(i + 2 * quarter);
      const E d = get(i + 3 * quarter);
      const E apc = Ops::Add(a, c);
      const E amc = Ops::Sub(a, c);
      const E bpd = Ops::Add(b, d);
      const E jbmd = Ops::TimesMinusI(Ops::Sub(d, b));  // i (b - d)
      float* o = dst + 8 * (q + 4 * s * p);
      Ops::Put(o, Ops::Add(apc, bpd));
      if (twiddled) {
        Ops::Put(o + 8 * s, Ops::Times(Ops::Sub(amc, jbmd), w1));
        Ops::Put(o + 16 * s, Ops::Times(Ops::Sub(apc, bpd), w2));
        Ops::Put(o + 24 * s, Ops::Times(Ops::Add(amc, jbmd), w3));
      } else {
        Ops::Put(o + 8 * s, Ops::Sub(amc, jbmd));
        Ops::Put(o + 16 * s, Ops::Sub(apc, bpd));
        Ops::Put(o + 24 * s, Ops::Add(amc, jbmd));
      }
    }
  }
}

template <class Ops>
LYRRA_FFT_INLINE void Radix2Pass(const float* src, float* dst, size_t s) {
  for (size_t q = 0; q < s; ++q) {
    const typename Ops::E a = Ops::Get(src + 8 * q);
    const typename Ops::E b = Ops::Get(src + 8 * (q + s));
    Ops::Put(dst + 8 * q, Ops::Add(a, b));
    Ops::Put(dst + 8 * (q + s), Ops::Sub(a, b));
  }
}

// Lane r of element k holds Y_r[k], the transform of the points 4j + r;
// X[k + qm] = sum over r of w^rk Y_r[k] (-i)^rq, m = n/4, w = e^(-2 pi i / n).
template <class Ops>
LYRRA_FFT_INLINE void LanePass(const float* src, size_t m, const float* w,
                               float* out) {
  typedef typename Ops::E E;
  for (size_t k = 0; k < m; k += 4, w += Ops::kLaneBlockFloats) {
    E y0 = Ops::Get(src + 8 * k);
    E y1 = Ops::Get(src + 8 * k + 8);
    E y2 = Ops::Get(src + 8 * k + 16);
    E y3 = Ops::Get(src + 8 * k + 24);
    Ops::Transpose(y0, y1, y2, y3);
    y1 = Ops::Times(y1, Ops::LaneTwiddle(w, 0));
    y2 = Ops::Times(y2, Ops::LaneTwiddle(w, 1));
    y3 = Ops::Times(y3, Ops::LaneTwiddle(w, 2));
    const E s02 = Ops::Add(y0, y2);
    const E d02 = Ops::Sub(y0, y2);
    const E s13 = Ops::Add(y1, y3);
    const E d13 = Ops::TimesMinusI(Ops::Sub(y1, y3));
    Ops::PutInterleaved(out + 2 * k, Ops::Add(s02, s13));
    Ops::PutInterleaved(out + 2 * (k + m), Ops::Add(d02, d13));
    Ops::PutInterleaved(out + 2 * (k + 2 * m), Ops::Sub(s02, s13));
    Ops::PutInterleaved(out + 2 * (k + 3 * m), Ops::Sub(d02, d13));
  }
}

// n = 16 .. 8192, natural input in, output in out. The first pass reads
// in; scratch (which may be in) and out then serve in turn as the buffers
// of the passes, so that the last one reads scratch.
template <class Ops>
LYRRA_FFT_INLINE void LaneForwardWith(const float* in, unsigned n,
                                      float* scratch, float* out,
                                      const float* const* stage,
                                      const float* lane) {
  const size_t m = n / 4;
  const unsigned log2m = __builtin_ctz(m);
  const unsigned passes = (log2m + 1) / 2;
  float* a = scratch;
  float* b = out;
  if (passes % 2 == 0) {
    Radix4Pass<Ops, true>(in, out, m, 1, stage[log2m]);
  } else {
    for (size_t e = 0; e < m; ++e) {
      Ops::Put(out + 8 * e, Ops::GetInterleaved(in + 8 * e));
    }
    Radix4Pass<Ops, false>(out, scratch, m, 1, stage[log2m]);
    std::swap(a, b);
  }
  size_t l = m;
  for (size_t s = 4, log2l = log2m - 2; s < m; s *= 4, log2l -= 2) {
    l /= 4;
    if (l == 2) {
      Radix2Pass<Ops>(b, a, s);
    } else {
      Radix4Pass<Ops, false>(b, a, l, s, stage[log2l]);
    }
    std::swap(a, b);
  }
  LanePass<Ops>(b, m, lane, out);
}

void LaneForwardSse(const float* in, unsigned n, float* scratch, float* out,
                    const Tables& t) {
  LaneForwardWith<SseLanes>(in, n, scratch, out, t.stage,
                            t.lane[__builtin_ctz(n)]);
}

__attribute__((target("avx2"))) void LaneForwardAvx2(const float* in,
                                                      unsigned n,
                                                      float* scratch,
                                                      float* out,
                                                      const Tables& t) {
  LaneForwardWith<AvxLanes>(in, n, scratch, out, t.stage,
                            t.lane_avx2[__builtin_ctz(n)]);
}

void LaneForward(const float* in, unsigned n, float* scratch, float* out,
                 const Tables& t) {
  if (t.avx2) {
    LaneForwardAvx2(in, n, scratch, out, t);
  } else {
    LaneForwardSse(in, n, scratch, out, t);
  }
}

// In-place iterative radix-2 transform for sizes beyond the split-radix
// ones; twiddles by the trigonometric recurrence in double precision.
void Radix2(float* d, unsigned n, bool forward) {
  for (unsigned i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      std::swap(d[2 * i], d[2 * j]);
      std::swap(d[2 * i + 1], d[2 * j + 1]);
    }
    unsigned bit = n >> 1;
    while (bit != 0 && (j & bit) != 0) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  for (unsigned half = 1; half < n; half *= 2) {
    const double theta = kPi / half;
    const double wpr = -2.0 * std::sin(0.5 * theta) * std::sin(0.5 * theta);
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (unsigned m = 0; m < half; ++m) {
      for (unsigned i = m; i < n; i += 2 * half) {
        const unsigned j = i + half;
        const double tr = wr * d[2 * j] - wi * d[2 * j + 1];
        const double ti = wr * d[2 * j + 1] + wi * d[2 * j];
        d[2 * j] = static_cast<float>(d[2 * i] - tr);
        d[2 * j + 1] = static_cast<float>(d[2 * i + 1] - ti);
        d[2 * i] = static_cast<float>(d[2 * i] + tr);
        d[2 * i + 1] = static_cast<float>(d[2 * i + 1] + ti);
      }
      const double t = wr;
      wr += t * wpr - wi * wpi;
      wi += wi * wpr + t * wpi;
    }
  }
  if (forward) {
    for (unsigned i = 1, j = n - 1; i < j; ++i, --j) {
      std::swap(d[2 * i], d[2 * j]);
      std::swap(d[2 * i + 1], d[2 * j + 1]);
    }
  } else {
    const float scale = 1.0f / n;
    for (unsigned i = 0; i < 2 * n; ++i) d[i] *= scale;
  }
}

bool BufferTransform(ComplexBuffer& buf, float* scratch, unsigned n,
                     bool forward) {
  if (n <= 8192) {
    const SplitRadixFft fft;
    const bool ok = forward ? fft.ForwardTransform(buf.data.data(), n, scratch)
                            : fft.Transform(buf.data.data(), n, scratch);
    if (!ok) return false;
    std::memcpy(buf.data.data(), scratch, 2 * n * sizeof(float));
    return true;
  }
  if ((n & (n - 1)) != 0) return false;
  Radix2(buf.data.data(), n, forward);
  return true;
}

// Twiddles e^(-2 pi i k / n) for the real-input transforms, k < n / 2.
struct RealTwiddles {
  explicit RealTwiddles(unsigned n) : table(n) {
    for (unsigned k = 0; k < n / 2; ++k) {
      table[2 * k] = static_cast<float>(std::cos(2 * kPi * k / n));
      table[2 * k + 1] = static_cast<float>(std::sin(2 * kPi * k / n));
    }
  }
  std::vector<float> table;
};

// out[k] = E + w^k O with E = (a + b) / 2, O = -i (a - b) / 2, a = S[k],
// b = conj(S[m - k]), w = e^(-2 pi i / 2m).
inline void SplitPoint(const float* spectrum, unsigned m, const float* w,
                       unsigned k, float* out) {
  const float ar = spectrum[2 * k];
  const float ai = spectrum[2 * k + 1];
  const float br = spectrum[2 * (m - k)];
  const float bi = -spectrum[2 * (m - k) + 1];
  const float er = 0.5f * (ar + br);
  const float ei = 0.5f * (ai + bi);
  const float orr = 0.5f * (ai - bi);
  const float oi = -0.5f * (ar - br);
  const float c = w[2 * k];
  const float s = w[2 * k + 1];
  out[2 * k] = er + c * orr + s * oi;
  out[2 * k + 1] = ei + c * oi - s * orr;
}

// z[i] = (x[2i], x[2i + 1]), that is x itself, through an n/2-point
// transform, then split into the spectra of the even and odd samples, two k
// at a time from k = 2.
template <unsigned N>
void RealFft(const float* x, float* out) {
  static const RealTwiddles twiddles(N);
  constexpr unsigned kM = N / 2;
  float scratch[N];
  float spectrum[N];
  LaneForward(x, kM, scratch, spectrum, GetTables());
  out[0] = spectrum[0] + spectrum[1];
  out[1] = spectrum[0] - spectrum[1];
  const float* w = twiddles.table.data();
  SplitPoint(spectrum, kM, w, 1, out);
  const V4 conj = {1, -1, 1, -1};
  const V4 half = {0.5f, 0.5f, 0.5f, 0.5f};
  for (unsigned k = 2; k < kM; k += 2) {
    const V4 a = Load(spectrum + 2 * k);
    const V4 mirrored = Load(spectrum + 2 * (kM - k - 1));
    const V4 b = __builtin_shufflevector(mirrored, mirrored, 2, 3, 0, 1) * conj;
    const V4 e = half * (a + b);
    const V4 o = half * SwapPairs(a - b) * conj;
    const V4 tw = Load(w + 2 * k);
    const V4 c = __builtin_shufflevector(tw, tw, 0, 0, 2, 2);
    const V4 s = __builtin_shufflevector(tw, tw, 1, 1, 3, 3);
    Store(out + 2 * k, e + c * o + s * SwapPairs(o) * conj);
  }
}

}  // namespace

void ComplexBuffer::Resize(uint32_t n) {
  if (n == 0 || n == size) return;
  size = n;
  data.resize(2 * static_cast<size_t>(n), 0.0f);
}

void ComplexBuffer::GrowTo(uint32_t n) {
  if (size >= n) return;
  size = n;
  data.resize(2 * static_cast<size_t>(n), 0.0f);
}

void ComplexBuffer::Fill(uint32_t n, float value) {
  Resize(n);
  for (uint32_t i = 0; i < size; ++i) {
    data[2 * i] = value;
    data[2 * i + 1] = 0.0f;
  }
}

void SplitRadixFft::Fft8(float* data) const { Dit<8>(data, GetTables()); }
void SplitRadixFft::Fft16(float* data) const { Dit<16>(data, GetTables()); }
void SplitRadixFft::Fft32(float* data) const { Dit<32>(data, GetTables()); }
void SplitRadixFft::Fft64(float* data) const { Dit<64>(data, GetTables()); }
void SplitRadixFft::Fft128(float* data) const { Dit<128>(data, GetTables()); }
void SplitRadixFft::Fft256(float* data) const { Dit<256>(data, GetTables()); }
void SplitRadixFft::Fft512(float* data) const { Dit<512>(data, GetTables()); }
void SplitRadixFft::Fft1024(float* data) const {
  Dit<1024>(data, GetTables());
}
void SplitRadixFft::Fft2048(float* data) const {
  Dit<2048>(data, GetTables());
}
void SplitRadixFft::Fft4096(float* data) const {
  Dit<4096>(data, GetTables());
}

void SplitRadixFft::Combine(float* data, const float* table,
                            unsigned count) const {
  CombinePass(data, table, count);
}

void SplitRadixFft::CombineLarge(float* data, const float* table,
                                 unsigned count) const {
  CombineLargePass(data, table, count);
}

bool SplitRadixFft::Transform(const float* src, unsigned n, float* dst) const {
  const int log2 = Log2(n);
  if (log2 < 0 || log2 > static_cast<int>(kMaxLog2)) return false;
  const Tables& tables = GetTables();
  const uint32_t* perm = tables.permutations[log2];
  const float scale = n == 4 ? 0.25f : 1.0f / static_cast<float>(n);
  for (unsigned i = 0; i < n; ++i) {
    dst[2 * perm[i]] = src[2 * i] * scale;
    dst[2 * perm[i] + 1] = src[2 * i + 1] * scale;
  }
  return RunDit(dst, n, tables);
}

bool SplitRadixFft::ForwardTransform(float* data, unsigned n,
                                     float* out) const {
  const int log2 = Log2(n);
  if (log2 < 0 || log2 > static_cast<int>(kMaxLog2)) return false;
  const Tables& tables = GetTables();
  if (n >= 16) {
    LaneForward(data, n, data, out, tables);
    return true;
  }
  RunDif(data, n, tables);
  const uint32_t* perm = tables.permutations[log2];
  // One complex point (8 bytes) per move.
  for (unsigned i = 0; i < n; ++i) {
    std::memcpy(out + 2 * i, data + 2 * perm[i], 2 * sizeof(float));
  }
  return true;
}

const float* SplitRadixFft::TwiddleTable(unsigned n) {
  const int log2 = Log2(n);
  if (log2 < 5 || log2 > static_cast<int>(kMaxLog2)) return nullptr;
  return GetTables().twiddles[log2];
}

const uint32_t* SplitRadixFft::Permutation(unsigned n) {
  const int log2 = Log2(n);
  if (log2 < 1 || log2 > static_cast<int>(kMaxLog2)) return nullptr;
  return GetTables().permutations[log2];
}

bool ForwardFft(ComplexBuffer& buf, unsigned nfft) {
  if (nfft < buf.size) {
    LYRRA_LOG_ERROR("FFT: data size > nfft");
    return false;
  }
  buf.GrowTo(nfft);
  std::vector<float> scratch(2 * static_cast<size_t>(nfft));
  return BufferTransform(buf, scratch.data(), nfft, true);
}

bool ForwardFft(ComplexBuffer& buf, ComplexBuffer& work, unsigned size) {
  if (size < buf.size) {
    LYRRA_LOG_ERROR("FFT: data size > size");
    return false;
  }
  buf.GrowTo(size);
  work.GrowTo(size);
  return BufferTransform(buf, work.data.data(), size, true);
}

bool InverseFft(ComplexBuffer& buf, ComplexBuffer& work, unsigned fft_size) {
  if (fft_size < buf.size) {
    LYRRA_LOG_ERROR("FFT: data size > fft_size");
    return false;
  }
  buf.GrowTo(fft_size);
  work.GrowTo(fft_size);
  return BufferTransform(buf, work.data.data(), fft_size, false);
}

void RealFft1024(const float* x, float* out) { RealFft<1024>(x, out); }
void RealFft2048(const float* x, float* out) { RealFft<2048>(x, out); }

}  // namespace lyrra
}  // namespace speech
