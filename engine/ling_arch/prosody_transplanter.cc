/*
 * Writes unit-level prosody targets (a duration and five F0 points) into the "uf" feature map of
 * each item in an utterance's specification stream. TransplantProsody picks the source of those
 * targets. If the first item has a "path_0" map, values are copied from each item's path, and
 * "morph" flags derived from `scope` are added. Otherwise, for diphone voices, targets come from
 * predictions already held in "uf". TransplantFromSource instead measures targets from another
 * utterance, pairing each specification item with a source phoneme and reading F0 from a track at
 * derived time points. kF0Targets is the shared list of target keys, index-aligned with
 * kF0Predictions.
 */
#include "engine/ling_arch/prosody_transplanter.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/item_features.h"

namespace speech {
namespace lyrra {
namespace {

// The five F0 target keys run from the first point through the middle to the last. Loops index
// these by position, so order matters.
const char* const kF0Targets[] = {"val_f0_first", "val_f0_leftmid",
                                  "val_f0_mid", "val_f0_rightmid",
                                  "val_f0_last"};
// Element i is copied into kF0Targets[i] by CopyPredictedTargets.
const char* const kF0Predictions[] = {"f0_first", "f0_leftmid", "f0_mid",
                                      "f0_rightmid", "f0_last"};

float Number(const TreeMap& map, const char* name) {
  return map.Get(name)->GetFloat();
}

// Copies the path's targets into "uf", the duration from `duration_of`
// (summing the halves when null).
void CopyPathTargets(LinguisticUtterance* utterance, const char* duration_of) {
  for (LinguisticItem* item = utterance->specification_stream()->head();
       item != nullptr; item = item->next()) {
    // AddFeats gives the item's "uf" map. Items without it, or whose "path_0" is not a feature
    // map, are skipped.
    TreeMap* uf = item->features().AddFeats("uf");
    const Val* path_value = item->features().Get("path_0");
    if (uf == nullptr || path_value->type() != Val::FEATS) continue;
    const TreeMap& path = *path_value->GetFeats();
    // A phone voice reads one stored duration, and a diphone voice (null `duration_of`) adds the
    // two half-durations.
    uf->SetFloat("val_duration",
                 duration_of != nullptr
                     ? Number(path, duration_of)
                     : Number(path, "val_duration_left") +
                           Number(path, "val_duration_right"));
    for (const char* target : kF0Targets) {
      uf->SetFloat(target, Number(path, target));
    }
  }
}

float Seconds(const LinguisticItem* item, const char* name) {
  return item->features().Get(name)->GetFloat();
}

// Reads channel 0 at the frame nearest time t.
float F0At(const Track& f0, float t) { return f0.value(f0.NearestFrame(t), 0); }

}  // namespace

bool ProsodyTransplanter::TransplantProsody(LinguisticUtterance* utterance,
                                            bool phone_voice,
                                            const std::string& scope) {
  const LinguisticItem* first = utterance->specification_stream()->head();
  if (first == nullptr) {
    LYRRA_LOG_ERROR("Specification is empty!");
    return false;
  }
  // Only the first item is checked, so the whole stream is treated as path-based or as predicted.
  if (first->features().Contains("path_0")) {
    if (phone_voice) {
      CopyPathTargetsForPhones(utterance, scope);
    } else {
      CopyPathTargetsForDiphones(utterance, scope);
    }
    return true;
  }
  // Predicted targets exist only for diphone voices; phone voices without a path fail.
  if (!phone_voice) {
    CopyPredictedTargets(utterance);
    return true;
  }
  LYRRA_LOG_ERROR("Transplant prosody for phones voice doesn't exist");
  return false;
}

bool ProsodyTransplanter::TransplantFromSource(
    LinguisticUtterance* target, const Track& f0,
    const LinguisticUtterance& source, const std::string& unit_type) {
  const int target_length = target->specification_stream()->Size();
  const int source_length = source.specification_stream()->Size();
  if (target_length != source_length) {
    LYRRA_LOG_ERROR(
        "The same utterance length must be chosen: target length = %d "
        "original length = %d",
        target_length, source_length);
    return false;
  }
  // A unit type other than "diphone" or "phone" succeeds without writing anything.
  const bool diphone = unit_type == "diphone";
  if (!diphone && unit_type != "phone") return true;
  // The walks below pair items with phonemes: check there are enough, and
  // a frame to read F0 from, before writing anything.
  const int needed = target_length + (diphone ? 1 : 0);
  if (target_length > 0 &&
      (source.phoneme_stream()->Size() < needed || f0.num_frames() == 0)) {
    LYRRA_LOG_ERROR("Source utterance has %d phonemes and %d F0 frames for %d "
                    "units",
                    source.phoneme_stream()->Size(), f0.num_frames(),
                    target_length);
    return false;
  }
  if (target_length > 0 && f0.num_channels() == 0) {
    LYRRA_LOG_ERROR("The F0 track has no channel");
    return false;
  }
  const LinguisticItem* phoneme = source.phoneme_stream()->head();
  // For diphones the walk starts at the second phoneme, so each unit spans from the middle of the
  // previous phoneme to the middle of this one.
  if (diphone && phoneme != nullptr) phoneme = phoneme->next();
  for (LinguisticItem* item = target->specification_stream()->head();
       item != nullptr; item = item->next(), phoneme = phoneme->next()) {
    TreeMap* uf = item->features().AddFeats("uf");
    if (uf == nullptr) return false;
    if (diphone) {
      const LinguisticItem* left = phoneme->prev();
      const float ls = Seconds(left, "start");
      const float le = Seconds(left, "end");
      const float re = Seconds(phoneme, "end");
      // hl and hr are half-durations of the left and right phonemes. With left 0 to 0.2 and right
      // ending at 0.5, hl is 0.1 and hr is 0.15. The points are then 0.1, 0.133, 0.167, 0.2, 0.25
      // and 0.3.
      const float hl = (le - ls) * 0.5f;
      const float hr = (re - le) * 0.5f;
      const float t0 = ls + hl;
      const float points[6] = {t0,
                               static_cast<float>(t0 + hl * (1.0 / 3.0)),
                               static_cast<float>(t0 + hl * (2.0 / 3.0)),
                               le,
                               static_cast<float>(le + hr * (1.0 / 3.0)),
                               static_cast<float>(le + hr * (2.0 / 3.0))};
      float f[6];
      for (int i = 0; i < 6; ++i) {
        f[i] = F0At(f0, points[i]);
        if (f[i] < 0) f[i] = 100;  // unvoiced
      }
      LYRRA_LOG_DEBUG(
          "target diphone[%s-%s]: %.4f (%.3f), %.4f (%.3f), %.4f (%.3f), "
          "%.4f (%.3f), %.4f (%.3f), %.4f (%.3f)",
          TextOf(*left->features().Get("name")).c_str(),
          TextOf(*phoneme->features().Get("name")).c_str(), points[0], f[0],
          points[1], f[1], points[2], f[2], points[3], f[3], points[4], f[4],
          points[5], f[5]);
      uf->SetFloat("val_duration_left", hl);
      uf->SetFloat("val_duration_right", hr);
      uf->SetFloat("val_duration", hl + hr);
      uf->SetFloat("val_mid", le);
      uf->SetFloat("val_end", le + hr);
      // f[0], taken at the unit's start, is written separately; the remaining five fill the
      // targets in order.
      uf->SetFloat("val_f0_start", f[0]);
      for (int i = 0; i < 5; ++i) uf->SetFloat(kF0Targets[i], f[i + 1]);
    } else {
      // The span runs from the previous phoneme's end (0 for the first phoneme) to this phoneme's
      // end.
      const float s =
          phoneme->prev() == nullptr ? 0.0f : Seconds(phoneme->prev(), "end");
      const bool edge = item->prev() == nullptr || item->next() == nullptr;
      // The first and last units get a fixed span of 0.035 s from their start instead of the
      // phoneme's end.
      const float e = edge ? s + 0.035f : Seconds(phoneme, "end");
      const float m = (s + e) / 2;
      // The points split the span evenly. With s 0 and e 0.6, they are 0.1, 0.2, 0.3, 0.4 and 0.5.
      const float t1 = (5 * s + e) / 6;
      const float t5 = (s + 5 * e) / 6;
      const float t2 = (t1 + m) / 2;
      const float t4 = (m + t5) / 2;
      uf->SetFloat("val_duration", e - s);
      const float points[5] = {t1, t2, m, t4, t5};
      for (int i = 0; i < 5; ++i) {
        uf->SetFloat(kF0Targets[i], F0At(f0, points[i]));
      }
    }
  }
  return true;
}

void ProsodyTransplanter::CopyPredictedTargets(LinguisticUtterance* utterance) {
  for (LinguisticItem* item = utterance->specification_stream()->head();
       item != nullptr; item = item->next()) {
    TreeMap* uf = item->features().AddFeats("uf");
    if (uf == nullptr) continue;
    uf->Set("name", new Val(*item->features().Get("name")));
    // "duration" and the f0 predictions are read from "uf" itself, so they must already be stored
    // there. The duration is split into equal halves.
    const float duration = Number(*uf, "duration");
    uf->SetFloat("val_duration_left", duration * 0.5f);
    uf->SetFloat("val_duration_right", duration * 0.5f);
    for (int i = 0; i < 5; ++i) {
      uf->SetFloat(kF0Targets[i], Number(*uf, kF0Predictions[i]));
    }
  }
}

void ProsodyTransplanter::CopyPathTargetsForDiphones(
    LinguisticUtterance* utterance, const std::string& scope) {
  CopyPathTargets(utterance, nullptr);
  SetMorphFlags(utterance, scope);
}

void ProsodyTransplanter::CopyPathTargetsForPhones(
    LinguisticUtterance* utterance, const std::string& scope) {
  CopyPathTargets(utterance, "val_duration_all");
  SetMorphFlags(utterance, scope);
}

void ProsodyTransplanter::SetMorphFlags(LinguisticUtterance* utterance,
                                        const std::string& scope) {
  // "all" enables both flags, "f0" or "dur" enables one, and any other scope leaves both false.
  const bool f0 = scope == "all" || scope == "f0";
  const bool duration = scope == "all" || scope == "dur";
  for (LinguisticItem* item = utterance->specification_stream()->head();
       item != nullptr; item = item->next()) {
    // Every item with a "morph" map gets both flags written, overwriting any earlier values.
    TreeMap* morph = item->features().AddFeats("morph");
    if (morph == nullptr) continue;
    morph->Set("f0", Val::NewBool(f0));
    morph->Set("duration", Val::NewBool(duration));
  }
}

}  // namespace lyrra
}  // namespace speech
