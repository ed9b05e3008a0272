/*
 * Exercises the streaming generator through a Fixture that owns a parsed window set and a stream
 * pointing at it. Refusals are checked through captured log texts. Hand-traced cases pin the
 * delay, the zero-precision skip and the GV blend to exact values. Generate is compared with
 * whole-utterance generation from MlParameterGenerator on random PDFs. Each test builds its own
 * fixture, so no state carries over between cases.
 */
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "engine/ling_arch/track.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each line is a tap count followed by its coefficients: an identity window and two three-tap
// windows, so L is 1.
const char kRlsThreeWindows[] = "1 1.0\n3 -0.5 0.0 0.5\n3 1.0 -2.0 1.0\n";
const char kStaticWindow[] = "1 1.0\n";

// Owning the window set keeps the stream's raw pointer valid for the fixture's lifetime. Init
// derives D as M times the window count.
struct Fixture {
  explicit Fixture(const char* window_text)
      : windows(DeltaWindowSet::Create(window_text)) {
    stream.windows = windows.get();
  }
  bool Init(int M, int delay, const GvModel* gv = nullptr) {
    return stream.Initialize(M * windows->count(), M, delay, gv);
  }
  std::unique_ptr<DeltaWindowSet> windows;
  RlsMlParameterStream stream;
};

// Random PDFs of T frames; the dynamic windows of the first and last frames
// carry no information, as the streaming generator cannot use windows that
// reach past the sequence.
std::vector<RlsPdf> RandomPdfs(int T, int M, int N, unsigned seed) {
  // The fixed seed makes the PDFs repeatable. Precisions of 0.5 to 4 keep every static entry
  // informed.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> mean(-1.0f, 1.0f);
  std::uniform_real_distribution<float> precision(0.5f, 4.0f);
  std::vector<RlsPdf> pdfs(T, RlsPdf(N * M));
  for (int t = 0; t < T; ++t) {
    for (int i = 0; i < N * M; ++i) {
      // Entries from M on belong to windows 1 and 2, so only the dynamic part of the edge frames
      // is zeroed.
      const bool edge = (t == 0 || t == T - 1) && i >= M;
      pdfs[t][i] = {mean(random), edge ? 0.0f : precision(random)};
    }
  }
  return pdfs;
}

// The bounds are inclusive: 1e19 maps to 0, and 1e-20 lies inside the 1e-19 band.
TEST(GuardedInverseTest, Ranges) {
  EXPECT_EQ(GuardedInverse(1e19f), 0.0f);
  EXPECT_EQ(GuardedInverse(-2e19f), 0.0f);
  EXPECT_EQ(GuardedInverse(0.0f), 1e37f);
  EXPECT_EQ(GuardedInverse(1e-20f), 1e37f);
  EXPECT_EQ(GuardedInverse(-1e-20f), -1e37f);
  EXPECT_EQ(GuardedInverse(4.0f), 0.25f);
  EXPECT_EQ(GuardedInverse(-0.5f), -2.0f);
}

TEST(RlsMlParameterStreamTest, RingSizeExceedsDelayAndExtent) {
  struct Case {
    int delay;
    int slots;
  };
  // Three-tap windows: L = 1.
  for (const Case& c : {Case{9, 256}, Case{254, 256}, Case{255, 512}}) {
    Fixture f(kRlsThreeWindows);
    ASSERT_TRUE(f.Init(2, c.delay));
    EXPECT_EQ(f.stream.rings.size, c.slots) << c.delay;
    EXPECT_EQ(f.stream.rings.mask, c.slots - 1);
    EXPECT_EQ(f.stream.rings.frame, c.delay - 1);
  }
}

TEST(RlsMlParameterStreamTest, RefusesBadDelays) {
  ScopedLogCapture log;
  Fixture f(kRlsThreeWindows);
  // The delay is checked first, so each refusal logs exactly one error and nothing is allocated.
  EXPECT_FALSE(f.Init(2, 0));
  EXPECT_FALSE(f.Init(2, -3));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Number of frame delays should be > 0"),
                          HasSubstr("Number of frame delays should be > 0")));
  EXPECT_TRUE(f.stream.output.empty());
  log.Clear();
  // A five-tap window reaches two frames each way: delay 1 is too short.
  Fixture wide("1 1.0\n5 0.1 -0.2 0.0 0.2 -0.1\n");
  EXPECT_FALSE(wide.Init(1, 1));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("should be at least the windows' extent")));
  // A delay equal to the extent suffices: offsets then reach exactly -2 delay and 2 delay.
  EXPECT_TRUE(wide.Init(1, 2));
}

// A GTD log-F0 PDF holds three values for one static dimension: a stream
// told of one value would read the other windows past its input.
TEST(RlsMlParameterStreamTest, RefusesValuesOtherThanWindowsTimesStatics) {
  ScopedLogCapture log;
  Fixture f(kRlsThreeWindows);
  // Three windows of 1 need D 3 and of 2 need 6, so 1 and 7 are refused and 3 is accepted.
  EXPECT_FALSE(f.stream.Initialize(1, 1, 2, nullptr));
  EXPECT_FALSE(f.stream.Initialize(7, 2, 2, nullptr));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("1 values per frame for 3 windows of 1"),
                          HasSubstr("7 values per frame for 3 windows of 2")));
  EXPECT_TRUE(f.stream.output.empty());
  EXPECT_TRUE(f.stream.Initialize(3, 1, 2, nullptr));
}

TEST(RlsMlParameterStreamTest, OneWindowHandsOutMeansAfterTheDelay) {
  Fixture f(kStaticWindow);
  const int delay = 4;
  ASSERT_TRUE(f.Init(2, delay));
  // With one static window L is 0 and no measurement runs. Each output is exactly the mean given
  // delay updates earlier, and the first delay outputs are the zero-initialised estimates.
  for (int k = 0; k < 20; ++k) {
    ASSERT_TRUE(f.stream.AddPdf({{float(k), 1.0f}, {-float(k), 2.0f}}));
    RlsMlParameterGenerator::Update(&f.stream, false, false, nullptr);
    const float expected = k >= delay ? float(k - delay) : 0.0f;
    EXPECT_EQ(f.stream.output[0], expected) << k;
    EXPECT_EQ(f.stream.output[1], -expected) << k;
  }
}

TEST(RlsMlParameterStreamTest, ZeroStaticPrecisionKeepsTheMean) {
  Fixture f(kRlsThreeWindows);
  const int delay = 3;
  ASSERT_TRUE(f.Init(1, delay));
  const RlsPdf informed = {{1.0f, 1.0f}, {0.0f, 5.0f}, {0.0f, 5.0f}};
  // Frame 5's static precision is 0, so its variance becomes 1e37 and every window touching it is
  // blocked, including its own dynamic windows of precision 5.
  const RlsPdf empty = {{7.0f, 0.0f}, {0.5f, 5.0f}, {0.0f, 5.0f}};
  std::vector<float> outputs;
  for (int k = 0; k < 12; ++k) {
    f.stream.AddPdf(k == 5 ? empty : informed);
    RlsMlParameterGenerator::Update(&f.stream, false, false, nullptr);
    if (k == 5) {
      // After the update rings.frame is n, so frame + 1 is the newest frame p = n + L that got
      // this PDF. With M 1 its offset-0 entry sits in plane 2 delay, slot p.
      const int p = (f.stream.rings.frame + 1) & f.stream.rings.mask;
      const size_t offset0 =
          (size_t{2} * delay * f.stream.rings.size + p) * 1;
      EXPECT_EQ(f.stream.rings.covariances[offset0], 1e37f);
    }
    outputs.push_back(f.stream.output[0]);
  }
  // The lag is delay + L, with L 1 here, so output k + lag holds the estimate of PDF k.
  const int lag = delay + 1;
  // Every window touching the uninformed frame is skipped: it keeps its
  // mean, and its neighbours are not pulled towards it.
  EXPECT_EQ(outputs[5 + lag], 7.0f);
  // The neighbours stay at 1 because their dynamic means of 0 agree with a constant static mean of
  // 1.
  EXPECT_FLOAT_EQ(outputs[4 + lag], 1.0f);
  EXPECT_FLOAT_EQ(outputs[6 + lag], 1.0f);
}

TEST(RlsMlParameterStreamTest, WrongLengthPdfIsRefusedAndThePreviousReused) {
  ScopedLogCapture log;
  Fixture f(kStaticWindow);
  ASSERT_TRUE(f.Init(1, 1));
  ASSERT_TRUE(f.stream.AddPdf({{3.0f, 1.0f}}));
  EXPECT_FALSE(f.stream.AddPdf({{9.0f, 1.0f}, {9.0f, 1.0f}}));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Mismatching stream/PDF dimensions: 2 != 1")));
  // With delay 1 and L 0, the second update hands out the first stored 3 and the third hands out
  // the reused 3.
  RlsMlParameterGenerator::Update(&f.stream, false, false, nullptr);
  RlsMlParameterGenerator::Update(&f.stream, false, false, nullptr);
  RlsMlParameterGenerator::Update(&f.stream, false, false, nullptr);
  EXPECT_EQ(f.stream.output[0], 3.0f);
}

TEST(RlsMlParameterStreamTest, GvScalesAroundTheUtteranceStatistics) {
  GvModel gv(2);
  gv.set_mean(0, 4.0);
  gv.set_mean(1, 4.0);
  struct Case {
    float weight;
    bool first_dimension;
    bool with_mask;
    float variance;  // of the utterance statistics
    float out0;
    float out1;
  };
  // x = 3, statistics mean 1 and variance 1: s = 2, (x - 1) 2 + 1 = 5.
  const Case cases[] = {
      {1.0f, false, true, 1.0f, 3.0f, 5.0f},
      {1.0f, true, true, 1.0f, 5.0f, 5.0f},
      {0.0f, true, true, 1.0f, 3.0f, 3.0f},
      {0.5f, true, true, 1.0f, 4.0f, 4.0f},
      {1.0f, true, false, 1.0f, 3.0f, 3.0f},
      {1.0f, true, true, 0.0f, 3.0f, 3.0f},  // flat: no finite scale
  };
  // Weight 0.5 blends to 3 + (5 - 3) 0.5 = 4. Without a mask, or with flat variance, the output
  // stays at x.
  for (const Case& c : cases) {
    Fixture f(kStaticWindow);
    ASSERT_TRUE(f.Init(2, 1, &gv));
    f.stream.gv.weight = c.weight;
    f.stream.utterance_statistics = {{1.0f, c.variance}, {1.0f, c.variance}};
    // Eight set bits cover the second update's counter n = 2.
    BitVector mask(8, true);
    const BitVector* m = c.with_mask ? &mask : nullptr;
    f.stream.AddPdf({{3.0f, 1.0f}, {3.0f, 1.0f}});
    // The first update hands out the zero-initialised frame, so only the second, carrying x 3, is
    // checked.
    RlsMlParameterGenerator::Update(&f.stream, true, c.first_dimension, m);
    RlsMlParameterGenerator::Update(&f.stream, true, c.first_dimension, m);
    EXPECT_FLOAT_EQ(f.stream.output[0], c.out0) << c.weight;
    EXPECT_FLOAT_EQ(f.stream.output[1], c.out1) << c.weight;
    EXPECT_TRUE(std::isfinite(f.stream.output[1]));
  }
}

TEST(RlsMlParameterStreamTest, GvModelOfAnotherDimensionGivesNoGv) {
  ScopedLogCapture log;
  // Dimension 3 against M 2: Initialize still succeeds, with one warning and no trajectory.
  GvModel gv(3);
  Fixture f(kStaticWindow);
  ASSERT_TRUE(f.Init(2, 1, &gv));
  EXPECT_EQ(f.stream.gv.trajectory, nullptr);
  EXPECT_EQ(log.Texts(kLogLevelWarning).size(), 1u);
}

TEST(RlsMlParameterStreamTest, GenerateWithFewerPdfsThanTheLag) {
  Fixture f(kRlsThreeWindows);
  // Delay 6 and L 1 give a lag of 7, more than the 3 PDFs, so every frame is written during the
  // flush.
  ASSERT_TRUE(f.Init(1, 6));
  // Static-only information: the estimate of each frame is its mean.
  std::vector<RlsPdf> pdfs;
  for (int t = 0; t < 3; ++t) {
    // Zero dynamic precisions make every window skip, which leaves each estimate at its static
    // mean.
    pdfs.push_back({{float(t + 1), 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
  }
  Track out;
  RlsMlParameterGenerator::Generate(pdfs, nullptr, &f.stream, false, false,
                                    &out);
  ASSERT_EQ(out.num_frames(), 3);
  ASSERT_EQ(out.num_channels(), 1);
  for (int t = 0; t < 3; ++t) EXPECT_FLOAT_EQ(out.value(t, 0), t + 1.0f);
}

TEST(RlsMlParameterStreamTest, LargeDelayApproachesWholeUtteranceGeneration) {
  const int T = 50;
  const int M = 2;
  const auto pdfs = RandomPdfs(T, M, 3, 7);
  Fixture f(kRlsThreeWindows);
  // A delay of 40 over 50 frames lets each frame see most of the utterance, bringing the result
  // within 2e-3 of whole-utterance generation.
  ASSERT_TRUE(f.Init(M, 40));
  Track streamed;
  RlsMlParameterGenerator::Generate(pdfs, nullptr, &f.stream, false, false,
                                    &streamed);

  MlpgWorkspace ws;
  ws.windows = f.windows.get();
  ws.frames = T;
  ws.static_dimension = M;
  ws.values_per_frame = 3 * M;
  ws.RequiredSize(T, 3 * M, M, false);
  std::vector<float> buffer(ws.float_count, 0.0f);
  ws.Assign(buffer.data(), nullptr);
  // Copies the PDFs in the same frame-major layout, entry t 3M + i.
  for (int t = 0; t < T; ++t) {
    for (int i = 0; i < 3 * M; ++i) {
      ws.matrices.means[t * 3 * M + i] = pdfs[t][i].first;
      ws.matrices.precisions[t * 3 * M + i] = pdfs[t][i].second;
    }
  }
  ASSERT_TRUE(MlParameterGenerator::GenerateBasic(&ws, false, false));
  for (int t = 0; t < T; ++t) {
    for (int d = 0; d < M; ++d) {
      EXPECT_NEAR(streamed.value(t, d), ws.output[t * M + d], 2e-3)
          << t << " " << d;
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
