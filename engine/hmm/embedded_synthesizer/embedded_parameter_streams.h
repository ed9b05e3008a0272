// EmbeddedParameterStreams: what an embedded synthesis state generates its
// frames from: the spectral, log-F0 and mixed-excitation parameter streams
// with their per-frame PDF sequences and voicing, and the one-frame
// buffers of the buffered step.
//
// The PDF sequences hold (mean, precision) pairs of their stream's
// dimension: spectrum and mixed excitation one entry per frame, log F0 one
// per voiced frame, in order. The spectral sequence's length is the
// utterance's frame count.

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_PARAMETER_STREAMS_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_PARAMETER_STREAMS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"

namespace speech {
namespace lyrra {

struct EmbeddedParameterStreams {
  // The excitation buffer (n floats) and the sample buffer (n samples) of
  // one frame of n samples; nothing is pending and frame 0 is next.
  void AllocateFrameBuffers(int n);

  hmm::RlsMlParameterStream spectrum;
  hmm::RlsMlParameterStream lf0;
  hmm::RlsMlParameterStream excitation;  // with mixed excitation only
  BitVector voicing;                     // one bit per frame, set: voiced
  std::unique_ptr<float[]> excitation_buffer;
  uint32_t next_frame = 0;
  // A frame that did not fit the caller's buffer, and how much of it the
  // caller has had (0: nothing pending).
  std::unique_ptr<int16_t[]> sample_buffer;
  uint32_t delivered = 0;
  std::vector<hmm::RlsPdf> spectrum_pdfs;
  std::vector<hmm::RlsPdf> lf0_pdfs;
  std::vector<hmm::RlsPdf> excitation_pdfs;
};

// The updates between a PDF entering the stream and its estimate coming
// out: the stream's delay plus its windows' largest right extent.
int StreamLatency(const hmm::RlsMlParameterStream& stream);

// Primes `stream` for frame 0: adds and updates PDFs 0 .. latency while
// there are PDFs (skipping empty ones).
void PrimeStream(bool use_gv, const BitVector& voicing,
                 const std::vector<hmm::RlsPdf>& pdfs, bool first_coefficient,
                 hmm::RlsMlParameterStream* stream);

// One step of `stream` for consumer frame n: adds PDF n + latency (when
// there is one and it is not empty), clears the input once the PDFs are
// used up, then updates. `first_coefficient`: GV covers coefficient 0 too.
void AdvanceStream(bool use_gv, const BitVector& voicing,
                   const std::vector<hmm::RlsPdf>& pdfs, uint32_t n,
                   bool first_coefficient, hmm::RlsMlParameterStream* stream);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_PARAMETER_STREAMS_H_
