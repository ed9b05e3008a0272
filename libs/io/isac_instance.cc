/*
 * Wraps one WebRTC iSAC instance: each method passes the held pointer to the matching WebRtcIsac_
 * call and returns its result or a success flag. Every method but Create uses the pointer
 * unchecked, so Create must have succeeded first.
 */
#include "libs/io/isac_instance.h"

#include "modules/audio_coding/codecs/isac/main/include/isac.h"

namespace speech {
namespace lyrra {

IsacInstance::~IsacInstance() {
  if (instance_ != nullptr) WebRtcIsac_Free(instance_);
}

// Create frees any earlier instance so calling it twice does not leak. On failure the pointer is
// reset to null so the destructor frees nothing.
bool IsacInstance::Create() {
  if (instance_ != nullptr) {
    WebRtcIsac_Free(instance_);
    instance_ = nullptr;
  }
  if (WebRtcIsac_Create(&instance_) < 0) {
    instance_ = nullptr;
    return false;
  }
  return instance_ != nullptr;
}

int16_t IsacInstance::SetEncoderSampleRate(int rate_hz) {
  return WebRtcIsac_SetEncSampRate(instance_, rate_hz);
}

int16_t IsacInstance::SetDecoderSampleRate(int rate_hz) {
  return WebRtcIsac_SetDecSampRate(instance_, rate_hz);
}

bool IsacInstance::EncoderInit(int16_t coding_mode) {
  return WebRtcIsac_EncoderInit(instance_, coding_mode) >= 0;
}

bool IsacInstance::DecoderInit() {
  WebRtcIsac_DecoderInit(instance_);  // this release reports nothing
  return true;
}

bool IsacInstance::Control(int32_t bit_rate, int16_t frame_ms) {
  return WebRtcIsac_Control(instance_, bit_rate, frame_ms) >= 0;
}

int16_t IsacInstance::Encode(const int16_t* block, uint8_t* payload) {
  return WebRtcIsac_Encode(instance_, block, payload);
}

int16_t IsacInstance::Decode(const uint8_t* payload, int16_t size,
                             int16_t* samples, int16_t* speech_type) {
  return WebRtcIsac_Decode(instance_, payload, size, samples, speech_type);
}

}  // namespace lyrra
}  // namespace speech
