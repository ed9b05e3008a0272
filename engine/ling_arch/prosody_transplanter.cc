#include "engine/ling_arch/prosody_transplanter.h"

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {
namespace {

const char* const kF0Targets[] = {"val_f0_first", "val_f0_leftmid",
                                  "val_f0_mid", "val_f0_rightmid",
                                  "val_f0_last"};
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
    TreeMap* uf = item->features().AddFeats("uf");
    const Val* path_value = item->features().Get("path_0");
    if (uf == nullptr || path_value->type() != Val::FEATS) continue;
    const TreeMap& path = *path_value->GetFeats();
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

}  // namespace

void ProsodyTransplanter::CopyPredictedTargets(LinguisticUtterance* utterance) {
  for (LinguisticItem* item = utterance->specification_stream()->head();
       item != nullptr; item = item->next()) {
    TreeMap* uf = item->features().AddFeats("uf");
    if (uf == nullptr) continue;
    uf->Set("name", new Val(*item->features().Get("name")));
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
  const bool f0 = scope == "all" || scope == "f0";
  const bool duration = scope == "all" || scope == "dur";
  for (LinguisticItem* item = utterance->specification_stream()->head();
       item != nullptr; item = item->next()) {
    TreeMap* morph = item->features().AddFeats("morph");
    if (morph == nullptr) continue;
    morph->Set("f0", Val::NewBool(f0));
    morph->Set("duration", Val::NewBool(duration));
  }
}

}  // namespace lyrra
}  // namespace speech
