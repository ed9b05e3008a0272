/*
 * Tests the update pass and the whole refinement on small spectral streams built in memory. Stream
 * makes models of two five-frame states with their own PDFs, fills the workspace rows from them
 * and generates. That lets a natural track be made as the generated statics plus a constant
 * offset. Options makes the "lmge" section and one 10-frame unit per model. The algorithm tests
 * check sums, moved means and written rows against hand-built records. The Lmge tests check that
 * iterations shrink the gap, that zero iterations leave the output as it was, and which failures
 * are logged in which order.
 */
#include "engine/hmm/synthesizer_common/lmge.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/core/delta_window_set.h"
#include "engine/hmm/dsp/delta_windows.h"
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"
#include "engine/hmm/synthesizer_common/lmge_algorithm.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kStatics = 2;
// Each frame holds statics, then deltas, then delta-deltas: 2 statics give 6 values.
constexpr int kValues = 3 * kStatics;

// A spectral stream over its own buffer, with the utterance's models:
// `models` models of two states of five frames, every state its own PDF
// (index 10 m + s) with static means m + s / 2 and variance 1.
struct Stream {
  explicit Stream(int model_count, float variance = 1.0f)
      : windows(hmm::DeltaWindowSet::Create("1 1 \n3 -0.5 0 0.5 \n3 1 -2 1 \n")) {
    for (int m = 0; m < model_count; ++m) {
      auto model = std::make_unique<hmm::Model>(2, nullptr, nullptr);
      for (uint32_t s = 0; s < 2; ++s) {
        hmm::MultiSpaceState& state = model->state(s);
        state.duration = 5;
        state.mcp_pdf = 10 * m + static_cast<int>(s);
        for (int d = 0; d < kValues; ++d) {
          // Only the statics get the state's mean; the dynamic means are 0.
          state.mcp.push_back({d < kStatics ? m + 0.5f * s : 0.0f, variance});
        }
      }
      models.models().push_back(std::move(model));
    }
    const int frames = 10 * model_count;
    ws.windows = windows.get();
    ws.frames = frames;
    ws.static_dimension = kStatics;
    ws.values_per_frame = kValues;
    ws.RequiredSize(frames, kValues, kStatics, false);
    // RequiredSize sets ws.float_count, the size of the buffer that Assign spreads over the
    // matrices.
    buffer.assign(ws.float_count, 0.0f);
    ws.Assign(buffer.data(), nullptr);
    voiced.Resize(frames, true);
  }
  // Rows and records from the states, then generation.
  void Fill(Lmge* lmge) {
    int t = 0;
    for (const auto& model : models.models()) {
      for (uint32_t s = 0; s < model->num_states(); ++s) {
        const hmm::MultiSpaceState& state = model->state(s);
        // One row and one record per frame in model and state order, the order WriteBack writes.
        for (uint32_t k = 0; k < state.duration; ++k, ++t) {
          LmgeFrameRecord record;
          record.state = static_cast<int>(s);
          record.pdf = state.mcp_pdf;
          for (int d = 0; d < kValues; ++d) {
            // Rows are packed at kValues per frame, so row t starts at t * kValues.
            ws.matrices.means[t * kValues + d] = state.mcp[d].mean;
            ws.matrices.precisions[t * kValues + d] =
                hmm::GuardedInverse(state.mcp[d].variance);
            record.means.push_back(state.mcp[d].mean);
          }
          // Without an Lmge only rows are filled, for reference streams or records written by
          // hand.
          if (lmge != nullptr) lmge->FrameSequence("spectrum")->push_back(record);
        }
      }
    }
    ASSERT_TRUE(hmm::MlParameterGenerator::GenerateBasic(&ws, false, false));
  }
  // The generated statics plus `offset`, with dynamic features.
  void MakeNatural(float offset, Track* natural) const {
    natural->Resize(ws.frames, kStatics);
    for (int t = 0; t < ws.frames; ++t) {
      for (int c = 0; c < kStatics; ++c) {
        // Natural statics lie exactly `offset` above the generated ones; dynamic features are then
        // derived from them.
        natural->value(t, c) = ws.output[t * kStatics + c] + offset;
      }
    }
    hmm::AppendDynamicFeatures(natural);
  }
  // The generated track and `natural` as the refinement aligns them.
  void AlignedTracks(const Track& natural, LmgeTrackMap* tracks) const {
    (*tracks)["spectrum"] = std::make_unique<Track>();
    // The generated track carries dynamic features like the aligned one, so the update sees all
    // kValues channels.
    MakeNatural(0.0f, (*tracks)["spectrum"].get());
    (*tracks)["spectrum_natural_align"] = std::make_unique<Track>();
    (*tracks)["spectrum_natural_align"]->CopyFrom(natural);
  }
  float AbsError(const Track& natural) const {
    float sum = 0.0f;
    for (int t = 0; t < ws.frames; ++t) {
      for (int c = 0; c < kStatics; ++c) {
        // Only the statics are compared.
        sum += std::fabs(ws.output[t * kStatics + c] - natural.value(t, c));
      }
    }
    return sum;
  }

  std::unique_ptr<hmm::DeltaWindowSet> windows;
  hmm::ModelList models;
  hmm::MlpgWorkspace ws;
  std::vector<float> buffer;
  BitVector voiced;
};

// Options of the refinement; units of 10 frames of 5 ms.
struct Options {
  explicit Options(int units, const char* warping = "time") {
    TreeMap* section = options.AddFeats("lmge");
    section->SetFloat("s_l", 0.0f);
    section->SetFloat("s_m", 0.25f);
    section->SetFloat("s_u", 0.5f);
    // 80 samples at 16000 Hz give the 5 ms shift.
    section->SetInt("swop_frame_shift", 80);
    section->Set("use_join_cost", Val::NewBool(false));
    if (warping != nullptr) section->SetString("cepstral_warping", warping);
    options.SetInt("engine_sample_rate", 16000);
    for (int u = 0; u < units; ++u) {
      utterance.phoneme_stream()->AppendNew()->features().AddFeats("uf")->SetFloat(
          "val_duration", 0.05f * 1.0001f);
    }
  }
  TreeMap options;
  LinguisticUtterance utterance;
};

TEST(LmgeAlgorithmTest, UpdatesAndWritesBack) {
  Stream stream(2);
  stream.Fill(nullptr);
  // Frames 0..9 voiced, 10..19 (the second model) unvoiced.
  BitVector voiced(20, false);
  for (int t = 0; t < 10; ++t) voiced.Set(t);
  Track natural;
  stream.MakeNatural(1.0f, &natural);
  Options setup(2);
  // Lmge here only holds the records; its Initialize is not called.
  Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
  // Records of both models name state index s and PDF 7: the two models
  // share their PDFs and get the same update.
  int t = 0;
  for (int m = 0; m < 2; ++m) {
    for (int s = 0; s < 2; ++s) {
      // The states take PDF 7 so that UpdateState finds the counts under the state's own PDF.
      stream.models.models()[m]->state(s).mcp_pdf = 7;
      for (int k = 0; k < 5; ++k, ++t) {
        LmgeFrameRecord record;
        record.state = s;
        record.pdf = 7;
        // Record means 0, against natural values 1 above the generated statics, give a nonzero
        // correlation on voiced frames.
        record.means.assign(kValues, 0.0);
        lmge.FrameSequence("spectrum")->push_back(record);
      }
    }
  }
  LmgeTrackMap tracks;
  stream.AlignedTracks(natural, &tracks);
  LmgeWorkspaceMap workspaces = {{"spectrum", &stream.ws}};
  LmgeWeightFunction weights(0.0, 0.25, 0.5, false);
  // One boundary at frame 10 (the second unit ends at 20, not below 20), so frames 0..9 form one
  // segment whose entry starts at the join weight 0.5 and k stays between 0.5 and 1.
  ASSERT_TRUE(weights.Build(20, 0.005f, false, *setup.utterance.phoneme_stream()));
  const std::vector<float> before_means = {
      stream.models.models()[0]->state(0).mcp[0].mean,
      stream.models.models()[1]->state(0).mcp[0].mean};

  LmgeAlgorithm algorithm(voiced, tracks, workspaces, weights);
  ASSERT_TRUE(algorithm.Initialize(lmge));
  ASSERT_TRUE(algorithm.Apply(&stream.models));
  const hmm::MultiSpaceState& a = stream.models.models()[0]->state(0);
  const hmm::MultiSpaceState& b = stream.models.models()[1]->state(0);
  // Ten frames counted per (state, PDF), five of them voiced with error
  // -1 and weight k = 1 - w: the mean moves up by the mean weighted error.
  const LmgeStatistics& errors = algorithm.Errors("spectrum_natural_align");
  // State index 0, PDF 7, first static dimension.
  const double e = errors.at(0).at(7)[0];
  EXPECT_LT(e, 0.0);
  // Divided by 10: model 1's five unvoiced frames count too.
  EXPECT_FLOAT_EQ(a.mcp[0].mean, before_means[0] - static_cast<float>(e / 10));
  EXPECT_FLOAT_EQ(b.mcp[0].mean, before_means[1] - static_cast<float>(e / 10));
  EXPECT_NE(a.mcp[0].variance, 1.0f);
  EXPECT_EQ(a.mcp[0].variance, b.mcp[0].variance);
  // Written back frame by frame.
  EXPECT_EQ(stream.ws.matrices.means[0], a.mcp[0].mean);
  // Row 10 is model 1's first frame, in state 0.
  EXPECT_EQ(stream.ws.matrices.means[10 * kValues], b.mcp[0].mean);
  EXPECT_FLOAT_EQ(stream.ws.matrices.precisions[0], 1.0f / a.mcp[0].variance);
}

TEST(LmgeAlgorithmTest, UnvoicedPdfsAndZeroVariances) {
  Stream stream(1);
  stream.Fill(nullptr);
  // A zero variance that must come through the update as zero.
  stream.models.models()[0]->state(1).mcp[0].variance = 0.0f;
  // No voiced frame: the sums stay 0 while the counts grow.
  BitVector unvoiced(10, false);
  Track natural;
  stream.MakeNatural(1.0f, &natural);
  Options setup(1);
  Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
  for (int t = 0; t < 10; ++t) {
    LmgeFrameRecord record;
    // Frames 0..4 name state 0 with PDF 0 and 5..9 state 1 with PDF 1, the PDFs Stream gave model
    // 0.
    record.state = t / 5;
    record.pdf = t / 5;
    record.means.assign(kValues, 0.0);
    lmge.FrameSequence("spectrum")->push_back(record);
  }
  LmgeTrackMap tracks;
  stream.AlignedTracks(natural, &tracks);
  LmgeWorkspaceMap workspaces = {{"spectrum", &stream.ws}};
  LmgeWeightFunction weights(0.0, 0.25, 0.5, false);
  ASSERT_TRUE(weights.Build(10, 0.005f, false, *setup.utterance.phoneme_stream()));
  LmgeAlgorithm algorithm(unvoiced, tracks, workspaces, weights);
  ASSERT_TRUE(algorithm.Initialize(lmge));
  const float mean = stream.models.models()[0]->state(1).mcp[0].mean;
  ASSERT_TRUE(algorithm.Apply(&stream.models));
  EXPECT_EQ(stream.models.models()[0]->state(1).mcp[0].mean, mean);
  EXPECT_EQ(stream.models.models()[0]->state(1).mcp[0].variance, 0.0f);

  // Models of another frame count than the workspace's are refused.
  stream.models.models()[0]->state(0).duration = 6;
  // A new algorithm, as statistics belong to one instance; its Initialize still reads the 10
  // records.
  LmgeAlgorithm again(unvoiced, tracks, workspaces, weights);
  ASSERT_TRUE(again.Initialize(lmge));
  ScopedLogCapture log;
  EXPECT_FALSE(again.Apply(&stream.models));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("the models hold 11 frames, the "
                                    "workspace 10")));
}

TEST(LmgeTest, ZeroIterations) {
  Stream stream(2);
  Track natural;
  // No records: zero iterations never read them.
  stream.Fill(nullptr);
  stream.MakeNatural(0.5f, &natural);
  // No "cepstral_warping": with zero iterations Run never reaches the alignment that needs it,
  // unlike the second Failures case.
  Options setup(2, nullptr);
  setup.options.Get("lmge")->GetFeats()->SetInt("iterations", 0);
  Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
  ASSERT_TRUE(lmge.Initialize(&stream.ws, nullptr));
  const std::vector<float> before(stream.ws.output,
                                  stream.ws.output + 20 * kStatics);
  LmgeDiagnostics diagnostics;
  ASSERT_TRUE(lmge.Run(stream.voiced, &stream.models, &diagnostics));
  EXPECT_EQ(std::vector<float>(stream.ws.output, stream.ws.output + 20 * kStatics),
            before);
  // One entry per value of the spectral stream even without iterations, each empty.
  ASSERT_EQ(diagnostics.size(), static_cast<size_t>(kValues));
  for (const auto& d : diagnostics) EXPECT_TRUE(d.empty());
}

TEST(LmgeTest, IterationsPullTowardsTheNaturalTracks) {
  Stream stream(2);
  Options setup(2);
  Track natural;
  {
    // Built in its own scope with the same models, so natural is the generated track plus 0.5
    // while stream's workspace is generated only by the Fill that writes the records.
    Stream reference(2);
    reference.Fill(nullptr);
    reference.MakeNatural(0.5f, &natural);
  }
  Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
  // Records are appended and generation done before Initialize.
  stream.Fill(&lmge);
  ASSERT_TRUE(lmge.Initialize(&stream.ws, nullptr));
  EXPECT_EQ(lmge.iterations(), 3u);
  const float initial = stream.AbsError(natural);
  LmgeDiagnostics diagnostics;
  ASSERT_TRUE(lmge.Run(stream.voiced, &stream.models, &diagnostics));
  // Three iterations more than halve the summed static error.
  EXPECT_LT(stream.AbsError(natural), 0.5f * initial);
  ASSERT_EQ(diagnostics.size(), static_cast<size_t>(kValues));
  // Entry k averages iterations 1 .. k + 1 over the same PDFs, so the sums
  // of the single iterations are recovered from the running means; the
  // error falls each iteration.
  const std::vector<float>& d0 = diagnostics[0];
  ASSERT_EQ(d0.size(), 3u);
  const float s1 = d0[0];
  // Running means of sums -4 and -2 are -4 and -3: 2 * (-3) - (-4) gives back -2.
  const float s2 = 2 * d0[1] - d0[0];
  const float s3 = 3 * d0[2] - 2 * d0[1];
  // The generated track lies below the natural one, so the first sum is negative.
  EXPECT_LT(s1, 0.0f);
  EXPECT_LT(std::fabs(s2), std::fabs(s1));
  EXPECT_LT(std::fabs(s3), std::fabs(s2));
  EXPECT_TRUE(lmge.tracks().count("spectrum_natural_align"));
}

// Front-end utterances keep their units in the specification items; the
// phonemes above them carry no unit features.
TEST(LmgeTest, UnitsFromTheSpecificationItems) {
  Stream stream(2);
  // No phoneme carries units; they come from the specification items.
  Options setup(0);
  for (int u = 0; u < 2; ++u) {
    setup.utterance.specification_stream()->AppendNew()->features().AddFeats(
        "uf")->SetFloat("val_duration", 0.05f * 1.0001f);
    setup.utterance.phoneme_stream()->AppendNew();
  }
  Track natural;
  {
    Stream reference(2);
    reference.Fill(nullptr);
    reference.MakeNatural(0.5f, &natural);
  }
  Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
  stream.Fill(&lmge);
  ASSERT_TRUE(lmge.Initialize(&stream.ws, nullptr));
  const float initial = stream.AbsError(natural);
  // Diagnostics may be null.
  ASSERT_TRUE(lmge.Run(stream.voiced, &stream.models, nullptr));
  EXPECT_LT(stream.AbsError(natural), 0.5f * initial);
}

TEST(LmgeTest, Failures) {
  Stream stream(1);
  stream.Fill(nullptr);
  Track natural;
  stream.MakeNatural(0.5f, &natural);
  ScopedLogCapture log;
  {
    Options setup(1);
    // No natural spectrum: Initialize fails and Run then refuses as not initialised.
    Lmge lmge(setup.options, setup.utterance, false, {nullptr, nullptr});
    EXPECT_FALSE(lmge.Initialize(&stream.ws, nullptr));
    EXPECT_FALSE(lmge.Run(stream.voiced, &stream.models, nullptr));
  }
  {
    // No "cepstral_warping": Initialize succeeds, Run fails on its first iteration.
    Options setup(1, nullptr);
    Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
    ASSERT_TRUE(lmge.Initialize(&stream.ws, nullptr));
    EXPECT_FALSE(lmge.Run(stream.voiced, &stream.models, nullptr));
  }
  {
    Options setup(1);
    // A zero sample rate gives no positive frame shift.
    setup.options.SetInt("engine_sample_rate", 0);
    Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
    EXPECT_FALSE(lmge.Initialize(&stream.ws, nullptr));
  }
  {
    // Records missing for the frames.
    Options setup(1);
    Lmge lmge(setup.options, setup.utterance, false, {&natural, nullptr});
    ASSERT_TRUE(lmge.Initialize(&stream.ws, nullptr));
    // Stream was filled without an Lmge, so no records exist.
    EXPECT_FALSE(lmge.Run(stream.voiced, &stream.models, nullptr));
  }
  // ElementsAre demands exactly these five errors in the order the cases ran.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No natural spectrum track for LMGE"),
                          HasSubstr("LMGE is not initialised"),
                          HasSubstr("LMGE needs \"cepstral_warping\" \"time\""),
                          HasSubstr("LMGE: invalid frame shift"),
                          HasSubstr("frame records do not cover")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
