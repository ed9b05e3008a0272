// Maximum-likelihood parameter generation: the static trajectory most
// likely under per-frame Gaussians over static and dynamic features, for a
// whole utterance, with optional global-variance enhancement.
//
// All arrays of a stream live in one caller-owned float buffer that Assign
// carves up (offsets in floats, T frames, M static dimensions, D = N M
// values per frame for N windows, W band width):
//   means 0 (T D), precisions T D (T D), band 2 T D (T W), work vector
//   2 T D + T W (T), right-hand side + T (T), output + T (T M), then with a
//   GV model: GV trajectory T (M + W + 2 + 2 D) (T), GV means (M), GV
//   precisions (M).
// Windows must be centred (as many taps left of the frame as right).
#ifndef ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_GENERATOR_H_
#define ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_GENERATOR_H_

#include <cstdint>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/hmm/core/delta_window_set.h"
#include "engine/hmm/core/gv_model.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Global-variance storage and settings of one stream.
struct GvWorkspace {
  // Null when the stream has no GV storage.
  float* trajectory = nullptr;
  float* means = nullptr;
  float* precisions = nullptr;
  // Share of the GV-enhanced trajectory in the output.
  float weight = 0.0f;
  uint32_t max_iterations = 0;
};

struct MlpgMatrices {
  float* means = nullptr;
  int means_stride = 0;
  float* precisions = nullptr;
  int precisions_stride = 0;
  // Row t holds P(t, t + j) for j = 0..W-1; after factorisation, the pivot
  // and the unit lower factor.
  float* band = nullptr;
  int band_stride = 0;
  float* rhs = nullptr;
  float* work = nullptr;
};

struct MlpgWorkspace {
  // Sets W = 2 L + 1 from the windows (L their largest right extent) and
  // the float count: T (M + 2 D + 2 + W), plus T + 2 M with GV. The caller
  // sets windows, T, D and M first.
  void RequiredSize(int frames, int values_per_frame, int static_dimension,
                    bool with_gv);
  // Points the arrays into `buffer` (float_count floats). With a GV model
  // of dimension M, copies its means and precisions; a model of another
  // dimension gives no GV storage, with a warning.
  void Assign(float* buffer, const GvModel* gv);

  int float_count = 0;
  int values_per_frame = 0;  // D
  int static_dimension = 0;  // M
  int band_width = 0;        // W
  int frames = 0;            // T
  const DeltaWindowSet* windows = nullptr;
  float* output = nullptr;
  int output_stride = 0;
  MlpgMatrices matrices;
  GvWorkspace gv;
};

class MlParameterGenerator {
 public:
  // Generates every static dimension into ws->output. GV applies when
  // `use_gv`, the workspace has GV storage, and the dimension is above 0 or
  // `gv_on_first_dimension`: the trajectory is scaled to the GV mean's
  // variance, then refined for at most gv.max_iterations steps, each kept
  // only when it lowers the objective and leaves the variance between the
  // plain one and the GV mean; iteration stops once the objective changes
  // by less than 0.01. Frames whose `gv_mask` bit is clear keep the plain
  // value. False, with one error, on uncentred windows or a matrix that is
  // not positive definite (earlier dimensions stay written).
  static bool Generate(MlpgWorkspace* ws, bool use_gv,
                       bool gv_on_first_dimension, const BitVector* gv_mask);
  static bool GenerateBasic(MlpgWorkspace* ws, bool use_gv,
                            bool gv_on_first_dimension) {
    return Generate(ws, use_gv, gv_on_first_dimension, nullptr);
  }
  // For each static dimension d: the generated trajectory c (ws->output is
  // not written), its error e = c - channel d of `reference`, and x solving
  // P x = e with the same normal equations. (*features)[d] and
  // (*projected_error)[d] become T N floats, entry t N + w being window w
  // applied at frame t to c and to x. False, with one error, as Generate
  // (earlier dimensions stay filled) or for a reference of fewer than T
  // frames or M channels.
  static bool GenerateAndProjectError(
      MlpgWorkspace* ws, const Track& reference,
      std::vector<std::vector<float>>* projected_error,
      std::vector<std::vector<float>>* features);
};

// Factorises a symmetric band matrix of T rows of W floats in place (LDL').
bool BandLdlDecompose(int frames, int band_width, float* band);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_GENERATOR_H_
