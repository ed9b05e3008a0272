/*
 * Builds a per-frame weight curve from the durations of an utterance's units. Each unit end that
 * falls inside the frames becomes a boundary. Between two boundaries the weights run from the join
 * weight down to the inner weight over the first third, stay inner in the middle and climb back
 * over the last third. The ramps are linear below 12 frames and follow the sigmoid tables made in
 * the constructor otherwise. Zero join costs flatten an entry or exit to the inner weight,
 * inversion mirrors the curve within [inner, join], and Remap reorders the built weights by frame
 * index.
 */
#include "engine/hmm/synthesizer_common/lmge_weight_function.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {
namespace {

const TreeMap* Uf(const LinguisticItem& item) {
  if (!item.features().Contains("uf")) return nullptr;
  const Val* uf = item.features().Get("uf");
  // A "uf" of another kind counts as absent.
  return uf->type() == Val::FEATS ? uf->GetFeats() : nullptr;
}

bool IsNumber(const Val& value) {
  return value.type() == Val::INT || value.type() == Val::FLOAT;
}

// A join cost; missing is a configuration error that ends the process.
float JoinCost(const TreeMap& uf) { return uf.Get("join_cost")->GetFloat(); }

uint32_t ProfileIndex(uint32_t j, uint32_t third) {
  // j = 2 of a third of 4 gives floor(6.5 + 0.5) = 7; j equal to the third gives 13, clamped to
  // 12.
  const double q = std::floor(13.0 * j / third + 0.5);
  return static_cast<uint32_t>(std::min(q, 12.0));
}

}  // namespace

LmgeWeightFunction::LmgeWeightFunction(double inner, double mid, double join,
                                       bool inverted)
    : join_(join),
      inner_(inner),
      ratio_((mid - inner) / (join - mid)),
      span_(ratio_ * (join - inner)),
      inverted_(inverted) {
  for (int i = 0; i < kProfilePoints; ++i) {
    const double e = std::exp(6.5 - i);
    // At e = 1 both tables equal mid; exit rises from near inner towards join as i grows, entry
    // falls from near join towards inner. With the example numbers, exit_[0] is about 0.5 / 666.
    exit_[i] = inner_ + span_ / (e + ratio_);
    entry_[i] = join_ - span_ / (e + ratio_);
  }
}

void LmgeWeightFunction::Reset() {
  weights_.clear();
  // The leading 0 makes segment k run from boundaries_[k] to boundaries_[k + 1].
  boundaries_.assign(1, 0);
  free_joins_.clear();
  built_ = false;
}

bool LmgeWeightFunction::Build(uint32_t n, float frame_period,
                               bool use_join_cost,
                               const LinguisticStream& units) {
  Reset();
  // A failing Build leaves n weights of -1.
  weights_.assign(n, -1.0);
  if (!(frame_period > 0.0f)) return false;
  float end_time = 0.0f;
  for (const LinguisticItem* item = units.head(); item != nullptr;
       item = item->next()) {
    const TreeMap* uf = Uf(*item);
    if (uf == nullptr || !uf->Contains("val_duration") ||
        !IsNumber(*uf->Get("val_duration"))) {
      return false;
    }
    const float duration = uf->Get("val_duration")->GetFloat();
    // A negative duration would move a boundary back and leave a segment
    // of no valid length.
    if (!(duration >= 0.0f)) return false;
    float own_cost = 1.0f;
    float boundary_cost = 1.0f;
    if (use_join_cost) {
      own_cost = JoinCost(*uf);
      if (item->next() != nullptr) {
        // A missing "uf" ends the process in Get; one of another kind fails.
        const Val* next_uf = item->next()->features().Get("uf");
        if (next_uf->type() != Val::FEATS) return false;
        boundary_cost = JoinCost(*next_uf->GetFeats());
      }
    }
    end_time += duration;
    const float end = end_time / frame_period;
    // A unit ending at or past frame n adds no boundary; durations being non-negative, every later
    // unit ends past n too.
    if (!(end < static_cast<float>(n))) continue;
    const uint32_t end_frame = static_cast<uint32_t>(end);
    weights_[end_frame] = boundary_cost == 0.0f ? inner_ : join_;
    // free_joins_[k] belongs to the unit ending at boundaries_[k + 1], that is to segment k.
    free_joins_.push_back(own_cost == 0.0f);
    boundaries_.push_back(end_frame);
  }
  FillSegments();
  built_ = true;
  return true;
}

double LmgeWeightFunction::EntryWeight(uint32_t j, uint32_t len,
                                       uint32_t third) const {
  if (len >= 12) return entry_[ProfileIndex(j, third)];
  // With len 10, join 0.5 and inner 0, j = 0, 1, 2 give 0.5, 0.35 and 0.2.
  return join_ + j * 3.0 * (inner_ - join_) / len;
}

double LmgeWeightFunction::ExitWeight(uint32_t x, uint32_t len,
                                      uint32_t third) const {
  if (len >= 12) return exit_[ProfileIndex(x, third)];
  return inner_ + x * 3.0 * (join_ - inner_) / len;
}

void LmgeWeightFunction::FillSegments() {
  const size_t n = weights_.size();
  for (size_t k = 0; k + 1 < boundaries_.size(); ++k) {
    const uint32_t b = boundaries_[k];
    const uint32_t len = boundaries_[k + 1] - b;
    const uint32_t third = len / 3;
    // len 10: entry j < 3, inner 3..5, exit 6..9; len 11: entry j < 3, inner 3..6, exit 7..10.
    const uint32_t extra = len % 3 == 2 ? 1 : 0;
    const bool free_entry = free_joins_[k];
    const bool free_exit = k + 1 < free_joins_.size() && free_joins_[k + 1];
    // A later segment's first frame is the previous boundary, already set in Build; only the first
    // segment writes its frame 0.
    uint32_t j = k == 0 ? 0 : 1;
    for (; j < third; ++j) {
      weights_[b + j] = free_entry ? inner_ : EntryWeight(j, len, third);
    }
    for (; j < extra + 2 * third; ++j) weights_[b + j] = inner_;
    const uint32_t exit_start = (2 * len) / 3;
    for (; j < len; ++j) {
      weights_[b + j] =
          free_exit ? inner_ : ExitWeight(j - exit_start, len, third);
    }
  }
  for (size_t t = boundaries_.back() + size_t{1}; t < n; ++t) {
    weights_[t] = join_;
  }
  // Without a segment nothing writes frame 0: it is a join like the rest.
  if (boundaries_.size() == 1 && n > 0) weights_[0] = join_;
  if (inverted_) {
    for (double& w : weights_) w = join_ - w + inner_;
  }
}

bool LmgeWeightFunction::Remap(const std::vector<uint32_t>& indices) {
  std::vector<double> remapped(indices.size(), 0.0);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= weights_.size()) {
      // On an index past the end the weights are still replaced, by the values copied so far
      // followed by zeros, and the call fails.
      weights_.swap(remapped);
      return false;
    }
    remapped[i] = weights_[indices[i]];
  }
  weights_.swap(remapped);
  return true;
}

}  // namespace lyrra
}  // namespace speech
