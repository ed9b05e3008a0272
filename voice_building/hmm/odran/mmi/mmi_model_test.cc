/*
 * Tests releasing, writing and cloning a Model, inverting variances, and counting mixtures per
 * stream. The states are built on the heap and freed by the model itself. NewState makes one state
 * with one stream and one mixture, and NewTransition makes a left-to-right chain in log form.
 * Written output is compared as RecordingWriter text, and error messages are checked with
 * ScopedLogCapture.
 */
#include "voice_building/hmm/odran/mmi/mmi_model.h"

#include <cmath>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A standalone state: one stream of one mixture, all owned by the caller's
// model through DeleteStates.
State* NewState(const std::string& name = "") {
  // The mean and variance are plain allocations in no registry, so only DeleteStates frees them.
  Mixture* mixture = new Mixture;
  mixture->mean = new Mean;
  mixture->mean->values = {1};
  mixture->variance = new Variance;
  mixture->variance->values = {2};
  Stream* stream = new Stream;
  stream->mixtures = {mixture};
  stream->weights = {1};
  State* state = new State;
  state->name = name;
  state->streams = {stream};
  state->weights = {1};
  return state;
}

Transition* NewTransition(int n) {
  Transition* t = new Transition;
  t->num_states = n;
  t->values.Resize(n, n);
  // Each slot i moves to i+1 with weight 1, so the last row stays all zero; for n = 2 the written
  // rows are 0 1 and 0 0.
  for (int i = 0; i + 1 < n; ++i) t->values(i, i + 1) = 1;
  t->ConvertToLog();
  return t;
}

// Covers an empty vector, a two-slot model whose loop never runs but whose transition is still
// freed, and a full model reused after release.
TEST(ModelTest, DeleteStatesReleasesEverything) {
  // Run under ASan: nothing leaks and nothing is freed twice.
  Model empty;
  empty.DeleteStates();
  EXPECT_THAT(empty.states, IsEmpty());

  Model two;
  two.states.assign(2, nullptr);
  two.transition = NewTransition(2);
  two.DeleteStates();
  EXPECT_EQ(two.transition, nullptr);
  EXPECT_EQ(two.states.size(), 2u);

  OwnedModel full(new Model);
  full->name = "m";
  full->states = {nullptr, NewState(), NewState(), nullptr};
  full->transition = NewTransition(4);
  full->DeleteStates();
  EXPECT_EQ(full->states[1], nullptr);
  EXPECT_EQ(full->name, "m");
  // Refilling the released model shows that DeleteStates keeps the name and vector size; the
  // OwnedModel deleter then frees these new parts.
  full->states = {nullptr, NewState(), nullptr};
  full->transition = NewTransition(3);
  // The handle releases the second set of parts.
}

// Five slots give NUMSTATES 5 and STATE blocks 2 to 4; the named states and transition write only
// their macro references.
TEST(ModelTest, WriteSequence) {
  OwnedModel model(new Model);
  model->name = "a";
  model->states = {nullptr, NewState("s2"), NewState("s3"), NewState("s4"),
                   nullptr};
  model->transition = NewTransition(5);
  model->transition->name = "t";
  GlobalOptions options;
  RecordingWriter writer;
  ASSERT_TRUE(model->Write(&writer, options));
  EXPECT_EQ(writer.Text(),
            "~h \"a\"\n<BEGINHMM>\n<NUMSTATES> short 5\n"
            "<STATE> short 2\n~s \"s2\"\n<STATE> short 3\n~s \"s3\"\n"
            "<STATE> short 4\n~s \"s4\"\n~t \"t\"\n<ENDHMM>\n");

  // An ignored model returns true without making a single writer call.
  model->ignore = true;
  RecordingWriter ignored;
  ASSERT_TRUE(model->Write(&ignored, options));
  EXPECT_THAT(ignored.calls(), IsEmpty());
  model->ignore = false;

  // Two slots mean no STATE block at all, only the header, the transition and ENDHMM.
  Model two;
  two.states.assign(2, nullptr);
  Transition* t = NewTransition(2);
  two.transition = t;
  RecordingWriter short_model;
  ASSERT_TRUE(two.Write(&short_model, options));
  EXPECT_EQ(short_model.Text(),
            "~h \"\"\n<BEGINHMM>\n<NUMSTATES> short 2\n<TRANSP> short 2\n"
            "float 0 float 1\nfloat 0 float 0\n<ENDHMM>\n");

  // Without a transition, the header is already written when Write returns false.
  two.transition = nullptr;
  RecordingWriter missing;
  ScopedLogCapture log;
  EXPECT_FALSE(two.Write(&missing, options));
  EXPECT_THAT(missing.Text(), HasSubstr("<NUMSTATES> short 2\n"));
  // Setting the only nonzero entry to log zero empties row 0, so the transition write fails and
  // logs two messages, and Model::Write then logs its own.
  t->values(0, 1) = kLZero;  // a zero row cannot be written
  two.transition = t;
  RecordingWriter broken;
  EXPECT_FALSE(two.Write(&broken, options));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No transition matrix found for model \"\""),
                          HasSubstr("Zero row found"),
                          HasSubstr("Transition matrix normalization failed"),
                          HasSubstr("Failed saving model ''")));
  // two holds no states, so this only frees t.
  two.DeleteStates();
}

TEST(ModelTest, CloneIntoByName) {
  OwnedModel model(new Model);
  model->name = "m";
  model->states = {nullptr, NewState("s"), nullptr};
  model->transition = NewTransition(3);
  ModelSet target;
  Model* copy = model->CloneInto(&target, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(target.models.Find("m"), copy);
  EXPECT_EQ(copy->states[1], target.states.Find("s"));
  EXPECT_EQ(target.transitions.size(), 1u);
  // A second registered clone returns the first copy because the name m is already known.
  EXPECT_EQ(model->CloneInto(&target, true), copy);

  // An unregistered clone is not counted among the models and reuses the named state s already in
  // the target, so a plain delete frees none of its parts.
  Model* loose = model->CloneInto(&target, false);
  EXPECT_EQ(target.models.size(), 1u);
  EXPECT_EQ(loose->states[1], copy->states[1]);
  delete loose;  // its parts belong to the target's registries

  model->transition->name = "";
  Model bare;
  bare.name = "bare";
  bare.states.assign(3, nullptr);
  // A model with no transition clones with a null one.
  Model* without = bare.CloneInto(&target, true);
  EXPECT_EQ(without->transition, nullptr);
}

// Per the clamping rule, 0 and -2 both give 1e30, 1e31 gives 1e-30, and 4 gives 0.25.
TEST(ModelTest, InvertVariances) {
  ModelSet set;
  Variance* v = new Variance;
  v->values = {0, 1e31, 4, -2};
  set.variances.Add(v, false);
  InvertVariances(&set.variances);
  EXPECT_THAT(v->values, ElementsAre(DoubleEq(1e30), DoubleEq(1e-30), 0.25,
                                     DoubleEq(1e30)));
}

// An empty model reports 0. Pushing the same mixture a second time makes state 2's stream count 2,
// and an index past the streams counts nothing. The extra pointer is popped before release so the
// mixture is freed only once.
TEST(ModelTest, MaxMixturesInStream) {
  OwnedModel model(new Model);
  EXPECT_EQ(MaxMixturesInStream(*model, 0), 0u);
  model->states = {nullptr, NewState(), NewState(), nullptr};
  model->states[2]->streams[0]->mixtures.push_back(
      model->states[2]->streams[0]->mixtures[0]);
  EXPECT_EQ(MaxMixturesInStream(*model, 0), 2u);
  EXPECT_EQ(MaxMixturesInStream(*model, 1), 0u);
  model->states[2]->streams[0]->mixtures.pop_back();
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
