#include "engine/hmm/parameter_generator/ml_parameter_generator.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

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
    ws.RequiredSize(frames, ws.values_per_frame, dimension, gv != nullptr);
    buffer.assign(ws.float_count, 0.0f);
    ws.Assign(buffer.data(), gv);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> mean(-1.0f, 1.0f);
    std::uniform_real_distribution<float> precision(0.5f, 4.0f);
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

// (A'UA) c = A'U mu solved densely for dimension d.
Eigen::VectorXd DenseSolve(const Stream& s, int d) {
  const int T = s.ws.frames;
  const int N = s.windows->count();
  const int M = s.ws.static_dimension;
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(T * N, T);
  Eigen::VectorXd u(T * N);
  Eigen::VectorXd mu(T * N);
  for (int t = 0; t < T; ++t) {
    for (int w = 0; w < N; ++w) {
      for (int k = s.windows->left(w); k <= s.windows->right(w); ++k) {
        if (t + k >= 0 && t + k < T) {
          a(t * N + w, t + k) = s.windows->coefficient(w, k);
        }
      }
      const int i = t * s.ws.values_per_frame + w * M + d;
      u(t * N + w) = s.ws.matrices.precisions[i];
      mu(t * N + w) = s.ws.matrices.means[i];
    }
  }
  const Eigen::MatrixXd p = a.transpose() * u.asDiagonal() * a;
  return p.ldlt().solve(a.transpose() * u.asDiagonal() * mu);
}

TEST(MlParameterGeneratorTest, MatchesADenseSolve) {
  Stream s(kThreeWindows, 50, 3);
  EXPECT_EQ(s.ws.band_width, 3);
  ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
  for (int d = 0; d < 3; ++d) {
    const Eigen::VectorXd expected = DenseSolve(s, d);
    for (int t = 0; t < 50; ++t) {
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
    EXPECT_FLOAT_EQ(s.out(t, 1), s.ws.matrices.means[t * 2 + 1]);
  }
  s.ws.matrices.precisions[3 * 2] = 0.0f;
  ScopedLogCapture capture;
  EXPECT_FALSE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
  EXPECT_THAT(capture.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Matrix not positive definite (0.000000 "
                                    "<= 0.0)")));
}

TEST(MlParameterGeneratorTest, NoFramesWritesNothing) {
  Stream s(kThreeWindows, 0, 3);
  EXPECT_TRUE(MlParameterGenerator::GenerateBasic(&s.ws, false, false));
}

TEST(MlParameterGeneratorTest, UncentredWindowRefused) {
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
      for (int t = 0; t < 40; ++t) EXPECT_FLOAT_EQ(s.out(t, 1), plain.out(t, 1));
    } else {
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
  ASSERT_TRUE(MlParameterGenerator::Generate(&masked.ws, true, true, &mask));
  EXPECT_FLOAT_EQ(masked.out(5, 1), plain.out(5, 1));
  EXPECT_NE(masked.out(6, 1), plain.out(6, 1));
  for (int t = 0; t < 40; ++t) EXPECT_TRUE(std::isfinite(masked.out(t, 0)));

  Stream flat(kThreeWindows, 10, 2, &gv);
  for (int i = 0; i < 10 * 6; ++i) flat.ws.matrices.means[i] = 0.25f;
  flat.ws.gv.weight = 1.0f;
  ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&flat.ws, true, true));
  for (int t = 0; t < 10; ++t) EXPECT_TRUE(std::isfinite(flat.out(t, 1)));
}

TEST(MlParameterGeneratorTest, GvModelOfAnotherDimensionIgnored) {
  GvModel gv(3);
  ScopedLogCapture capture;
  Stream s(kThreeWindows, 5, 2, &gv);
  EXPECT_EQ(s.ws.gv.trajectory, nullptr);
  EXPECT_EQ(capture.Texts(kLogLevelWarning).size(), 1u);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
