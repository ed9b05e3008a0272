#include "engine/hmm/embedded_synthesizer/embedded_parameter_streams.h"

namespace speech {
namespace lyrra {

void EmbeddedParameterStreams::AllocateFrameBuffers(int n) {
  excitation_buffer.reset(new float[n]());
  sample_buffer.reset(new int16_t[n]());
  next_frame = 0;
  delivered = 0;
}

int StreamLatency(const hmm::RlsMlParameterStream& stream) {
  return stream.delay +
         (stream.windows != nullptr ? stream.windows->max_right() : 0);
}

}  // namespace lyrra
}  // namespace speech
