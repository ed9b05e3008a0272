/*
 * Implements the Sptk routines on single-precision vectors of order m. Mc2b and B2mc are mutually
 * inverse first-order recursions that run from the top index down so they can work in place. Freqt
 * pushes a cepstrum through a chain of all-pass stages. C2ir and B2en build a minimum-phase
 * impulse response, and B2en sums its energy through a cached linear map from filter coefficients
 * to cepstrum; PostfilterMcp calls B2en before and after sharpening to restore the energy. The LSP
 * routines repair and sharpen line spectral pairs and convert them via the work buffers'
 * converter, and Mgc2mgc chains Freqt or a copy with Gnorm, Gc2gc and Ignorm.
 */
#include "engine/hmm/dsp/sptk.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Zero-filled `size` floats, reallocated only for a larger order.
float* Grow(std::vector<float>* buffer, int* allocated_order, int order,
            size_t size) {
  // Empty or smaller-order buffers are replaced; otherwise the old contents are returned unzeroed,
  // and the callers in this file write each entry before reading it.
  if (buffer->empty() || order > *allocated_order) {
    buffer->assign(size, 0.0f);
    *allocated_order = order;
  }
  return buffer->data();
}

// h[n] = sum over k of kc[k] h[n - k] / n with kc[k] = k c[k], pushed
// forward from each finished h[n] so the inner loop has no reduction.
void ImpulseResponse(float h0, const float* kc, int nc, float* h, int length) {
  h[0] = h0;
  std::fill(h + 1, h + length, 0.0f);
  for (int n = 0; n < length; ++n) {
    // Every contribution to h[n] was pushed while an earlier index was finished, so h[n] is
    // complete here and the 1/n can be applied. With c = {0, 0.5}: h = 1, 0.5, 0.125, ..., i.e.
    // 0.5^n / n!.
    if (n > 0) h[n] /= n;
    const float hn = h[n];
    // u stops at the last kc term and at the end of h; kc[0] is never read.
    const int u = std::min(nc - 1, length - 1 - n);
    float* next = h + n;
    for (int k = 1; k <= u; ++k) next[k] += kc[k] * hn;
  }
}

}  // namespace

void SptkWorkBuffers::Release() {
  // Assigning empty vectors releases their storage; zero sizes make Grow reallocate, and
  // energy_order -1 forces B2en to rebuild its map.
  freqt = std::vector<float>();
  energy = std::vector<float>();
  gc = std::vector<float>();
  mgc = std::vector<float>();
  freqt_size = gc_size = mgc_size = 0;
  energy_order = -1;
  energy_length = 0;
  lsp_converter.Release();
}

void Sptk::Mc2b(const float* mc, float* b, int m, float alpha) {
  // alpha 0 reduces the recursion to a copy.
  if (alpha == 0) {
    if (b != mc) std::copy(mc, mc + m + 1, b);
    return;
  }
  // Runs from the top so b[i + 1] is final before b[i] needs it, and mc[i] is read before b[i] is
  // written, so b may alias mc. E.g. {1, 2, 3} with alpha 0.5 gives b = {0.75, 0.5, 3}.
  b[m] = mc[m];
  for (int i = m - 1; i >= 0; --i) b[i] = mc[i] - alpha * b[i + 1];
}

void Sptk::B2mc(const float* b, float* mc, int m, float alpha) {
  // mc[i] = b[i] + alpha b[i + 1]; the original b[i + 1] travels in next because, when mc aliases
  // b, that slot already holds mc[i + 1].
  float next = b[m];
  mc[m] = next;
  for (int i = m - 1; i >= 0; --i) {
    const float here = b[i];
    mc[i] = here + alpha * next;
    next = here;
  }
}

void Sptk::Freqt(const float* c1, int m1, float* c2, int m2, float alpha,
                 SptkWorkBuffers* work) {
  // d and g share one buffer: d uses the first freqt_size + 1 entries and g starts right after, so
  // the buffer holds 2 * freqt_size + 2 and growing to at least m2 leaves room for both.
  const int size = std::max(m2, work->freqt_size);
  float* d = Grow(&work->freqt, &work->freqt_size, m2, 2 * size + 2);
  float* g = d + work->freqt_size + 1;
  const float beta = 1 - alpha * alpha;
  std::fill(g, g + m2 + 1, 0.0f);
  // Feeds c1[m1] down to c1[0] through the chain; c2 is written only after the loop, so it may
  // overlap c1. With alpha 0 the chain is a shift register, and c2 ends as c1 zero-extended.
  for (int i = -m1; i <= 0; ++i) {
    d[0] = g[0];
    g[0] = c1[-i] + alpha * d[0];
    if (m2 >= 1) {
      d[1] = g[1];
      g[1] = beta * d[0] + alpha * d[1];
    }
    for (int j = 2; j <= m2; ++j) {
      d[j] = g[j];
      g[j] = d[j - 1] + alpha * (d[j] - g[j - 1]);
    }
  }
  std::copy(g, g + m2 + 1, c2);
}

void Sptk::C2ir(const float* c, int nc, float* h, int length) {
  // At least one element, so kc.data() is valid when nc is 0; kc[0] stays unused.
  std::vector<float> kc(static_cast<size_t>(std::max(nc, 1)));
  for (int k = 1; k < nc; ++k) kc[k] = k * c[k];
  ImpulseResponse(std::exp(c[0]), kc.data(), nc, h, length);
}

double Sptk::B2en(const float* b, int m, float alpha, SptkWorkBuffers* work) {
  // impulse_length sets both the warped order (length - 1) and the number of response samples
  // summed.
  const int length = work->impulse_length;
  const size_t column = static_cast<size_t>(length);
  // The map is rebuilt only when order, alpha or length changes; later calls cost one
  // matrix-vector product plus the response.
  if (m != work->energy_order || alpha != work->energy_alpha ||
      length != work->energy_length) {
    // B2mc and the warping are linear: their columns for unit vectors.
    const size_t scratch = std::max(column, static_cast<size_t>(m) + 1);
    // Layout: m + 1 columns of `length` floats, then the scratch used as unit and cep, then as mc
    // and ir.
    work->energy.assign((m + 1) * column + 2 * scratch, 0.0f);
    float* unit = work->energy.data() + (m + 1) * column;
    float* mc = unit + column;
    for (int j = 0; j <= m; ++j) {
      std::fill(unit, unit + m + 1, 0.0f);
      unit[j] = 1;
      B2mc(unit, mc, m, alpha);
      // Warping by -alpha takes the mel-cepstrum of unit b_j back to a linear cepstrum of `length`
      // terms, which becomes column j.
      Freqt(mc, m, work->energy.data() + j * column, length - 1, -alpha, work);
    }
    work->energy_order = m;
    work->energy_alpha = alpha;
    work->energy_length = length;
  }
  const float* map = work->energy.data();
  float* cep = work->energy.data() + (m + 1) * column;
  float* ir = cep + column;
  std::fill(cep, cep + length, 0.0f);
  for (int j = 0; j <= m; ++j) {
    const float bj = b[j];
    const float* col = map + j * column;
    // cep = map times b: the filter's linear cepstrum.
    for (int i = 0; i < length; ++i) cep[i] += col[i] * bj;
  }
  // Scaled to k c[k] in place for ImpulseResponse; cep[0] is untouched and still sets the gain
  // exp(cep[0]).
  for (int k = 1; k < length; ++k) cep[k] *= k;
  ImpulseResponse(std::exp(cep[0]), cep, length, ir, length);
  double energy = 0;
  // E.g. b = {0.5, 0, ...}: column 0 is the unit vector, so ir[0] = e^0.5, the rest are 0 and the
  // energy is e.
  for (int i = 0; i < length; ++i) energy += ir[i] * ir[i];
  return energy;
}

void Sptk::PostfilterMcp(SptkWorkBuffers* work, float* b, const float* mc,
                         float beta, float alpha, int m) {
  // mc[2] is read below, so m must be at least 2; !(beta > 0) also rejects NaN.
  if (m <= 1 || !(beta > 0)) return;
  const double e1 = B2en(b, m, alpha, work);
  // Only b[1] gets the mc[2] correction; b[2 .. m] are scaled by 1 + beta, and b[0] is adjusted
  // afterwards.
  b[1] -= beta * alpha * mc[2];
  for (int i = 2; i <= m; ++i) b[i] *= 1 + beta;
  const double e2 = B2en(b, m, alpha, work);
  // Column 0 of the map is the unit vector, so adding d to b[0] adds d to the cepstrum's c[0] and
  // multiplies the energy by exp(2d); d = 0.5 ln(e1 / e2) turns e2 back into e1.
  b[0] += 0.5f * std::log(static_cast<float>(e1 / e2));
}

void Sptk::CheckLspStability(float* lsp, int n, float distance) {
  // Minimum spacing, e.g. pi * 0.01 / 6 ≈ 0.0052 for distance 0.01 and six LSPs.
  const float min = kPi * distance / n;
  // The test uses the raw last value, before folding; below 0.1 all LSPs are replaced by the grid
  // i * pi / n.
  if (lsp[n - 1] < 0.1f) {
    const float step = kPi / n;
    for (int i = 0; i < n; ++i) lsp[i] = i * step;
    return;
  }
  for (int i = 0; i < n; ++i) {
    // Negatives are mirrored at 0 and values above pi at pi, e.g. -4 becomes 4, then 2 pi - 4.
    lsp[i] = std::fabs(lsp[i]);
    if (lsp[i] > kPi) lsp[i] = 2 * kPi - lsp[i];
  }
  for (int i = 1; i < n; ++i) {
    if (lsp[i - 1] > lsp[i]) std::swap(lsp[i - 1], lsp[i]);
  }
  for (int pass = 0; pass < 100; ++pass) {
    bool changed = false;
    for (int i = 1; i < n; ++i) {
      // A gap short of min by t gets both ends moved t outward, leaving 2 * min - gap, which is at
      // least min.
      const float t = min - (lsp[i] - lsp[i - 1]);
      if (t > 1e-15f) {
        lsp[i - 1] -= t;
        lsp[i] += t;
        changed = true;
      }
    }
    if (lsp[0] < min) {
      // Rescales lsp[0 .. n - 2] toward lsp[n - 1] so lsp[0] lands exactly on min; the upper case
      // mirrors this so lsp[n - 1] lands on pi - min.
      const float s = (lsp[n - 1] - min) / (lsp[n - 1] - lsp[0]);
      for (int i = 0; i < n - 1; ++i) {
        lsp[i] = s * lsp[i] + (1 - s) * lsp[n - 1];
      }
      changed = true;
    }
    if (lsp[n - 1] + min > kPi) {
      const float s = (kPi - min - lsp[0]) / (lsp[n - 1] - lsp[0]);
      for (int i = 1; i < n; ++i) lsp[i] = s * lsp[i] + (1 - s) * lsp[0];
      changed = true;
    }
    // Stops at the first pass with no change, or after 100 passes.
    if (!changed) break;
  }
}

bool Sptk::PostfilterLsp(const float* in, float* out, float beta,
                         int iterations, int m) {
  // The copy comes before the range check, so out[1 .. m] equals in even when false is returned;
  // out[0] is never written.
  if (out != in) std::copy(in + 1, in + m + 1, out + 1);
  if (beta == 1) return true;
  if (beta <= 0 || beta > 1) {
    LYRRA_LOG_ERROR("Postfilter coef beta=%e is out of range (0 < beta <=1.0)",
                    beta);
    return false;
  }
  // With m ≤ 2 there is no interior LSP to move.
  if (m <= 2) return true;
  std::vector<float> x(m + 1);
  std::vector<float> d(m + 1);
  for (int pass = 0; pass < iterations; ++pass) {
    // Each pass reads a snapshot x, so all interior updates in one pass use the previous pass's
    // values.
    std::copy(out, out + m + 1, x.begin());
    for (int k = 1; k < m; ++k) d[k] = beta * (x[k + 1] - x[k]);
    for (int i = 2; i <= m - 1; ++i) {
      const float a = d[i - 1] * d[i - 1];
      const float b = d[i] * d[i];
      // out[i] is placed in the interval from x[i-1] + d[i-1] to x[i+1] - d[i], of length (1 -
      // beta) times the two gaps, at fraction a / (a + b). The narrower gap shrinks further, beta
      // 1 returns x[i], and out[1] and out[m] never move.
      out[i] = x[i - 1] + d[i - 1] +
               (a / (a + b)) * ((x[i + 1] - x[i - 1]) - (d[i - 1] + d[i]));
    }
  }
  return true;
}

void Sptk::Lsp2Mgc(const float* lsp, float* mgc, int m, float /*alpha*/,
                   SptkWorkBuffers* work) {
  // Converts lsp[1 .. m] to prediction coefficients in mgc; mgc[0] is set afterwards, so it ends
  // as the gain, floored to 0.01 when not positive.
  work->lsp_converter.Lsp2Lpc(lsp + 1, mgc, m);
  mgc[0] = lsp[0] > 0 ? lsp[0] : 0.01f;
  Ignorm(mgc, mgc, m, work->gamma);
  // Follows Ignorm with the work buffers' gamma with a scale of -stage on mgc[1 .. m]; gain 0.01,
  // gamma -1 and stage 1 give mgc[0] = -99 and mgc[i] = -100 a[i].
  for (int i = m; i >= 1; --i) mgc[i] *= -work->stage;
}

void Sptk::Gnorm(const float* c1, float* c2, int m, float gamma) {
  if (gamma != 0) {
    // Inverse of Ignorm: k = 1 + gamma c1[0] divides c1[1 .. m], and c2[0] = k^(1/gamma) is
    // written last; gamma 0 uses exp instead.
    const float k = 1 + gamma * c1[0];
    for (int i = m; i >= 1; --i) c2[i] = c1[i] / k;
    c2[0] = std::pow(k, 1 / gamma);
  } else {
    std::copy(c1 + 1, c1 + m + 1, c2 + 1);
    c2[0] = std::exp(c1[0]);
  }
}

void Sptk::Ignorm(const float* c1, float* c2, int m, float gamma) {
  if (gamma != 0) {
    // k = sign(c1[0]) |c1[0]|^gamma, so a negative gain keeps its sign; c1[0] = -8 with gamma -1/3
    // gives k = -0.5, c2[0] = 4.5 and c2[i] = -0.5 c1[i].
    float k = std::pow(std::fabs(c1[0]), gamma);
    if (c1[0] < 0) k = -k;
    for (int i = m; i >= 1; --i) c2[i] = k * c1[i];
    c2[0] = (k - 1) / gamma;
  } else {
    std::copy(c1 + 1, c1 + m + 1, c2 + 1);
    c2[0] = std::log(c1[0]);
  }
}

void Sptk::Gc2gc(const float* c1, int m1, float gamma1, float* c2, int m2,
                 float gamma2, SptkWorkBuffers* work) {
  // c1 is copied to scratch first, so c2 may alias c1, as Mgc2mgc uses it.
  float* ca = Grow(&work->gc, &work->gc_size, m1, m1 + 1);
  std::copy(c1, c1 + m1 + 1, ca);
  c2[0] = ca[0];
  for (int i = 1; i <= m2; ++i) {
    // Each c2[i] uses only c2[0 .. i - 1] and ca up to min(m1, i - 1), so the recursion fills c2
    // upward; with both gammas 0 it reduces to a copy zero-padded beyond m1.
    const int u = m1 < i ? m1 : i - 1;
    float ss1 = 0;
    float ss2 = 0;
    for (int k = 1; k <= u; ++k) {
      ss1 += (i - k) * ca[k] * c2[i - k];
      ss2 += k * ca[k] * c2[i - k];
    }
    c2[i] = (i <= m1 ? ca[i] : 0.0f) + (gamma2 * ss2 - gamma1 * ss1) / i;
  }
}

void Sptk::Mgc2mgc(const float* c1, int m1, float alpha1, float gamma1,
                   float* c2, int m2, float alpha2, float gamma2,
                   SptkWorkBuffers* work) {
  if (alpha1 == alpha2) {
    // Same warping: work on a copy so c1 is left unchanged, normalise with gamma1, convert, then
    // undo the normalisation with gamma2 in c2.
    float* buffer = Grow(&work->mgc, &work->mgc_size, m1, m1 + 1);
    std::copy(c1, c1 + m1 + 1, buffer);
    Gnorm(buffer, buffer, m1, gamma1);
    Gc2gc(buffer, m1, gamma1, c2, m2, gamma2, work);
    Ignorm(c2, c2, m2, gamma2);
  } else {
    // Different warping: one Freqt by the composed factor (alpha2 - alpha1) / (1 - alpha1 alpha2),
    // e.g. 0.42 from 0 to 0.42; from then on every step runs in place on c2 at order m2.
    Freqt(c1, m1, c2, m2, (alpha2 - alpha1) / (1 - alpha1 * alpha2), work);
    Gnorm(c2, c2, m2, gamma1);
    Gc2gc(c2, m2, gamma1, c2, m2, gamma2, work);
    Ignorm(c2, c2, m2, gamma2);
  }
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
