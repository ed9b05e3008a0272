/*
 * Carries out one update pass of the refinement. Initialize walks the generated and aligned
 * natural tracks frame by frame. For each stream key, state index and PDF index it sums a weighted
 * error and that error's product with the offset of the record's mean from the natural value.
 * Apply then shifts each state's mean by the averaged error and scales its variance by the
 * averaged correlation. It writes the new means and inverted variances into every workspace row
 * the state covers, so Initialize must run before Apply.
 */
#include "engine/hmm/synthesizer_common/lmge_algorithm.h"

#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"
#include "engine/hmm/synthesizer_common/lmge.h"

namespace speech {
namespace lyrra {
namespace {

// The aligned natural track keys; the text before the first '_' names the workspace stream each
// one updates.
const char kSpectrumKey[] = "spectrum_natural_align";
const char kMeKey[] = "me_natural_align";

// The state's PDF pairs and index of a stream key; null for another key.
hmm::Gaussian* Pairs(const std::string& key, hmm::MultiSpaceState* state,
                     int* pdf) {
  // The returned Gaussian is the state's own, so updates through it change the model.
  if (key == kSpectrumKey) {
    *pdf = state->mcp_pdf;
    return &state->mcp;
  }
  if (key == kMeKey) {
    *pdf = state->me_pdf;
    return &state->me;
  }
  LYRRA_LOG_ERROR("Unknown stream name \"%s\"", key.c_str());
  return nullptr;
}

}  // namespace

LmgeAlgorithm::LmgeAlgorithm(const BitVector& voiced,
                             const LmgeTrackMap& tracks,
                             const LmgeWorkspaceMap& workspaces,
                             const LmgeWeightFunction& weights)
    : voiced_(voiced),
      tracks_(tracks),
      workspaces_(workspaces),
      weights_(weights) {}

std::string LmgeAlgorithm::StreamOf(const std::string& key) {
  // "spectrum_natural_align" gives "spectrum"; a key without '_' gives itself, since find returns
  // npos and substr then takes the whole string.
  return key.substr(0, key.find('_'));
}

int LmgeAlgorithm::Channels(const std::string& key) const {
  const auto it = tracks_.find(key);
  // The aligned track's channels include its deltas and delta-deltas, so every value of a PDF row
  // is refined; a missing track gives 0 channels and no update.
  return it == tracks_.end() ? 0 : it->second->num_channels();
}

bool LmgeAlgorithm::Initialize(const Lmge& lmge) {
  const Track& spectrum = *tracks_.at("spectrum");
  const Track& spectrum_natural = *tracks_.at(kSpectrumKey);
  const bool with_me = workspaces_.count("me") > 0;
  const std::vector<LmgeFrameRecord>& spectrum_records =
      lmge.Sequence("spectrum");
  const std::vector<LmgeFrameRecord>& me_records = lmge.Sequence("me");
  const int c = spectrum.num_channels();
  // Frames past the shorter track are skipped; records are read by the same t, so each stream
  // needs a record for every frame counted here.
  for (int t = 0; t < spectrum.num_frames() && t < spectrum_natural.num_frames();
       ++t) {
    Accumulate(kSpectrumKey, c, spectrum_records[t], spectrum,
               spectrum_natural, t);
    if (with_me) {
      const Track& me = *tracks_.at("me");
      Accumulate(kMeKey, me.num_channels(), me_records[t], me,
                 *tracks_.at(kMeKey), t);
    }
  }
  return true;
}

void LmgeAlgorithm::Accumulate(const std::string& key, int channels,
                               const LmgeFrameRecord& record,
                               const Track& generated, const Track& natural,
                               int t) {
  // Keyed by the state index within its model, not by model, so equal state and PDF indices in
  // different models share one sum.
  std::vector<double>& e = errors_[key][record.state][record.pdf];
  std::vector<double>& r = correlations_[key][record.state][record.pdf];
  if (e.empty()) {
    e.assign(channels, 0.0);
    r.assign(channels, 0.0);
  }
  // Counted before the voicing test: unvoiced frames raise the divisor in UpdateState but add
  // nothing to the sums, so a PDF with 5 voiced and 5 unvoiced frames moves by half its voiced
  // mean error.
  ++counts_[key][record.state][record.pdf];
  if (channels == 0 || !voiced_.Get(t)) return;
  // k = 1 - w: with w = 0.25, a frame whose generated value is 1 below the natural adds -0.75 to
  // the error sum.
  const double k = 1.0 - weights_.weights()[t];
  for (int d = 0; d < channels; ++d) {
    const double g = generated.value(t, d);
    const double n = natural.value(t, d);
    e[d] += k * (g - n);
    // With error -1, record mean 0 and natural value 2, this adds k * 2.
    r[d] += k * (g - n) * static_cast<float>(record.means[d] - n);
  }
}

bool LmgeAlgorithm::UpdateState(const std::string& key, int s,
                                hmm::MultiSpaceState* state) {
  const int channels = Channels(key);
  int pdf = 0;
  hmm::Gaussian* pairs = Pairs(key, state, &pdf);
  if (pairs == nullptr) return false;
  // The PDF needs a value for every channel of the aligned track, or the loop below would index
  // past it.
  if (static_cast<int>(pairs->size()) < channels) {
    LYRRA_LOG_ERROR("LMGE: a state PDF of %d values for %d channels",
                    static_cast<int>(pairs->size()), channels);
    return false;
  }
  const auto& key_counts = counts_[key];
  const auto by_state = key_counts.find(s);
  if (by_state == key_counts.end()) return true;
  const auto by_pdf = by_state->second.find(pdf);
  // The PDF index comes from the state, so counts filed under another PDF index leave this state
  // unchanged.
  if (by_pdf == by_state->second.end() || by_pdf->second == 0) return true;
  const double n = by_pdf->second;
  const std::vector<double>& e = errors_[key][s][pdf];
  const std::vector<double>& r = correlations_[key][s][pdf];
  for (int d = 0; d < channels; ++d) {
    hmm::GaussianPair& pair = (*pairs)[d];
    pair.mean -= static_cast<float>(e[d] / n);
    const float v = pair.variance;
    const float p = hmm::GuardedInverse(v);
    const float a = static_cast<float>(r[d] * v / n);
    // Where GuardedInverse is the plain inverse this is v * exp(a): a positive averaged
    // correlation widens the PDF, a negative one narrows it.
    pair.variance = hmm::GuardedInverse(std::exp(std::log(p) - a));
  }
  return true;
}

bool LmgeAlgorithm::WriteBack(const std::string& key,
                              const hmm::ModelList& models) {
  // A key whose stream has no registered workspace writes nothing and succeeds.
  const auto it = workspaces_.find(StreamOf(key));
  if (it == workspaces_.end()) return true;
  hmm::MlpgWorkspace& ws = *it->second;
  int64_t frames = 0;
  for (const auto& model : models.models()) {
    for (const hmm::MultiSpaceState& state : model->states()) {
      frames += state.duration;
    }
  }
  // One workspace frame per state frame, or the rows would run past it.
  if (frames != ws.frames) {
    LYRRA_LOG_ERROR("LMGE: the models hold %d frames, the workspace %d",
                    static_cast<int>(frames), ws.frames);
    return false;
  }
  const int channels = Channels(key);
  // f counts frames over models and states in order, the order the frame records follow.
  int f = 0;
  for (const auto& model : models.models()) {
    for (uint32_t i = 0; i < model->num_states(); ++i) {
      hmm::MultiSpaceState& state = model->state(i);
      int pdf = 0;
      const hmm::Gaussian* pairs = Pairs(key, &state, &pdf);
      if (pairs == nullptr) return false;
      for (uint32_t k = 0; k < state.duration; ++k, ++f) {
        float* means = ws.matrices.means + f * ws.matrices.means_stride;
        float* precisions =
            ws.matrices.precisions + f * ws.matrices.precisions_stride;
        for (int d = 0; d < channels; ++d) {
          means[d] = (*pairs)[d].mean;
          // The workspace holds precisions, so each variance is inverted on the way in.
          precisions[d] = hmm::GuardedInverse((*pairs)[d].variance);
        }
      }
    }
  }
  return true;
}

// Every state is updated before any row is written, so a failing update returns with the
// workspaces untouched.
bool LmgeAlgorithm::Apply(hmm::ModelList* models) {
  const bool with_me = workspaces_.count("me") > 0;
  for (const auto& model : models->models()) {
    for (uint32_t s = 0; s < model->num_states(); ++s) {
      if (!UpdateState(kSpectrumKey, static_cast<int>(s), &model->state(s))) {
        return false;
      }
      if (with_me &&
          !UpdateState(kMeKey, static_cast<int>(s), &model->state(s))) {
        return false;
      }
    }
  }
  if (!WriteBack(kSpectrumKey, *models)) return false;
  // Mixed-excitation rows are written only after the spectral ones succeed; if they then fail, the
  // spectral rows keep their new values.
  return !with_me || WriteBack(kMeKey, *models);
}

}  // namespace lyrra
}  // namespace speech
