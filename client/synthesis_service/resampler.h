// Sample-rate conversion of a mono 16-bit stream, between a producer and a
// downstream receiver, through libresample.

#ifndef CLIENT_SYNTHESIS_SERVICE_RESAMPLER_H_
#define CLIENT_SYNTHESIS_SERVICE_RESAMPLER_H_

#include <cstdint>
#include <vector>

#include "client/synthesis_service/tts_generic_data_receiver.h"

namespace speech_client_synthesis_service {

// Used by one thread at a time, for one stream: after Done it is not fed
// again.
class Resampler : public TtsGenericDataReceiver<short> {
 public:
  // Converts from `input_rate` to `output_rate` (both positive) in steps of
  // at most `buffer_size` (positive) samples; `downstream` is not owned.
  Resampler(TtsGenericDataReceiver<short>& downstream, int input_rate,
            int output_rate, int buffer_size);
  ~Resampler() override;
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Mono audio at the input rate only: anything else ends the process.
  // Answers 1 when every piece went through, else the first other answer
  // from downstream (or 2 when the converter fails).
  int Receive(int sample_rate, int num_channels, const short samples[],
              int num_samples) override;

  // Flushes the converter's remaining output downstream (ending with a
  // Receive of 0 samples), then answers downstream's Done, or the flush's
  // answer when that was not 1.
  int Done() override;

 private:
  // Converts the piece of `count` samples now in the input buffer.
  int ConvertPiece(int count);
  // One converter call over input_[*consumed .. count); hands its output
  // downstream and stores the number of output samples in *produced.
  int Step(int count, bool final_padding, int* consumed, int* produced);

  TtsGenericDataReceiver<short>& downstream_;
  const int input_rate_;
  const int output_rate_;
  const double factor_;
  const int buffer_size_;
  void* converter_;
  std::vector<float> input_;
  std::vector<float> output_;
  std::vector<short> output_samples_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_RESAMPLER_H_
