// The interface audio streams through: engine -> resampler -> service, and
// into an earcon while it is loaded.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_GENERIC_DATA_RECEIVER_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_GENERIC_DATA_RECEIVER_H_

namespace speech_client_synthesis_service {

// Answers of Receive.
enum ReceiveResult {
  kReceiveStop = 0,      // stop producing; not an error
  kReceiveContinue = 1,  // send more
  kReceiveError = 2,     // stop producing; the synthesis failed
};

template <typename T>
class TtsGenericDataReceiver {
 public:
  virtual ~TtsGenericDataReceiver() = default;

  // `num_samples` counts frames (samples per channel); `samples` holds
  // num_samples x num_channels interleaved values. Answers a ReceiveResult.
  virtual int Receive(int sample_rate, int num_channels, const T samples[],
                      int num_samples) = 0;

  // Called once when the stream ends, normally or after Receive answered
  // kReceiveStop or kReceiveError. 0 is fine; anything else turns the
  // synthesis into a failure.
  virtual int Done() = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_GENERIC_DATA_RECEIVER_H_
