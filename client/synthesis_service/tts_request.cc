/*
 * Implements the request: setters check and store values, the engine, engine-specific request and
 * listener are kept as unowned pointers, and CopyTo replays what was set onto another request
 * interface. A voice is chosen by index directly or by scanning an engine's voices for a spec or a
 * language.
 */
#include "client/synthesis_service/tts_request.h"

#include <strings.h>

namespace speech_client_synthesis_service {
namespace {

// Unset (empty) strings agree with anything.
bool StringAgrees(const std::string& wanted, const std::string& have) {
  // strcasecmp ignores ASCII case, so a wanted "EN-gb" agrees with "en-GB", but only whole strings
  // match.
  return wanted.empty() || strcasecmp(wanted.c_str(), have.c_str()) == 0;
}

// 0 is the unset value for integer fields, so a wanted sample rate of 0 accepts any rate.
bool IntAgrees(int wanted, int have) { return wanted == 0 || wanted == have; }

bool VoiceAgrees(const TtsVoice& wanted, const TtsVoice& have) {
  // Every field must agree; a wanted voice with language "en-GB", sample_rate 16000 and every
  // other field unset matches the fake engine's default voice.
  return StringAgrees(wanted.name, have.name) &&
         StringAgrees(wanted.language, have.language) &&
         StringAgrees(wanted.engine, have.engine) &&
         IntAgrees(wanted.sample_rate, have.sample_rate) &&
         IntAgrees(wanted.quality, have.quality) &&
         StringAgrees(wanted.region, have.region) &&
         IntAgrees(wanted.gender, have.gender);
}

}  // namespace

int TtsRequest::SetVoice(TtsEngine& engine, int voice_index) {
  engine_ = &engine;
  // The upper bound is the engine's voice count at the time of the call.
  if (voice_index < 0 || voice_index >= engine.GetVoiceCount()) {
    return kTtsFailed;
  }
  voice_index_ = voice_index;
  return kTtsOk;
}

int TtsRequest::SetEngineSpecificRequest(
    const speech::SynthesisEngineSpecificRequest& request) {
  // Only the address is kept, so the engine-specific request must outlive this request and its
  // copies.
  engine_specific_request_ = &request;
  return kTtsOk;
}

int TtsRequest::SetRate(float rate) {
  if (!InUnitRange(rate)) return kTtsOutOfRange;
  rate_ = rate;
  return kTtsOk;
}

int TtsRequest::SetPitch(float pitch) {
  if (!InUnitRange(pitch)) return kTtsOutOfRange;
  pitch_ = pitch;
  return kTtsOk;
}

int TtsRequest::SetVolume(float volume) {
  if (!InUnitRange(volume)) return kTtsOutOfRange;
  volume_ = volume;
  return kTtsOk;
}

int TtsRequest::AddKeyValue(const char* key, const char* value) {
  // Pairs are appended, so a repeated key is kept twice and replayed in order.
  key_values_.emplace_back(key, value);
  return kTtsOk;
}

int TtsRequest::SetTimepointListener(TtsTimepointListener& listener) {
  timepoint_listener_ = &listener;
  return kTtsOk;
}

int TtsRequest::FindVoice(TtsEngine& engine, const TtsVoice& wanted) {
  const int count = engine.GetVoiceCount();
  for (int i = 0; i < count; ++i) {
    const TtsVoice* voice = engine.GetVoice(i);
    // Voices the engine answers null for are skipped; the first agreeing voice wins.
    if (voice != nullptr && VoiceAgrees(wanted, *voice)) return i;
  }
  return -1;
}

int TtsRequest::SetVoiceBySpec(TtsEngine& engine, const TtsVoice& wanted) {
  return SetVoice(engine, FindVoice(engine, wanted));
}

int TtsRequest::SetVoiceByLanguage(TtsEngine& engine,
                                   const std::string& language) {
  const int count = engine.GetVoiceCount();
  for (int i = 0; i < count; ++i) {
    const TtsVoice* voice = engine.GetVoice(i);
    if (voice != nullptr &&
        strcasecmp(voice->language.c_str(), language.c_str()) == 0) {
      return SetVoice(engine, i);
    }
  }
  return kTtsFailed;
}

int TtsRequest::Reset() {
  voice_index_ = 0;
  engine_specific_request_ = nullptr;
  rate_ = pitch_ = volume_ = kNotSet;
  key_values_.clear();
  return kTtsOk;
}

int TtsRequest::CopyTo(TtsRequestInterface& target) const {
  int status;
  if (engine_ != nullptr &&
      (status = target.SetVoice(*engine_, voice_index_)) != kTtsOk) {
    return status;
  }
  target.SetText(text_.c_str());
  if (engine_specific_request_ != nullptr &&
      (status = target.SetEngineSpecificRequest(*engine_specific_request_)) !=
          kTtsOk) {
    return status;
  }
  // kNotSet marks an unset value, so a request with rate 0.5 and no pitch or volume calls only
  // target.SetRate(0.5).
  if (rate_ != kNotSet && (status = target.SetRate(rate_)) != kTtsOk) {
    return status;
  }
  if (pitch_ != kNotSet && (status = target.SetPitch(pitch_)) != kTtsOk) {
    return status;
  }
  if (volume_ != kNotSet && (status = target.SetVolume(volume_)) != kTtsOk) {
    return status;
  }
  for (const auto& pair : key_values_) {
    status = target.AddKeyValue(pair.first.c_str(), pair.second.c_str());
    if (status != kTtsOk) return status;
  }
  if (timepoint_listener_ != nullptr) {
    target.SetTimepointListener(*timepoint_listener_);
  }
  return kTtsOk;
}

}  // namespace speech_client_synthesis_service
