/*
 * Reads the "voicemod" feature set that tokens may carry and applies its duration and F0 factors
 * to the utterance's HMM models and log-F0 data. Setup checks that the model list matches the
 * specification stream one to one, and enables the work only when some token holds such a set;
 * while disabled, every Modify method returns true and changes nothing. FactorsOfModels pairs each
 * model, by position, with the clamped factor of the token four levels above its specification.
 * ModifyDurations rescales models and recomputes the list's total frames. Both F0 methods share
 * one walk that counts voiced frames over the models' current state durations, so the voicing
 * vector must be laid out on those same durations.
 */
#include "engine/hmm/voice_modification/hmm_voice_modification.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Feature names read from token features: the first is the token-level set, and the other two are
// keys inside that set.
const char kVoicemod[] = "voicemod";
const char kDurFactor[] = "dur";
const char kF0Factor[] = "f0";

// A number, or a list holding one number (as the tokenizer and the bridge
// write the factors). NaN counts as no number.
bool NumberOf(const Val& value, float* number) {
  // Integers and floats are read directly; each list form must hold exactly one element, so a
  // two-number list such as {2, 3} returns false and the factor falls back to 1.
  switch (value.type()) {
    case Val::INT:
    case Val::FLOAT:
      *number = value.GetFloat();
      break;
    case Val::FLOAT_LIST:
      if (value.GetFloatList()->size() != 1) return false;
      *number = value.GetFloatList()->front();
      break;
    case Val::INT_LIST:
      if (value.GetIntList()->size() != 1) return false;
      *number = value.GetIntList()->front();
      break;
    case Val::VAL_LIST:
      if (value.GetValList()->size() != 1) return false;
      // Recurses into the single element, so nested one-element lists unwrap to their number.
      return NumberOf(value.GetValList()->front(), number);
    default:
      return false;
  }
  // NaN must be rejected here, because both clamp comparisons in GetScalingFactor are false for
  // NaN and it would be returned unclamped.
  return !std::isnan(*number);
}

// The token above a specification item (specification, phoneme, syllable,
// word, token); null when the chain is shorter or ends elsewhere.
const LinguisticItem* TokenOf(const LinguisticItem* specification,
                              const LinguisticStream* tokens) {
  const LinguisticItem* item = specification;
  // Exactly four parent steps lead from a specification through phoneme, syllable and word to its
  // token.
  for (int i = 0; i < 4 && item != nullptr; ++i) item = item->parent();
  // A chain that breaks early, or whose fourth ancestor lies outside the token stream, yields null
  // and leaves that model's factor at 1.
  return item != nullptr && item->stream() == tokens ? item : nullptr;
}

}  // namespace

// Out-of-class definitions of the static constexpr members, needed before C++17 when they are
// odr-used, as in the by-reference std::min and std::max calls.
constexpr float HmmVoiceModification::kMinFactor;
constexpr float HmmVoiceModification::kMaxFactor;
constexpr float HmmVoiceModification::kMinLogF0;
constexpr float HmmVoiceModification::kMaxLogF0;

// Stores the three pointers without taking ownership; they must outlive this object.
HmmVoiceModification::HmmVoiceModification(
    const LinguisticUtterance* utterance, const SynthesisControlParams* params,
    ModelList* models)
    : utterance_(utterance), params_(params), models_(models) {}

float HmmVoiceModification::GetScalingFactor(const TreeMap& features,
                                             const char* name) {
  if (!features.Contains(kVoicemod)) return 1.0f;
  const Val* set = features.Get(kVoicemod);
  // A "voicemod" that is not a feature set, for example a plain float, is ignored, as is a set
  // without `name`.
  if (set->type() != Val::FEATS || !set->GetFeats()->Contains(name)) {
    return 1.0f;
  }
  float factor;
  if (!NumberOf(*set->GetFeats()->Get(name), &factor)) return 1.0f;
  // Out-of-range factors are clamped with a warning: 0.01 becomes 0.1 and 20 becomes 10.
  if (factor < kMinFactor) {
    LYRRA_LOG_WARNING(
        "Specified %s scaling factor (%f) is smaller than its min value (%f), "
        "reset to %f.",
        name, factor, kMinFactor, kMinFactor);
    return kMinFactor;
  }
  if (factor > kMaxFactor) {
    LYRRA_LOG_WARNING(
        "Specified %s scaling factor (%f) is larger than its max value (%f), "
        "reset to %f.",
        name, factor, kMaxFactor, kMaxFactor);
    return kMaxFactor;
  }
  return factor;
}

bool HmmVoiceModification::Setup() {
  // A null list, zero frames, zero states or an empty model vector all count as an HMM that is not
  // ready.
  if (models_ == nullptr || models_->total_frames() == 0 ||
      models_->total_states() == 0 || models_->models().empty()) {
    LYRRA_LOG_ERROR(
        "Utterance HMM should be initialized before running "
        "VoiceModification.");
    return false;
  }
  const int specifications = utterance_->specification_stream()->Size();
  const int models = static_cast<int>(models_->models().size());
  // FactorsOfModels pairs specifications and models by position, so the two counts must be equal.
  if (specifications != models) {
    LYRRA_LOG_ERROR(
        "Numbers of specifications in linguistic utterance (%d) and models in "
        "utterance HMM (%d) are inconsistent.",
        specifications, models);
    return false;
  }
  // Reset first, so a second Setup call re-derives the flag from the current tokens.
  enabled_ = false;
  for (const LinguisticItem* token = utterance_->token_stream()->head();
       token != nullptr; token = token->next()) {
    // Only the presence of a feature set enables the work, even if every factor in it is 1 or no
    // specification hangs under that token.
    if (token->features().Contains(kVoicemod) &&
        token->features().Get(kVoicemod)->type() == Val::FEATS) {
      enabled_ = true;
      break;
    }
  }
  return true;
}

std::vector<float> HmmVoiceModification::FactorsOfModels(
    const char* name) const {
  // Every model starts at factor 1. The loop stops at whichever runs out first, the models or the
  // specifications; after Setup their counts match.
  std::vector<float> factors(models_->models().size(), 1.0f);
  const LinguisticStream* tokens = utterance_->token_stream();
  const LinguisticItem* specification =
      utterance_->specification_stream()->head();
  for (size_t i = 0; i < factors.size() && specification != nullptr;
       ++i, specification = specification->next()) {
    const LinguisticItem* token = TokenOf(specification, tokens);
    if (token != nullptr) factors[i] = GetScalingFactor(token->features(), name);
  }
  return factors;
}

bool HmmVoiceModification::ModifyDurations() {
  if (!enabled_) return true;
  const std::vector<float> factors = FactorsOfModels(kDurFactor);
  // The total is cleared before any rescaling, so a failure leaves only the frames of the models
  // before the failing one (set just below).
  models_->set_total_frames(0);
  // Shared by all SetCopycatDurations calls, so rounding left over by one scaled model is carried
  // into the next. In the tests, 0.1 × 15 frames targets 1.5, but five states keep one frame each,
  // and the resulting -3.5 takes 3 frames off the next scaled model's 150.
  float remainder = 0;
  int32_t total = 0;
  for (size_t i = 0; i < factors.size(); ++i) {
    Model* model = models_->models()[i].get();
    // A null model is skipped and adds nothing to the total.
    if (model == nullptr) continue;
    if (factors[i] != 1.0f) {
      // Every state holds the same duration PDF; state 0 exists in any
      // model that has states, where a later state may not.
      const int duration_pdf =
          model->num_states() > 0 ? model->state(0).duration_pdf : 0;
      // The target length is the factor times the model's current length, for example 2 × 15 = 30
      // frames.
      if (!model->SetCopycatDurations(*params_, factors[i] * model->duration(),
                                      duration_pdf, nullptr, &remainder)) {
        models_->set_total_frames(total);
        return false;
      }
    }
    // Read after any rescale, so the total sums the new durations; unscaled models add their
    // unchanged lengths.
    total += model->duration();
  }
  models_->set_total_frames(total);
  return true;
}

template <typename Add>
void HmmVoiceModification::ForEachScaledVoicedFrame(const BitVector& voicing,
                                                    Add add) const {
  const std::vector<float> factors = FactorsOfModels(kF0Factor);
  // `frame` is the absolute frame index across all models and is tested against `voicing`;
  // `voiced` counts voiced frames and is the row or PDF index passed to `add`.
  uint32_t frame = 0;
  uint32_t voiced = 0;
  for (size_t i = 0; i < factors.size(); ++i) {
    const Model* model = models_->models()[i].get();
    // A null model contributes no frames to either counter.
    if (model == nullptr) continue;
    // Factors are clamped to at least 0.1, so the logarithm is finite; a factor of 1 gives a shift
    // of 0.
    const float shift = std::log(factors[i]);
    for (const MultiSpaceState& state : model->states()) {
      for (uint32_t k = 0; k < state.duration; ++k, ++frame) {
        // Frames past the end of `voicing` count as unvoiced and do not advance `voiced`.
        if (frame >= voicing.size() || !voicing.Get(frame)) continue;
        if (shift != 0) add(voiced, shift);
        // Advances even when the shift is 0, so rows of later models keep their positions. In the
        // tests, voiced frames 0-4 and 10-14 become rows 0-9, frames 15-19 become rows 10-14, and
        // frames 30-34 become rows 15-19.
        ++voiced;
      }
    }
  }
}

bool HmmVoiceModification::ModifyF0Stream(const BitVector& voicing,
                                          MlpgWorkspace* lf0) const {
  if (!enabled_) return true;
  // Checked only after the enabled test, so a disabled modification accepts a null workspace.
  if (lf0 == nullptr || lf0->matrices.means == nullptr) {
    LYRRA_LOG_ERROR(
        "LogF0 parameter stream should be initialized before running F0 "
        "Modification.");
    return false;
  }
  float* means = lf0->matrices.means;
  // Consecutive rows start `stride` floats apart; only the first value of each row is changed, and
  // the values after it, such as deltas, are left untouched.
  const uint32_t stride = lf0->matrices.means_stride;
  const uint32_t rows = lf0->frames;
  ForEachScaledVoicedFrame(voicing, [=](uint32_t row, float shift) {
    // Rows past the workspace's frame count are skipped rather than written.
    if (row >= rows) return;
    float& value = means[row * stride];
    // Clamped after the shift: 3.0 + ln 2 ≈ 3.69 rises to kMinLogF0, and 5.9 + ln 2 ≈ 6.59 falls
    // to kMaxLogF0.
    value = std::min(std::max(value + shift, kMinLogF0), kMaxLogF0);
  });
  return true;
}

bool HmmVoiceModification::ModifyF0Pdfs(const BitVector& voicing,
                                        std::vector<RlsPdf>* pdfs) const {
  if (!enabled_) return true;
  // As with the stream, this check runs only when enabled, so a disabled call with null returns
  // true.
  if (pdfs == nullptr || pdfs->empty()) {
    LYRRA_LOG_ERROR(
        "LogF0 pdf vector should be initialized before running F0 "
        "Modification.");
    return false;
  }
  ForEachScaledVoicedFrame(voicing, [pdfs](uint32_t index, float shift) {
    // Indices past the vector and empty PDFs are skipped.
    if (index >= pdfs->size() || (*pdfs)[index].empty()) return;
    // Only the first mean changes; its precision (`second`) and the entries of later dimensions
    // stay as they are.
    float& mean = (*pdfs)[index][0].first;
    mean = std::min(std::max(mean + shift, kMinLogF0), kMaxLogF0);
  });
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
