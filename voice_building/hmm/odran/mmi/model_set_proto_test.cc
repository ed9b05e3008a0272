/*
 * Tests the conversions against kModel, a three-state text fixture that mixes unnamed parts with
 * the named transition "t", state "shared", mixture "mx" and mean "mu". The standalone tests cover
 * a round trip and each refusal rule with its logged error. The set tests cover sharing by name,
 * replacing a same-named model, and refusals that must leave the set unchanged. The last check
 * uses SetSnapshot and ExpectSameSet, comparing model pointers, registry sizes, the log-domain
 * flag, options and statistics before and after. Options and statistics also get their own table
 * and round-trip tests.
 */
#include "voice_building/hmm/odran/mmi/model_set_proto.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "google/protobuf/text_format.h"
#include "google/protobuf/util/message_differencer.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi_proto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

template <typename Message>
Message Parse(const std::string& text) {
  // If the text does not parse, the test fails but the partly parsed message is still returned.
  Message message;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message))
      << text;
  return message;
}

// Three states of one stream of one mixture; the middle state is "shared".
const char kModel[] = R"(
  macro_id: 7 name: "m"
  tm { name: "t" num_states: 5
       a: [0, 1, 0, 0, 0,  0, 0.5, 0.5, 0, 0,  0, 0, 0.5, 0.5, 0,
           0, 0, 0, 0.5, 0.5,  0, 0, 0, 0, 0] }
  states { id: 2 streams { weight: 0.5 offset: 1 mixtures {
      weight: 1 gconst: 1.5 mean { vals: [1, 2] } covar { vals: [3, 4] } } } }
  states { name: "shared" macro_id: 9 id: 3 streams { id: 1 mixtures {
      name: "mx" mean { name: "mu" vals: [5] } covar { vals: [6] } } } }
  states { id: 4 streams { mixtures { mean { vals: [] } covar { } } } }
)";

TEST(ModelProtoTest, StandaloneModelRoundTrip) {
  const ModelProto in = Parse<ModelProto>(kModel);
  mmi::OwnedModel model(new mmi::Model);
  ASSERT_TRUE(ConvertProtoToModel(in, model.get()));
  // The size is the three states plus the two null slots.
  ASSERT_EQ(model->states.size(), 5u);
  EXPECT_EQ(model->states[0], nullptr);
  EXPECT_EQ(model->states[4], nullptr);
  EXPECT_EQ(model->name, "m");
  EXPECT_EQ(model->macro_id, 7);
  const mmi::State* shared = model->states[2];
  EXPECT_EQ(shared->name, "shared");
  EXPECT_EQ(shared->macro_id, 9);
  EXPECT_EQ(shared->id, 3);
  // states[1] is the fixture's first state (id 2), whose one stream has offset 1 and weight 0.5.
  const mmi::Stream* stream = model->states[1]->streams[0];
  EXPECT_EQ(stream->offset, 1);
  EXPECT_THAT(model->states[1]->weights, ElementsAre(0.5));
  EXPECT_THAT(stream->mixtures[0]->mean->values, ElementsAre(1, 2));
  EXPECT_EQ(stream->mixtures[0]->gconst, 1.5);
  // This is a[5*1 + 2] = a[7], which the fixture sets to 0.5.
  EXPECT_EQ(model->transition->values(1, 2), 0.5);
  EXPECT_EQ(model->transition->num_states, 5);

  mmi::ModelSet set;
  ModelProto out;
  ASSERT_TRUE(ConvertModelToProto(set, *model, &out));
  // Equivalent treats an unset field as equal to its default. That lets fields the converter
  // always writes, such as ignore and tm_log_domain, match the fields the input leaves unset.
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equivalent(in, out))
      << out.DebugString();
  // ConvertModelToProto sets macro_id on every part, even when the value is the default.
  EXPECT_TRUE(out.states(0).streams(0).has_macro_id());  // defaults written
}

TEST(ModelProtoTest, RefusedMessages) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"short a", "tm { num_states: 3 a: [0, 1] } states {}",
       "2 transition values for 3 states"},
      {"wrong state count", "tm { num_states: 4 a: [0,0,0,0,0,0,0,0,0,0,0,0,0,"
                            "0,0,0] } states {}",
       "4 transition states for 1 states"},
      {"mean without covar",
       "states { streams { mixtures { mean { vals: [1] } } } }",
       "mixture of mean length 1 and covariance length 0"},
      {"huge num_states", "tm { num_states: 70000 }",
       "0 transition values for 70000 states"},
  };
  // Each message fails a different check: 2 values against 3*3; 4 transition states for 1 state,
  // which needs 3; a mean of one value against a missing, empty covar; and 70000 states, above
  // 65535, reported with its 0 values.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mmi::Model model;
    ScopedLogCapture log;
    EXPECT_FALSE(ConvertProtoToModel(Parse<ModelProto>(c.text), &model));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    // A refusal must leave the model untouched.
    EXPECT_THAT(model.states, IsEmpty());
    EXPECT_EQ(model.transition, nullptr);
  }
  // No transition at all is an empty one.
  mmi::OwnedModel model(new mmi::Model);
  ASSERT_TRUE(ConvertProtoToModel(Parse<ModelProto>("states {}"), model.get()));
  EXPECT_EQ(model->transition->num_states, 0);
}

TEST(ModelProtoTest, ModelWithoutTransition) {
  mmi::ModelSet set;
  mmi::Model model;
  ModelProto out;
  ScopedLogCapture log;
  // A default Model has a null transition, so the conversion refuses it.
  EXPECT_FALSE(ConvertModelToProto(set, model, &out));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("has no transition matrix")));
}

TEST(ModelSetProtoTest, MergesNamedParts) {
  MasterModelInfoProto in;
  *in.add_models() = Parse<ModelProto>(kModel);
  // The second model repeats every named part, so each name resolves to the part the first model
  // made.
  ModelProto second = Parse<ModelProto>(kModel);
  second.set_name("other");
  second.set_tm_log_domain(true);
  // Not read: "shared" and "t" are taken from the first model.
  second.mutable_states(1)->mutable_streams(0)->mutable_mixtures(0)->set_name(
      "different");
  // This stream belongs to the taken "shared" state, so the new weight is never read.
  second.mutable_states(1)->mutable_streams(0)->set_weight(0.25);
  *in.add_models() = second;
  mmi::ModelSet set;
  ASSERT_TRUE(ConvertMasterModelInfoToModelSet(in, &set));
  ASSERT_EQ(set.models.size(), 2u);
  const mmi::Model* a = set.models.Find("m");
  const mmi::Model* b = set.models.Find("other");
  // State "shared" and transition "t" are one object in both models, while the unnamed first state
  // is made separately for each model.
  EXPECT_EQ(a->states[2], b->states[2]);
  EXPECT_EQ(a->transition, b->transition);
  EXPECT_NE(a->states[1], b->states[1]);
  // The renamed mixture sits inside the taken "shared" state, so its message is never read.
  EXPECT_EQ(set.mixtures.Find("different"), nullptr);
  EXPECT_EQ(set.means.Find("mu")->values.size(), 1u);
  EXPECT_EQ(a->states[2]->macro_id, 9);
  EXPECT_EQ(a->macro_id, 7);
  EXPECT_FALSE(set.transitions.in_log_domain);  // made by the first model

  // A same-named model replaces the earlier one.
  MasterModelInfoProto again;
  ModelProto third = Parse<ModelProto>(kModel);
  // The model keeps the name "m", so it replaces the first model and the count stays 2.
  third.set_macro_id(11);
  *again.add_models() = third;
  ASSERT_TRUE(ConvertMasterModelInfoToModelSet(again, &set));
  EXPECT_EQ(set.models.size(), 2u);
  EXPECT_EQ(set.models.Find("m")->macro_id, 11);

  MasterModelInfoProto out;
  ASSERT_TRUE(ConvertModelSetToMasterModelInfo(set, &out));
  EXPECT_EQ(out.models_size(), 2);
  // The set's slot 2 is written as the model's second StateProto.
  EXPECT_EQ(out.models(0).states(1).name(), "shared");
}

TEST(ModelSetProtoTest, RefusedModelChangesNothing) {
  MasterModelInfoProto in;
  *in.add_models() = Parse<ModelProto>(kModel);
  // Its shared state is taken, so its bad mixture is never read ...
  ModelProto reuses = Parse<ModelProto>(kModel);
  reuses.set_name("reuses");
  // This gives mean [5] against covar [6, 1], which would be refused if the mixture were read.
  reuses.mutable_states(1)->mutable_streams(0)->mutable_mixtures(0)
      ->mutable_covar()->add_vals(1);
  *in.add_models() = reuses;
  // ... while here the same fault is refused.
  ModelProto bad = Parse<ModelProto>(kModel);
  bad.set_name("bad");
  // The first state's mixture gets mean [1, 2] against covar [3, 4, 1].
  bad.mutable_states(0)->mutable_streams(0)->mutable_mixtures(0)
      ->mutable_covar()->add_vals(1);
  *in.add_models() = bad;
  in.mutable_global_options()->set_total_vector_size(40);
  in.mutable_stats()->set_total_num_models(3);
  mmi::ModelSet set;
  ScopedLogCapture log;
  EXPECT_FALSE(ConvertMasterModelInfoToModelSet(in, &set));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "model \"bad\": mixture of mean length 2 and covariance "
                  "length 3")));
  // Models "m" and "reuses" stay registered; the conversion stops at "bad".
  EXPECT_EQ(set.models.size(), 2u);
  EXPECT_EQ(set.models.Find("bad"), nullptr);
  // m: two inline mixtures and "mx"; reuses: its two inline ones.
  EXPECT_EQ(set.mixtures.size(), 5u);
  // Options and statistics are converted last, so the refusal leaves them at their defaults.
  EXPECT_EQ(set.options.vector_size, 0);
  EXPECT_EQ(set.stats.total_num_models, 0u);
}

// What a refused conversion must leave as it was.
struct SetSnapshot {
  // The options and statistics are stored as messages so that one Equals call compares every
  // field.
  explicit SetSnapshot(const mmi::ModelSet& set)
      : models(set.models.items()),
        sizes{set.transitions.size(), set.states.size(), set.streams.size(),
              set.mixtures.size(), set.means.size(), set.variances.size()},
        in_log_domain(set.transitions.in_log_domain) {
    ConvertOptionsToProto(set.options, &options);
    ConvertStatsToProto(set.stats, &stats);
  }

  std::vector<mmi::Model*> models;
  std::vector<size_t> sizes;
  bool in_log_domain;
  GlobalOptionsProto options;
  GlobalStatsProto stats;
};

void ExpectSameSet(const SetSnapshot& before, const mmi::ModelSet& set) {
  const SetSnapshot after(set);
  // Equal model pointers show that no model was added or replaced, including one whose name would
  // replace "m".
  EXPECT_EQ(after.models, before.models);
  EXPECT_EQ(after.sizes, before.sizes);
  EXPECT_EQ(after.in_log_domain, before.in_log_domain);
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(
      after.options, before.options))
      << after.options.DebugString();
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(
      after.stats, before.stats))
      << after.stats.DebugString();
}

TEST(ModelSetProtoTest, RefusedModelAfterAcceptedOneKeepsTheSet) {
  MasterModelInfoProto first;
  *first.add_models() = Parse<ModelProto>(kModel);
  first.mutable_global_options()->set_total_vector_size(40);
  first.mutable_global_options()->add_streaminfo()->set_width(3);
  first.mutable_stats()->set_total_num_models(1);
  first.mutable_stats()->add_max_mixes_per_stream(2);
  mmi::ModelSet set;
  ASSERT_TRUE(ConvertMasterModelInfoToModelSet(first, &set));
  ASSERT_EQ(set.options.vector_size, 40);
  // The snapshot is taken after the first conversion, and every refused case is compared with it.
  const SetSnapshot before(set);

  // Faults found deep in the walk, after new named parts were made, in a
  // model whose name would replace "m"; each comes with new options.
  ModelProto deep = Parse<ModelProto>(kModel);
  // New names for the transition, two states, a mixture and a mean are all made before the fault
  // is found, so the scratches still hold them at that point.
  deep.set_tm_log_domain(true);
  deep.mutable_tm()->set_name("t2");
  deep.mutable_states(0)->set_name("fresh");
  deep.mutable_states(1)->set_name("fresh too");
  deep.mutable_states(1)->mutable_streams(0)->mutable_mixtures(0)
      ->set_name("mx2");
  deep.mutable_states(1)->mutable_streams(0)->mutable_mixtures(0)
      ->mutable_mean()->set_name("nu");
  ModelProto short_mean = deep;
  // The third state's mixture gets covar [1] against its empty mean, and it is the last part
  // walked.
  short_mean.mutable_states(2)->mutable_streams(0)->mutable_mixtures(0)
      ->mutable_covar()->add_vals(1);
  ModelProto known_mean = deep;  // "mu" is one long, so the covar must be
  // Renaming the mean to "mu" takes the set's one-value mean, so the covar [6, 7] fails against
  // it.
  known_mean.mutable_states(1)->mutable_streams(0)->mutable_mixtures(0)
      ->mutable_mean()->set_name("mu");
  known_mean.mutable_states(1)->mutable_streams(0)->mutable_mixtures(0)
      ->mutable_covar()->add_vals(7);
  ModelProto known_tm = Parse<ModelProto>(kModel);  // "t" has 5 states
  // Clearing a shows that the message's matrix is never read, because "t" comes from the set.
  known_tm.mutable_tm()->clear_a();
  // Two states remain, which need 4 transition states, not the 5 of "t".
  known_tm.mutable_states()->RemoveLast();
  const struct {
    const char* name;
    ModelProto model;
    const char* error;
  } cases[] = {
      {"last mixture", short_mean, "mean length 0 and covariance length 1"},
      {"set's mean", known_mean, "mean length 1 and covariance length 2"},
      {"set's transition", known_tm, "5 transition states for 2 states"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MasterModelInfoProto second;
    *second.add_models() = c.model;
    // These options and statistics must not be applied when the model is refused.
    second.mutable_global_options()->set_total_vector_size(7);
    second.mutable_stats()->set_total_num_models(9);
    ScopedLogCapture log;
    EXPECT_FALSE(ConvertMasterModelInfoToModelSet(second, &set));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    ExpectSameSet(before, set);
    // No part of the refused model is registered.
    EXPECT_EQ(set.states.Find("fresh"), nullptr);
    EXPECT_EQ(set.means.Find("nu"), nullptr);
  }
}

TEST(OptionsProtoTest, Tables) {
  mmi::GlobalOptions options;
  options.is_discrete = true;
  options.vector_size = 40;
  // Neither value is in the conversion tables, so the default branches are exercised.
  options.covariance_kind = 16;
  options.duration_kind = 99;
  options.parameter_kind = 9;
  options.log_mixture_weights = true;
  options.stream_widths = {3, 1};
  options.msd_flags = {false, true};
  GlobalOptionsProto proto;
  ASSERT_TRUE(ConvertOptionsToProto(options, &proto));
  EXPECT_EQ(proto.cov_type(), GlobalOptionsProto::COV_NULL);
  EXPECT_EQ(proto.dur_type(), GlobalOptionsProto::DUR_GEN);
  EXPECT_EQ(proto.num_streams(), 2u);
  EXPECT_TRUE(proto.IsInitialized());
  mmi::GlobalOptions back;
  ASSERT_TRUE(ConvertProtoToOptions(proto, &back));
  // The default branches' kinds come back, not the original values.
  EXPECT_EQ(back.covariance_kind, 123);
  EXPECT_EQ(back.duration_kind, 12);
  EXPECT_EQ(back.num_streams, 2);
  EXPECT_THAT(back.stream_widths, ElementsAre(3, 1));
  EXPECT_THAT(back.msd_flags, ElementsAre(false, true));
  EXPECT_EQ(back.vector_size, 40);
  EXPECT_TRUE(back.is_discrete && back.log_mixture_weights);
  // Each kind listed in the tables survives a round trip through the table pair.
  for (int kind : {13, 27, 14, 15, 30}) {
    options.covariance_kind = kind;
    ConvertOptionsToProto(options, &proto);
    ConvertProtoToOptions(proto, &back);
    EXPECT_EQ(back.covariance_kind, kind);
  }
  for (int kind : {8, 9, 10, 11, 12}) {
    options.duration_kind = kind;
    ConvertOptionsToProto(options, &proto);
    ConvertProtoToOptions(proto, &back);
    EXPECT_EQ(back.duration_kind, kind);
  }
}

TEST(StatsProtoTest, RoundTrip) {
  mmi::GlobalStats stats;
  stats.total_num_models = 3;
  stats.num_shared_trans_mat = 2;
  stats.max_mixes_per_stream = {4, 5};
  GlobalStatsProto proto;
  ConvertStatsToProto(stats, &proto);
  EXPECT_TRUE(proto.IsInitialized());
  mmi::GlobalStats back;
  ConvertProtoToStats(proto, &back);
  EXPECT_EQ(back.total_num_models, 3u);
  EXPECT_EQ(back.num_shared_trans_mat, 2u);
  EXPECT_THAT(back.max_mixes_per_stream, ElementsAre(4, 5));

  // An empty set still gets both sub-messages, because the conversion always writes options and
  // statistics.
  mmi::ModelSet empty;
  MasterModelInfoProto out;
  ASSERT_TRUE(ConvertModelSetToMasterModelInfo(empty, &out));
  EXPECT_TRUE(out.has_global_options());
  EXPECT_TRUE(out.has_stats());
  EXPECT_EQ(out.models_size(), 0);
}

}  // namespace
}  // namespace mmi_proto
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
