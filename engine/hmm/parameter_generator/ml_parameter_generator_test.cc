/*
 * Checks maximum-likelihood parameter generation against dense Eigen solutions of the same normal
 * equations. It covers plain generation, the one-window and zero-frame cases, refused windows, GV
 * weighting, masking and iteration, and the projected-error output. Stream fills a workspace over
 * its own buffer with seeded random means and precisions. DenseSystem rebuilds P = A'UA and r =
 * A'U mu for one dimension, and GvObjective recomputes the quantity the GV iteration lowers, so
 * the results can be compared.
 */
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/track.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Three centred windows whose widest reaches one frame on each side, so W = 2·1 + 1 = 3, as
// MatchesADenseSolve checks.
const char kThreeWindows[] = "1 1.0\n3 -0.5 0.0 0.5\n3 1.0 -2.0 1.0\n";

// A workspace over its own buffer, with random means and precisions.
struct Stream {
  Stream(const char* window_text, int frames, int dimension,
         const GvModel* gv = nullptr, unsigned seed = 1)
      : windows(DeltaWindowSet::Create(window_text)) {
    ws.windows = windows.get();
    ws.frames = frames;
    ws.static_dimension = dimension;
    ws.values_per_frame = dimension * windows->count();
    // RequiredSize reads `windows`, so the pointer is set before the call. With a GV model the
    // float count grows by T + 2M.
    ws.RequiredSize(frames, ws.values_per_frame, dimension, gv != nullptr);
    buffer.assign(ws.float_count, 0.0f);
    // Assign points every array into `buffer`, so the vector must not be resized afterwards or the
    // workspace pointers dangle.
    ws.Assign(buffer.data(), gv);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> mean(-1.0f, 1.0f);
    // Precisions are drawn strictly above 0, which keeps every pivot of the factorisation
    // positive.
    std::uniform_real_distribution<float> precision(0.5f, 4.0f);
    // Only the means and precisions regions (T D floats each) are filled. The band, rhs, work and
    // output regions stay 0, which ProjectedErrorMatchesADenseSolve relies on.
    for (int i = 0; i < frames * ws.values_per_frame; ++i) {
      ws.matrices.means[i] = mean(random);
      ws.matrices.precisions[i] = precision(random);
    }
  }
  float out(int t, int d) const { return ws.output[t * ws.output_stride + d]; }

  std::unique_ptr<DeltaWindowSet> windows;
  MlpgWorkspace ws;
  std::vector<float> buffer;
};

// The normal equations of dimension d built densely: window matrix A (row
// t N + w, column per frame), P = A'UA and r = A'U mu.
struct DenseSystem {
  DenseSystem(const Stream& s, int d) {
    const int T = s.ws.frames;
    const int N = s.windows->count();
    const int M = s.ws.static_dimension;
    a = Eigen::MatrixXd::Zero(T * N, T);
    Eigen::VectorXd u(T * N);
    Eigen::VectorXd mu(T * N);
    for (int t = 0; t < T; ++t) {
      for (int w = 0; w < N; ++w) {
        for (int k = s.windows->left(w); k <= s.windows->right(w); ++k) {
          if (t + k >= 0 && t + k < T) {
            // Row t N + w of A holds window w's taps around frame t. Taps that fall off either end
            // are dropped, as BuildNormalEquations drops them.
            a(t * N + w, t + k) = s.windows->coefficient(w, k);
          }
        }
        // A frame stores its values window-major: value (w, d) of frame t sits at t D + w M + d.
        const int i = t * s.ws.values_per_frame + w * M + d;
        u(t * N + w) = s.ws.matrices.precisions[i];
        mu(t * N + w) = s.ws.matrices.means[i];
      }
    }
    p = a.transpose() * u.asDiagonal() * a;
    r = a.transpose() * u.asDiagonal() * mu;
  }
  Eigen::VectorXd Solve(const Eigen::VectorXd& b) const {
    return p.ldlt().solve(b);
  }

  Eigen::MatrixXd a;
  Eigen::MatrixXd p;
  Eigen::VectorXd r;
};

Eigen::VectorXd DenseSolve(const Stream& s, int d) {
  const DenseSystem system(s, d);
  return system.Solve(system.r);
}

Eigen::VectorXd Column(const Stream& s, int d) {
  Eigen::VectorXd x(s.ws.frames);
  for (int t = 0; t < s.ws.frames; ++t) x(t) = s.out(t, d);
  return x;
}

double Variance(const Eigen::VectorXd& x) {
  return (x.array() - x.mean()).square().mean();
}

TEST(MlParameterGeneratorTest, MatchesADenseSolve) {
  Stream s(kThreeWindows, 50, 3);
  EXPECT_EQ(s.ws.band_width, 3);
  ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
  for (int d = 0; d < 3; ++d) {
    const Eigen::VectorXd expected = DenseSolve(s, d);
    for (int t = 0; t < 50; ++t) {
      // Relative tolerance of 1e-4, with an absolute floor of 1e-4 for values smaller than 1 in
      // size.
      EXPECT_NEAR(s.out(t, d), expected(t),
                  1e-4 * std::max(1.0, std::fabs(expected(t))))
          << t << " " << d;
    }
  }
}

TEST(MlParameterGeneratorTest, OneWindowPassesTheMeans) {
  Stream s("1 1.0\n", 10, 2);
  EXPECT_EQ(s.ws.band_width, 1);
  ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
  for (int t = 0; t < 10; ++t) {
    // With only the static window, P is the diagonal of precisions and r holds precision times
    // mean, so each output equals its mean, read at t·2 + 1 because D = 2.
    EXPECT_FLOAT_EQ(s.out(t, 1), s.ws.matrices.means[t * 2 + 1]);
  }
  // Zeroing frame 3's precision for dimension 0 makes that pivot 0, which the factorisation
  // refuses on the first dimension.
  s.ws.matrices.precisions[3 * 2] = 0.0f;
  ScopedLogCapture capture;
  EXPECT_FALSE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
  EXPECT_THAT(capture.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Matrix not positive definite (0.000000 "
                                    "<= 0.0)")));
}

TEST(MlParameterGeneratorTest, NoFramesWritesNothing) {
  Stream s(kThreeWindows, 0, 3);
  // With T = 0 no loop body runs, so generation succeeds without factorising anything.
  EXPECT_TRUE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
}

TEST(MlParameterGeneratorTest, UncentredWindowRefused) {
  // A two-tap window cannot have as many taps on each side, so generation fails with a single
  // error before any dimension is built.
  Stream s("1 1.0\n2 -1.0 1.0\n", 5, 1);
  ScopedLogCapture capture;
  EXPECT_FALSE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
  EXPECT_EQ(capture.Texts(kLogLevelError).size(), 1u);
}

TEST(MlParameterGeneratorTest, GvWeightsAndFlags) {
  GvModel gv(2);
  gv.set_mean(0, 0.5);
  gv.set_mean(1, 0.5);
  gv.set_variance(0, 1.0);
  gv.set_variance(1, 1.0);
  Stream plain(kThreeWindows, 40, 2);
  ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&plain.ws, false, false));

  // Weight 0 leaves the output; weight 1 replaces it by the scaled
  // trajectory, whose variance is the GV mean.
  for (float weight : {0.0f, 1.0f}) {
    Stream s(kThreeWindows, 40, 2, &gv);
    s.ws.gv.weight = weight;
    // gv_on_first_dimension is false, so only dimension 1 is enhanced. With max_iterations 0, only
    // the scaling to the GV mean's variance runs.
    ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&s.ws, true, false));
    float mean = 0.0f;
    for (int t = 0; t < 40; ++t) mean += s.out(t, 1) / 40;
    float variance = 0.0f;
    for (int t = 0; t < 40; ++t) {
      variance += (s.out(t, 1) - mean) * (s.out(t, 1) - mean) / 40;
      // Dimension 0 without the flag: never enhanced.
      EXPECT_FLOAT_EQ(s.out(t, 0), plain.out(t, 0));
    }
    if (weight == 0.0f) {
      for (int t = 0; t < 40; ++t) {
        EXPECT_FLOAT_EQ(s.out(t, 1), plain.out(t, 1));
      }
    } else {
      // Weight 1 replaces the output by the scaled trajectory, whose variance is exactly the GV
      // mean, 0.5.
      EXPECT_NEAR(variance, 0.5f, 1e-4f);
    }
  }

  // With iterations and a mask: cleared frames keep the plain value; a
  // flat trajectory stays finite.
  Stream masked(kThreeWindows, 40, 2, &gv);
  masked.ws.gv.weight = 1.0f;
  masked.ws.gv.max_iterations = 20;
  BitVector mask(40, true);
  BitVector::Reference(5, &mask) = false;
  // Here gv_on_first_dimension is true and 20 iterations run, so dimension 0 is enhanced and
  // refined as well.
  ASSERT_TRUE(MlParameterGenerator::Generate(&masked.ws, true, true, &mask));
  EXPECT_FLOAT_EQ(masked.out(5, 1), plain.out(5, 1));
  EXPECT_NE(masked.out(6, 1), plain.out(6, 1));
  for (int t = 0; t < 40; ++t) EXPECT_TRUE(std::isfinite(masked.out(t, 0)));

  Stream flat(kThreeWindows, 10, 2, &gv);
  // 10 frames × D = 6 covers every mean of the stream. ApplyGv skips any dimension whose variance
  // is not positive, so the outputs must stay finite.
  for (int i = 0; i < 10 * 6; ++i) flat.ws.matrices.means[i] = 0.25f;
  flat.ws.gv.weight = 1.0f;
  ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&flat.ws, true, true));
  for (int t = 0; t < 10; ++t) EXPECT_TRUE(std::isfinite(flat.out(t, 1)));
}

// The objective the GV iteration lowers, at trajectory x of dimension d.
double GvObjective(const Stream& s, const DenseSystem& system, int d,
                   const Eigen::VectorXd& x) {
  // Same weight 1/(N T) as GvIteration, here 1/(3·T).
  const double omega = 1.0 / (s.windows->count() * s.ws.frames);
  const double v = Variance(x);
  const double p = s.ws.gv.precisions[d];
  // omega·(0.5 x'Px − x'r) is the negated likelihood term that GvIteration::Evaluate computes as
  // −lambda, plus the same GV penalty. It is evaluated in double precision over the dense P.
  return omega * (0.5 * x.dot(system.p * x) - x.dot(system.r)) +
         0.5 * p * v * (v - 2.0 * s.ws.gv.means[d]);
}

// A stream whose every dimension is GV-enhanced with weight 1.
struct GvStream : Stream {
  GvStream(const GvModel& gv, int frames, float mean_scale,
           uint32_t iterations)
      : Stream(kThreeWindows, frames, gv.dimension(), &gv) {
    for (int i = 0; i < frames * ws.values_per_frame; ++i) {
      // Scaling every mean by s scales the solution by s and its variance by s²: 0.13 at scale 1
      // becomes about 1.2 at scale 3.
      ws.matrices.means[i] *= mean_scale;
    }
    ws.gv.weight = 1.0f;
    ws.gv.max_iterations = iterations;
  }
  bool Run() { return MlParameterGenerator::GenerateBasic(&ws, true, true); }
};

std::unique_ptr<GvModel> UniformGv(int dimension, double mean,
                                   double precision) {
  auto gv = std::make_unique<GvModel>(dimension);
  for (int d = 0; d < dimension; ++d) {
    gv->set_mean(d, mean);
    // set_variance receives the precision, because Assign copies the model's variance into
    // gv.precisions.
    gv->set_variance(d, precision);
  }
  return gv;
}

TEST(MlParameterGeneratorTest, GvIterationsLowerTheObjectiveWithinTheSpan) {
  struct Case {
    int frames;
    float mean_scale;  // plain variances near 0.13 at 1, 1.2 at 3
    float gv_mean;
    float precision;
  };
  // Heavy GV precisions with a GV mean below the plain variance once drove
  // the variance far outside the span.
  const Case cases[] = {{40, 3.0f, 0.1f, 100.0f}, {40, 3.0f, 0.1f, 1000.0f},
                        {80, 3.0f, 0.1f, 1e4f},   {40, 3.0f, 0.1f, 1.0f},
                        {40, 1.0f, 2.0f, 1.0f},   {80, 1.0f, 2.0f, 100.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frames << " frames, scale "
                                      << c.mean_scale << ", GV "
                                      << c.gv_mean << " / " << c.precision);
    const std::unique_ptr<GvModel> gv = UniformGv(3, c.gv_mean, c.precision);
    GvStream plain(*gv, c.frames, c.mean_scale, 0);
    ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&plain.ws, false, false));
    GvStream scaled(*gv, c.frames, c.mean_scale, 0);
    ASSERT_TRUE(scaled.Run());
    // All three streams share seed 1 and the same means. `plain` has no GV, `scaled` only scales
    // the trajectory, and `iterated` also refines for up to 50 steps.
    GvStream iterated(*gv, c.frames, c.mean_scale, 50);
    ASSERT_TRUE(iterated.Run());
    for (int d = 0; d < 3; ++d) {
      // The dense system is built from `plain`; its normal equations equal those of the other two
      // streams.
      const DenseSystem system(plain, d);
      const double natural = Variance(Column(plain, d));
      const double v = Variance(Column(iterated, d));
      const double target = c.gv_mean;
      // Allows a relative slack of 1e-5 on the span's bounds for float rounding.
      const double tolerance = 1e-5 * std::max(natural, target);
      EXPECT_GE(v, std::min(natural, target) - tolerance) << d;
      EXPECT_LE(v, std::max(natural, target) + tolerance) << d;
      // The refinement must end strictly below the objective of the scaled starting point.
      EXPECT_LT(GvObjective(iterated, system, d, Column(iterated, d)),
                GvObjective(scaled, system, d, Column(scaled, d)))
          << d;
    }
  }
}

// Each iteration takes one step; the iteration whose objective differs
// from the previous one by less than 0.01 takes the last.
TEST(MlParameterGeneratorTest, GvIterationCountAndStopRule) {
  // GV mean 2 with precision 1 sits above the plain variance of about 0.13 at scale 1.
  const std::unique_ptr<GvModel> gv = UniformGv(1, 2.0, 1.0);
  std::vector<Eigen::VectorXd> outputs;
  std::vector<double> objectives;
  // Identical streams differing only in max_iterations. Count 0 skips IterateGv, so objectives[0]
  // is the scaled start.
  for (uint32_t iterations = 0; iterations <= 25; ++iterations) {
    GvStream s(*gv, 40, 1.0f, iterations);
    ASSERT_TRUE(s.Run());
    const DenseSystem system(s, 0);
    outputs.push_back(Column(s, 0));
    objectives.push_back(GvObjective(s, system, 0, outputs.back()));
  }
  int stop = 1;
  // `stop` becomes the first count whose objective moved by less than 0.01 from the count before.
  while (stop < 25 && std::fabs(objectives[stop] - objectives[stop - 1]) >=
                          0.01) {
    ++stop;
  }
  ASSERT_GE(stop, 3);
  ASSERT_LT(stop, 24);
  // Counts up to stop + 1 still lower the objective, because the step after the loop is taken even
  // when the loop breaks.
  for (int k = 1; k <= stop + 1; ++k) {
    EXPECT_LT(objectives[k], objectives[k - 1]) << k;
  }
  // Beyond stop + 1, extra iterations change nothing, so the outputs match exactly.
  for (int k = stop + 2; k <= 25; ++k) {
    EXPECT_EQ(outputs[k], outputs[stop + 1]) << k;
  }
}

// A reference track of T frames and M channels near the means.
void FillReference(const Stream& s, Track* reference) {
  const int M = s.ws.static_dimension;
  reference->Resize(s.ws.frames, M);
  for (int t = 0; t < s.ws.frames; ++t) {
    for (int d = 0; d < M; ++d) {
      reference->value(t, d) =
          s.ws.matrices.means[t * s.ws.values_per_frame + d] + 0.1f * d;
    }
  }
}

TEST(MlParameterGeneratorTest, ProjectedErrorMatchesADenseSolve) {
  Stream s(kThreeWindows, 30, 2);
  Track reference;
  FillReference(s, &reference);
  std::vector<std::vector<float>> projected, features;
  ASSERT_TRUE(MlParameterGenerator::GenerateAndProjectError(
      &s.ws, reference, &projected, &features));
  ASSERT_EQ(projected.size(), 2u);
  ASSERT_EQ(features.size(), 2u);
  for (int d = 0; d < 2; ++d) {
    const DenseSystem system(s, d);
    const Eigen::VectorXd c = system.Solve(system.r);
    Eigen::VectorXd e(30);
    for (int t = 0; t < 30; ++t) e(t) = c(t) - reference.value(t, d);
    const Eigen::VectorXd expected_features = system.a * c;
    // Projected error is A P⁻¹ e, with e the generated trajectory minus the reference.
    const Eigen::VectorXd expected_projected = system.a * system.Solve(e);
    // T N = 30 × 3 = 90 floats per dimension.
    ASSERT_EQ(features[d].size(), 90u);
    ASSERT_EQ(projected[d].size(), 90u);
    for (int i = 0; i < 90; ++i) {
      EXPECT_NEAR(features[d][i], expected_features(i),
                  1e-4 * std::max(1.0, std::fabs(expected_features(i))))
          << d << " " << i;
      EXPECT_NEAR(projected[d][i], expected_projected(i),
                  1e-4 * std::max(1.0, std::fabs(expected_projected(i))))
          << d << " " << i;
    }
  }
  // The output is left as it was.
  for (int t = 0; t < 30; ++t) EXPECT_EQ(s.out(t, 1), 0.0f);
}

TEST(MlParameterGeneratorTest, ProjectedErrorFailures) {
  Stream s(kThreeWindows, 10, 2);
  Track reference;
  FillReference(s, &reference);
  std::vector<std::vector<float>> projected, features;
  {
    // No information in dimension 1: dimension 0 stays filled.
    Stream broken(kThreeWindows, 10, 2);
    // With D = 6 and M = 2, odd indices are value (w, 1) of every frame. Dimension 1 therefore has
    // zero precision everywhere and a zero first pivot, while dimension 0 succeeds.
    for (int i = 1; i < 10 * 6; i += 2) broken.ws.matrices.precisions[i] = 0;
    ScopedLogCapture capture;
    EXPECT_FALSE(MlParameterGenerator::GenerateAndProjectError(
        &broken.ws, reference, &projected, &features));
    EXPECT_THAT(capture.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Matrix not positive definite")));
    ASSERT_EQ(features.size(), 2u);
    // Dimension 0 got its 10 × 3 = 30 floats before the failure. Dimension 1's vector exists only
    // through the earlier resize.
    EXPECT_EQ(features[0].size(), 30u);
    EXPECT_TRUE(features[1].empty());
  }
  // 9 frames is one short of T = 10, and 1 channel is one short of M = 2. Each case gives one
  // error before any solve.
  for (const auto& shape : {std::make_pair(9, 2), std::make_pair(10, 1)}) {
    Track small;
    small.Resize(shape.first, shape.second);
    ScopedLogCapture capture;
    EXPECT_FALSE(MlParameterGenerator::GenerateAndProjectError(
        &s.ws, small, &projected, &features));
    EXPECT_EQ(capture.Texts(kLogLevelError).size(), 1u);
  }
}

TEST(MlParameterGeneratorTest, GvModelOfAnotherDimensionIgnored) {
  GvModel gv(3);
  ScopedLogCapture capture;
  // A 3-dimensional model for a stream of M = 2: Assign warns once and leaves the GV storage null,
  // so Generate never applies GV.
  Stream s(kThreeWindows, 5, 2, &gv);
  EXPECT_EQ(s.ws.gv.trajectory, nullptr);
  EXPECT_EQ(capture.Texts(kLogLevelWarning).size(), 1u);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
