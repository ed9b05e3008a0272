/*
 * Builds one Model per segment of an utterance by looking up each state's PDFs in a voice's
 * decision trees, for each of the four voice storage variants. A first pass counts the segments so
 * a custom model list can be checked against that count. The main pass reads each segment's
 * hmm_label and finds its duration PDF. It then either sets durations at once or, when a total
 * length is requested, sums duration means and variances. Next it sets up the log-F0, spectral and
 * optional mixed-excitation streams through SetupStream, or copies custom states instead. Only
 * when total_length_secs is positive does a final pass derive dur_factor and set every model's
 * duration.
 */
#include "engine/hmm/synthesizer/models_from_trees.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/model_setup.h"
#include "engine/hmm/core/segments.h"
#include "engine/hmm/synthesizer/f0_generator.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Caps one model's duration in frames, computed with integer arithmetic: at 16000 Hz and an
// 80-sample frame period this is 10 × 16000 / 80 = 2000 frames.
constexpr int kMaxModelSeconds = 10;

// The 1-based PDF of `label` in the tree of `state`, per tree kind.
bool FindTreePdf(const RegularDecisionTreeRegistry& registry,
                 const RegularDecisionTreeSet& set, const std::string& label,
                 int state, int* pdf) {
  // The regular tree set reports a 32-bit PDF and takes the registry by pointer; both overloads
  // hand the caller the same 1-based int.
  int32_t found = 0;
  // The state is narrowed to 16 bits for both tree kinds.
  if (!set.FindPdf(&registry, label, static_cast<uint16_t>(state), &found)) {
    return false;
  }
  *pdf = found;
  return true;
}
bool FindTreePdf(const CompactDecisionTreeRegistry& registry,
                 const CompactDecisionTreeSet& set, const std::string& label,
                 int state, int* pdf) {
  // The compact tree set reports a 16-bit PDF, which is widened into the int.
  uint16_t found = 0;
  if (!set.FindPdf(registry, label, static_cast<uint16_t>(state), &found)) {
    return false;
  }
  *pdf = found;
  return true;
}

// Serves either registry kind: it returns the element type held by the registry's smart-pointer
// values, or null when no trees of that model type were loaded.
template <typename Registry>
const typename Registry::mapped_type::element_type* TreeSet(
    const Registry& registry, ModelType type) {
  auto it = registry.find(type);
  return it == registry.end() ? nullptr : it->second.get();
}

// The messages of one stream's look-up.
struct StreamMessages {
  // Logged when the registry has no trees for the stream's model type.
  const char* not_loaded;
  // Logged when the number of trees differs from the pools' state count.
  const char* mismatch;
  const char* stream;  // in "Could not find %s for model"
  // Logged when the apply function refuses a state's PDF.
  const char* failed;
};

// Looks up and copies every state's PDF of one stream.
template <typename Traits, typename Apply>
bool SetupStream(const SpecializedHmmVoice<Traits>& voice,
                 const SynthesisControlParams& params, ModelType type,
                 const StreamMessages& messages, Apply apply, Model* model) {
  const auto* set = TreeSet(voice.trees(), type);
  if (set == nullptr) {
    LYRRA_LOG_ERROR("%s", messages.not_loaded);
    return false;
  }
  // There is one tree per state, so the tree count must equal the pools' state count before any
  // state is looked up.
  if (set->trees().size() != voice.pools().num_states) {
    LYRRA_LOG_ERROR("%s", messages.mismatch);
    return false;
  }
  // Every state is looked up with the model's full name as the label.
  for (uint32_t s = 0; s < model->num_states(); ++s) {
    int pdf = 0;
    if (!FindTreePdf(voice.trees(), *set, model->name(), s, &pdf)) {
      LYRRA_LOG_ERROR("Could not find %s for model \"%s\"", messages.stream,
                      model->name().c_str());
      return false;
    }
    // The tree's 1-based PDF reaches apply as a 0-based index, together with the state number.
    if (!apply(model, params, voice.pools(), pdf - 1, static_cast<int>(s))) {
      LYRRA_LOG_ERROR("%s", messages.failed);
      return false;
    }
  }
  return true;
}

// Null when "uf" is absent or is not a feature map; callers pass the result on as it is.
const TreeMap* UfFeatures(const TreeMap& features) {
  if (!features.Contains("uf")) return nullptr;
  const Val* uf = features.Get("uf");
  return uf->type() == Val::FEATS ? uf->GetFeats() : nullptr;
}

}  // namespace

template <typename Traits>
bool SetupModelsFromTrees(const SpecializedHmmVoice<Traits>& voice,
                          SynthesisControlParams* params,
                          const LinguisticUtterance& utterance,
                          ModelList* models,
                          const SpeakerTransformsProto* transforms,
                          const CustomModelList* custom, bool morph,
                          bool mixed_excitation) {
  using Pools = typename Traits::Pools;
  const LinguisticStream& segments = SegmentStream(utterance);
  // This first pass only counts segments: the count validates custom and marks the last segment as
  // an edge.
  int count = 0;
  for (const LinguisticItem* item = segments.head(); item != nullptr;
       item = item->next()) {
    ++count;
  }
  // A custom list needs exactly one entry per segment, because it is indexed by segment position
  // below.
  if (custom != nullptr && static_cast<int>(custom->size()) != count) {
    LYRRA_LOG_ERROR("Invalid number of custom models, got %d, expected %d",
                    static_cast<int>(custom->size()), count);
    return false;
  }
  const Pools& pools = voice.pools();
  // A nonzero total_length_secs defers duration setup: the loop only sums statistics, and the pass
  // after the loop sets the durations.
  const bool total_length = params->total_length_secs != 0.0f;
  float sum_means = 0.0f;
  float sum_variances = 0.0f;
  // One carry value is shared by every duration setup, in segment order and across both passes, so
  // each call sees what the previous one left in it.
  float carry = 0.0f;
  // Each model's duration PDF (0-based), for the total-length pass.
  std::vector<int> duration_pdfs;
  // i is the segment position, which matches the indexes of custom and duration_pdfs.
  int i = 0;
  for (const LinguisticItem* item = segments.head(); item != nullptr;
       item = item->next(), ++i) {
    const TreeMap& features = item->features();
    // Every segment needs a string hmm_label, because it names the model and is the label looked
    // up in every tree.
    if (!features.Contains("hmm_label") ||
        features.Get("hmm_label")->type() != Val::STRING) {
      LYRRA_LOG_ERROR("HTS model names not present in the utterance");
      return false;
    }
    // Each model gets the voice's state count, the speaker transforms and the voice's regression
    // class mapping.
    auto model = std::make_unique<Model>(pools.num_states, transforms,
                                         &voice.regression_class_mapping());
    model->set_name(features.Get("hmm_label")->GetString());
    // The kind stays 0 unless morphing is requested.
    model->set_kind(morph ? GetMorphKind(features) : 0);

    const auto* durations = TreeSet(voice.trees(), kDur);
    if (durations == nullptr) {
      LYRRA_LOG_ERROR("Duration trees not loaded");
      return false;
    }
    int pdf = 0;
    // Duration trees are looked up at state 0 only; that single PDF is then read per state from
    // the duration pool.
    if (!FindTreePdf(voice.trees(), *durations, model->name(), 0, &pdf)) {
      LYRRA_LOG_ERROR("Could not find duration for model \"%s\"",
                      model->name().c_str());
      return false;
    }
    const int duration_pdf = pdf - 1;
    duration_pdfs.push_back(duration_pdf);
    const TreeMap* uf = UfFeatures(features);
    if (total_length) {
      for (uint32_t s = 0; s < pools.num_states; ++s) {
        // Adds each state of this model's duration PDF: for example, 2 states with means 3 and 4
        // add 7 to sum_means.
        const GaussianPair g = PoolPair(pools.duration, s, duration_pdf, 0);
        sum_means += g.mean;
        sum_variances += g.variance;
      }
    } else {
      // The first and last segments are edges; with a single segment, that segment is both.
      const bool edge = i == 0 || i == count - 1;
      if (!SetupDurations(model.get(), *params, pools, duration_pdf, uf,
                          &carry, edge)) {
        LYRRA_LOG_ERROR(
            "Encountered invalid duration data. Voice may be corrupt");
        return false;
      }
      // sils_duration is in milliseconds and gives edges a fixed length: 200 ms at 16000 / 80 =
      // 200 frames per second gives 40 frames.
      if (params->sils_duration > 0 && edge) {
        const int frames_per_second =
            params->sample_rate / params->frame_period;
        const uint32_t frames = static_cast<uint32_t>(
            (params->sils_duration / 1000.0f) * frames_per_second);
        if (!model->SetCopycatDurations(*params, frames, duration_pdf, uf,
                                        &carry)) {
          return false;
        }
      }
      // Request factors can stretch a model without bound: refused before
      // the per-frame arrays are sized from it.
      if (model->duration() > kMaxModelSeconds * params->sample_rate /
                                  params->frame_period) {
        LYRRA_LOG_ERROR("Model \"%s\" lasts longer than %d seconds",
                        model->name().c_str(), kMaxModelSeconds);
        return false;
      }
      // The running frame total grows here only in the one-pass case; otherwise the second pass
      // adds the durations.
      models->set_total_frames(models->total_frames() + model->duration());
    }

    if (custom != nullptr) {
      // Custom states take the place of the tree look-up for all three streams.
      if (!model->CopyCustomStates((*custom)[i])) {
        LYRRA_LOG_ERROR("Failed to copy custom models");
        return false;
      }
    } else {
      // Log F0 is set up first, then the spectrum, then mixed excitation only when the caller asks
      // for it; each stream fails the whole setup with its own messages.
      if (!SetupStream(voice, *params, kLf0,
                       {"log(F0) trees not loaded",
                        "Mismatching models and trees for LF0",
                        "log F0",
                        "Failed to initialize F0 PDF!"},
                       ApplyLf0Transform<Pools>, model.get())) {
        return false;
      }
      if (!SetupStream(voice, *params, kMcp,
                       {"MCP trees not loaded",
                        "Mismatching models and trees for MCP",
                        "cepstrum",
                        "Failed to initialize spectral PDF!"},
                       ApplySpectralTransform<Pools>, model.get())) {
        return false;
      }
      if (mixed_excitation &&
          !SetupStream(voice, *params, kMe,
                       {"ME trees not loaded",
                        "Mismatching models and trees for ME",
                        "mixed excitation",
                        "Failed to initialize mixed excitation PDF!"},
                       ApplyMixedExcitationTransform<Pools>, model.get())) {
        return false;
      }
    }
    // The state total over all models is used after the loop to check the requested length.
    models->set_total_states(models->total_states() +
                             static_cast<int32_t>(model->num_states()));
    models->models().push_back(std::move(model));
  }
  // Only a positive total length goes on to the second pass.
  if (!total_length || params->total_length_secs < 0) return true;

  // The requested length in frames: 2 s at 16000 / 80 gives 400 frames.
  const float frames = params->total_length_secs * params->sample_rate /
                       params->frame_period;
  // A length with fewer frames than total states is refused, and the models built so far are
  // cleared.
  if (models->total_states() > frames) {
    LYRRA_LOG_ERROR("Specified utterance length is too short");
    models->Clear();
    return false;
  }
  // Zero variances leave no room for a factor: the means stand.
  params->dur_factor =
      sum_variances != 0.0f ? (frames - sum_means) / sum_variances : 0.0f;
  const int n = static_cast<int>(models->models().size());
  // Each model's duration is set from its stored PDF with the new factor, no uf features and the
  // same edge rule as before.
  for (int k = 0; k < n; ++k) {
    Model* model = models->models()[k].get();
    if (!SetupDurations(model, *params, pools, duration_pdfs[k], nullptr,
                        &carry, k == 0 || k == n - 1)) {
      LYRRA_LOG_ERROR("Failed to setup duration for model");
      return false;
    }
    // total_frames was not advanced in the first pass, so here it becomes the sum of these
    // durations.
    models->set_total_frames(models->total_frames() + model->duration());
  }
  return true;
}

// Explicit instantiations for the four voice variants, so the template body can stay in this file.
template bool SetupModelsFromTrees(const StandardHmmVoice&,
                                   SynthesisControlParams*,
                                   const LinguisticUtterance&, ModelList*,
                                   const SpeakerTransformsProto*,
                                   const CustomModelList*, bool, bool);
template bool SetupModelsFromTrees(const Quantized16HmmVoice&,
                                   SynthesisControlParams*,
                                   const LinguisticUtterance&, ModelList*,
                                   const SpeakerTransformsProto*,
                                   const CustomModelList*, bool, bool);
template bool SetupModelsFromTrees(const Quantized8HmmVoice&,
                                   SynthesisControlParams*,
                                   const LinguisticUtterance&, ModelList*,
                                   const SpeakerTransformsProto*,
                                   const CustomModelList*, bool, bool);
template bool SetupModelsFromTrees(const BinaryHmmVoice&,
                                   SynthesisControlParams*,
                                   const LinguisticUtterance&, ModelList*,
                                   const SpeakerTransformsProto*,
                                   const CustomModelList*, bool, bool);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
