/*
 * Checks the converter against a direct product of second-order sections. The double path must
 * match that product closely, and the fixed path must stay within a few percent of the largest
 * coefficient. The Q49 section coefficient must track -2 cos over several periods. Seeded
 * generators make every run draw the same LSPs.
 */
#include "engine/hmm/dsp/lsp_to_lpc_converter.h"

#include <cmath>
#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Ascending LSPs of order m with gaps of at least 0.05.
std::vector<float> RandomLsp(int m, std::mt19937* rng) {
  // Draws m + 1 gaps and scales them by pi / total, so the m cumulative sums rise strictly and
  // stay below pi by the last gap's share.
  std::uniform_real_distribution<float> uniform(0.05f, 1.0f);
  std::vector<double> gaps(m + 1);
  double total = 0;
  for (double& g : gaps) total += g = uniform(*rng);
  std::vector<float> lsp(m);
  double at = 0;
  for (int i = 0; i < m; ++i) {
    at += gaps[i] / total * M_PI;
    lsp[i] = static_cast<float>(at);
  }
  return lsp;
}

std::vector<double> Multiply(const std::vector<double>& a,
                             const std::vector<double>& b) {
  // Full linear convolution of two coefficient lists, so the result has a.size() + b.size() - 1
  // terms.
  std::vector<double> out(a.size() + b.size() - 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
  }
  return out;
}

// A(z) = (P(z) + Q(z)) / 2 from the sum and difference polynomials.
std::vector<double> ReferenceLpc(const std::vector<float>& lsp) {
  const int m = static_cast<int>(lsp.size());
  std::vector<double> p = {1.0};
  std::vector<double> q = {1.0};
  // For even m, P takes the factor (1 + z^-1) and Q takes (1 - z^-1). For odd m, Q alone takes (1
  // - z^-2).
  if (m % 2 == 0) {
    p = {1.0, 1.0};
    q = {1.0, -1.0};
  } else {
    q = {1.0, 0.0, -1.0};
  }
  // Even-indexed LSPs go into P and odd-indexed ones into Q. For m = 1 and omega = 0.7: p = [1,
  // -2cos 0.7, 1] and q = [1, 0, -1], so a = [1, -cos 0.7], which is what OrderOne expects.
  for (int i = 0; i < m; ++i) {
    const std::vector<double> section = {1.0, -2 * std::cos(lsp[i]), 1.0};
    if (i % 2 == 0) {
      p = Multiply(p, section);
    } else {
      q = Multiply(q, section);
    }
  }
  std::vector<double> a(m + 1);
  // Only the first m + 1 terms are kept. In the m = 1 example the z^-2 terms 1 and -1 cancel.
  for (int i = 0; i <= m; ++i) a[i] = 0.5 * (p[i] + q[i]);
  return a;
}

TEST(LspToLpcConverterTest, OrderOne) {
  for (bool fixed : {false, true}) {
    LspToLpcConverter converter;
    converter.set_fixed_point(fixed);
    const float lsp[1] = {0.7f};
    float a[2];
    converter.Lsp2Lpc(lsp, a, 1);
    EXPECT_EQ(a[0], 1.0f);
    // The fixed path with the fast cosine gets a tolerance four orders looser than the double
    // path.
    EXPECT_NEAR(a[1], -std::cos(0.7), fixed ? 1.2e-3 : 1e-7);
  }
}

TEST(LspToLpcConverterTest, FloatMatchesThePolynomialProduct) {
  std::mt19937 rng(1);
  LspToLpcConverter converter;
  converter.set_fixed_point(false);
  // The order 12 comes after 39, so the buffers grown for the larger order are reused.
  for (int m : {2, 3, 10, 24, 39, 12}) {
    const std::vector<float> lsp = RandomLsp(m, &rng);
    std::vector<float> a(m + 1);
    converter.Lsp2Lpc(lsp.data(), a.data(), m);
    const std::vector<double> want = ReferenceLpc(lsp);
    for (int i = 0; i <= m; ++i) EXPECT_NEAR(a[i], want[i], 1e-4) << m;
  }
}

TEST(LspToLpcConverterTest, FixedPointSectionsAndPolynomial) {
  // The sweep runs past 0 .. pi on both sides, so any range reduction in the fast cosine is
  // exercised.
  for (float omega = -4; omega < 7; omega += 0.001f) {
    const double coefficient =
        LspToLpcConverter::FixedSectionCoefficient(omega) /
        static_cast<double>(int64_t{1} << 49);
    EXPECT_NEAR(coefficient, -2 * std::cos(omega), 0.0022) << omega;
  }
  std::mt19937 rng(2);
  LspToLpcConverter fixed;
  LspToLpcConverter floating;
  floating.set_fixed_point(false);
  for (int trial = 0; trial < 20; ++trial) {
    const int m = 8 + trial;
    const std::vector<float> lsp = RandomLsp(m, &rng);
    std::vector<float> a(m + 1), b(m + 1);
    fixed.Lsp2Lpc(lsp.data(), a.data(), m);
    floating.Lsp2Lpc(lsp.data(), b.data(), m);
    double scale = 0;
    // The tolerance is 5% of the largest coefficient of the double result, since coefficients of
    // high orders can be large.
    for (float v : b) scale = std::max(scale, std::fabs(static_cast<double>(v)));
    for (int i = 0; i <= m; ++i) EXPECT_NEAR(a[i], b[i], 0.05 * scale) << m;
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
