#include "engine/dsp/core/fft.h"

#include <cmath>
#include <cstring>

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

bool RunDif(float* d, unsigned n, const Tables& t) {
  switch (n) {
    case 2: Dif<2>(d, t); return true;
    case 4: Dif<4>(d, t); return true;
    case 8: Dif<8>(d, t); return true;
    case 16: Dif<16>(d, t); return true;
    case 32: Dif<32>(d, t); return true;
    case 64: Dif<64>(d, t); return true;
    case 128: Dif<128>(d, t); return true;
    case 256: Dif<256>(d, t); return true;
    case 512: Dif<512>(d, t); return true;
    case 1024: Dif<1024>(d, t); return true;
    case 2048: Dif<2048>(d, t); return true;
    case 4096: Dif<4096>(d, t); return true;
    case 8192: Dif<8192>(d, t); return true;
    default: return false;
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

// z[i] = (x[2i], x[2i + 1]) through an n/2-point transform, then split into
// the spectra of the even and odd samples.
template <unsigned N>
void RealFft(const float* x, float* out) {
  static const RealTwiddles twiddles(N);
  constexpr unsigned kM = N / 2;
  float z[N];
  std::memcpy(z, x, N * sizeof(float));
  Dif<kM>(z, GetTables());
  const uint32_t* perm = SplitRadixFft::Permutation(kM);
  float spectrum[N];
  for (unsigned i = 0; i < kM; ++i) {
    spectrum[2 * i] = z[2 * perm[i]];
    spectrum[2 * i + 1] = z[2 * perm[i] + 1];
  }
  out[0] = spectrum[0] + spectrum[1];
  out[1] = spectrum[0] - spectrum[1];
  const float* w = twiddles.table.data();
  for (unsigned k = 1; k < kM; ++k) {
    const float ar = spectrum[2 * k];
    const float ai = spectrum[2 * k + 1];
    const float br = spectrum[2 * (kM - k)];
    const float bi = -spectrum[2 * (kM - k) + 1];
    const float er = 0.5f * (ar + br);
    const float ei = 0.5f * (ai + bi);
    // O = -i (a - b) / 2.
    const float orr = 0.5f * (ai - bi);
    const float oi = -0.5f * (ar - br);
    const float c = w[2 * k];
    const float s = w[2 * k + 1];
    out[2 * k] = er + c * orr + s * oi;
    out[2 * k + 1] = ei + c * oi - s * orr;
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
