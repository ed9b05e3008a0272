/*
 * Tests the split-radix transforms, the buffer-level FFT wrappers, ComplexBuffer sizing and the
 * real-input FFTs against a direct double-precision DFT computed here. Data is interleaved complex
 * floats throughout, re then im, so n points take 2n floats. Seeded random inputs make every run
 * identical. RelativeError scales the worst deviation by the largest reference magnitude, so one
 * tolerance serves every size. The kernel tests load inputs in the storage order that Permutation
 * describes and check that each fixed-size kernel alone yields the natural-order forward
 * transform.
 */
#include "engine/dsp/core/fft.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;

// Double-precision DFT of interleaved data; sign -1 forward, +1 inverse
// (scaled by 1/n).
std::vector<std::complex<double>> Dft(const std::vector<float>& x, int sign) {
  // Two floats per point, so integer division ignores an odd trailing float.
  const size_t n = x.size() / 2;
  // The n twiddle factors once, and plain doubles and pointers in the sums,
  // which run n * n times in a test built unoptimised.
  std::vector<double> twiddle_re(n);
  std::vector<double> twiddle_im(n);
  for (size_t m = 0; m < n; ++m) {
    // The sign picks e^(-2 pi i m / n) for the forward direction and e^(+2 pi i m / n) for the
    // inverse.
    const double a = sign * 2 * M_PI * static_cast<double>(m) / n;
    twiddle_re[m] = std::cos(a);
    twiddle_im[m] = std::sin(a);
  }
  const float* in = x.data();
  const double* w_re = twiddle_re.data();
  const double* w_im = twiddle_im.data();
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    double sum_re = 0;
    double sum_im = 0;
    // m is j * k modulo n.
    for (size_t j = 0, m = 0; j < n; ++j) {
      const double re = in[2 * j];
      const double im = in[2 * j + 1];
      sum_re += re * w_re[m] - im * w_im[m];
      sum_im += re * w_im[m] + im * w_re[m];
      // Stepping m by k and wrapping at n reads the table entry for j * k mod n without forming j
      // * k. For n = 8 and k = 3 it visits 0, 3, 6, 1, 4, 7, 2, 5.
      m += k;
      if (m >= n) m -= n;
    }
    const std::complex<double> sum(sum_re, sum_im);
    // Only the inverse carries the 1/n factor, so Dft(Dft(x, -1), +1) gives back x.
    out[k] = sign > 0 ? sum / static_cast<double>(n) : sum;
  }
  return out;
}

// 2n uniform floats in [-1, 1) from a fixed seed, so the same arguments always give the same data.
std::vector<float> RandomComplex(unsigned n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> x(2 * n);
  for (float& v : x) v = uniform(rng);
  return x;
}

// Largest error relative to the largest reference magnitude.
double RelativeError(const float* got,
                     const std::vector<std::complex<double>>& want) {
  // The largest reference magnitude sets the scale rather than each bin's own, so bins near zero
  // do not inflate the error; got must hold 2 * want.size() floats.
  double peak = 0;
  double error = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    peak = std::max(peak, std::abs(want[k]));
    error = std::max(error, std::abs(std::complex<double>(got[2 * k],
                                                          got[2 * k + 1]) -
                                     want[k]));
  }
  return error / peak;
}

TEST(SplitRadixFftTest, MatchesDftAndRoundTripsForEverySize) {
  const SplitRadixFft fft;
  // Every power of two from 2 to 8192, thirteen sizes, each seeded by its own size.
  for (unsigned n = 2; n <= 8192; n *= 2) {
    SCOPED_TRACE(n);
    const std::vector<float> x = RandomComplex(n, n);
    // The transform works on a copy, so x stays available as the reference for the DFT and for the
    // round trip.
    std::vector<float> work = x;
    std::vector<float> spectrum(2 * n);
    ASSERT_TRUE(fft.ForwardTransform(work.data(), n, spectrum.data()));
    EXPECT_LT(RelativeError(spectrum.data(), Dft(x, -1)), 1e-5);
    std::vector<float> back(2 * n);
    // Transform is compared with the scaled inverse DFT, so it is the inverse with 1/n applied,
    // and back must reproduce x.
    ASSERT_TRUE(fft.Transform(spectrum.data(), n, back.data()));
    EXPECT_LT(RelativeError(back.data(), Dft(spectrum, 1)), 1e-5);
    for (unsigned i = 0; i < 2 * n; ++i) EXPECT_NEAR(back[i], x[i], 2e-6);
  }
}

TEST(SplitRadixFftTest, InverseOfImpulses) {
  const SplitRadixFft fft;
  for (unsigned n : {2u, 4u, 8u, 64u, 1024u, 8192u}) {
    SCOPED_TRACE(n);
    std::vector<float> impulse(2 * n, 0.0f);
    std::vector<float> out(2 * n);
    // A unit impulse at point 0 has a flat inverse of 1/n in every bin, with imaginary parts
    // exactly zero.
    impulse[0] = 1;
    ASSERT_TRUE(fft.Transform(impulse.data(), n, out.data()));
    for (unsigned k = 0; k < n; ++k) {
      EXPECT_FLOAT_EQ(out[2 * k], 1.0f / n);
      EXPECT_EQ(out[2 * k + 1], 0.0f);
    }
    impulse[0] = 0;
    // Float index 2 is the real part of point 1, whose inverse is e^(+2 pi i k / n) / n. This pins
    // the sign of Transform, and the tolerance shrinks with n as the values do.
    impulse[2] = 1;
    ASSERT_TRUE(fft.Transform(impulse.data(), n, out.data()));
    for (unsigned k = 0; k < n; ++k) {
      EXPECT_NEAR(out[2 * k], std::cos(2 * M_PI * k / n) / n, 1e-6 / n);
      EXPECT_NEAR(out[2 * k + 1], std::sin(2 * M_PI * k / n) / n, 1e-6 / n);
    }
  }
}

TEST(SplitRadixFftTest, RefusesOtherSizes) {
  const SplitRadixFft fft;
  std::vector<float> src(2 * 16384, 1.0f);
  // Zero, one, non-powers of two, and 16384, which lies above the largest size this class accepts.
  for (unsigned n : {0u, 1u, 3u, 12u, 16384u}) {
    std::vector<float> dst(2 * 16384, 7.0f);
    EXPECT_FALSE(fft.Transform(src.data(), n, dst.data())) << n;
    // A refused Transform must leave dst as it was.
    EXPECT_EQ(dst, std::vector<float>(2 * 16384, 7.0f)) << n;
    std::vector<float> data = src;
    EXPECT_FALSE(fft.ForwardTransform(data.data(), n, dst.data())) << n;
  }
}

TEST(SplitRadixFftTest, KernelsTakeStorageOrder) {
  const SplitRadixFft fft;
  const std::vector<float> x = RandomComplex(8, 1);
  // Fft8 expects stored[p] to hold point order[p].
  const unsigned order[8] = {0, 4, 2, 6, 1, 5, 7, 3};
  std::vector<float> stored(16);
  for (int p = 0; p < 8; ++p) {
    stored[2 * p] = x[2 * order[p]];
    stored[2 * p + 1] = x[2 * order[p] + 1];
  }
  fft.Fft8(stored.data());
  EXPECT_LT(RelativeError(stored.data(), Dft(x, -1)), 1e-6);
  EXPECT_THAT(std::vector<uint32_t>(SplitRadixFft::Permutation(4),
                                    SplitRadixFft::Permutation(4) + 4),
              ElementsAre(0, 3, 1, 2));
  EXPECT_THAT(std::vector<uint32_t>(SplitRadixFft::Permutation(8),
                                    SplitRadixFft::Permutation(8) + 8),
              ElementsAre(0, 6, 3, 5, 1, 7, 2, 4));
}

// For n = 8 the loading rule below reproduces the order of the previous test: point 1 goes to
// perm[7] = 4, where that order holds 1, and point 3 goes to perm[5] = 7.
TEST(SplitRadixFftTest, LargerKernelsFromPermutedInput) {
  // perm_n places index i where O_n holds -i, so a kernel run on
  // x[-O_n[p]] gives the forward transform of x at negated frequencies.
  const SplitRadixFft fft;
  for (unsigned n : {16u, 32u, 256u, 4096u}) {
    const std::vector<float> x = RandomComplex(n, n + 1);
    const uint32_t* perm = SplitRadixFft::Permutation(n);
    std::vector<float> stored(2 * n);
    for (unsigned i = 0; i < n; ++i) {
      // (n - i) % n keeps point 0 at perm[0] rather than indexing perm[n].
      stored[2 * perm[(n - i) % n]] = x[2 * i];
      stored[2 * perm[(n - i) % n] + 1] = x[2 * i + 1];
    }
    switch (n) {
      case 16: fft.Fft16(stored.data()); break;
      case 32: fft.Fft32(stored.data()); break;
      case 256: fft.Fft256(stored.data()); break;
      case 4096: fft.Fft4096(stored.data()); break;
    }
    std::vector<float> reference = x;
    std::vector<float> want(2 * n);
    // Each kernel must agree with the general ForwardTransform path to 1e-3 absolute.
    fft.ForwardTransform(reference.data(), n, want.data());
    for (unsigned i = 0; i < 2 * n; ++i) {
      EXPECT_NEAR(stored[i], want[i], 1e-3) << n << " " << i;
    }
  }
}

TEST(BufferFftTest, RadixTwoPathMatchesSplitRadix) {
  // SplitRadixFft refuses 16384, so ForwardFft must take another path at this size.
  const unsigned n = 16384;
  ComplexBuffer buf;
  buf.Resize(n);
  buf.data = RandomComplex(n, 3);
  const std::vector<float> x = buf.data;
  ComplexBuffer work;
  ASSERT_TRUE(ForwardFft(buf, work, n));
  // The transform of x is the sum of the transforms of its even and odd
  // halves, each from the split-radix path at 8192.
  const SplitRadixFft fft;
  std::vector<float> even(n), odd(n), even_spectrum(n), odd_spectrum(n);
  for (unsigned i = 0; i < n / 2; ++i) {
    even[2 * i] = x[4 * i];
    even[2 * i + 1] = x[4 * i + 1];
    odd[2 * i] = x[4 * i + 2];
    odd[2 * i + 1] = x[4 * i + 3];
  }
  fft.ForwardTransform(even.data(), n / 2, even_spectrum.data());
  fft.ForwardTransform(odd.data(), n / 2, odd_spectrum.data());
  double error = 0;
  for (unsigned k = 0; k < n; ++k) {
    // Bins k and k + n/2 share the half-size spectra at m, and their twiddles differ only in sign.
    // For example, k = 8192 uses m = 0 and w = -1.
    const unsigned m = k % (n / 2);
    const std::complex<double> w = std::polar(1.0, -2 * M_PI * k / n);
    const std::complex<double> want =
        std::complex<double>(even_spectrum[2 * m], even_spectrum[2 * m + 1]) +
        w * std::complex<double>(odd_spectrum[2 * m], odd_spectrum[2 * m + 1]);
    error = std::max(error, std::abs(want - std::complex<double>(
                                                buf.data[2 * k],
                                                buf.data[2 * k + 1])));
  }
  EXPECT_LT(error, 2e-3);
  // InverseFft undoes the forward transform in buf, returning to x within 1e-5.
  ASSERT_TRUE(InverseFft(buf, work, n));
  for (unsigned i = 0; i < 2 * n; ++i) EXPECT_NEAR(buf.data[i], x[i], 1e-5);
}

TEST(BufferFftTest, PadsShortBuffersAndRefusesLongOnes) {
  ComplexBuffer buf;
  // 300 points take 600 floats; padded grows to 1024 floats, the 512 points that a zero-padded
  // 512-point transform sees.
  buf.Resize(300);
  buf.data = RandomComplex(300, 5);
  std::vector<float> padded = buf.data;
  padded.resize(1024, 0.0f);
  const std::vector<float> before = buf.data;
  {
    ScopedLogCapture log;
    // A size below the data is refused with one error log, and buf keeps its data and its size of
    // 300.
    EXPECT_FALSE(ForwardFft(buf, 256));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(testing::HasSubstr("FFT: data size > nfft")));
  }
  EXPECT_EQ(buf.data, before);
  EXPECT_EQ(buf.size, 300u);
  // Asking for 512 zero-pads the data and sets size to 512, so the result matches the DFT of
  // padded.
  ASSERT_TRUE(ForwardFft(buf, 512));
  EXPECT_EQ(buf.size, 512u);
  EXPECT_LT(RelativeError(buf.data.data(), Dft(padded, -1)), 1e-5);

  ComplexBuffer work;
  ScopedLogCapture log;
  // The overloads taking a work buffer also refuse 256, each with its own message, logged in call
  // order.
  EXPECT_FALSE(InverseFft(buf, work, 256));
  EXPECT_FALSE(ForwardFft(buf, work, 256));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(testing::HasSubstr("FFT: data size > fft_size"),
                          testing::HasSubstr("FFT: data size > size")));
}

TEST(ComplexBufferTest, ResizeGrowAndFill) {
  ComplexBuffer buf;
  buf.Fill(3, 2.0f);
  EXPECT_THAT(buf.data, ElementsAre(2, 0, 2, 0, 2, 0));
  // Resize(0) leaves the size at 3, and GrowTo never shrinks.
  buf.Resize(0);
  EXPECT_EQ(buf.size, 3u);
  buf.GrowTo(2);
  EXPECT_EQ(buf.size, 3u);
  // Growing appends zero points after the old ones.
  buf.GrowTo(4);
  EXPECT_THAT(buf.data, ElementsAre(2, 0, 2, 0, 2, 0, 0, 0));
  buf.Resize(1);
  EXPECT_THAT(buf.data, ElementsAre(2, 0));
}

TEST(RealFftTest, MatchesDft) {
  for (unsigned n : {1024u, 2048u}) {
    SCOPED_TRACE(n);
    std::vector<float> x(n, 1.0f);
    std::vector<float> out(n);
    n == 1024 ? RealFft1024(x.data(), out.data())
              : RealFft2048(x.data(), out.data());
    // With constant ones only the DC bin is nonzero, and it holds n.
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(n));
    EXPECT_EQ(out[1], 0.0f);
    for (unsigned i = 2; i < n; ++i) EXPECT_NEAR(out[i], 0.0f, 1e-3);

    std::mt19937 rng(n);
    std::uniform_real_distribution<float> uniform(-1, 1);
    std::vector<float> complex_x(2 * n, 0.0f);
    for (unsigned i = 0; i < n; ++i) complex_x[2 * i] = x[i] = uniform(rng);
    n == 1024 ? RealFft1024(x.data(), out.data())
              : RealFft2048(x.data(), out.data());
    const std::vector<std::complex<double>> want = Dft(complex_x, -1);
    EXPECT_NEAR(out[0], want[0].real(), 1e-3);
    // The packed layout puts bin 0 in out[0] and the real part of bin n/2 in out[1]; the pair 2k,
    // 2k + 1 holds bin k for 1 <= k < n/2.
    EXPECT_NEAR(out[1], want[n / 2].real(), 1e-3);
    for (unsigned k = 1; k < n / 2; ++k) {
      EXPECT_NEAR(out[2 * k], want[k].real(), 1e-3);
      EXPECT_NEAR(out[2 * k + 1], want[k].imag(), 1e-3);
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
