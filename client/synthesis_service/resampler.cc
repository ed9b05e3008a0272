/*
 * Converts mono 16-bit audio from one fixed sample rate to another with libresample and passes it
 * downstream. Receive cuts the input into pieces of at most buffer_size samples, and ConvertPiece
 * steps the converter until a piece is consumed. Each Step clamps the float output to short and
 * forwards it. Done flushes the converter with the final flag until it produces nothing, then
 * finishes downstream. Any answer other than kReceiveContinue stops the chain and is returned.
 */
#include "client/synthesis_service/resampler.h"

#include <libresample.h>

#include <algorithm>
#include <cstdlib>

#include "client/synthesis_service/service_log.h"

namespace speech_client_synthesis_service {

// factor_ is output over input, e.g. 16000/22050 ≈ 0.726, and is given to resample_open as both
// the lowest and highest ratio because it never changes.
Resampler::Resampler(TtsGenericDataReceiver<short>& downstream,
                     int input_rate, int output_rate, int buffer_size)
    : downstream_(downstream),
      input_rate_(input_rate),
      output_rate_(output_rate),
      factor_(static_cast<double>(output_rate) / input_rate),
      buffer_size_(buffer_size),
      converter_(resample_open(0, factor_, factor_)),
      input_(buffer_size),
      output_(buffer_size),
      output_samples_(buffer_size) {}

Resampler::~Resampler() { resample_close(converter_); }

int Resampler::Receive(int sample_rate, int num_channels,
                       const short samples[], int num_samples) {
  if (num_channels != 1) {
    SERVICE_LOG(ERROR) << "Unsupported num_channels " << num_channels;
    exit(-1);
  }
  if (sample_rate != input_rate_) {
    SERVICE_LOG(ERROR) << "Got input rate of " << sample_rate << " expected "
                       << input_rate_;
    exit(-1);
  }
  for (int start = 0; start < num_samples; start += buffer_size_) {
    // E.g. 1000 samples with buffer_size 400 go through as pieces of 400, 400 and 200.
    const int count = std::min(buffer_size_, num_samples - start);
    std::copy(samples + start, samples + start + count, input_.begin());
    const int answer = ConvertPiece(count);
    if (answer != kReceiveContinue) return answer;
  }
  return kReceiveContinue;
}

int Resampler::ConvertPiece(int count) {
  int consumed = 0;
  while (consumed < count) {
    int produced;
    const int answer = Step(count, false, &consumed, &produced);
    if (answer != kReceiveContinue) return answer;
  }
  return kReceiveContinue;
}

int Resampler::Step(int count, bool final_padding, int* consumed,
                    int* produced) {
  if (final_padding && count != 0) {
    SERVICE_LOG(ERROR) << "final_padding is true but num_samples == " << count
                       << "!= 0";
    exit(-1);
  }
  int used = 0;
  const int k = resample_process(converter_, factor_, input_.data() + *consumed,
                                 count - *consumed, final_padding ? 1 : 0,
                                 &used, output_.data(), buffer_size_);
  *produced = k;
  if (k < 0) {
    // An internal overflow of the converter: nothing valid to hand on.
    SERVICE_LOG(ERROR) << "Resampler failed with " << k;
    return kReceiveError;
  }
  for (int i = 0; i < k; ++i) {
    // Out-of-range floats saturate instead of wrapping in the short cast, e.g. 40000.0 becomes
    // 32767.
    const float v = std::max(-32768.0f, std::min(32767.0f, output_[i]));
    output_samples_[i] = static_cast<short>(v);
  }
  const int answer = downstream_.Receive(output_rate_, 1,
                                         output_samples_.data(), k);
  *consumed += used;
  return answer;
}

int Resampler::Done() {
  // The converter may hold more than one buffer of output: flush until it
  // yields nothing.
  int answer;
  int produced;
  do {
    int consumed = 0;
    answer = Step(0, true, &consumed, &produced);
  } while (answer == kReceiveContinue && produced > 0);
  if (answer != kReceiveContinue) return answer;
  return downstream_.Done();
}

}  // namespace speech_client_synthesis_service
