/*
 * Turns a VoiceMod message into feature values on tokens: scales are copied into the voicemod map
 * of every token it reaches, and a pitch contour is flattened into one float list stored under a
 * fresh span key.
 */
#include "engine/text_normalizer/tokenizer/voice_mod_markup.h"

#include <string>
#include <vector>

#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

Val* FloatList(std::vector<float> values) {
  return new Val(Val::FLOAT_LIST, new std::vector<float>(std::move(values)));
}

TreeMap* VoicemodOf(LinguisticItem* token) {
  return token->features().AddFeats(normalizer::kVoicemod);
}

}  // namespace

void ApplyVoiceMod(const VoiceMod& voicemod, LinguisticUtterance* utterance,
                   LinguisticItem* first, int* spans) {
  for (LinguisticItem* token = first; token != nullptr; token = token->next()) {
    TreeMap* map = VoicemodOf(token);
    // Tokens without a voicemod map are skipped, and the call still goes on.
    if (map == nullptr) continue;
    if (voicemod.has_f0_scale()) {
      map->Set("f0", FloatList({voicemod.f0_scale()}));
    }
    if (voicemod.has_dur_scale()) {
      map->Set("dur", FloatList({voicemod.dur_scale()}));
    }
  }
  if (voicemod.f0_target_size() == 0) return;
  // The contour holds t and v for each target, then the last target's deviation: targets (0, 100)
  // and (1, 120) with deviation 5 give {0, 100, 1, 120, 5}.
  std::vector<float> contour;
  for (const VoiceModPair& pair : voicemod.f0_target()) {
    contour.push_back(pair.t());
    contour.push_back(pair.v());
  }
  contour.push_back(
      voicemod.f0_target(voicemod.f0_target_size() - 1).deviation());
  // The counter advances even when neither map can be written, so each contour takes its own span
  // number.
  const std::string key = "span_" + std::to_string((*spans)++);
  TreeMap* map = VoicemodOf(first);
  TreeMap* span = map == nullptr ? nullptr : map->AddFeats(key);
  if (span != nullptr) {
    span->Set("model_f0_piecewiselinear", FloatList(contour));
  }
  map = VoicemodOf(utterance->token_stream()->tail());
  span = map == nullptr ? nullptr : map->AddFeats(key);
  if (span != nullptr) span->SetFloat("end", 0.0f);
}

}  // namespace lyrra
}  // namespace speech
