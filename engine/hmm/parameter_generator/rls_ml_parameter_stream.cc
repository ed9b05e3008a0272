/*
 * Runs streaming maximum-likelihood generation as a recursive least-squares (Kalman) update over a
 * ring of frames. Initialize checks the window layout and sizes every ring from the delay and the
 * windows' right extent L. AddPdf copies one frame's (mean, precision) pairs into the input
 * vectors. Each Update then enters that input as the prior of the newest frame and applies the
 * dynamic windows centred L frames behind it as measurements, leaving the estimate delay frames
 * behind the centre in output. Generate repeats that cycle over a PDF sequence and flushes the
 * tail with zero-precision input.
 */
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Equals what GuardedInverse returns for a zero precision, which is how Update recognises a frame
// without static information.
constexpr float kNoInformation = 1e37f;

}  // namespace

// Turns a precision into a variance without overflow. For example, 4 gives 0.25, 0 gives +1e37,
// and 2e19 gives 0.
float GuardedInverse(float a) {
  if (a >= 1e19f || a <= -1e19f) return 0.0f;
  if (a >= 0.0f && a <= 1e-19f) return 1e37f;
  if (a < 0.0f && a >= -1e-19f) return -1e37f;
  return 1.0f / a;
}

// All checks run before Release, so a refused call returns before any array is touched.
bool RlsMlParameterStream::Initialize(int D, int M, int frame_delay,
                                      const GvModel* gv_model) {
  if (frame_delay <= 0) {
    LYRRA_LOG_ERROR("Number of frame delays should be > 0");
    return false;
  }
  // Update reads D values per frame for every window's M of them.
  if (D != windows->count() * M) {
    LYRRA_LOG_ERROR("Stream of %d values per frame for %d windows of %d",
                    D, windows->count(), M);
    return false;
  }
  // The farthest any window reaches on either side. A five-tap window reaches 2, so a delay of 1
  // is refused.
  const int extent = std::max(windows->max_right(), -windows->min_left());
  // The covariance store spans +-2 delay offsets and the gains -delay .. L:
  // a shorter delay would index past them.
  if (frame_delay < extent) {
    LYRRA_LOG_ERROR("Number of frame delays (%d) should be at least the "
                    "windows' extent (%d)",
                    frame_delay, extent);
    return false;
  }
  Release();
  values_per_frame = D;
  static_dimension = M;
  delay = frame_delay;
  const int L = windows->max_right();
  // S doubles until it exceeds delay + L, so the delay + L + 1 frames one update touches (n -
  // delay .. n + L) fall in distinct slots and n & mask can replace a modulo. Delay 254 with L 1
  // keeps 256, while 255 needs 512.
  int S = 256;
  while (delay + L + 1 > S) S *= 2;
  input_means.assign(D, 0.0f);
  input_precisions.assign(D, 0.0f);
  output.assign(M, 0.0f);
  rings.means.assign(size_t{1} * S * D, 0.0f);
  rings.precisions.assign(size_t{1} * S * D, 0.0f);
  rings.parameters.assign(size_t{1} * S * M, 0.0f);
  rings.covariances.assign(size_t{1} * (4 * delay + 1) * S * M, 0.0f);
  rings.gain_inputs.assign(size_t{1} * (delay + 1 + L) * M, 0.0f);
  rings.gains.assign(size_t{1} * (delay + 1 + L) * M, 0.0f);
  // Frames that have not yet received a PDF count as uninformed, so any window reaching them is
  // blocked.
  float* offset0 = rings.covariances.data() + size_t{1} * 2 * delay * S * M;
  std::fill(offset0, offset0 + size_t{1} * S * M, kNoInformation);
  rings.size = S;
  rings.mask = S - 1;
  // The first Update raises this to delay, so the first frame it hands out is frame 0.
  rings.frame = delay - 1;
  if (gv_model != nullptr) {
    if (gv_model->dimension() != M) {
      LYRRA_LOG_WARNING("GV model of dimension %d for a stream of dimension "
                        "%d: no GV",
                        gv_model->dimension(), M);
    } else {
      // One buffer holds the S-float trajectory followed by M means and M precisions. The three
      // pointers into it live until Release or the next Initialize.
      gv_storage.assign(S + 2 * size_t{1} * M, 0.0f);
      gv.trajectory = gv_storage.data();
      gv.means = gv.trajectory + S;
      gv.precisions = gv.means + M;
      for (int i = 0; i < M; ++i) {
        gv.means[i] = static_cast<float>(gv_model->mean(i));
        gv.precisions[i] = static_cast<float>(gv_model->variance(i));
      }
      // Left at zero, which makes Update skip GV until the caller fills these.
      utterance_statistics.assign(M, {0.0f, 0.0f});
    }
  }
  return true;
}

bool RlsMlParameterStream::AddPdf(const RlsPdf& pdf) {
  // On a mismatch the previous input stays, and a following Update reuses it.
  if (static_cast<int>(pdf.size()) != values_per_frame) {
    LYRRA_LOG_ERROR("Mismatching stream/PDF dimensions: %d != %d",
                    static_cast<int>(pdf.size()), values_per_frame);
    return false;
  }
  for (int i = 0; i < values_per_frame; ++i) {
    input_means[i] = pdf[i].first;
    input_precisions[i] = pdf[i].second;
  }
  return true;
}

void RlsMlParameterStream::Release() {
  input_means = {};
  input_precisions = {};
  output = {};
  rings = RlsRingBuffers();
  gv_storage = {};
  // These pointed into gv_storage, which was just freed.
  gv.trajectory = gv.means = gv.precisions = nullptr;
  utterance_statistics = {};
}

void RlsMlParameterGenerator::Update(RlsMlParameterStream* stream,
                                     bool use_gv, bool gv_on_first_dimension,
                                     const BitVector* gv_mask) {
  RlsRingBuffers& r = stream->rings;
  const DeltaWindowSet& windows = *stream->windows;
  const int D = stream->values_per_frame;
  const int M = stream->static_dimension;
  const int delay = stream->delay;
  const int L = windows.max_right();
  const int S = r.size;
  const int mask = r.mask;
  // Covariance entry k (-2 delay .. 2 delay) of frame f, dimension 0.
  auto cov = [&](int k, int f) {
    return r.covariances.data() +
           (static_cast<size_t>(k + 2 * delay) * S + (f & mask)) * M;
  };
  auto estimate = [&](int f) { return r.parameters.data() + (f & mask) * M; };
  auto pi = [&](int u) { return r.gain_inputs.data() + (u + delay) * M; };
  auto kappa = [&](int u) { return r.gains.data() + (u + delay) * M; };

  // n is the centre of this update's measurements. The newest frame p = n + L takes the input PDF,
  // so every window centred on n reaches only frames already entered.
  const int n = ++r.frame;
  const int p = n + L;
  // Slot p still holds covariances of frame p - S, which must be cleared before the new prior goes
  // in.
  for (int k = -2 * delay; k <= 2 * delay; ++k) {
    std::fill(cov(k, p), cov(k, p) + M, 0.0f);
  }
  std::copy(stream->input_means.begin(), stream->input_means.end(),
            r.means.begin() + (p & mask) * D);
  std::copy(stream->input_precisions.begin(), stream->input_precisions.end(),
            r.precisions.begin() + (p & mask) * D);
  // Window 0 is used only here, as the prior: its mean seeds the estimate and its inverted
  // precision the variance.
  for (int m = 0; m < M; ++m) {
    estimate(p)[m] = stream->input_means[m];
    cov(0, p)[m] = GuardedInverse(stream->input_precisions[m]);
  }

  const float* means_n = r.means.data() + (n & mask) * D;
  const float* precisions_n = r.precisions.data() + (n & mask) * D;
  for (int w = 1; w < windows.count(); ++w) {
    const int left = windows.left(w);
    const int right = windows.right(w);
    // The skip tests dimension 0 only, for both the zero precision and the kNoInformation
    // variance, and applies to all M dimensions.
    if (precisions_n[w * M] == 0.0f) continue;
    bool blocked = false;
    for (int tau = left; tau <= right; ++tau) {
      if (cov(0, n + tau)[0] == kNoInformation) blocked = true;
    }
    if (blocked) continue;
    // pi(u) is the covariance of frame n + u with the window value sum of c_tau x(n + tau). It is
    // read as the offset u - tau entry stored at frame n + tau.
    for (int u = -delay; u <= L; ++u) {
      float* out = pi(u);
      std::fill(out, out + M, 0.0f);
      for (int tau = left; tau <= right; ++tau) {
        const float c = windows.coefficient(w, tau);
        const float* k = cov(u - tau, n + tau);
        for (int m = 0; m < M; ++m) out[m] += k[m] * c;
      }
    }
    // sigma is the variance of the predicted window value, and g equals 1 / (sigma + 1/lambda).
    for (int m = 0; m < M; ++m) {
      float sigma = 0.0f;
      for (int tau = left; tau <= right; ++tau) {
        sigma += windows.coefficient(w, tau) * pi(tau)[m];
      }
      const float lambda = precisions_n[w * M + m];
      const float g = lambda / (1.0f + lambda * sigma);
      for (int u = -delay; u <= L; ++u) kappa(u)[m] = pi(u)[m] * g;
    }
    // Rank-one update P -= kappa pi' over frame pairs n + u <= n + v. The mirror copy keeps the
    // reversed-offset entry equal, since both directions are stored.
    for (int u = -delay; u <= L; ++u) {
      for (int v = u; v <= L; ++v) {
        float* target = cov(v - u, n + u);
        float* mirror = cov(u - v, n + v);
        const float* kv = kappa(v);
        const float* pu = pi(u);
        for (int m = 0; m < M; ++m) {
          target[m] -= kv[m] * pu[m];
          if (v != u) mirror[m] = target[m];
        }
      }
    }
    // The innovation, meaning the window mean minus the window applied to the current estimates,
    // is spread over frames n - delay .. n + L by the gains.
    for (int m = 0; m < M; ++m) {
      float predicted = 0.0f;
      for (int tau = left; tau <= right; ++tau) {
        predicted += windows.coefficient(w, tau) * estimate(n + tau)[m];
      }
      const float error = means_n[w * M + m] - predicted;
      for (int u = -delay; u <= L; ++u) {
        estimate(n + u)[m] += kappa(u)[m] * error;
      }
    }
  }

  // This frame, delay + L behind the newest, gets no further updates and is handed out.
  const float* x = estimate(n - delay);
  const bool with_gv = use_gv && stream->gv.trajectory != nullptr;
  // Indexed by the update counter n. At the update that hands out PDF j, n equals j + 2 delay + L.
  const bool frame_masked = gv_mask != nullptr &&
                            static_cast<uint32_t>(n) < gv_mask->size() &&
                            gv_mask->Get(n);
  for (int m = 0; m < M; ++m) {
    stream->output[m] = x[m];
    // GV also needs use_gv, GV storage and a set mask bit.
    if (!with_gv || !frame_masked || (m == 0 && !gv_on_first_dimension)) {
      continue;
    }
    const float mu = stream->utterance_statistics[m].first;
    const float variance = stream->utterance_statistics[m].second;
    const float gv_mean = stream->gv.means[m];
    // Flat (or unfilled) statistics or a GV mean of 0 or less have no
    // finite scale: the plain estimate stays.
    if (!(variance > 0.0f) || !(gv_mean > 0.0f)) continue;
    // For example, x 3, mu 1, variance 1 and GV mean 4 give s 2 and a scaled value of 5. Weight
    // 0.5 then yields 4.
    const float s = std::sqrt(gv_mean / variance);
    if (!std::isfinite(s)) continue;
    stream->output[m] = x[m] + (((x[m] - mu) * s + mu) - x[m]) *
                                   stream->gv.weight;
  }
}

void RlsMlParameterGenerator::Generate(const std::vector<RlsPdf>& pdfs,
                                       const BitVector* gv_mask,
                                       RlsMlParameterStream* stream,
                                       bool use_gv, bool gv_on_first_dimension,
                                       Track* out) {
  const int frames = static_cast<int>(pdfs.size());
  const int M = stream->static_dimension;
  // PDF j is handed out by update j + lag, so the first lag outputs are the initial zero frames
  // and are not written.
  const int lag = stream->windows->max_right() + stream->delay;
  out->Resize(frames, M);
  int written = 0;
  auto write = [&]() {
    for (int m = 0; m < M; ++m) out->value(written, m) = stream->output[m];
    ++written;
  };
  int k = 0;
  for (; k < frames; ++k) {
    stream->AddPdf(pdfs[k]);
    Update(stream, use_gv, gv_on_first_dimension, gv_mask);
    if (k >= lag) write();
  }
  // A zero precision gives each flushed frame kNoInformation variance and skips its windows, so
  // the pending estimates are not pulled towards made-up data.
  std::fill(stream->input_means.begin(), stream->input_means.end(), 0.0f);
  std::fill(stream->input_precisions.begin(), stream->input_precisions.end(),
            0.0f);
  // Exactly lag more updates. With 3 PDFs and lag 7, updates 7..9 write frames 0..2, and the
  // written < frames check stops further writes.
  for (int i = 0; i < lag; ++i, ++k) {
    Update(stream, use_gv, gv_on_first_dimension, gv_mask);
    if (k >= lag && written < frames) write();
  }
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
