/*
 * Checks how Model sets state durations, copies states and applies adaptation transforms, and how
 * ModelList clears itself. The duration tests follow one path: SetCopycatDurations first rescales
 * the state durations to a target frame count and then, depending on the model's kind, may
 * overwrite them from copycat timings in a TreeMap. The remainder passed in by pointer carries
 * rounding debt from one model to the next. Failures are checked through the error log and through
 * the rescaled durations that are kept. The transform tests build a small diagonal CMLLR transform
 * and trace means and variances through it.
 */
#include "engine/hmm/core/model.h"

#include <cmath>
#include <functional>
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
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// 16000 Hz and 80-sample frames: 5 ms a frame.
const SynthesisControlParams kParams;

// Builds a model with no transforms or mapping, one state per entry of `durations`.
Model MakeModel(const std::vector<uint32_t>& durations, int kind = 0) {
  Model model(durations.size(), nullptr, nullptr);
  for (uint32_t i = 0; i < durations.size(); ++i) {
    model.state(i).duration = durations[i];
  }
  model.set_kind(kind);
  return model;
}

// Reads the state durations back in order so that tests can match them as a list.
std::vector<uint32_t> ModelDurations(const Model& model) {
  std::vector<uint32_t> durations;
  for (const MultiSpaceState& s : model.states()) durations.push_back(s.duration);
  return durations;
}

// Stores `values` under `name` as a FLOAT_LIST value, which is the form that state-level copycat
// reads its timings from.
void SetList(TreeMap* tree, const std::string& name,
             const std::vector<float>& values) {
  tree->Set(name, new Val(Val::FLOAT_LIST, new std::vector<float>(values)));
}

TEST(ModelTest, Construction) {
  const SpeakerTransformsProto transforms;
  const RegressionClassMapping mapping;
  // A fresh model keeps the pointers it was given and starts with empty streams, unvoiced states
  // and zero durations.
  Model model(5, &transforms, &mapping);
  EXPECT_EQ(5u, model.num_states());
  EXPECT_EQ(0, model.duration());
  EXPECT_EQ(0, model.kind());
  EXPECT_EQ("", model.name());
  EXPECT_EQ(&transforms, model.transforms());
  EXPECT_EQ(&mapping, model.mapping());
  for (const MultiSpaceState& s : model.states()) {
    EXPECT_TRUE(s.lf0.empty() && s.mcp.empty() && s.me.empty());
    EXPECT_FALSE(s.voiced);
    EXPECT_EQ(0u, s.duration);
  }
  model.set_name("x^a-b+c=d");
  EXPECT_EQ("x^a-b+c=d", model.name());
}

TEST(ModelTest, RescaleCarriesTheRemainder) {
  Model model = MakeModel({2, 3, 5, 3, 2});
  float remainder = 0;
  // The durations sum to 15, so a target of 30 doubles each of them exactly, the sum lands on 30
  // and no remainder is left. The last argument, 7, is written into every state's duration_pdf.
  ASSERT_TRUE(model.SetCopycatDurations(kParams, 30.0f, 7, nullptr,
                                        &remainder));
  EXPECT_THAT(ModelDurations(model), ElementsAre(4, 6, 10, 6, 4));
  EXPECT_EQ(30, model.duration());
  EXPECT_FLOAT_EQ(0, remainder);
  for (const MultiSpaceState& s : model.states()) EXPECT_EQ(7, s.duration_pdf);

  Model shrunk = MakeModel({2, 3, 5, 3, 2});
  // A target of 1 frame cannot be met, because each of the five states keeps at least one frame.
  // The sum becomes 5 and the remainder records the shortfall as 1 - 5 = -4.
  ASSERT_TRUE(shrunk.SetCopycatDurations(kParams, 1u, 0, nullptr, &remainder));
  EXPECT_THAT(ModelDurations(shrunk), ElementsAre(1, 1, 1, 1, 1));
  EXPECT_EQ(5, shrunk.duration());
  EXPECT_NEAR(-4, remainder, 1e-5);
  // The debt shortens the next model that shares the remainder.
  Model next = MakeModel({2, 3, 5, 3, 2});
  // The carried -4 lowers the next target from 30 to 26 frames.
  ASSERT_TRUE(next.SetCopycatDurations(kParams, 30u, 0, nullptr, &remainder));
  EXPECT_EQ(26, next.duration());
}

TEST(ModelTest, SegmentCopycat) {
  const struct {
    int kind;
    float seconds;
    std::vector<uint32_t> durations;
  } kCases[] = {
      {Model::kDuration, 0, {1, 1, 1, 1, 1}},
      // 0.3 s is 60 frames over the rescaled 15.
      {Model::kF0AndDuration, 0.3f, {8, 12, 20, 12, 8}},
      // Without the duration bit only the rescale happens.
      {Model::kNone, 0.3f, {2, 3, 5, 3, 2}},
      {Model::kF0, 0.3f, {2, 3, 5, 3, 2}},
  };
  // At 5 ms a frame, 0.3 s is 60 frames. The rescale to 15 leaves {2,3,5,3,2} as it is, and
  // scaling by 60/15 = 4 gives {8,12,20,12,8}. A copycat length of 0 still leaves each state with
  // one frame.
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.seconds);
    Model model = MakeModel({2, 3, 5, 3, 2}, c.kind);
    TreeMap copycat;
    copycat.SetFloat("val_duration", c.seconds);
    float remainder = 0;
    ASSERT_TRUE(model.SetCopycatDurations(kParams, 15u, 0, &copycat,
                                          &remainder));
    EXPECT_THAT(ModelDurations(model), ElementsAreArray(c.durations));
    uint32_t sum = 0;
    for (uint32_t d : c.durations) sum += d;
    EXPECT_EQ(static_cast<int32_t>(sum), model.duration());
  }
  // An integer 1 s is 200 frames. The two states, first rescaled to {1,1}, split those frames as
  // 100 each.
  Model model = MakeModel({1, 1}, Model::kDuration);
  TreeMap copycat;
  copycat.SetInt("val_duration", 1);  // an integer is read as seconds too
  float remainder = 0;
  ASSERT_TRUE(model.SetCopycatDurations(kParams, 2u, 0, &copycat, &remainder));
  EXPECT_THAT(ModelDurations(model), ElementsAre(100, 100));
  EXPECT_EQ(200, model.duration());
}

TEST(ModelTest, StateCopycat) {
  Model model = MakeModel({2, 3, 5, 3, 2}, Model::kDuration);
  TreeMap copycat;
  // At 5 ms a frame the spans come to 2, 2, 0, 6 and 2 frames, so the sum is 12. Unlike the
  // rescale, state-level timings may leave a state with zero frames.
  SetList(&copycat, "state_starts", {0, 0.01f, 0.02f, 0.02f, 0.05f});
  SetList(&copycat, "state_ends", {0.01f, 0.02f, 0.02f, 0.05f, 0.06f});
  float remainder = 0;
  ScopedLogCapture log;
  ASSERT_TRUE(model.SetCopycatDurations(kParams, 15u, 0, &copycat,
                                        &remainder));
  // Equal start and end give no frames: no minimum here.
  EXPECT_THAT(ModelDurations(model), ElementsAre(2, 2, 0, 6, 2));
  EXPECT_EQ(12, model.duration());
  EXPECT_THAT(log.messages(), IsEmpty());
}

// Each malformed copycat input makes SetCopycatDurations return false and log exactly one error.
// The durations stay at the rescale to 30, which is {4,6,10,6,4}.
TEST(ModelTest, CopycatFailuresKeepTheRescale) {
  const struct {
    const char* name;
    std::function<void(TreeMap*)> fill;
    const char* message;
  } kCases[] = {
      {"four states",
       [](TreeMap* t) {
         SetList(t, "state_starts", {0, 0.01f, 0.02f, 0.03f});
         SetList(t, "state_ends", {0.01f, 0.02f, 0.03f, 0.04f});
       },
       "mismatched number of states for state-level copycat"},
      {"not a list",
       [](TreeMap* t) {
         // A single float where a list is expected is reported as a state-count mismatch.
         t->SetFloat("state_starts", 0);
         SetList(t, "state_ends", {0, 0, 0, 0, 0});
       },
       "mismatched number of states for state-level copycat"},
      {"end before start",
       [](TreeMap* t) {
         SetList(t, "state_starts", {0, 0.01f, 0.05f, 0.05f, 0.06f});
         SetList(t, "state_ends", {0.01f, 0.05f, 0.04f, 0.06f, 0.07f});
       },
       "Negative copycat duration"},
      {"no ends",
       [](TreeMap* t) { SetList(t, "state_starts", {0, 0, 0, 0, 0}); },
       "Feature 'state_ends' not defined!"},
      {"huge time",
       [](TreeMap* t) {
         // 1e30 s is too many frames to store and is rejected as invalid.
         SetList(t, "state_starts", {0, 0, 0, 0, 0});
         SetList(t, "state_ends", {1e30f, 0, 0, 0, 0});
       },
       "Invalid copycat duration"},
      {"negative seconds",
       [](TreeMap* t) { t->SetFloat("val_duration", -0.1f); },
       "Negative copycat duration"},
      {"no seconds", [](TreeMap*) {}, "Feature 'val_duration' not defined!"},
      {"text seconds", [](TreeMap* t) { t->SetString("val_duration", "1"); },
       "Feature 'val_duration' is not a number"},
      {"NaN seconds", [](TreeMap* t) { t->SetFloat("val_duration", NAN); },
       "Invalid copycat duration"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Model model = MakeModel({2, 3, 5, 3, 2}, Model::kDuration);
    TreeMap copycat;
    c.fill(&copycat);
    float remainder = 0;
    ScopedLogCapture log;
    EXPECT_FALSE(model.SetCopycatDurations(kParams, 30u, 0, &copycat,
                                           &remainder));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
    EXPECT_THAT(ModelDurations(model), ElementsAre(4, 6, 10, 6, 4));
  }
}

TEST(ModelTest, CopyCustomStates) {
  Model model = MakeModel({2, 3, 5, 3, 2});
  Hmm<MultiSpaceState> four(4);
  four.state(0).voiced = true;
  ScopedLogCapture log;
  // A four-state source is refused for a five-state model, with a logged error, and the model's
  // first state stays unvoiced.
  EXPECT_FALSE(model.CopyCustomStates(four));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Invalid number of states, got 4, "
                                   "expected 5")));
  EXPECT_FALSE(model.state(0).voiced);

  Hmm<MultiSpaceState> custom(5);
  for (uint32_t i = 0; i < 5; ++i) {
    MultiSpaceState& s = custom.state(i);
    s.lf0 = {{5.0f + i, 0.1f}};
    s.voiced = i % 2 == 0;
    s.voiced_weight = 0.5f;
    s.mcp = {{1, 2}, {3, 4}};
    s.me = {{0.5f, 0.25f}};
    s.duration = 99;
    s.mcp_pdf = 42;
  }
  // `copy` is taken before state 0 of `custom` is cleared. If the copy shared storage with
  // `custom`, the two-element mcp assertion below would fail for state 0.
  Hmm<MultiSpaceState> copy = custom;  // copies are deep
  custom.state(0).mcp.clear();
  // The stream statistics and the voicing fields are copied over. The model keeps its own
  // durations and an mcp_pdf of 0, not the 99 and 42 of the source.
  ASSERT_TRUE(model.CopyCustomStates(copy));
  for (uint32_t i = 0; i < 5; ++i) {
    const MultiSpaceState& s = model.state(i);
    EXPECT_FLOAT_EQ(5.0f + i, s.lf0[0].mean);
    EXPECT_EQ(i % 2 == 0, s.voiced);
    EXPECT_FLOAT_EQ(0.5f, s.voiced_weight);
    ASSERT_EQ(2u, s.mcp.size());
    EXPECT_FLOAT_EQ(4, s.mcp[1].variance);
    EXPECT_FLOAT_EQ(0.25f, s.me[0].variance);
    EXPECT_EQ(0, s.mcp_pdf);
  }
  EXPECT_THAT(ModelDurations(model), ElementsAre(2, 3, 5, 3, 2));
}

TEST(ModelTest, ApplyTransform) {
  SpeakerTransformsProto transforms;
  // One transform with the diagonal block [[2,0],[0,3]] and bias (1,0), which will be addressed as
  // transform id 1.
  LinearTransformProto* xform = transforms.add_transforms();
  auto* block = xform->add_blocks();
  for (float v : {2.0f, 0.0f, 0.0f, 3.0f}) block->add_vals(v);
  xform->add_bias(1);
  xform->add_bias(0);
  const Gaussian original = {{2, 1}, {1, 2}};

  Model model(1, &transforms, nullptr);
  Gaussian pdf = original;
  ASSERT_TRUE(model.ApplyTransform(kParams, 1, &pdf));
  // The mean becomes A(mean - b): the first dimension gives 2 * (2 - 1) = 2 and the second 3 * (1
  // - 0) = 3. Each variance is scaled by the square of its diagonal entry: 4 * 1 = 4 and 9 * 2 =
  // 18.
  EXPECT_FLOAT_EQ(2, pdf[0].mean);  // 2 * (2 - 1)
  EXPECT_FLOAT_EQ(3, pdf[1].mean);
  EXPECT_FLOAT_EQ(4, pdf[0].variance);
  EXPECT_FLOAT_EQ(18, pdf[1].variance);

  SynthesisControlParams accurate;
  accurate.cmllr_accurate_cov_diag = true;
  pdf = original;
  ASSERT_TRUE(model.ApplyTransform(accurate, 1, &pdf));
  // A diagonal result: the reciprocal of its inverse's diagonal is itself.
  EXPECT_FLOAT_EQ(4, pdf[0].variance);
  EXPECT_FLOAT_EQ(18, pdf[1].variance);

  // Id 0 touches nothing, even without transforms.
  Model bare(1, nullptr, nullptr);
  pdf = original;
  ScopedLogCapture log;
  EXPECT_TRUE(bare.ApplyTransform(kParams, 0, &pdf));
  EXPECT_FLOAT_EQ(2, pdf[0].mean);
  EXPECT_THAT(log.messages(), IsEmpty());

  // A failed lookup (-1), an id past the list, a transform that does not
  // fit: refused, PDF unchanged.
  for (int id : {-1, 2}) {
    log.Clear();
    EXPECT_FALSE(model.ApplyTransform(kParams, id, &pdf));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Failed to apply adaptation transform!")));
  }
  // Id 1 on a model with no transforms is refused.
  EXPECT_FALSE(bare.ApplyTransform(kParams, 1, &pdf));
  Gaussian one = {{2, 1}};
  log.Clear();
  // A two-dimensional transform does not fit a one-dimensional Gaussian, and the Gaussian is left
  // unchanged.
  EXPECT_FALSE(model.ApplyTransform(kParams, 1, &one));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              EndsWith("Failed to apply adaptation transform!"));
  EXPECT_FLOAT_EQ(2, one[0].mean);
  EXPECT_FLOAT_EQ(1, one[0].variance);
  EXPECT_FLOAT_EQ(2, pdf[0].mean);
  EXPECT_FLOAT_EQ(1, pdf[0].variance);
}

TEST(ModelListTest, ClearSkipsNullEntries) {
  ModelList list;
  EXPECT_THAT(list.models(), IsEmpty());
  EXPECT_EQ(0, list.total_states());
  list.models().emplace_back(new Model(5, nullptr, nullptr));
  list.models().emplace_back(nullptr);
  list.models().emplace_back(new Model(3, nullptr, nullptr));
  // The counters are set by hand, so the test can show that Clear resets them along with the
  // models.
  list.set_total_states(8);
  list.set_total_frames(40);
  // The list holds a null entry between two models, and Clear must get past it.
  list.Clear();
  EXPECT_THAT(list.models(), IsEmpty());
  EXPECT_EQ(0, list.total_states());
  EXPECT_EQ(0, list.total_frames());
  // After Clear the list accepts new models again.
  list.models().emplace_back(new Model(1, nullptr, nullptr));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
