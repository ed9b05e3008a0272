// The record describing one voice of an engine.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_VOICE_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_VOICE_H_

#include <string>

namespace speech_client_synthesis_service {

enum TtsVoiceQuality {
  kQualityUnknown = 0,
  kQualityHmm = 3,  // plain or embedded HMM synthesis
  kQualityUnitSelection = 4,
};

enum TtsVoiceGender {
  kGenderUnknown = 0,
  kGenderMale = 1,
  kGenderFemale = 2,
};

// Empty strings and zeros mean "not given" (and, for a wanted voice, "any").
struct TtsVoice {
  std::string name;
  std::string language;     // language code
  std::string engine;       // engine name
  int sample_rate = 0;      // Hz of the engine's audio
  int quality = kQualityUnknown;
  std::string region;       // accent
  int gender = kGenderUnknown;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_VOICE_H_
