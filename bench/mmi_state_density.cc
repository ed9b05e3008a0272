// State::LogDensity over 1e6 frames (one stream of 8 diagonal Gaussians of
// dimension 40) beside the same per-frame sum written with Eigen; both must
// give the same densities.

#include <eigen3/Eigen/Dense>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"

namespace {

namespace mmi = speech::lyrra::hmm::odran::mmi;

// Builds an mmi model set holding one state with one stream of 8 diagonal Gaussians with random
// means and variances, plus Eigen copies of the same parameters and 1000 random frames kept in
// both forms. Get() builds the fixture once and aborts unless State::LogDensity and the Eigen sum
// agree on every distinct frame within a relative 1e-9. Both benchmarks then sum the density of
// 1e6 frames, cycling through the 1000.
constexpr int kDim = 40;
constexpr int kMixtures = 8;
constexpr int kFrames = 1000000;
constexpr int kDistinctFrames = 1000;  // cycled through to 1e6 frames

struct Fixture {
  Fixture() {
    std::mt19937 random(5);
    std::normal_distribution<double> normal(0, 1);
    state = new mmi::State;
    mmi::Stream* stream = new mmi::Stream;
    for (int m = 0; m < kMixtures; ++m) {
      auto* mean = new mmi::Mean;
      auto* variance = new mmi::Variance;
      for (int d = 0; d < kDim; ++d) {
        mean->values.push_back(normal(random));
        // Each variance is at least 0.5, so every precision is finite and positive.
        variance->values.push_back(0.5 + std::abs(normal(random)));
      }
      set.means.Add(mean, false);
      set.variances.Add(variance, false);
      auto* mixture = new mmi::Mixture;
      mixture->mean = mean;
      mixture->variance = variance;
      // The gconst is computed while the values are still variances, before InvertVariances runs
      // below.
      mixture->gconst = mixture->ComputeGconst();
      set.mixtures.Add(mixture, false);
      stream->mixtures.push_back(mixture);
      // Equal mixture weights, stored as logs: log(1/8) each.
      stream->weights.push_back(std::log(1.0 / kMixtures));
    }
    // From here the variance values are precisions, which is what the Eigen copy reads below and
    // what the quadratic term multiplies by.
    mmi::InvertVariances(&set.variances);
    set.streams.Add(stream, false);
    state->streams = {stream};
    // The only stream, with weight 1.
    state->weights = {1};
    set.states.Add(state, false);

    means.resize(kDim, kMixtures);
    precisions.resize(kDim, kMixtures);
    gconsts.resize(kMixtures);
    log_weights.resize(kMixtures);
    for (int m = 0; m < kMixtures; ++m) {
      for (int d = 0; d < kDim; ++d) {
        means(d, m) = stream->mixtures[m]->mean->values[d];
        precisions(d, m) = stream->mixtures[m]->variance->values[d];
      }
      gconsts(m) = stream->mixtures[m]->gconst;
      log_weights(m) = stream->weights[m];
    }
    frames.resize(kDistinctFrames);
    eigen_frames.resize(kDim, kDistinctFrames);
    for (int f = 0; f < kDistinctFrames; ++f) {
      for (int d = 0; d < kDim; ++d) {
        const double v = normal(random);
        frames[f].add_vals(v);
        eigen_frames(d, f) = v;
      }
    }
  }

  // Weighted log-sum of the Gaussians of one frame, column-wise.
  double EigenLogDensity(int f) const {
    // Column m is mean m minus the frame.
    const Eigen::MatrixXd diff = means.colwise() - eigen_frames.col(f);
    const Eigen::ArrayXd quad =
        (diff.array().square() * precisions.array()).colwise().sum();
    // For mixture m: log weight minus half of (gconst plus the sum over dimensions of squared
    // difference times precision).
    const Eigen::ArrayXd x = log_weights - 0.5 * (gconsts + quad);
    // Starting from kLogZero, LogAdd folds the mixtures into the log of the sum of their
    // densities.
    double sum = mmi::kLogZero;
    for (int m = 0; m < kMixtures; ++m) sum = mmi::LogAdd(sum, x(m));
    return sum;
  }

  mmi::ModelSet set;
  mmi::State* state;
  std::vector<mmi::ObservationProto> frames;
  Eigen::MatrixXd means, precisions, eigen_frames;
  Eigen::ArrayXd gconsts, log_weights;
};

const Fixture& Get() {
  static const Fixture* fixture = [] {
    auto* f = new Fixture;
    for (int i = 0; i < kDistinctFrames; ++i) {
      const double a = f->state->LogDensity(f->frames[i]);
      const double b = f->EigenLogDensity(i);
      // A relative tolerance, so large negative log densities are compared at the same precision
      // as small ones.
      if (std::abs(a - b) > 1e-9 * std::abs(a)) std::abort();
    }
    return f;
  }();
  return *fixture;
}

void BM_StateLogDensity(benchmark::State& state) {
  const Fixture& f = Get();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kFrames; ++i) {
      sum += f.state->LogDensity(f.frames[i % kDistinctFrames]);
    }
    // The sum is consumed so the density calls are not optimized away.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_StateLogDensity)->Unit(benchmark::kMillisecond);

void BM_EigenLogDensity(benchmark::State& state) {
  const Fixture& f = Get();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kFrames; ++i) sum += f.EigenLogDensity(i % kDistinctFrames);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_EigenLogDensity)->Unit(benchmark::kMillisecond);

}  // namespace
