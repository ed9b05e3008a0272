/*
 * Refines the generated spectrum parameters, and the mixed-excitation parameters when those exist,
 * against natural tracks over several iterations. The constructor reads the weight shape and the
 * iteration count from the "lmge" option section. Initialize checks each workspace against its
 * natural track, then builds the weight function and the frame shift. Run must come after a
 * successful Initialize. On each iteration it copies the workspace statics into tracks, rebuilds
 * the weights, time-aligns to the natural spectrum, applies LmgeAlgorithm and regenerates the
 * parameters. Finally it averages each iteration's errors into the diagnostics.
 */
#include "engine/hmm/synthesizer_common/lmge.h"

#include <cmath>
#include <cstdint>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/segments.h"
#include "engine/hmm/dsp/delta_windows.h"
#include "engine/hmm/dsp/track_warp.h"

namespace speech {
namespace lyrra {
namespace {

// These keys are shared by natural_, workspaces_ and tracks_. Align stores the warped spectrum
// under kSpectrumAligned, and Run reads the errors under that key.
const char kSpectrum[] = "spectrum";
const char kMe[] = "me";
const char kSpectrumAligned[] = "spectrum_natural_align";

// The "lmge" section; null when the option is not a section. A missing one
// ends the process.
const TreeMap* Section(const TreeMap& options) {
  const Val* section = options.Get("lmge");
  return section->type() == Val::FEATS ? section->GetFeats() : nullptr;
}

// A workspace counts as having parameters only if it has frames, means and output. Initialize uses
// this to skip the me stream.
bool HasParameters(const hmm::MlpgWorkspace* ws) {
  return ws != nullptr && ws->frames > 0 && ws->matrices.means != nullptr &&
         ws->output != nullptr;
}

// The natural track of a stream fits its workspace: one channel per value
// of a frame, the static dimension times three.
bool CheckStream(const char* name, const hmm::MlpgWorkspace& ws,
                 const Track* natural) {
  if (natural == nullptr) {
    LYRRA_LOG_ERROR("No natural %s track for LMGE", name);
    return false;
  }
  // For example, 25 statics need 75 values per frame and a natural track with 75 channels.
  if (ws.values_per_frame != 3 * ws.static_dimension ||
      natural->num_channels() != ws.values_per_frame) {
    LYRRA_LOG_ERROR(
        "LMGE: the %s stream has %d values per frame for %d statics, its "
        "natural track %d channels",
        name, ws.values_per_frame, ws.static_dimension,
        natural->num_channels());
    return false;
  }
  return true;
}

// Records for every frame of a workspace, each with all its values.
bool CheckRecords(const char* name, const std::vector<LmgeFrameRecord>& records,
                  const hmm::MlpgWorkspace& ws) {
  // fits is tested first, so the loop never indexes past the end of records. Extra records are
  // allowed.
  bool fits = static_cast<int>(records.size()) >= ws.frames;
  for (int t = 0; fits && t < ws.frames; ++t) {
    fits = static_cast<int>(records[t].means.size()) >= ws.values_per_frame;
  }
  if (!fits) {
    LYRRA_LOG_ERROR("LMGE: the %s frame records do not cover its %d frames",
                    name, ws.frames);
  }
  return fits;
}

}  // namespace

Lmge::Lmge(const TreeMap& options, const LinguisticUtterance& utterance,
           bool diphone, const LmgeNaturalTracks& natural)
    : options_(options),
      section_(Section(options)),
      utterance_(utterance),
      diphone_(diphone) {
  natural_[kSpectrum] = natural.spectrum;
  natural_[kMe] = natural.me;
  if (section_ == nullptr) return;
  // shape_ gets exactly three values, in this order. Initialize reads them only after it has
  // checked that the section exists.
  for (const char* name : {"s_l", "s_m", "s_u"}) {
    shape_.push_back(section_->Get(name)->GetFloat());
  }
  if (section_->Contains("iterations")) {
    const Val& value = *section_->Get("iterations");
    // Both an integer and a float are accepted. For example, 2.7 truncates to 2, while zero,
    // negative values and NaN give 0 iterations.
    const double n = value.type() == Val::INT ? value.GetInt() : value.GetFloat();
    iterations_ = n > 0 ? static_cast<uint32_t>(std::fmin(n, UINT32_MAX)) : 0;
  }
}

const std::vector<LmgeFrameRecord>& Lmge::Sequence(
    const std::string& stream) const {
  // The list is allocated once and never freed, so the returned reference stays valid. An unknown
  // stream gets this empty list, which CheckRecords rejects whenever the workspace has frames.
  static const std::vector<LmgeFrameRecord>* const kEmpty =
      new std::vector<LmgeFrameRecord>;
  const auto it = sequences_.find(stream);
  return it == sequences_.end() ? *kEmpty : it->second;
}

// spectrum is dereferenced and must not be null. me may be null or empty, in which case that
// stream is left out of workspaces_.
bool Lmge::Initialize(hmm::MlpgWorkspace* spectrum, hmm::MlpgWorkspace* me) {
  if (section_ == nullptr) {
    LYRRA_LOG_ERROR("Option 'lmge' is not a section");
    return false;
  }
  if (!CheckStream(kSpectrum, *spectrum, natural_[kSpectrum])) return false;
  workspaces_[kSpectrum] = spectrum;
  // Without generated excitation (excitation type 3) there is nothing of
  // that stream to refine.
  if (HasParameters(me)) {
    if (!CheckStream(kMe, *me, natural_[kMe])) return false;
    if (natural_[kMe]->num_frames() < natural_[kSpectrum]->num_frames()) {
      LYRRA_LOG_ERROR("LMGE: the natural me track is shorter than the "
                      "spectrum's");
      return false;
    }
    workspaces_[kMe] = me;
  }
  weights_ = std::make_unique<LmgeWeightFunction>(shape_[0], shape_[1],
                                                  shape_[2], diphone_);
  // The frame shift is in seconds. For example, 80 samples at 16000 Hz gives 0.005.
  frame_shift_ = section_->Get("swop_frame_shift")->GetFloat() /
                 options_.Get("engine_sample_rate")->GetFloat();
  // The negated comparison also rejects NaN, and isfinite rejects an infinite quotient.
  if (!(frame_shift_ > 0.0f) || !std::isfinite(frame_shift_)) {
    LYRRA_LOG_ERROR("LMGE: invalid frame shift %f", frame_shift_);
    return false;
  }
  natural_frames_ = natural_[kSpectrum]->num_frames();
  return true;
}

void Lmge::CopyToTrack(const std::string& name, const hmm::MlpgWorkspace& ws) {
  // operator[] creates an empty slot for a new name, which is then filled here.
  std::unique_ptr<Track>& track = tracks_[name];
  if (track == nullptr) track = std::make_unique<Track>();
  track->Clear();
  track->Resize(ws.frames, ws.static_dimension);
  for (int t = 0; t < ws.frames; ++t) {
    for (int c = 0; c < ws.static_dimension; ++c) {
      // Only the first static_dimension values of each output row are copied. The row stride may
      // be larger.
      track->value(t, c) = ws.output[t * ws.output_stride + c];
    }
  }
}

bool Lmge::Align() {
  const Val& mode = *section_->Get("cepstral_warping");
  // Without time warping, Align leaves the tracks as they are and succeeds.
  if (mode.type() != Val::STRING || mode.GetString() != "time") return true;
  std::unique_ptr<Track>& aligned = tracks_[kSpectrumAligned];
  if (aligned == nullptr) aligned = std::make_unique<Track>();
  Track& spectrum = *tracks_[kSpectrum];
  // Dynamic features are appended so the generated track's channels match the natural track's.
  // CheckStream required those to be three times the statics.
  hmm::AppendDynamicFeatures(&spectrum);
  std::vector<int> path;
  // path maps generated frames to natural frames. The weights and every other natural track are
  // remapped along this same path.
  hmm::TrackWarp::Warp(spectrum, *natural_[kSpectrum], aligned.get(), &path,
                       true);
  const std::vector<uint32_t> indices(path.begin(), path.end());
  if (!weights_->Remap(indices)) {
    LYRRA_LOG_ERROR("Error aligning sequences for LMGE");
    return false;
  }
  // Names first: the loop adds tracks to the map.
  std::vector<std::string> names;
  // Entries whose names contain "natural", and the spectrum itself, are skipped. This leaves the
  // generated streams other than the spectrum, such as me.
  for (const auto& entry : tracks_) {
    if (entry.first.find("natural") == std::string::npos &&
        entry.first != kSpectrum) {
      names.push_back(entry.first);
    }
  }
  for (const std::string& name : names) {
    const Track* natural = natural_[name];
    // operator[] inserts a null entry for a name that has no natural track, and that name is
    // skipped.
    if (natural == nullptr) continue;
    auto copy = std::make_unique<Track>();
    copy->CopyFrom(*natural);
    hmm::AppendDynamicFeatures(tracks_[name].get());
    hmm::TrackWarp::ApplyFrameMap(path, copy.get());
    tracks_[name + "_natural_align"] = std::move(copy);
  }
  return true;
}

bool Lmge::Run(const BitVector& voiced, hmm::ModelList* models,
               LmgeDiagnostics* diagnostics) {
  if (weights_ == nullptr) {
    LYRRA_LOG_ERROR("LMGE is not initialised");
    return false;
  }
  hmm::MlpgWorkspace& spectrum = *workspaces_.at(kSpectrum);
  const auto me = workspaces_.find(kMe);
  // These checks run only when there will be iterations. With zero iterations, Run returns without
  // refining anything.
  if (iterations_ > 0) {
    // The update reads the aligned natural tracks only the time alignment
    // makes.
    if (!section_->Contains("cepstral_warping") ||
        section_->Get("cepstral_warping")->type() != Val::STRING ||
        section_->Get("cepstral_warping")->GetString() != "time") {
      LYRRA_LOG_ERROR("LMGE needs \"cepstral_warping\" \"time\"");
      return false;
    }
    if (!CheckRecords(kSpectrum, Sequence(kSpectrum), spectrum) ||
        (me != workspaces_.end() &&
         !CheckRecords(kMe, Sequence(kMe), *me->second))) {
      return false;
    }
    // There must be one voicing flag per spectrum frame. Generate reads these flags after each
    // iteration.
    if (static_cast<int64_t>(voiced.size()) < spectrum.frames) {
      LYRRA_LOG_ERROR("LMGE: %d voicing flags for %d frames",
                      static_cast<int>(voiced.size()), spectrum.frames);
      return false;
    }
  }
  // One statistics slot per iteration, filled at the end of that iteration.
  std::vector<LmgeStatistics> statistics(iterations_);
  const bool use_join_cost = [this] {
    const Val& value = *section_->Get("use_join_cost");
    return value.type() == Val::BOOL && value.GetBool();
  }();
  for (uint32_t k = 0; k < iterations_; ++k) {
    LYRRA_LOG_INFO("LMGE iteration %d", static_cast<int>(k + 1));
    LYRRA_LOG_INFO("Moving data into tracks");
    CopyToTrack(kSpectrum, spectrum);
    if (me != workspaces_.end()) CopyToTrack(kMe, *me->second);
    LYRRA_LOG_INFO("Building weight function");
    // The weights are rebuilt every iteration from the natural frame count, the frame shift and
    // the utterance's segments.
    if (!weights_->Build(natural_frames_, frame_shift_, use_join_cost,
                         hmm::SegmentStream(utterance_))) {
      LYRRA_LOG_ERROR("Failed to process LMGE weight function");
      return false;
    }
    LYRRA_LOG_INFO("Aligning sequences");
    if (!Align()) return false;
    LYRRA_LOG_INFO("Applying LMGE algorithm");
    LmgeAlgorithm algorithm(voiced, tracks_, workspaces_, *weights_);
    if (!algorithm.Initialize(*this)) {
      LYRRA_LOG_ERROR("Failed to initialise LMGE");
      return false;
    }
    if (!algorithm.Apply(models)) {
      LYRRA_LOG_ERROR("Failed to apply LMGE algorithm");
      return false;
    }
    LYRRA_LOG_INFO("Update stream sequence");
    // Regenerating from the updated models writes new outputs into the workspaces. The next
    // iteration's CopyToTrack reads these outputs.
    if (!hmm::MlParameterGenerator::Generate(&spectrum, true, false, &voiced) ||
        (me != workspaces_.end() &&
         !hmm::MlParameterGenerator::GenerateBasic(me->second, false, true))) {
      LYRRA_LOG_ERROR("Parameter generation during LMGE failed");
      return false;
    }
    statistics[k] = algorithm.Errors(kSpectrumAligned);
  }
  // Without a diagnostics sink, the collected statistics are simply dropped.
  if (diagnostics == nullptr) return true;
  const int dimensions = spectrum.values_per_frame;
  // diagnostics becomes values_per_frame rows, each holding one zero per iteration.
  diagnostics->assign(dimensions, std::vector<float>(iterations_, 0.0f));
  for (int d = 0; d < dimensions; ++d) {
    float sum = 0.0f;
    float count = 0.0f;
    for (uint32_t k = 0; k < iterations_; ++k) {
      const LmgeStatistics& stats = statistics[k];
      const int states = static_cast<int>(stats.size());
      for (int i = 0; i < states; ++i) {
        const auto by_state = stats.find(i);
        if (by_state == stats.end()) continue;
        for (const auto& entry : by_state->second) {
          if (d < static_cast<int>(entry.second.size())) {
            sum += static_cast<float>(entry.second[d]);
          }
          count += 1.0f;
        }
      }
      // No PDF entries yet: nothing to average.
      (*diagnostics)[d][k] = count > 0.0f ? sum / count : 0.0f;
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
