// F0 generation: the generated log-F0 stream of an utterance becomes one
// F0 value in Hz per frame (0 unvoiced). With the option "copycat" set, a
// target contour built from the segments' transplanted F0 values ("uf"),
// raised where emphasis ("f0emph") is marked, is mixed with the prediction
// by the weights "f0_alpha_e" (excursions) and "f0_alpha_m" (mean).
//
// Segment i of the utterance's "phoneme" stream goes with model i.

#ifndef ENGINE_HMM_SYNTHESIZER_F0_GENERATOR_H_
#define ENGINE_HMM_SYNTHESIZER_F0_GENERATOR_H_

#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

// Generated log-F0 values (Box-Cox domain, natural log for lambda 0): row
// r's value is data[r * stride]. Either one row per frame (frame-aligned)
// or one per voiced frame, in frame order.
struct LogF0Rows {
  const float* data = nullptr;
  int rows = 0;
  int stride = 1;
};

// The morph kind of a segment (hmm::Model::Kind) from its "morph" flags
// "f0" and "duration"; a segment named "sil" never takes the F0 part.
int GetMorphKind(const TreeMap& segment);

// Writes frames values into *f0. Without options or with "copycat" false
// it is the converted prediction. False, logged, with *f0 untouched, when
// an alpha lies outside [0, 1]. A missing "copycat" in given options is a
// configuration error that ends the process.
bool GenerateF0(const SynthesisControlParams& control,
                const LinguisticUtterance& utterance,
                const hmm::ModelList& models, const LogF0Rows& lf0,
                const BitVector& voicing, int frames, const TreeMap* options,
                bool frame_aligned, float box_cox_lambda,
                std::vector<float>* f0);

// The copycat target: points from the F0-morph models' targets and the
// other models' converted frames, drawn through piecewise-linearly
// (extended at both ends) into contour, already sized to the frame count.
void BuildTargetF0Contour(const SynthesisControlParams& control,
                          const LinguisticUtterance& utterance,
                          const hmm::ModelList& models, const LogF0Rows& lf0,
                          const BitVector& voicing, bool frame_aligned,
                          float box_cox_lambda, std::vector<float>* contour);

// Multiplies the contour by the emphasis curve, never by less than 1.
void ApplyF0Emphasis(const LinguisticUtterance& utterance,
                     const hmm::ModelList& models,
                     std::vector<float>* contour);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_F0_GENERATOR_H_
