// LmgeWeightFunction: one weight per frame of an utterance of concatenated
// units for the LMGE refinement. Frames deep inside a unit take the inner
// weight, frames at a join the join weight; over the outer thirds of each
// unit the weight moves between the two along a 13-point sigmoid (units of
// 12 frames or more) or a straight line. A join of cost exactly 0 is no
// join: the inner weight runs on across it.
//
//   LmgeWeightFunction weights(s_l, s_m, s_u, inverted);
//   if (!weights.Build(frames, frame_seconds, use_join_cost, segments)) ...
//   weights.weights()[t]

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_WEIGHT_FUNCTION_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_WEIGHT_FUNCTION_H_

#include <array>
#include <cstdint>
#include <vector>

#include "engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace lyrra {

class LmgeWeightFunction {
 public:
  static constexpr int kProfilePoints = 13;

  // The inner, mid and join weights; `inverted` mirrors every weight
  // between the join and the inner weight.
  LmgeWeightFunction(double inner, double mid, double join, bool inverted);

  // n weights from the units' "uf" features "val_duration" (seconds) and,
  // with `use_join_cost`, "join_cost" (the join at the unit's start; a
  // missing one is a configuration error that ends the process). False
  // for a frame period of 0 or less, or a unit without "uf",
  // "val_duration" or with a negative duration.
  bool Build(uint32_t n, float frame_period, bool use_join_cost,
             const LinguisticStream& units);
  // Weight i becomes the old weight indices[i]. False at the first index
  // not below the old count; the rest of the new list is then 0.
  bool Remap(const std::vector<uint32_t>& indices);

  const std::vector<double>& weights() const { return weights_; }
  bool built() const { return built_; }
  const std::array<double, kProfilePoints>& exit_profile() const {
    return exit_;
  }
  const std::array<double, kProfilePoints>& entry_profile() const {
    return entry_;
  }

 private:
  void Reset();
  void FillSegments();
  // The weight of segment frame j in the entry or exit part.
  double EntryWeight(uint32_t j, uint32_t len, uint32_t third) const;
  double ExitWeight(uint32_t x, uint32_t len, uint32_t third) const;

  std::vector<double> weights_;
  bool built_ = false;
  double join_;
  double inner_;
  double ratio_;
  double span_;
  std::array<double, kProfilePoints> exit_;
  std::array<double, kProfilePoints> entry_;
  std::vector<uint32_t> boundaries_;
  // Bit i: the unit ending at boundary i + 1 starts with a free join.
  std::vector<bool> free_joins_;
  bool inverted_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_WEIGHT_FUNCTION_H_
