// IsacInstance: one floating-point iSAC codec instance of the WebRTC audio
// code, wrapped so that IsacCodec makes each call through one method.
//
// The methods are virtual so that tests can wrap an instance and watch the
// calls (how many frames a read decodes); the codec makes one call per
// 10 ms block or per frame, against which a virtual call costs nothing.

#ifndef LIBS_IO_ISAC_INSTANCE_H_
#define LIBS_IO_ISAC_INSTANCE_H_

#include <cstdint>
#include <functional>
#include <memory>

struct WebRtcISACStruct;

namespace speech {
namespace lyrra {

class IsacInstance {
 public:
  IsacInstance() = default;
  IsacInstance(const IsacInstance&) = delete;
  IsacInstance& operator=(const IsacInstance&) = delete;
  // Releases the instance, when one was created.
  virtual ~IsacInstance();

  // Creates the WebRTC instance (releasing one created before); false when
  // that fails.
  virtual bool Create();
  // Sample rates in Hz; WebRTC's result (negative on failure).
  virtual int16_t SetEncoderSampleRate(int rate_hz);
  virtual int16_t SetDecoderSampleRate(int rate_hz);
  // Mode 1 is channel-independent coding: a fixed bottleneck rate.
  virtual bool EncoderInit(int16_t coding_mode);
  // Resets the decoder side.
  virtual bool DecoderInit();
  // Bottleneck rate in bit/s and frame length in ms.
  virtual bool Control(int32_t bit_rate, int16_t frame_ms);
  // Gives one 10 ms block (160 samples at 16 kHz). Returns the payload's
  // byte count once a frame is complete, 0 while it is not, negative on
  // error. `payload` must hold 600 bytes.
  virtual int16_t Encode(const int16_t* block, uint8_t* payload);
  // Decodes one packet into `samples`, which must hold 960 samples (a 60 ms
  // packet). Returns the number of samples written, negative on error.
  virtual int16_t Decode(const uint8_t* payload, int16_t size,
                         int16_t* samples, int16_t* speech_type);

 private:
  WebRtcISACStruct* instance_ = nullptr;
};

// Makes the instances of an IsacCodec; tests pass one that wraps them.
using IsacInstanceFactory = std::function<std::unique_ptr<IsacInstance>()>;

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_IO_ISAC_INSTANCE_H_
