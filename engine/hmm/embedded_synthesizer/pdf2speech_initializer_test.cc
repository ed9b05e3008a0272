/*
 * Checks InitializePdf2Speech on voices the test tool renders into memory. The fixture loads a
 * two-state voice and builds a synthesis state from its params. It appends hand-made models in
 * which every PDF value of a state shares one mean and variance, then runs the conversion with
 * fixed stream dimensions. The tests read the state's EmbeddedParameterStreams: frame counts,
 * voicing, precisions at edges and voicing gaps, varscale and GV statistics, the pulse excitation
 * and a refused dimension.
 */
#include "engine/hmm/embedded_synthesizer/pdf2speech_initializer.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {
namespace {

constexpr int kMcpValues = 75;  // 25 statics, three windows
// Five statics over the same three windows, as the excitation's static dimension of 5 in the first
// test shows.
constexpr int kMeValues = 15;
// One log-F0 value per window; the last test offers a fourth and is refused.
constexpr int kLf0Values = 3;
const StreamDimensions kDimensions = {kMcpValues, kMeValues, kLf0Values};

// A state of one frame's PDFs: every mean `mean`, every variance `var`.
struct StateSpec {
  uint32_t duration;
  bool voiced;
  float voiced_weight;
  float mean;
  float var;
};

// The tool's voice of type 5 (compression 0 flexible, 3 lossless), and a
// state over it whose models are `models` (one list of states each).
class ConversionTest : public ::testing::Test {
 protected:
  // Rebuilds the voice for the given storage variant. ReadHeader runs first because the factory
  // reads the compression section from the position just after the header line.
  void Load(int compression) {
    hmm_test_voice::VoiceOptions options;
    options.states = 2;
    file_ = std::make_unique<MemoryFileResource>(
        hmm_test_voice::VoiceOfType(options, compression).Render());
    VoiceInfo info;
    ASSERT_NE(info.ReadHeader(file_.get()), VoiceInfo::kUnknown);
    voice_ = EmbeddedVoiceFactory::CreateVoice(file_.get());
    ASSERT_TRUE(voice_ != nullptr && voice_->Load(file_.get(), nullptr));
  }

  // False when the conversion fails.
  bool Convert(const std::vector<std::vector<StateSpec>>& models,
               const char* excitation = "ap_embedded") {
    params_.AddFeats("hmms")->SetString("excitation_type", excitation);
    if (use_gv_) params_.AddFeats("hmms")->Set("use_gv", Val::NewBool(true));
    // The key is set only when it differs from 1, so the other tests leave varscale_f0 absent.
    if (varscale_ != 1.0f) {
      params_.AddFeats("hmms")->SetFloat("varscale_f0", varscale_);
    }
    // Each call replaces the previous state, so one test can convert several times over fresh
    // model lists.
    state_ = std::make_unique<EmbeddedHmmSynthesisState>(*voice_, params_,
                                                         &utterance_);
    // Init runs before any model is appended, so the state starts with an empty list that the loop
    // fills.
    if (!state_->Init()) return false;
    for (const auto& states : models) {
      auto model = std::make_unique<Model>(
          static_cast<uint32_t>(states.size()), nullptr, nullptr);
      int32_t frames = 0;
      for (uint32_t i = 0; i < states.size(); ++i) {
        const StateSpec& spec = states[i];
        MultiSpaceState& s = model->state(i);
        s.duration = spec.duration;
        s.voiced = spec.voiced;
        s.voiced_weight = spec.voiced_weight;
        s.mcp.assign(kMcpValues, {spec.mean, spec.var});
        s.me.assign(kMeValues, {spec.mean, spec.var});
        s.lf0.assign(kLf0Values, {spec.mean, spec.var});
        // Frames sum the state durations: kVoiced then kUnvoiced gives 3 + 2 = 5.
        frames += static_cast<int32_t>(spec.duration);
      }
      model->set_duration(frames);
      ModelList* list = state_->models();
      // The list's total grows per model, so models of 5 and 3 frames give the 8 frames the first
      // test expects.
      list->set_total_frames(list->total_frames() + frames);
      list->models().push_back(std::move(model));
    }
    // Built after the models are in place, over the state's own control and model list.
    HmmVoiceModification modification(&utterance_, &state_->control(),
                                       state_->models());
    return InitializePdf2Speech(state_.get(), *voice_, kDimensions,
                                modification);
  }

  EmbeddedParameterStreams& streams() { return *state_->streams(); }

  // Declared before voice_, so the bytes are destroyed after the voice that was loaded from them.
  std::unique_ptr<MemoryFileResource> file_;
  std::unique_ptr<HmmVoice> voice_;
  TreeMap params_;
  LinguisticUtterance utterance_;
  std::unique_ptr<EmbeddedHmmSynthesisState> state_;
  bool use_gv_ = false;
  float varscale_ = 1.0f;
};

// Both specs have variance 0.25, so every kept precision is 1 / 0.25 = 4.
const StateSpec kVoiced = {3, true, 0.9f, 1.0f, 0.25f};
const StateSpec kUnvoiced = {2, false, 0.1f, 1.0f, 0.25f};

TEST_F(ConversionTest, SequencesVoicingAndASecondCallThatChangesNothing) {
  Load(0);
  ASSERT_TRUE(Convert({{kVoiced, kUnvoiced}, {kVoiced}}));
  EmbeddedParameterStreams& s = streams();
  // Models of 3 + 2 and 3 frames give 8 spectral and excitation frames, but log-F0 keeps only the
  // 6 voiced ones.
  EXPECT_EQ(s.spectrum_pdfs.size(), 8u);
  EXPECT_EQ(s.excitation_pdfs.size(), 8u);
  EXPECT_EQ(s.lf0_pdfs.size(), 6u);
  ASSERT_EQ(s.voicing.size(), 8u);
  // Frames 3 and 4 come from kUnvoiced; the rest are voiced.
  for (uint32_t t = 0; t < 8; ++t) EXPECT_EQ(s.voicing.Get(t), t < 3 || t > 4);
  EXPECT_EQ(s.spectrum.static_dimension, 25);
  EXPECT_EQ(s.excitation.static_dimension, 5);
  EXPECT_EQ(s.lf0.values_per_frame, 3);
  // Recorded so the second call can be shown to keep the same buffer rather than rebuild it.
  const float* rings = s.spectrum.rings.means.data();
  HmmVoiceModification modification(&utterance_, &state_->control(),
                                    state_->models());
  EXPECT_TRUE(InitializePdf2Speech(state_.get(), *voice_, kDimensions,
                                   modification));
  EXPECT_EQ(s.spectrum_pdfs.size(), 8u);
  EXPECT_EQ(s.lf0_pdfs.size(), 6u);
  EXPECT_EQ(s.spectrum.rings.means.data(), rings);
}

// A flexible voice votes by weight, strictly above uv_threshold 0.5; a
// compressed one keeps its stored flags.
TEST_F(ConversionTest, VoicedWeightAgainstTheThreshold) {
  // Flag and weight disagree on purpose: half says voiced with weight 0.5, above says unvoiced
  // with 0.51. The two storage variants must therefore give opposite results.
  const StateSpec half = {2, true, 0.5f, 1.0f, 0.25f};
  const StateSpec above = {2, false, 0.51f, 1.0f, 0.25f};
  for (const int compression : {0, 3}) {
    SCOPED_TRACE(compression);
    Load(compression);
    ASSERT_TRUE(Convert({{half, above}}));
    const bool flexible = compression == 0;
    EXPECT_EQ(streams().voicing.Get(0), !flexible);
    EXPECT_EQ(streams().voicing.Get(2), flexible);
  }
}

// The whole first and last state carry no dynamic spectral information;
// inner states carry the inverse of their variances.
TEST_F(ConversionTest, EdgeStatesAndInverseVariances) {
  Load(0);
  ASSERT_TRUE(Convert({{kVoiced}}));
  for (const RlsPdf& entry : streams().spectrum_pdfs) {
    for (int j = 0; j < kMcpValues; ++j) {
      // One model of one state puts every frame at an edge, so the 25 statics keep precision 4 and
      // the 50 dynamic values get 0.
      EXPECT_EQ(entry[j].second, j < 25 ? 4.0f : 0.0f) << j;
    }
  }
  // Beside 0.25 giving 4, a zero, a huge and a tiny negative variance must give the listed bounded
  // values rather than a plain 1 / var.
  const struct {
    float var, inverse;
  } kInverses[] = {{0.25f, 4.0f}, {0.0f, 1e37f}, {2e19f, 0.0f},
                   {-5e-20f, -1e37f}};
  for (const auto& c : kInverses) {
    // Durations 3, 1 and 3 put the inner state's only frame at index 3. Its first and last values,
    // static and dynamic, carry the inverse.
    ASSERT_TRUE(Convert({{kVoiced, {1, true, 0.9f, 1.0f, c.var}, kVoiced}}));
    const RlsPdf& inner = streams().spectrum_pdfs[3];
    EXPECT_EQ(inner[0].second, c.inverse);
    EXPECT_EQ(inner[kMcpValues - 1].second, c.inverse);
    EXPECT_EQ(streams().excitation_pdfs[3][kMeValues - 1].second, c.inverse);
  }
}

// Windows (0, 0), (-1, 1), (-1, 1): the deltas count only where both
// neighbours are inner voiced frames; frame 0 counts as outside.
TEST_F(ConversionTest, LogF0DeltasAtVoicingEdges) {
  Load(0);
  // Nine frames: kVoiced gives 3, kUnvoiced 2, then 4 voiced.
  ASSERT_TRUE(Convert({{kVoiced, kUnvoiced}, {{4, true, 0.9f, 1.0f, 0.25f}}}));
  // Voiced frames 0, 1, 2, 5, 6, 7, 8 of 9.
  const std::vector<RlsPdf>& lf0 = streams().lf0_pdfs;
  ASSERT_EQ(lf0.size(), 7u);
  // Indexed by voiced frame, so entries 4 and 5 are frames 6 and 7. Entry 1 is frame 1, which
  // loses its deltas because of its neighbour, frame 0.
  const bool intact[] = {false, false, false, false, true, true, false};
  for (size_t u = 0; u < lf0.size(); ++u) {
    EXPECT_EQ(lf0[u][0].second, 4.0f) << u;
    EXPECT_EQ(lf0[u][1].second, intact[u] ? 4.0f : 0.0f) << u;
    EXPECT_EQ(lf0[u][2].second, intact[u] ? 4.0f : 0.0f) << u;
  }
}

TEST_F(ConversionTest, VarscaleDoublesTheDeltaMeansOnly) {
  Load(0);
  use_gv_ = true;
  varscale_ = 2.0f;
  // Three one-frame voiced states with means 1, 2 and 3.
  ASSERT_TRUE(Convert({{{1, true, 0.9f, 1.0f, 0.25f},
                        {1, true, 0.9f, 2.0f, 0.25f},
                        {1, true, 0.9f, 3.0f, 0.25f}}}));
  const std::vector<RlsPdf>& lf0 = streams().lf0_pdfs;
  // Entry 1 is the middle state. Its static mean stays 2, while both delta means, also 2, double
  // to 4.
  EXPECT_EQ(lf0[1][0].first, 2.0f);
  EXPECT_EQ(lf0[1][1].first, 4.0f);
  EXPECT_EQ(lf0[1][2].first, 4.0f);
  // Static column 1, 2, 3: mean 2, variance 2 / 3, in every stream.
  for (const RlsMlParameterStream* s :
       {&streams().lf0, &streams().spectrum, &streams().excitation}) {
    ASSERT_FALSE(s->utterance_statistics.empty());
    EXPECT_FLOAT_EQ(s->utterance_statistics[0].first, 2.0f);
    // Divides by the frame count: ((1 - 2)^2 + 0 + (3 - 2)^2) / 3.
    EXPECT_FLOAT_EQ(s->utterance_statistics[0].second, 2.0f / 3.0f);
  }
}

// The basic pulse excitation reads no band aperiodicities.
TEST_F(ConversionTest, PulseExcitationSetsUpNoExcitationStream) {
  Load(0);
  ASSERT_TRUE(Convert({{kVoiced, kUnvoiced}}, "pulses"));
  // No excitation PDFs or output, while the spectrum still covers all 3 + 2 frames.
  EXPECT_TRUE(streams().excitation_pdfs.empty());
  EXPECT_TRUE(streams().excitation.output.empty());
  EXPECT_EQ(streams().spectrum_pdfs.size(), 5u);
}

TEST_F(ConversionTest, RefusedStreamFailsTheConversion) {
  Load(0);
  ScopedLogCapture log;
  // Four log-F0 values for three windows.
  params_.AddFeats("hmms")->SetString("excitation_type", "ap_embedded");
  // Built directly and left without models, so the conversion can be given a log-F0 dimension
  // other than kDimensions.
  state_ = std::make_unique<EmbeddedHmmSynthesisState>(*voice_, params_,
                                                       &utterance_);
  ASSERT_TRUE(state_->Init());
  HmmVoiceModification modification(&utterance_, &state_->control(),
                                    state_->models());
  EXPECT_FALSE(InitializePdf2Speech(state_.get(), *voice_,
                                    {kMcpValues, kMeValues, 4}, modification));
  // Exactly one error, the log-F0 stream's own.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ::testing::ElementsAre(
                  ::testing::HasSubstr("4 values per frame for 3 windows")));
}

}  // namespace
}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
