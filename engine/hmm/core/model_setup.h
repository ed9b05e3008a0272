// Filling an hmm::Model from a voice's PDF pools: one state's log-F0,
// spectral or mixed-excitation PDF copied and speaker-adapted, and the
// state durations from the duration PDF with the duration factor, a
// rounding remainder carried from model to model and the segment's
// measured durations.
//
// Each operation is a template over the pool set (PdfPools of any kind);
// PDF indices are 0-based and must lie inside the pools (the voice load
// checks the trees against them).

#ifndef ENGINE_HMM_CORE_MODEL_SETUP_H_
#define ENGINE_HMM_CORE_MODEL_SETUP_H_

#include <cmath>
#include <cstdint>

#include "engine/common/core/logger.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/core/model_type.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/pdf_pools/pdf_pool_set.h"
#include "engine/hmm/pdf_pools/pool_dimension.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Pair d of PDF p of state s, per pool kind.
inline GaussianPair PoolPair(const StandardPdfPool& pool, uint32_t s,
                             uint32_t p, uint32_t d) {
  return pool.pdfs[s][p][d];
}
inline GaussianPair PoolPair(const LosslessPdfPool& pool, uint32_t s,
                             uint32_t p, uint32_t d) {
  return {pool.Mean(s, p, d), pool.Variance(s, p, d)};
}
template <typename Index>
GaussianPair PoolPair(const QuantizedPdfPool<Index>& pool, uint32_t s,
                      uint32_t p, uint32_t d) {
  return {pool.Mean(s, p, d), pool.Variance(s, p, d)};
}

// The PDF's log-F0 pairs, voicing and (standard pools only) voiced weight.
inline void CopyF0Pdf(const StandardF0PdfPool& pool, uint32_t s, uint32_t p,
                      MultiSpaceState* state) {
  const StandardF0Pdf& pdf = pool.records[s][p];
  state->lf0 = pdf.gaussian;
  state->lf0.resize(pool.dimension);
  state->voiced = pdf.voiced;
  state->voiced_weight = pdf.voiced_weight;
}
template <typename Pool>
void CopyF0Pdf(const Pool& pool, uint32_t s, uint32_t p,
               MultiSpaceState* state) {
  state->lf0.assign(pool.dimension(), GaussianPair());
  for (uint32_t d = 0; d < state->lf0.size(); ++d) {
    state->lf0[d] = PoolPair(pool, s, p, d);
  }
  state->voiced = pool.IsVoiced(s, p);
}

// All pairs of PDF p of state s.
template <typename Pool>
void CopyPdf(const Pool& pool, uint32_t s, uint32_t p, Gaussian* out) {
  out->assign(PoolDimension(pool), GaussianPair());
  for (uint32_t d = 0; d < out->size(); ++d) {
    (*out)[d] = PoolPair(pool, s, p, d);
  }
}

// Copies the log-F0 PDF p of state s, then adapts each F0 stream with the
// transform of its own regression class. False, logged, when a class has
// no transform or one fails; the streams before it stay adapted.
template <typename Pools>
bool ApplyLf0Transform(Model* model, const SynthesisControlParams& params,
                       const Pools& pools, int p, int s) {
  MultiSpaceState& state = model->state(s);
  CopyF0Pdf(pools.lf0, s, p, &state);
  state.lf0_pdf = p;
  if (model->transforms() == nullptr) return true;
  for (size_t i = 0; i < state.lf0.size(); ++i) {
    const int t = model->mapping()->GetTransform(
        *model->transforms(), kLf0, s, static_cast<int>(i) + 3, p);
    if (t < 0) {
      LYRRA_LOG_ERROR(
          "Failed to find F0 transform (state: %d, stream: %d, pdf ID: %d)!",
          s, static_cast<int>(i), p);
      return false;
    }
    Gaussian one = {state.lf0[i]};
    if (!model->ApplyTransform(params, t, &one)) {
      LYRRA_LOG_ERROR("Failed to apply transform to LF0 stream %d",
                      static_cast<int>(i));
      return false;
    }
    state.lf0[i] = one[0];
  }
  return true;
}

// The spectral PDF p of state s, copied and adapted in one transform.
template <typename Pools>
bool ApplySpectralTransform(Model* model, const SynthesisControlParams& params,
                            const Pools& pools, int p, int s) {
  MultiSpaceState& state = model->state(s);
  state.mcp_pdf = p;
  CopyPdf(pools.mcp, s, p, &state.mcp);
  if (model->transforms() == nullptr) return true;
  const int t =
      model->mapping()->GetTransform(*model->transforms(), kMcp, s, -1, p);
  if (t < 0) {
    LYRRA_LOG_ERROR("Failed to find spectral transform (state: %d, pdf ID: %d)!",
                    s, p);
    return false;
  }
  return model->ApplyTransform(params, t, &state.mcp);
}

// The mixed-excitation PDF p of state s, copied and adapted.
template <typename Pools>
bool ApplyMixedExcitationTransform(Model* model,
                                   const SynthesisControlParams& params,
                                   const Pools& pools, int p, int s) {
  MultiSpaceState& state = model->state(s);
  state.me_pdf = p;
  CopyPdf(pools.me, s, p, &state.me);
  if (model->transforms() == nullptr) return true;
  const int t =
      model->mapping()->GetTransform(*model->transforms(), kMe, s, -1, p);
  if (t < 0) {
    LYRRA_LOG_ERROR(
        "Failed to find mixed excitation transform (state: %d, pdf ID: %d)!", s,
        p);
    return false;
  }
  return model->ApplyTransform(params, t, &state.me);
}

// The duration factor of a segment: "duration_factor" from its features
// when present, else the control parameter; 0 for an edge segment. False,
// logged, for a factor that is not a number.
bool SegmentDurationFactor(const SynthesisControlParams& params,
                           const TreeMap* segment, bool edge, float* factor);

// Predicted state durations at or above this many frames (about a day of
// speech) come from broken voice data.
constexpr float kMaxStateFrames = 1 << 24;

// Logs the invalid-duration error of PDF p, state i.
void LogInvalidDurationPdf(int p, int i, float x, float mean, float weight);

// State durations of `model` from duration PDF p: mean plus factor over
// variance (variances of 0.1 or less ignore the factor; a negative factor
// stops at 0), rounded with *remainder (read and updated), each state at
// least 1 frame. Then, for a model whose kind has the duration bit, the
// segment's measured durations replace them (Model::CopyDurations). False,
// logged, on a negative mean or unusable segment features.
template <typename Pools>
bool SetupDurations(Model* model, const SynthesisControlParams& params,
                    const Pools& pools, int p, const TreeMap* segment,
                    float* remainder, bool edge) {
  float rho = 0.0f;
  if (!SegmentDurationFactor(params, segment, edge, &rho)) return false;
  model->set_duration(0);
  for (uint32_t i = 0; i < model->num_states(); ++i) {
    const GaussianPair g = PoolPair(pools.duration, i, p, 0);
    const float mean = g.mean;
    const float w = g.variance > 0.1f ? 1.0f / g.variance : 0.0f;
    float delta = rho * w;
    if (rho < 0.0f && std::fabs(delta) > mean) delta = -mean;
    const float x = mean + delta;
    // Beyond the negative mean, values no frame count can hold (voice data
    // is outside input) fail the model too.
    if (mean < 0.0f || !(x < kMaxStateFrames)) {
      LogInvalidDurationPdf(p, static_cast<int>(i), x, mean, w);
      return false;
    }
    MultiSpaceState& state = model->state(i);
    state.duration_pdf = p;
    const float y = *remainder + x;
    const uint32_t d = y < 0.5f ? 1 : static_cast<uint32_t>(y + 0.5f);
    state.duration = d;
    model->set_duration(model->duration() + static_cast<int32_t>(d));
    *remainder = *remainder + (x - static_cast<float>(d));
  }
  return model->CopyDurations(params, segment);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_MODEL_SETUP_H_
