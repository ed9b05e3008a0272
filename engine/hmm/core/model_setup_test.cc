/*
 * Tests the model-setup templates on small three-state pools built by FillPools. The duration
 * tests trace the rounding with a carried remainder, the factor from the control parameters, from
 * segment features and for edge segments, the failure on bad duration data, and the replacement by
 * measured copycat durations. The copy tests run every pool kind, standard, lossless and two
 * quantised widths, through the three PDF copies. A last test adapts log-F0 streams through a
 * regression-class mapping until one stream has no class.
 */
#include "engine/hmm/core/model_setup.h"

#include <string>
#include <vector>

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
using ::testing::IsEmpty;

// Every model and pool here has this many states, and FillPools sizes each pool to it.
constexpr int kStates = 3;

// Duration PDF 0 of every state: the given (mean, variance); spectral,
// excitation and three-stream log-F0 PDF 0 and 1 of distinct values.
void FillPools(float mean, float variance, StandardPdfPools* pools) {
  pools->num_states = kStates;
  pools->duration.dimension = 1;
  pools->duration.pdfs.assign(kStates, {{{mean, variance}}});
  pools->mcp.dimension = 2;
  pools->me.dimension = 1;
  pools->lf0.dimension = 3;
  pools->mcp.pdfs.resize(kStates);
  pools->me.pdfs.resize(kStates);
  pools->lf0.records.resize(kStates);
  for (int s = 0; s < kStates; ++s) {
    for (int p = 0; p < 2; ++p) {
      // State 2 gives base 20 + p, the values ExpectCopies checks; state 0, PDF 0 gives base 0 and
      // the stream means 5, 0.5 and 0.25 that the transform test sees.
      const float base = 10.0f * s + p;
      pools->mcp.pdfs[s].push_back({{base, 1.0f}, {base + 0.5f, 2.0f}});
      pools->me.pdfs[s].push_back({{-base, 0.25f}});
      StandardF0Pdf f0;
      f0.gaussian = {{5.0f + base, 1.0f}, {0.5f, 2.0f}, {0.25f, 4.0f}};
      // PDF 1 is voiced with weight 0.9 and PDF 0 unvoiced with 0.1, so each copy test can tell
      // which PDF it got.
      f0.voiced = p == 1;
      f0.voiced_weight = p == 1 ? 0.9f : 0.1f;
      pools->lf0.records[s].push_back(f0);
    }
  }
  pools->mcp_dimension = 2;
  pools->me_dimension = 1;
  pools->num_f0_streams = 3;
}

std::vector<uint32_t> Durations(const Model& model) {
  std::vector<uint32_t> d;
  for (const MultiSpaceState& s : model.states()) d.push_back(s.duration);
  return d;
}

TEST(SetupDurationsTest, FactorAndCarriedRemainder) {
  struct Case {
    const char* name;
    float mean, variance, factor;
    bool edge;
    std::vector<uint32_t> durations;
    float remainder;
  };
  // For 'factor', variance 0.5 weighs 2, so factor 0.5 adds 1 frame to mean 2; 'edge' drops the
  // factor and keeps 2.
  const Case cases[] = {
      // 2.4 each: 2 (0.4), 3 (-0.2), 2 (0.2).
      {"means", 2.4f, 1.0f, 0.0f, false, {2, 3, 2}, 0.2f},
      // -7 / 0.5 = -14 stops at -3: x = 0, one frame, remainder -1 each.
      {"negative factor", 3.0f, 0.5f, -7.0f, false, {1, 1, 1}, -3.0f},
      // Variance 0.1 or less ignores the factor.
      {"small variance", 2.0f, 0.1f, 5.0f, false, {2, 2, 2}, 0.0f},
      {"factor", 2.0f, 0.5f, 0.5f, false, {3, 3, 3}, 0.0f},
      {"edge", 2.0f, 0.5f, 0.5f, true, {2, 2, 2}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandardPdfPools pools;
    FillPools(c.mean, c.variance, &pools);
    SynthesisControlParams params;
    params.dur_factor = c.factor;
    Model model(kStates, nullptr, nullptr);
    float remainder = 0.0f;
    // With no segment the control parameter is the factor and no measured durations are copied.
    ASSERT_TRUE(
        SetupDurations(&model, params, pools, 0, nullptr, &remainder, c.edge));
    EXPECT_EQ(Durations(model), c.durations);
    EXPECT_NEAR(remainder, c.remainder, 1e-5);
    int total = 0;
    for (uint32_t d : c.durations) total += d;
    EXPECT_EQ(model.duration(), total);
  }
}

TEST(SetupDurationsTest, SegmentFactorAndEdge) {
  StandardPdfPools pools;
  FillPools(2.0f, 0.5f, &pools);
  SynthesisControlParams params;
  params.dur_factor = 5.0f;
  TreeMap segment;
  // The segment's integer factor 1 overrides the control parameter 5: 2 + 1 × 2 = 4 frames per
  // state.
  segment.SetInt("duration_factor", 1);
  Model model(kStates, nullptr, nullptr);
  float remainder = 0.0f;
  ASSERT_TRUE(
      SetupDurations(&model, params, pools, 0, &segment, &remainder, false));
  EXPECT_THAT(Durations(model), ElementsAre(4, 4, 4));
  // The same segment run as an edge gets factor 0, so each state falls back to its mean of 2.
  ASSERT_TRUE(
      SetupDurations(&model, params, pools, 0, &segment, &remainder, true));
  EXPECT_THAT(Durations(model), ElementsAre(2, 2, 2));
}

TEST(SetupDurationsTest, NegativeMeanFailsTheModel) {
  ScopedLogCapture log;
  StandardPdfPools pools;
  FillPools(-1.0f, 0.5f, &pools);
  SynthesisControlParams params;
  params.dur_factor = 10.0f;  // would make x positive
  Model model(kStates, nullptr, nullptr);
  float remainder = 0.0f;
  // Mean -1 plus 10 × 2 gives x = 19, which is logged as the final duration, yet the negative mean
  // fails state 0 before its duration is set.
  EXPECT_FALSE(
      SetupDurations(&model, params, pools, 0, nullptr, &remainder, false));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid duration PDF dur_estimate: "
                                    "pdf_id: 0 state: 0 final dur: 19")));
  // Voice data no frame count holds fails the same way.
  log.Clear();
  // A mean of 1e30 is past kMaxStateFrames; its x is logged as 0 frames because no int holds it.
  FillPools(1e30f, 0.5f, &pools);
  EXPECT_FALSE(
      SetupDurations(&model, params, pools, 0, nullptr, &remainder, false));
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 1u);
}

TEST(SetupDurationsTest, CopiedDurations) {
  StandardPdfPools pools;
  FillPools(2.4f, 1.0f, &pools);
  SynthesisControlParams params;  // 16000 Hz, 80 samples: 5 ms frames
  struct Case {
    const char* name;
    int kind;
    std::vector<float> starts, ends;
    float val_duration;  // < -100: absent
    bool ok;
    std::vector<uint32_t> durations;
    const char* error;
  };
  // The rounding alone gives 2, 3, 2 with remainder 0.2, as 'F0 only' shows, where the missing
  // duration bit leaves the features unused. 'state level' spans 12, 38 and 0 ms, which are 2, 8
  // and 0 frames at 5 ms, so a state may get 0 there. 'segment' has 70 ms, which is 14 frames,
  // twice the predicted 2, 3, 2. 'segment zero' still gives each state 1 frame.
  const Case cases[] = {
      {"state level", Model::kDuration, {0, 0.012f, 0.05f}, {0.012f, 0.05f, 0.05f},
       -1000, true, {2, 8, 0}, nullptr},
      {"segment zero", Model::kF0AndDuration, {}, {}, 0.0f, true, {1, 1, 1},
       nullptr},
      {"segment", Model::kDuration, {}, {}, 0.07f, true, {4, 6, 4}, nullptr},
      {"F0 only", Model::kF0, {0, 0, 0}, {1, 1, 1}, -1000, true, {2, 3, 2},
       nullptr},
      {"no ends", Model::kDuration, {0, 0.01f, 0.02f}, {}, -1000, false, {},
       "Feature 'state_ends' not defined!"},
      {"no val_duration", Model::kDuration, {}, {}, -1000, false, {},
       "Feature 'val_duration' not defined!"},
      {"negative", Model::kDuration, {}, {}, -0.5f, false, {},
       "Negative copycat duration"},
      {"end before start", Model::kDuration, {0, 0.02f, 0.03f},
       {0.01f, 0.01f, 0.04f}, -1000, false, {}, "Negative copycat duration"},
      {"count", Model::kDuration, {0, 0.01f}, {0.01f, 0.02f}, -1000, false, {},
       "mismatched number of states for state-level copycat"},
  };
  // Among the failing cases, 'no ends' has starts but neither ends nor val_duration, 'count' gives
  // two states' times to a three-state model, and 'end before start' ends state 1 before it
  // starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    TreeMap segment;
    if (!c.starts.empty()) {
      segment.Set("state_starts", new Val(Val::FLOAT_LIST, new std::vector<float>(c.starts)));
      if (!c.ends.empty()) {
        segment.Set("state_ends",
                    new Val(Val::FLOAT_LIST, new std::vector<float>(c.ends)));
      }
    }
    if (c.val_duration > -100) segment.SetFloat("val_duration", c.val_duration);
    Model model(kStates, nullptr, nullptr);
    // The kind's duration bit decides whether the measured durations are taken at all.
    model.set_kind(c.kind);
    float remainder = 0.0f;
    EXPECT_EQ(c.ok, SetupDurations(&model, params, pools, 0, &segment,
                                   &remainder, false));
    if (c.ok) {
      EXPECT_EQ(Durations(model), c.durations);
      int total = 0;
      for (uint32_t d : c.durations) total += d;
      EXPECT_EQ(model.duration(), total);
      EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
    } else {
      EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    }
    // The copy leaves the carried remainder of the rounding alone.
    EXPECT_NEAR(remainder, 0.2f, 1e-5);
  }
}

// The copy of every pool kind, without transforms: the values of the
// fixture for exact pools, the pool's own decoded values for quantised ones.
template <bool exact, typename Pools>
void ExpectCopies(const Pools& pools, bool standard) {
  SynthesisControlParams params;
  Model model(kStates, nullptr, nullptr);
  // Both PDFs are copied into state 2 in turn, so the second pass also checks that each copy
  // overwrites the first.
  for (int p = 0; p < 2; ++p) {
    ASSERT_TRUE(ApplyLf0Transform(&model, params, pools, p, 2));
    ASSERT_TRUE(ApplySpectralTransform(&model, params, pools, p, 2));
    ASSERT_TRUE(ApplyMixedExcitationTransform(&model, params, pools, p, 2));
    const MultiSpaceState& s = model.state(2);
    const float base = 20.0f + p;
    ASSERT_EQ(s.lf0.size(), 3u);
    ASSERT_EQ(s.mcp.size(), 2u);
    ASSERT_EQ(s.me.size(), 1u);
    GaussianPair lf0{5.0f + base, 1.0f};
    GaussianPair mcp{base + 0.5f, 2.0f};
    GaussianPair me{-base, 0.25f};
    // Quantised pools do not keep the fixture's values exactly, so the expected pairs come from
    // the same pool's decoding.
    if constexpr (!exact) {
      lf0 = PoolPair(pools.lf0, 2, p, 0);
      mcp = PoolPair(pools.mcp, 2, p, 1);
      me = PoolPair(pools.me, 2, p, 0);
    }
    EXPECT_EQ(s.lf0[0].mean, lf0.mean);
    EXPECT_EQ(s.lf0[0].variance, lf0.variance);
    EXPECT_EQ(s.mcp[1].mean, mcp.mean);
    EXPECT_EQ(s.mcp[1].variance, mcp.variance);
    EXPECT_EQ(s.me[0].mean, me.mean);
    EXPECT_EQ(s.voiced, p == 1);
    // Only standard pools carry a voiced weight; the other kinds leave the state's weight
    // untouched.
    if (standard) {
      EXPECT_FLOAT_EQ(s.voiced_weight, p == 1 ? 0.9f : 0.1f);
    }
    EXPECT_EQ(s.lf0_pdf, p);
    EXPECT_EQ(s.mcp_pdf, p);
    EXPECT_EQ(s.me_pdf, p);
  }
}

TEST(ApplyTransformsTest, CopiesEveryPoolKind) {
  ScopedLogCapture quiet(kLogLevelError);
  StandardPdfPools standard;
  FillPools(2.0f, 1.0f, &standard);
  ExpectCopies<true>(standard, true);
  LosslessPdfPools lossless;
  // Each compressed set is built from the same standard fixture, so the exact kinds must reproduce
  // its values.
  ASSERT_TRUE(CompressFrom(standard, true, &lossless));
  ExpectCopies<true>(lossless, false);
  QuantizedPdfPools<uint16_t> q16;
  ASSERT_TRUE(CompressFrom(standard, true, &q16));
  ExpectCopies<false>(q16, false);
  QuantizedPdfPools<uint8_t> q8;
  ASSERT_TRUE(CompressFrom(standard, true, &q8));
  ExpectCopies<false>(q8, false);
}

TEST(ApplyTransformsTest, AdaptsEachStreamWithItsClass) {
  StandardPdfPools pools;
  FillPools(2.0f, 1.0f, &pools);
  // Transform 1: x -> 2 (x - 1), variance x 4.
  SpeakerTransformsProto transforms;
  LinearTransformProto* xform = transforms.add_transforms();
  xform->add_blocks()->add_vals(2.0f);
  xform->add_bias(1.0f);
  // Transform number 1 is the one added above, and 0 means no transform.
  transforms.add_classes_to_xforms(1);  // class 0: transform 1
  transforms.add_classes_to_xforms(0);  // class 1: none
  RegressionClassMapping mapping;
  // Log-F0 streams are numbered from 3, so streams 0 and 2 of state 0, PDF 0 have class 0, while
  // stream 1, number 4, has none.
  mapping.Add(MakeRegressionPdfName(kLf0, 0, 3, 0), 0);
  mapping.Add(MakeRegressionPdfName(kLf0, 0, 5, 0), 0);
  mapping.Add(MakeRegressionPdfName(kMe, 0, -1, 0), 1);
  ASSERT_TRUE(mapping.Build());
  SynthesisControlParams params;
  Model model(kStates, &transforms, &mapping);

  ScopedLogCapture log;
  // Stream 1 of 3 has no class: stream 0 is adapted, 1 and 2 stay copied.
  EXPECT_FALSE(ApplyLf0Transform(&model, params, pools, 0, 0));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to find F0 transform (state: 0, stream: 1, "
                        "pdf ID: 0)!"));
  const MultiSpaceState& s = model.state(0);
  // Stream 0's mean 5 becomes 2 × (5 - 1) = 8 and its variance 1 becomes 4; stream 2 keeps its
  // copied values although it has a class, because the loop stopped at stream 1.
  EXPECT_FLOAT_EQ(s.lf0[0].mean, 8.0f);
  EXPECT_FLOAT_EQ(s.lf0[0].variance, 4.0f);
  EXPECT_FLOAT_EQ(s.lf0[1].mean, 0.5f);
  EXPECT_FLOAT_EQ(s.lf0[2].mean, 0.25f);

  // Transform number 0 leaves the excitation PDF as copied.
  log.Clear();
  // Class 1 maps to transform 0, so the copied mean of -0 and variance 0.25 stay and the call
  // succeeds.
  EXPECT_TRUE(ApplyMixedExcitationTransform(&model, params, pools, 0, 0));
  EXPECT_FLOAT_EQ(s.me[0].mean, 0.0f);
  EXPECT_FLOAT_EQ(s.me[0].variance, 0.25f);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());

  // No class covers spectral PDF 1 of state 0, so the lookup fails after the copy.
  EXPECT_FALSE(ApplySpectralTransform(&model, params, pools, 1, 0));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to find spectral transform (state: 0, pdf "
                        "ID: 1)!"));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
