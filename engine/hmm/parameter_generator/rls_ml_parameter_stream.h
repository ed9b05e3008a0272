// Streaming maximum-likelihood parameter generation: a recursive
// least-squares (Kalman) estimator over a ring of recent frames that hands
// out each frame's static estimate a fixed delay after its PDF arrived.
//
//   RlsMlParameterStream stream;
//   stream.values_per_frame = D; stream.static_dimension = M;
//   stream.windows = &windows;
//   stream.Initialize(D, M, delay, gv);
//   per frame: stream.AddPdf(pdf); generator.Update(&stream, ...);
//              read stream.output (M floats)
//
// A PDF is D (mean, precision) pairs, entry w M + d for window w and static
// dimension d. Window 0 is taken as the identity: a new frame's static mean
// and precision become its prior; windows 1.. are measurement updates
// centred on the frame that lies L frames behind the newest one (L the
// windows' largest right extent). The k-th Update hands out the estimate of
// the PDF given delay + L updates earlier.

#ifndef ENGINE_HMM_PARAMETER_GENERATOR_RLS_ML_PARAMETER_STREAM_H_
#define ENGINE_HMM_PARAMETER_GENERATOR_RLS_ML_PARAMETER_STREAM_H_

#include <utility>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/hmm/core/delta_window_set.h"
#include "engine/hmm/core/gv_model.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"

namespace speech {
namespace lyrra {

class Track;

namespace hmm {

// One frame's Gaussian: (mean, precision) per entry.
using RlsPdf = std::vector<std::pair<float, float>>;

// 0 at or beyond +-1e19, +-1e37 within 1e-19 of 0, otherwise 1 / a.
float GuardedInverse(float a);

// The ring of the frames one update touches. Frame number n lives in slot
// n & mask.
struct RlsRingBuffers {
  std::vector<float> means;        // S slots of D
  std::vector<float> precisions;   // S slots of D
  // Offsets -2 delay .. 2 delay, each S slots of M: entry k of slot n holds
  // the covariance of the estimates of frames n and n + k.
  std::vector<float> covariances;
  std::vector<float> parameters;   // S slots of M: the estimates
  std::vector<float> gain_inputs;  // offsets -delay .. L, M each
  std::vector<float> gains;        // offsets -delay .. L, M each
  int frame = 0;
  int size = 0;  // S, a power of two above delay + L
  int mask = 0;
};

struct RlsMlParameterStream {
  RlsMlParameterStream() = default;
  ~RlsMlParameterStream() { Release(); }
  RlsMlParameterStream(const RlsMlParameterStream&) = delete;
  RlsMlParameterStream& operator=(const RlsMlParameterStream&) = delete;

  // Prepares an empty stream; the caller has set the windows. False, with
  // one error, for D other than the window count times M, a delay of 0 or
  // less or one below the windows' largest extent on either side (the
  // covariance store could not hold the offsets an update uses); the
  // stream then stays empty and must not be advanced.
  // A GV model whose dimension is not M gives no GV, with a warning.
  bool Initialize(int values_per_frame, int static_dimension, int delay,
                  const GvModel* gv);
  // Sets the input PDF of the next Update. False, with one error, when its
  // length is not D; the previous input stays.
  bool AddPdf(const RlsPdf& pdf);
  // Frees every array.
  void Release();

  int values_per_frame = 0;  // D
  int static_dimension = 0;  // M
  int delay = 0;
  const DeltaWindowSet* windows = nullptr;
  std::vector<float> input_means;       // D
  std::vector<float> input_precisions;  // D
  std::vector<float> output;            // M
  RlsRingBuffers rings;
  // Trajectory storage (S floats) marks a stream with GV; its second vector
  // and maximum iterations are not used here.
  std::vector<float> gv_storage;
  GvWorkspace gv;
  // Per static dimension the (mean, variance) the GV correction scales
  // around; filled by the caller.
  std::vector<std::pair<float, float>> utterance_statistics;
};

class RlsMlParameterGenerator {
 public:
  // Advances the stream by one frame; the estimate handed out is left in
  // stream->output. GV applies with `use_gv` on a stream with GV, to
  // dimension 0 only with `gv_on_first_dimension`, and only on frames
  // whose mask bit (by frame counter; bits past the mask's size count as
  // clear) is set. A dimension whose statistics give no finite GV scale
  // keeps the plain estimate.
  static void Update(RlsMlParameterStream* stream, bool use_gv,
                     bool gv_on_first_dimension, const BitVector* gv_mask);
  // Runs the PDFs through an initialised stream and then zero-precision
  // PDFs until every frame of `out` (PDF count x M) holds the estimate of
  // its own PDF.
  static void Generate(const std::vector<RlsPdf>& pdfs,
                       const BitVector* gv_mask, RlsMlParameterStream* stream,
                       bool use_gv, bool gv_on_first_dimension, Track* out);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PARAMETER_GENERATOR_RLS_ML_PARAMETER_STREAM_H_
