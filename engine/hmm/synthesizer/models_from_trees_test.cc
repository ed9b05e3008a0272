/*
 * Checks SetupModelsFromTrees on a synthetic voice from FlexibleVoice. Each test turns a phone
 * list into utterance segments with AddSegments and may change the default control parameters
 * first. It then runs the setup under log capture and inspects the model list, the per-state
 * durations and PDF indices, the parameters written back and the logged errors. Some tests patch
 * the voice's binary "trees_and_models" text before loading it, to reach duration and tree errors.
 * One test checks that a BinaryHmmVoice converted from the flexible voice builds the same models.
 */
#include "engine/hmm/synthesizer/models_from_trees.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/synthesizer/testing/test_voices.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using hmm_test_voice::BaseVoiceFile;
using hmm_test_voice::FlexibleVoice;
using hmm_test_voice::VoiceOptions;
using testing_voices::AddSegments;

// States per model in the test voice; the state totals and the custom models are sized from it.
constexpr int kStates = 5;

// Loads a voice file that the test may have patched first.
std::unique_ptr<StandardHmmVoice> LoadFlexible(const BaseVoiceFile& file) {
  return testing_voices::LoadStandardVoice(file);
}

// Builds the flexible voice from `options`; the default options give the voice that most tests
// share.
std::unique_ptr<StandardHmmVoice> LoadFlexible(
    const VoiceOptions& options = VoiceOptions()) {
  return LoadFlexible(FlexibleVoice(options));
}

// Per-state durations in state order, so a model's durations can be matched with ElementsAre.
std::vector<uint32_t> Durations(const Model& model) {
  std::vector<uint32_t> d;
  for (const MultiSpaceState& s : model.states()) d.push_back(s.duration);
  return d;
}

// One run of the setup: `params` starts at its defaults, is what `adjust` changes, and receives
// what the setup writes back (the total-length factor); `errors` holds only error-level log texts.
struct Outcome {
  bool ok = false;
  ModelList models;
  SynthesisControlParams params;
  std::vector<std::string> errors;
};

// Builds the models of `phones` with default control parameters changed by
// `adjust`.
template <typename Voice>
void Build(const Voice& voice, const std::vector<std::string>& phones,
           Outcome* run, void (*adjust)(SynthesisControlParams*) = nullptr,
           const CustomModelList* custom = nullptr,
           bool mixed_excitation = true) {
  LinguisticUtterance utterance;
  AddSegments(phones, &utterance);
  if (adjust != nullptr) adjust(&run->params);
  // Capture starts right before the call, so `errors` lists only what the setup logs.
  ScopedLogCapture log;
  // Every run has no speaker transforms and morph off; only the custom models and the excitation
  // flag vary.
  run->ok = SetupModelsFromTrees(voice, &run->params, utterance, &run->models,
                                 nullptr, custom, false, mixed_excitation);
  run->errors = log.Texts(kLogLevelError);
}

TEST(ModelsFromTreesTest, EmptyUtterance) {
  auto voice = LoadFlexible();
  ASSERT_NE(voice, nullptr);
  Outcome run;
  Build(*voice, {}, &run);
  // An empty phoneme stream is no error: it gives no models and zero frames.
  EXPECT_TRUE(run.ok);
  EXPECT_THAT(run.models.models(), IsEmpty());
  EXPECT_EQ(run.models.total_frames(), 0);
}

TEST(ModelsFromTreesTest, SegmentsGetTheirPdfsAndDurations) {
  auto voice = LoadFlexible();
  ASSERT_NE(voice, nullptr);
  Outcome run;
  Build(*voice, {"sil", "a", "i", "sil"}, &run);
  ASSERT_TRUE(run.ok);
  ASSERT_EQ(run.models.models().size(), 4u);
  // Every model keeps the voice's five states, so four segments give 20.
  EXPECT_EQ(run.models.total_states(), 4 * kStates);
  // Phone k's PDFs are k + 1 in the trees, k in the pools; its state
  // durations 3 + (5 k + s) mod 6.
  const Model& a = *run.models.models()[1];
  EXPECT_EQ(a.name(), "x^sil-a+i=x");
  // "a" is phone 1: 3 + (5 + s) mod 6 for s = 0..4 gives 8, 3, 4, 5, 6, which is 26 frames; "i" is
  // phone 2 and gives 7, 8, 3, 4, 5, which is 27 frames.
  EXPECT_THAT(Durations(a), ElementsAre(8, 3, 4, 5, 6));
  EXPECT_THAT(Durations(*run.models.models()[2]), ElementsAre(7, 8, 3, 4, 5));
  for (const MultiSpaceState& s : a.states()) {
    EXPECT_EQ(s.duration_pdf, 1);
    EXPECT_EQ(s.mcp_pdf, 1);
    EXPECT_EQ(s.lf0_pdf, 1);
    EXPECT_EQ(s.me_pdf, 1);
    EXPECT_TRUE(s.voiced);
    // 25 mel-cepstral values for each of three windows.
    EXPECT_EQ(s.mcp.size(), 25u * 3);
    // With mixed excitation on (Build's default), the excitation PDFs are filled too.
    EXPECT_FALSE(s.me.empty());
  }
  // sils_duration 200 ms: the edges take 40 frames each, spread over their
  // states in proportion, each at least one.
  for (int edge : {0, 3}) {
    const Model& sil = *run.models.models()[edge];
    EXPECT_EQ(sil.duration(), 40);
    EXPECT_FALSE(sil.state(0).voiced);
    for (uint32_t d : Durations(sil)) EXPECT_GE(d, 1u);
  }
  // The edges take 40 each, and "a" and "i" take 26 and 27 as traced above: 133 frames.
  EXPECT_EQ(run.models.total_frames(), 40 + 26 + 27 + 40);
}

TEST(ModelsFromTreesTest, VeryNegativeFactorGivesOneFramePerState) {
  auto voice = LoadFlexible();
  Outcome run;
  Build(*voice, {"sil", "a", "u", "sil"}, &run,
        [](SynthesisControlParams* p) {
          // A factor this far below zero would push every inner state under one frame; the
          // durations stop at one.
          p->dur_factor = -1000;
          // Zero turns off the stretch of the edge segments.
          p->sils_duration = 0;
        });
  ASSERT_TRUE(run.ok);
  EXPECT_THAT(Durations(*run.models.models()[1]), ElementsAre(1, 1, 1, 1, 1));
  // Edges keep their means (no factor, no stretch).
  EXPECT_THAT(Durations(*run.models.models()[0]), ElementsAre(3, 4, 5, 6, 7));
}

TEST(ModelsFromTreesTest, TotalLength) {
  auto voice = LoadFlexible();
  Outcome run;
  // 1 s: 200 frames. Means 76 and second values 60 in all give the factor
  // 124 / 60, which the inner segment takes over its second values.
  Build(*voice, {"sil", "a", "sil"}, &run,
        [](SynthesisControlParams* p) { p->total_length_secs = 1.0f; });
  ASSERT_TRUE(run.ok);
  // The factor found is stored back in the control parameters.
  EXPECT_FLOAT_EQ(run.params.dur_factor, 124.0f / 60);
  EXPECT_THAT(Durations(*run.models.models()[0]), ElementsAre(3, 4, 5, 6, 7));
  // "a" moves from 8, 3, 4, 5, 6 to 9, 4, 4, 6, 6, which is 29 frames; the edges keep 25 each.
  EXPECT_THAT(Durations(*run.models.models()[1]), ElementsAre(9, 4, 4, 6, 6));
  EXPECT_EQ(run.models.total_frames(), 25 + 29 + 25);

  Outcome short_run;
  Build(*voice, {"sil", "a", "sil"}, &short_run,
        [](SynthesisControlParams* p) { p->total_length_secs = 0.05f; });
  EXPECT_FALSE(short_run.ok);
  EXPECT_THAT(short_run.errors,
              ElementsAre(HasSubstr("Specified utterance length is too short")));
  EXPECT_THAT(short_run.models.models(), IsEmpty());
}

TEST(ModelsFromTreesTest, TotalLengthWithoutDurationVariances) {
  // The duration pool after "<MODELS>": S, K, then per PDF S means and S
  // variances; every variance becomes 0.
  BaseVoiceFile file = FlexibleVoice(VoiceOptions());
  std::string& text = file.trees_and_models;
  // Starts right after the line that holds "<MODELS>".
  size_t at = text.find('\n', text.find("<MODELS>")) + 1;
  int32_t states = 0, pdfs = 0;
  // S and K are copied out with memcpy, since they sit at an arbitrary offset in the string.
  memcpy(&states, &text[at], 4);
  memcpy(&pdfs, &text[at + 4], 4);
  at += 8;
  const float zero = 0.0f;
  for (int p = 0; p < pdfs; ++p) {
    // Skips the S means of one PDF, then zeroes its S variances.
    at += 4 * states;
    for (int s = 0; s < states; ++s, at += 4) memcpy(&text[at], &zero, 4);
  }
  auto voice = LoadFlexible(file);
  ASSERT_NE(voice, nullptr);
  Outcome run;
  Build(*voice, {"sil", "a", "sil"}, &run,
        [](SynthesisControlParams* p) { p->total_length_secs = 1.0f; });
  ASSERT_TRUE(run.ok);
  // No factor can be taken: the means stand.
  EXPECT_EQ(run.params.dur_factor, 0.0f);
  // These are the same durations as with default parameters in the earlier test.
  EXPECT_THAT(Durations(*run.models.models()[1]), ElementsAre(8, 3, 4, 5, 6));
}

// A duration factor or voice data can stretch a model without bound: one
// longer than 10 s fails before anything is sized from it.
TEST(ModelsFromTreesTest, ModelLongerThanTenSecondsFails) {
  // Every duration mean of the pool (layout as above) becomes 500 frames:
  // 2500 frames, 12.5 s, per model.
  BaseVoiceFile file = FlexibleVoice(VoiceOptions());
  std::string& text = file.trees_and_models;
  size_t at = text.find('\n', text.find("<MODELS>")) + 1;
  int32_t states = 0, pdfs = 0;
  memcpy(&states, &text[at], 4);
  memcpy(&pdfs, &text[at + 4], 4);
  at += 8;
  const float mean = 500.0f;
  for (int p = 0; p < pdfs; ++p) {
    // Writes the S means of one PDF and skips its S variances, the reverse of the variance loop
    // above.
    for (int s = 0; s < states; ++s, at += 4) memcpy(&text[at], &mean, 4);
    at += 4 * states;
  }
  auto voice = LoadFlexible(file);
  ASSERT_NE(voice, nullptr);
  Outcome run;
  // Default parameters: the means alone exceed the limit, with no total length or factor involved.
  Build(*voice, {"sil", "a", "sil"}, &run);
  EXPECT_FALSE(run.ok);
  EXPECT_THAT(run.errors, ElementsAre(HasSubstr("longer than 10 seconds")));
}

TEST(ModelsFromTreesTest, CustomModels) {
  auto voice = LoadFlexible();
  // Four custom models for a five-segment utterance; the count must equal the segment count.
  CustomModelList four(4, Hmm<MultiSpaceState>(kStates));
  Outcome wrong;
  Build(*voice, {"sil", "a", "i", "u", "sil"}, &wrong, nullptr, &four);
  EXPECT_FALSE(wrong.ok);
  EXPECT_THAT(wrong.errors, ElementsAre(HasSubstr(
                                "Invalid number of custom models, got 4, "
                                "expected 5")));

  CustomModelList three(3, Hmm<MultiSpaceState>(kStates));
  // One PDF with mean 7 and variance 1 replaces state 2's mel-cepstra.
  three[1].state(2).mcp = {{7.0f, 1.0f}};
  three[1].state(2).voiced = true;
  Outcome run;
  Build(*voice, {"sil", "a", "sil"}, &run, nullptr, &three);
  ASSERT_TRUE(run.ok);
  const MultiSpaceState& s = run.models.models()[1]->state(2);
  EXPECT_EQ(s.mcp.size(), 1u);
  EXPECT_TRUE(s.voiced);
  // Durations come from the trees all the same.
  EXPECT_EQ(s.duration, 4u);

  // Custom models with four states cannot be copied over the voice's five-state models.
  CustomModelList bad(3, Hmm<MultiSpaceState>(kStates - 1));
  Outcome failed;
  Build(*voice, {"sil", "a", "sil"}, &failed, nullptr, &bad);
  EXPECT_FALSE(failed.ok);
  // Only the last error logged is checked.
  EXPECT_THAT(failed.errors.back(), HasSubstr("Failed to copy custom models"));
}

TEST(ModelsFromTreesTest, MissingLabel) {
  auto voice = LoadFlexible();
  LinguisticUtterance utterance;
  AddSegments({"sil", "a"}, &utterance);
  // This third segment has no "hmm_label" feature.
  utterance.phoneme_stream()->AppendNew();
  ModelList models;
  SynthesisControlParams params;
  ScopedLogCapture log;
  EXPECT_FALSE(SetupModelsFromTrees(*voice, &params, utterance, &models,
                                    nullptr, nullptr, false, true));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "HTS model names not present in the utterance")));
  // The two models built before the unlabelled segment stay in the list.
  EXPECT_EQ(models.models().size(), 2u);
}

TEST(ModelsFromTreesTest, WithoutExcitationTrees) {
  VoiceOptions options;
  // With voice type 0 the voice has no excitation trees, as the error below shows.
  options.voice_type = 0;
  auto voice = LoadFlexible(options);
  ASSERT_NE(voice, nullptr);
  Outcome run;
  // Without mixed excitation, the missing trees are no error, and the states carry no excitation
  // PDFs.
  Build(*voice, {"sil", "a", "sil"}, &run, nullptr, nullptr, false);
  EXPECT_TRUE(run.ok);
  EXPECT_TRUE(run.models.models()[1]->state(0).me.empty());
  Outcome asked;
  Build(*voice, {"sil", "a", "sil"}, &asked, nullptr, nullptr, true);
  EXPECT_FALSE(asked.ok);
  EXPECT_THAT(asked.errors, ElementsAre(HasSubstr("ME trees not loaded")));
}

// Removes the trees of `stream` from state `first` on (1-based "[n]" from
// first + 2).
BaseVoiceFile WithoutTrees(const std::string& stream, int first) {
  BaseVoiceFile file = FlexibleVoice(VoiceOptions());
  std::string& text = file.trees_and_models;
  // The cut runs from state `first`'s tree up to, but not including, the stream's closing tag, so
  // the voice still loads.
  const size_t block = text.find("<" + stream + ">\n");
  const size_t from =
      text.find("{*}[" + std::to_string(first + 2) + "]", block);
  const size_t to = text.find("</" + stream + ">", block);
  text.erase(from, to - from);
  return file;
}

TEST(ModelsFromTreesTest, TreesThatDoNotFit) {
  struct Case {
    const char* stream;
    int first;
    const char* error;
  };
  // Each case cuts one stream's trees from some state on; the voice still loads, but the setup
  // then reports that stream's models and trees as mismatched.
  const Case cases[] = {
      {"lf0", 4, "Mismatching models and trees for LF0"},
      {"mcp", 3, "Mismatching models and trees for MCP"},
      {"me", 1, "Mismatching models and trees for ME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    auto voice = LoadFlexible(WithoutTrees(c.stream, c.first));
    ASSERT_NE(voice, nullptr);
    Outcome run;
    Build(*voice, {"a"}, &run);
    EXPECT_FALSE(run.ok);
    EXPECT_THAT(run.errors, ElementsAre(HasSubstr(c.error)));
  }
}

TEST(ModelsFromTreesTest, LosslessEqualsFlexible) {
  auto flexible = LoadFlexible();
  BinaryHmmVoice lossless;
  // The lossless binary voice is made from the flexible one.
  ASSERT_TRUE(lossless.ConvertFrom(*flexible));
  Outcome a, b;
  Build(*flexible, {"sil", "a", "i", "u", "sil"}, &a);
  Build(lossless, {"sil", "a", "i", "u", "sil"}, &b);
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(a.models.models().size(), b.models.models().size());
  for (size_t m = 0; m < a.models.models().size(); ++m) {
    for (uint32_t s = 0; s < kStates; ++s) {
      const MultiSpaceState& x = a.models.models()[m]->state(s);
      const MultiSpaceState& y = b.models.models()[m]->state(s);
      EXPECT_EQ(x.duration, y.duration);
      EXPECT_EQ(x.voiced, y.voiced);
      ASSERT_EQ(x.mcp.size(), y.mcp.size());
      for (size_t d = 0; d < x.mcp.size(); ++d) {
        // Exact float equality: the conversion must keep every mean bit for bit.
        EXPECT_EQ(x.mcp[d].mean, y.mcp[d].mean);
      }
      EXPECT_EQ(x.lf0[0].mean, y.lf0[0].mean);
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
