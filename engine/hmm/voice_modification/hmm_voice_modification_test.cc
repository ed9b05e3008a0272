/*
 * Exercises HmmVoiceModification against a fixture of three tokens, each over one specification
 * with a five-state, 15-frame model. The tests cover Setup's refusals and their logged errors, the
 * no-op path when no token carries "voicemod", duration rescaling with clamped factors, one-state
 * models and specifications under no token, and F0 shifts applied to a log-F0 stream and to log-F0
 * PDFs. A last group checks which value forms GetScalingFactor reads as numbers. The fixture's
 * SetUp appends models, so a test that reruns it must clear the model list between rounds.
 */
#include "engine/hmm/voice_modification/hmm_voice_modification.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Default control parameters shared by all tests; ModifyDurations passes them to
// SetCopycatDurations.
const SynthesisControlParams kParams;

// Three tokens of one phone each, so three specifications, with one
// five-state model of durations 2, 3, 5, 3, 2 (15 frames) per
// specification; model m's states hold duration PDF 10 + m.
class VoiceModificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utterance_ = MakeTestUtterance("a=x b=y c=z");
    ASSERT_NE(nullptr, utterance_);
    // Models are appended, not replaced, so rerunning SetUp without clearing the list would leave
    // six models.
    for (int m = 0; m < 3; ++m) {
      models_.models().emplace_back(new Model(5, nullptr, nullptr));
      Model* model = models_.models().back().get();
      const uint32_t durations[] = {2, 3, 5, 3, 2};
      for (uint32_t i = 0; i < 5; ++i) {
        model->state(i).duration = durations[i];
        model->state(i).duration_pdf = 10 + m;
      }
      // Equal to 2 + 3 + 5 + 3 + 2, because ModifyDurations scales duration() and not the sum of
      // the states.
      model->set_duration(15);
    }
    // Three models of five states and 15 frames each, so both totals are nonzero and Setup accepts
    // the list.
    models_.set_total_states(15);
    models_.set_total_frames(45);
  }

  // Sets token t's "voicemod" factor as the tokenizer writes it: a list
  // holding one number.
  void SetFactor(int t, const char* name, float value) {
    TreeMap* set = utterance_->token_stream()->ItemAt(t)->features().AddFeats(
        "voicemod");
    // A one-element FLOAT_LIST, which exercises NumberOf's list path.
    set->Set(name, new Val(Val::FLOAT_LIST, new std::vector<float>{value}));
  }

  std::vector<uint32_t> Durations(int m) const {
    std::vector<uint32_t> durations;
    for (const MultiSpaceState& s : models_.models()[m]->states()) {
      durations.push_back(s.duration);
    }
    return durations;
  }

  std::unique_ptr<LinguisticUtterance> utterance_;
  ModelList models_;
};

TEST_F(VoiceModificationTest, SetupRefusesModelsNotReady) {
  const char kNotReady[] =
      "Utterance HMM should be initialized before running VoiceModification.";
  const struct {
    const char* name;
    std::function<void(ModelList*)> change;
    const char* message;
  } kCases[] = {
      {"no frames", [](ModelList* l) { l->set_total_frames(0); }, kNotReady},
      {"no states", [](ModelList* l) { l->set_total_states(0); }, kNotReady},
      {"no models", [](ModelList* l) { l->models().clear(); }, kNotReady},
      {"two models", [](ModelList* l) { l->models().pop_back(); },
       "Numbers of specifications in linguistic utterance (3) and models in "
       "utterance HMM (2) are inconsistent."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the fixture for each case, since every case damages the model list in a different
    // way.
    SetUp();
    c.change(&models_);
    HmmVoiceModification modification(utterance_.get(), &kParams, &models_);
    ScopedLogCapture log;
    EXPECT_FALSE(modification.Setup());
    // Each refusal logs exactly one error, and it ends with the case's text.
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
    // Cleared because the next SetUp appends three more models.
    models_.Clear();
  }
  // A null model list is refused with the same not-ready message as an empty one.
  HmmVoiceModification missing(utterance_.get(), &kParams, nullptr);
  ScopedLogCapture log;
  EXPECT_FALSE(missing.Setup());
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(kNotReady)));
}

TEST_F(VoiceModificationTest, WithoutVoicemodNothingChanges) {
  HmmVoiceModification modification(utterance_.get(), &kParams, &models_);
  ScopedLogCapture log;
  ASSERT_TRUE(modification.Setup());
  EXPECT_FALSE(modification.enabled());
  EXPECT_TRUE(modification.ModifyDurations());
  const BitVector voicing(45, true);
  // Null workspaces and PDF vectors pass because the disabled check comes before the null checks;
  // nothing is logged.
  EXPECT_TRUE(modification.ModifyF0Stream(voicing, nullptr));
  EXPECT_TRUE(modification.ModifyF0Pdfs(voicing, nullptr));
  EXPECT_THAT(log.messages(), IsEmpty());
  // All 45 frames remain, and the durations of the middle model are unchanged.
  EXPECT_EQ(45, models_.total_frames());
  EXPECT_THAT(Durations(1), ElementsAre(2, 3, 5, 3, 2));
}

TEST_F(VoiceModificationTest, DurationFactorRescalesItsTokensModels) {
  // Only token 1's model is doubled: 15 becomes 30, and the total becomes 15 + 30 + 15 = 60.
  SetFactor(1, "dur", 2);
  HmmVoiceModification modification(utterance_.get(), &kParams, &models_);
  ASSERT_TRUE(modification.Setup());
  EXPECT_TRUE(modification.enabled());
  ASSERT_TRUE(modification.ModifyDurations());
  EXPECT_THAT(Durations(0), ElementsAre(2, 3, 5, 3, 2));
  EXPECT_THAT(Durations(1), ElementsAre(4, 6, 10, 6, 4));
  EXPECT_THAT(Durations(2), ElementsAre(2, 3, 5, 3, 2));
  EXPECT_EQ(30, models_.models()[1]->duration());
  EXPECT_EQ(60, models_.total_frames());
  // The rescaled states keep the model's duration PDF, 10 + 1.
  EXPECT_EQ(11, models_.models()[1]->state(4).duration_pdf);
}

TEST_F(VoiceModificationTest, ClampedFactorsKeepOneFramePerState) {
  // 0.01 clamps to 0.1 and 20 clamps to 10. The warnings arrive in specification order, model 0
  // before model 2.
  SetFactor(0, "dur", 0.01f);
  SetFactor(2, "dur", 20);
  HmmVoiceModification modification(utterance_.get(), &kParams, &models_);
  ASSERT_TRUE(modification.Setup());
  ScopedLogCapture log;
  ASSERT_TRUE(modification.ModifyDurations());
  EXPECT_THAT(
      log.Texts(kLogLevelWarning),
      ElementsAre(
          EndsWith("Specified dur scaling factor (0.010000) is smaller than "
                   "its min value (0.100000), reset to 0.100000."),
          EndsWith("Specified dur scaling factor (20.000000) is larger than "
                   "its max value (10.000000), reset to 10.000000.")));
  // 0.1 of 15 frames is 1.5, but no state goes below 1 frame.
  EXPECT_THAT(Durations(0), ElementsAre(1, 1, 1, 1, 1));
  // The remainder of -3.5 takes 3 of the 150 frames off the last model.
  EXPECT_EQ(147, models_.models()[2]->duration());
  EXPECT_EQ(5 + 15 + 147, models_.total_frames());
}

TEST_F(VoiceModificationTest, ModelsOfFewerStatesAndOrphanSpecifications) {
  // A one-state model takes its own state's duration PDF.
  models_.models()[1].reset(new Model(1, nullptr, nullptr));
  // A single four-frame state with duration PDF 7; factor 2 makes it 8 frames, and the total
  // becomes 15 + 8 + 15 = 38.
  models_.models()[1]->state(0).duration = 4;
  models_.models()[1]->state(0).duration_pdf = 7;
  models_.models()[1]->set_duration(4);
  SetFactor(1, "dur", 2);
  HmmVoiceModification modification(utterance_.get(), &kParams, &models_);
  ASSERT_TRUE(modification.Setup());
  ASSERT_TRUE(modification.ModifyDurations());
  EXPECT_THAT(Durations(1), ElementsAre(8));
  EXPECT_EQ(7, models_.models()[1]->state(0).duration_pdf);
  EXPECT_EQ(38, models_.total_frames());

  // Specifications that hang under no token get factor 1.
  LinguisticUtterance orphans;
  // Specifications are appended with no parents, so TokenOf finds no token for any of them.
  for (int i = 0; i < 3; ++i) orphans.specification_stream()->AppendNew();
  orphans.token_stream()->AppendNew()->features().AddFeats("voicemod")->SetFloat(
      "dur", 2);
  // Reuses the models already rescaled above; with every factor at 1, ModifyDurations only
  // recomputes the same total of 38.
  HmmVoiceModification unlinked(&orphans, &kParams, &models_);
  ASSERT_TRUE(unlinked.Setup());
  // The token's "voicemod" set still enables the modification, although no specification reaches
  // that token.
  EXPECT_TRUE(unlinked.enabled());
  ASSERT_TRUE(unlinked.ModifyDurations());
  EXPECT_THAT(Durations(1), ElementsAre(8));
  EXPECT_EQ(38, models_.total_frames());
}

TEST_F(VoiceModificationTest, F0FactorShiftsVoicedFramesOnly) {
  SetFactor(0, "f0", 2);
  // Factor 1 gives a shift of 0, so model 2's rows are never touched; row 19 proves this by
  // keeping a value below the clamp bound.
  SetFactor(2, "f0", 1);
  // Voiced: frames 0-4 and 10-14 of model 0, 15-19 of model 1, 30-34 of
  // model 2: 20 voiced rows.
  BitVector voicing(45, false);
  for (uint32_t t : {0, 10, 15, 30}) {
    for (uint32_t k = 0; k < 5; ++k) voicing.Set(t + k);
  }
  const float kLow = 3.0f;  // outside the bounds: only a modified row moves
  std::vector<float> rows;
  for (int r = 0; r < 20; ++r) {
    // Row 0 starts below the range and row 9 starts near its top, so both clamp ends are tested on
    // shifted rows.
    rows.push_back(r == 0 ? kLow : r == 9 ? 5.9f : 5.0f);
    rows.push_back(0.25f);  // a delta: never touched
  }
  rows[2 * 19] = kLow;  // a row of model 2, whose factor is 1
  MlpgWorkspace lf0;
  lf0.matrices.means = rows.data();
  // Each row holds two floats, the static log-F0 and a delta.
  lf0.matrices.means_stride = 2;
  // Twenty rows, one per voiced frame.
  lf0.frames = 20;

  HmmVoiceModification modification(utterance_.get(), &kParams, &models_);
  ASSERT_TRUE(modification.Setup());
  ScopedLogCapture log;
  ASSERT_TRUE(modification.ModifyF0Stream(voicing, &lf0));
  const float ln2 = std::log(2.0f);
  for (int r = 0; r < 20; ++r) {
    SCOPED_TRACE(r);
    // Rows 0-9 belong to model 0 (factor 2), rows 10-14 to model 1 (no factor), and rows 15-19 to
    // model 2 (factor 1).
    float expected = r < 10 ? 5.0f + ln2 : 5.0f;
    // Shifted rows are clamped at both ends.
    if (r == 0) expected = HmmVoiceModification::kMinLogF0;
    if (r == 9) expected = HmmVoiceModification::kMaxLogF0;
    if (r == 19) expected = kLow;
    EXPECT_FLOAT_EQ(expected, rows[2 * r]);
    EXPECT_FLOAT_EQ(0.25f, rows[2 * r + 1]);
  }
  EXPECT_THAT(log.messages(), IsEmpty());

  // While enabled, a null workspace fails and logs one error.
  EXPECT_FALSE(modification.ModifyF0Stream(voicing, nullptr));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("LogF0 parameter stream should be "
                                   "initialized before running F0 "
                                   "Modification.")));
}

TEST_F(VoiceModificationTest, F0FactorOnPdfs) {
  SetFactor(1, "f0", 0.5f);
  BitVector voicing(45, false);
  // Frame 14 is model 0's last frame, so PDF 0 is unchanged; frames 15 and 16 open model 1, so
  // PDFs 1 and 2 shift by log 0.5, which is -ln 2.
  for (uint32_t t = 14; t < 17; ++t) voicing.Set(t);  // 14 is model 0's
  // Each PDF holds two (mean, precision) pairs; only the first mean may change.
  std::vector<RlsPdf> pdfs(3, RlsPdf{{5.0f, 0.1f}, {0.2f, 0.1f}});
  HmmVoiceModification modification(utterance_.get(), &kParams, &models_);
  ASSERT_TRUE(modification.Setup());
  ASSERT_TRUE(modification.ModifyF0Pdfs(voicing, &pdfs));
  EXPECT_FLOAT_EQ(5.0f, pdfs[0][0].first);
  EXPECT_FLOAT_EQ(5.0f - std::log(2.0f), pdfs[1][0].first);
  EXPECT_FLOAT_EQ(5.0f - std::log(2.0f), pdfs[2][0].first);
  // The second dimension's mean and the first precision are left untouched.
  EXPECT_FLOAT_EQ(0.2f, pdfs[2][1].first);
  EXPECT_FLOAT_EQ(0.1f, pdfs[2][0].second);

  ScopedLogCapture log;
  std::vector<RlsPdf> none;
  // An empty vector and a null pointer are both refused, and each logs one error.
  EXPECT_FALSE(modification.ModifyF0Pdfs(voicing, &none));
  EXPECT_FALSE(modification.ModifyF0Pdfs(voicing, nullptr));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("LogF0 pdf vector should be initialized"),
                          HasSubstr("LogF0 pdf vector should be initialized")));
}

TEST(GetScalingFactorTest, ValueForms) {
  const struct {
    const char* name;
    std::function<void(TreeMap*)> fill;  // on the "voicemod" set
    float factor;
  } kCases[] = {
      {"float", [](TreeMap* t) { t->SetFloat("dur", 2.5f); }, 2.5f},
      {"integer", [](TreeMap* t) { t->SetInt("dur", 3); }, 3},
      {"one-number list",
       [](TreeMap* t) {
         t->Set("dur", new Val(Val::FLOAT_LIST, new std::vector<float>{1.5f}));
       },
       1.5f},
      {"one-integer list",
       [](TreeMap* t) {
         t->Set("dur", new Val(Val::INT_LIST, new std::vector<int32_t>{4}));
       },
       4},
      {"parsed list", [](TreeMap* t) { t->Set("dur", Val::Parse("{ 2 }")); },
       2},
      {"two numbers",
       [](TreeMap* t) {
         // A list with two numbers is not read as a number, so the factor falls back to 1.
         t->Set("dur", new Val(Val::FLOAT_LIST, new std::vector<float>{2, 3}));
       },
       1},
      {"text", [](TreeMap* t) { t->SetString("dur", "2"); }, 1},
      {"NaN", [](TreeMap* t) { t->SetFloat("dur", NAN); }, 1},
      {"other name", [](TreeMap* t) { t->SetFloat("f0", 2); }, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TreeMap features;
    c.fill(features.AddFeats("voicemod"));
    EXPECT_FLOAT_EQ(c.factor,
                    HmmVoiceModification::GetScalingFactor(features, "dur"));
  }
  // Features without any "voicemod" give 1.
  TreeMap plain;
  EXPECT_FLOAT_EQ(1, HmmVoiceModification::GetScalingFactor(plain, "dur"));
  // A "voicemod" that is a plain number rather than a feature set also gives 1.
  plain.SetFloat("voicemod", 2);
  EXPECT_FLOAT_EQ(1, HmmVoiceModification::GetScalingFactor(plain, "dur"));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
