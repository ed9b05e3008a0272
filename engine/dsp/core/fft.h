// Fast Fourier transforms of single-precision complex data, interleaved
// (re, im), for power-of-two sizes.
//
// Conventions: the forward transform is X[k] = sum x[n] e^(-2 pi i nk / N),
// unscaled; the inverse is x[n] = (1 / N) sum X[k] e^(+2 pi i nk / N).
//
// Three layers:
//  - SplitRadixFft's fixed-size kernels Fft8 .. Fft4096: in-place forward
//    transforms of input held in the split-radix storage order O_N (below),
//    output in natural order. Callers that build their own transforms from
//    the kernels use Combine / CombineLarge and the twiddle tables.
//  - SplitRadixFft::ForwardTransform and SplitRadixFft::Transform: natural
//    order in and out, sizes 2 to 8192.
//  - ForwardFft / InverseFft on a ComplexBuffer, with zero padding, any
//    power-of-two size; RealFft1024 / RealFft2048 for real frames.
//
// Storage order: O_1 = (0), O_2 = (0, 1), and for N >= 4 O_N is
// (2j for j in O_N/2), (4j + 1 for j in O_N/4), ((4j - 1) mod N for j in
// O_N/4); a kernel of size N expects input index O_N[p] at position p, e.g.
// O_8 = (0, 4, 2, 6, 1, 5, 7, 3).

#ifndef ENGINE_DSP_CORE_FFT_H_
#define ENGINE_DSP_CORE_FFT_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {

// `size` complex points in `data` (2 * size floats).
struct ComplexBuffer {
  // Nothing for 0 or the current size; otherwise cuts or zero-extends,
  // keeping the values in front.
  void Resize(uint32_t n);
  // Zero-extends to n points when smaller; never shrinks.
  void GrowTo(uint32_t n);
  // Resize(n), then every point becomes (value, 0).
  void Fill(uint32_t n, float value);

  uint32_t size = 0;
  std::vector<float> data;
};

// Stateless: make one on the stack. Every kernel works in place on N complex
// points (2N floats) and allocates nothing.
class SplitRadixFft {
 public:
  void Fft8(float* data) const;
  void Fft16(float* data) const;
  void Fft32(float* data) const;
  void Fft64(float* data) const;
  void Fft128(float* data) const;
  void Fft256(float* data) const;
  void Fft512(float* data) const;
  void Fft1024(float* data) const;
  void Fft2048(float* data) const;
  void Fft4096(float* data) const;

  // The split-radix combine pass over N = 8 * count points: the first half
  // holds the transform of the even samples, the third and fourth quarters
  // those of the samples 4j + 1 and 4j - 1; the result is the transform of
  // all N in natural order. Combine takes the table of N for N <= 512,
  // CombineLarge the one for N >= 1024.
  void Combine(float* data, const float* table, unsigned count) const;
  void CombineLarge(float* data, const float* table, unsigned count) const;

  // Inverse transform of n points scaled by 1/n, from src into dst (natural
  // order both). False for n other than 2, 4, ..., 8192, dst untouched.
  bool Transform(const float* src, unsigned n, float* dst) const;

  // Forward transform of n points, unscaled, into out; data is destroyed.
  // False for n other than 2, 4, ..., 8192.
  bool ForwardTransform(float* data, unsigned n, float* out) const;

  // The twiddle table of size n (32 .. 8192), null for other sizes. Up to
  // 512, n/8 entries of (cos a, sin a, cos b, sin b), a = 2 pi (2j + 1) / n,
  // b = 2 pi (2j + 2) / n; from 1024, n/8 entries of (cos, sin) of
  // 2 pi (j + 1) / n. The last entry's unused values are 0.
  static const float* TwiddleTable(unsigned n);

  // perm_n: position p at which O_n[p] = (-i) mod n, for n = 2 .. 8192;
  // null for other sizes.
  static const uint32_t* Permutation(unsigned n);
};

// In place. Pads the buffer with zeros to nfft points when it is shorter;
// logs "FFT: data size > nfft" and fails when it is longer, and fails for a
// size that is not a power of two. Allocates its scratch.
bool ForwardFft(ComplexBuffer& buf, unsigned nfft);
// As above with the caller's scratch (grown to `size` when smaller).
bool ForwardFft(ComplexBuffer& buf, ComplexBuffer& work, unsigned size);
// Inverse transform scaled by 1/fft_size, in place, same rules.
bool InverseFft(ComplexBuffer& buf, ComplexBuffer& work, unsigned fft_size);

// Forward transform of N real samples (N = 1024 or 2048) as N/2 complex
// values: out[0] = (X[0], X[N/2]), out[k] = X[k] for k = 1 .. N/2 - 1.
void RealFft1024(const float* x, float* out);
void RealFft2048(const float* x, float* out);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_FFT_H_
