/*
 * Implements the engine set: set-wide voice indices are translated into an engine position and an
 * index within that engine, per-voice calls go to the owning engine, and lifecycle calls go to all
 * engines.
 */
#include "client/synthesis_service/tts_engine_set.h"

#include "client/synthesis_service/tts_request.h"

namespace speech_client_synthesis_service {

void TtsEngineSet::AddEngine(std::unique_ptr<TtsEngine> engine) {
  engines_.push_back(std::move(engine));
}

// With engines of 2 and 3 voices, index 3 is not below 2, becomes 1, and is below 3, giving engine
// 1, index 1; engines without voices are passed over since no index is below 0. On failure
// *voice_index has already been reduced.
int TtsEngineSet::MapVoiceIndex(int* voice_index, int* engine_position) {
  if (*voice_index < 0) return kTtsOutOfRange;
  for (size_t i = 0; i < engines_.size(); ++i) {
    const int count = engines_[i]->GetVoiceCount();
    if (*voice_index < count) {
      *engine_position = static_cast<int>(i);
      return kTtsOk;
    }
    *voice_index -= count;
  }
  return kTtsOutOfRange;
}

int TtsEngineSet::Init() {
  int result = kTtsOk;
  for (auto& engine : engines_) {
    const int status = engine->Init();
    // Every engine is called even after a failure; answers -1 then -2 give -2.
    if (status != kTtsOk) result = status;
  }
  return result;
}

int TtsEngineSet::Shutdown() {
  int result = kTtsOk;
  for (auto& engine : engines_) {
    const int status = engine->Shutdown();
    if (status != kTtsOk) result = status;
  }
  return result;
}

int TtsEngineSet::StopSynthesis() {
  int result = kTtsOk;
  for (auto& engine : engines_) {
    const int status = engine->StopSynthesis();
    if (status != kTtsOk) result = status;
  }
  return result;
}

int TtsEngineSet::GetVoiceCount() {
  int count = 0;
  for (auto& engine : engines_) count += engine->GetVoiceCount();
  return count;
}

const TtsVoice* TtsEngineSet::GetVoice(int index) {
  int engine;
  if (MapVoiceIndex(&index, &engine) != kTtsOk) return nullptr;
  return engines_[engine]->GetVoice(index);
}

int TtsEngineSet::VoiceExtension(int index, void* in, void* out) {
  int engine;
  if (MapVoiceIndex(&index, &engine) != kTtsOk) return kTtsOutOfRange;
  return engines_[engine]->VoiceExtension(index, in, out);
}

int TtsEngineSet::GetSampleRate(int voice_index) {
  int engine;
  if (MapVoiceIndex(&voice_index, &engine) != kTtsOk) return 0;
  return engines_[engine]->GetSampleRate(voice_index);
}

int TtsEngineSet::SynthesizeText(TtsRequest& request,
                                 TtsGenericDataReceiver<short>& receiver,
                                 int16_t buffer[], int buffer_size,
                                 int* samples_out) {
  int voice_index = request.voice_index();
  int engine;
  if (MapVoiceIndex(&voice_index, &engine) != kTtsOk) return kTtsOutOfRange;
  // The copy's SetVoice points it at the inner engine and index, so the caller's request keeps the
  // set and the set-wide index.
  TtsRequest copy(request);
  const int status = copy.SetVoice(*engines_[engine], voice_index);
  if (status != kTtsOk) return status;
  return engines_[engine]->SynthesizeText(copy, receiver, buffer, buffer_size,
                                          samples_out);
}

}  // namespace speech_client_synthesis_service
