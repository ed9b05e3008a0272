/*
 * Helpers that drive the embedded RLS ML parameter streams from their PDF sequences. PrimeStream
 * feeds the first latency + 1 PDFs so that frame 0's estimate is available. AdvanceStream then
 * feeds one PDF per consumer frame, always latency frames ahead of the output.
 */
#include "engine/hmm/embedded_synthesizer/embedded_parameter_streams.h"

#include <algorithm>

namespace speech {
namespace lyrra {

void EmbeddedParameterStreams::AllocateFrameBuffers(int n) {
  // The () value-initializes both arrays, so a fresh frame starts from zeros.
  excitation_buffer.reset(new float[n]());
  sample_buffer.reset(new int16_t[n]());
  next_frame = 0;
  delivered = 0;
}

int StreamLatency(const hmm::RlsMlParameterStream& stream) {
  return stream.delay +
         (stream.windows != nullptr ? stream.windows->max_right() : 0);
}

void PrimeStream(bool use_gv, const BitVector& voicing,
                 const std::vector<hmm::RlsPdf>& pdfs, bool first_coefficient,
                 hmm::RlsMlParameterStream* stream) {
  const size_t latency = static_cast<size_t>(StreamLatency(*stream));
  // Example: delay 2 and windows with max_right 1 give latency 3, so PDFs 0 to 3 are added with
  // four updates. With only two PDFs, just two updates run, and an empty PDF gets no update.
  for (size_t j = 0; j <= latency && j < pdfs.size(); ++j) {
    if (pdfs[j].empty()) continue;
    stream->AddPdf(pdfs[j]);
    hmm::RlsMlParameterGenerator::Update(stream, use_gv, first_coefficient,
                                         &voicing);
  }
}

void AdvanceStream(bool use_gv, const BitVector& voicing,
                   const std::vector<hmm::RlsPdf>& pdfs, uint32_t n,
                   bool first_coefficient, hmm::RlsMlParameterStream* stream) {
  // The PDF entering for frame n is n + latency: with latency 3, frame 5 adds PDF 8. When k first
  // equals the PDF count, the input is zeroed once. For any larger k it stays zeroed while updates
  // keep flushing the estimates still held.
  const size_t k = size_t{n} + StreamLatency(*stream);
  if (k < pdfs.size()) {
    if (!pdfs[k].empty()) stream->AddPdf(pdfs[k]);
  } else if (k == pdfs.size()) {
    // Past the last PDF the frames carry no information.
    std::fill(stream->input_means.begin(), stream->input_means.end(), 0.0f);
    std::fill(stream->input_precisions.begin(), stream->input_precisions.end(),
              0.0f);
  }
  hmm::RlsMlParameterGenerator::Update(stream, use_gv, first_coefficient,
                                       &voicing);
}

}  // namespace lyrra
}  // namespace speech
