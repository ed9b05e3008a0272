// Model-set schemas: layout, wire bytes, defaults, completeness and text.

#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>

#include "public/testing/schema_test_util.h"
#include "speech/lyrra/voice_building/hmm/odran/mmi_proto/global_options.pb.h"
#include "speech/lyrra/voice_building/hmm/odran/mmi_proto/global_stats.pb.h"
#include "speech/lyrra/voice_building/hmm/odran/mmi_proto/master_model_info.pb.h"
#include "speech/lyrra/voice_building/hmm/odran/mmi_proto/model_counts.pb.h"

namespace speech::lyrra::hmm::odran::mmi_proto {
namespace {

using lyrra::testing::Build;
using lyrra::testing::Bytes;
using lyrra::testing::FieldRow;
using lyrra::testing::kOptional;
using lyrra::testing::kRepeated;
using lyrra::testing::kRequired;

// kDir prefixes every .proto path checked below, and kPackage prefixes the full names of message
// and enum types in the field rows.
const std::string kDir = "speech/lyrra/voice_building/hmm/odran/mmi_proto/";
const std::string kPackage = "speech.lyrra.hmm.odran.mmi_proto";

// Fields 1 to 7 of a one-stream options message, and their bytes.
void SetOptions(GlobalOptionsProto* options) {
  // Every field is set, even cov_type and dur_type whose values equal their defaults, because in
  // proto2 only set fields count as present. All seven required fields are then present and all of
  // them are serialized.
  options->set_is_discrete(false);
  options->set_total_vector_size(25);
  options->set_cov_type(GlobalOptionsProto::COV_DIAG);
  options->set_dur_type(GlobalOptionsProto::DUR_NULL);
  options->set_acoustic_param_type(0);
  options->set_log_mix_weights(false);
  options->set_num_streams(1);
}
constexpr char kOptionsHex[] = "08 00 10 19 18 01 20 01 28 00 30 00 38 01";

void ZeroStats(GlobalStatsProto* stats) {
  // Reflection walks the fields, so the list follows the schema by itself. SetUInt32 fits because
  // every field here is uint32, as the layout test requires. Setting 0 still marks a field
  // present, so zero values are written and count toward completeness. The one repeated field,
  // max_mixes_per_stream, stays empty.
  const auto* descriptor = stats->GetDescriptor();
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const auto* field = descriptor->field(i);
    if (!field->is_repeated())
      stats->GetReflection()->SetUInt32(stats, field, 0);
  }
}
constexpr char kZeroStatsHex[] =
    "08 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00 60 00 "
    "68 00 70 00 80 01 00 88 01 00";

TEST(ModelSetMessagesTest, OptionsCountsAndStatsLayout) {
  lyrra::testing::ExpectFile(kDir + "global_options.proto", kPackage, {},
                             {"GlobalOptionsProto"});
  lyrra::testing::ExpectFile(kDir + "model_counts.proto", kPackage, {},
                             {"ModelCountsProto"});
  lyrra::testing::ExpectFile(kDir + "global_stats.proto", kPackage, {},
                             {"GlobalStatsProto"});
  const std::string options = kPackage + ".GlobalOptionsProto";
  // Fields 1 to 7 are required, so a GlobalOptionsProto lacking any of them is incomplete.
  // streaminfo is a repeated group, and its type name StreamInfo is what the text format prints.
  lyrra::testing::ExpectFields(
      GlobalOptionsProto::descriptor(),
      {{1, "is_discrete", kRequired, "bool"},
       {2, "total_vector_size", kRequired, "int32"},
       {3, "cov_type", kRequired, options + ".CovarianceType"},
       {4, "dur_type", kRequired, options + ".DurationType"},
       {5, "acoustic_param_type", kRequired, "int32"},
       {6, "log_mix_weights", kRequired, "bool"},
       {7, "num_streams", kRequired, "uint32"},
       {8, "streaminfo", kRepeated, "group " + options + ".StreamInfo"}});
  lyrra::testing::ExpectFields(
      GlobalOptionsProto_StreamInfo::descriptor(),
      {{9, "width", kRequired, "uint32"}, {10, "is_msd", kRequired, "bool"}});
  // Neither enum has a value 0. Proto2 takes the first listed value as a field's default, which is
  // why the Defaults test expects COV_DIAG and DUR_NULL, and why 0 is an unknown number later.
  lyrra::testing::ExpectEnum(GlobalOptionsProto_CovarianceType_descriptor(),
                             {{"COV_DIAG", 1},
                              {"COV_INV_DIAG", 2},
                              {"COV_FULL", 3},
                              {"COV_XFORM", 4},
                              {"COV_LLT", 5},
                              {"COV_NULL", 6}});
  lyrra::testing::ExpectEnum(GlobalOptionsProto_DurationType_descriptor(),
                             {{"DUR_NULL", 1},
                              {"DUR_POISSON", 2},
                              {"DUR_GAMMA", 3},
                              {"DUR_REL", 4},
                              {"DUR_GEN", 5}});
  lyrra::testing::ExpectFields(
      ModelCountsProto::descriptor(),
      {{1, "model_counts", kRepeated, kPackage + ".ModelCountsProto.IdCount"}});
  // id and count are fixed32, which the wire format writes as four bytes whatever the value.
  lyrra::testing::ExpectFields(ModelCountsProto_IdCount::descriptor(),
                               {{1, "id", kRequired, "fixed32", "0"},
                                {2, "count", kRequired, "fixed32", "0"}});
  const char* stats[] = {
      "total_num_models",    "num_shared_models",   "max_num_states",
      "min_num_states",      "total_num_states",    "num_shared_states",
      "total_num_streams",   "num_shared_streams",  "max_num_streams",
      "total_num_mixtures",  "num_shared_mixtures", "total_num_vars",
      "num_shared_vars",     "max_num_mixtures",    "max_mixes_per_stream",
      "total_num_trans_mat", "num_shared_trans_mat"};
  std::vector<FieldRow> rows;
  // Fields are numbered from 1 in the order of the names, so index 14 is field 15,
  // max_mixes_per_stream, the only repeated one; the other sixteen are required.
  for (int i = 0; i < 17; ++i)
    rows.push_back(
        {i + 1, stats[i], i == 14 ? kRepeated : kRequired, "uint32"});
  lyrra::testing::ExpectFields(GlobalStatsProto::descriptor(), rows);
}

TEST(ModelSetMessagesTest, MasterModelInfoLayout) {
  lyrra::testing::ExpectFile(
      kDir + "master_model_info.proto", kPackage,
      {kDir + "global_options.proto", kDir + "global_stats.proto"},
      {"NamedVectorProto", "MixtureProto", "StreamProto", "StateProto",
       "TransitionMatrixProto", "ModelProto", "MasterModelInfoProto"});
  const std::string p = kPackage + ".";
  // macro_id and name are fields 1 and 2 of every message in the file except MasterModelInfoProto,
  // so their rows are built once and reused.
  const FieldRow macro_id{1, "macro_id", kOptional, "uint32", "0"};
  const FieldRow name{2, "name", kOptional, "string"};
  lyrra::testing::ExpectFields(
      NamedVectorProto::descriptor(),
      {macro_id, name, {3, "vals", kRepeated, "double", nullptr, true}});
  // gconst defaults to -1e10, given here as its printed default string "-10000000000".
  lyrra::testing::ExpectFields(
      MixtureProto::descriptor(),
      {macro_id,
       name,
       {3, "weight", kOptional, "double", "1"},
       {4, "gconst", kOptional, "double", "-10000000000"},
       {5, "mean", kOptional, p + "NamedVectorProto"},
       {6, "covar", kOptional, p + "NamedVectorProto"}});
  lyrra::testing::ExpectFields(
      StreamProto::descriptor(),
      {macro_id,
       name,
       {3, "id", kOptional, "uint32", "0"},
       {4, "weight", kOptional, "double", "1"},
       {5, "offset", kOptional, "uint32", "0"},
       {6, "mixtures", kRepeated, p + "MixtureProto"}});
  lyrra::testing::ExpectFields(StateProto::descriptor(),
                               {macro_id,
                                name,
                                {3, "id", kOptional, "uint32", "0"},
                                {4, "streams", kRepeated, p + "StreamProto"}});
  lyrra::testing::ExpectFields(TransitionMatrixProto::descriptor(),
                               {macro_id,
                                name,
                                {3, "num_states", kOptional, "uint32", "0"},
                                {4, "a", kRepeated, "double", nullptr, true}});
  lyrra::testing::ExpectFields(
      ModelProto::descriptor(),
      {macro_id,
       name,
       {3, "states", kRepeated, p + "StateProto"},
       {4, "tm", kOptional, p + "TransitionMatrixProto"},
       {5, "tm_log_domain", kOptional, "bool", "false"},
       {6, "ignore", kOptional, "bool", "false"}});
  // All three fields are optional, so a MasterModelInfoProto can be complete without options or
  // stats. Their required fields only count once the submessage is set.
  lyrra::testing::ExpectFields(
      MasterModelInfoProto::descriptor(),
      {{1, "global_options", kOptional, p + "GlobalOptionsProto"},
       {2, "models", kRepeated, p + "ModelProto"},
       {3, "stats", kOptional, p + "GlobalStatsProto"}});
}

TEST(ModelSetMessagesTest, Defaults) {
  const auto& options = GlobalOptionsProto::default_instance();
  const auto& mixture = MixtureProto::default_instance();
  lyrra::testing::ExpectDefaults({
      {&options, "cov_type", "COV_DIAG"},
      {&options, "dur_type", "DUR_NULL"},
      {&mixture, "weight", "1"},
      {&mixture, "gconst", "-10000000000"},
      {&StreamProto::default_instance(), "weight", "1"},
  });
  MixtureProto fresh;
  // An unset optional field reads as its declared default, here -1e10.
  EXPECT_EQ(fresh.gconst(), -1e10);
  ModelProto model;
  // Reading an unset message field gives its default instance rather than creating it, so
  // num_states is 0 and model still has no tm.
  EXPECT_EQ(model.tm().num_states(), 0u);
  MasterModelInfoProto info;
  EXPECT_EQ(info.global_options().cov_type(), GlobalOptionsProto::COV_DIAG);
}

TEST(ModelSetMessagesTest, WireBytes) {
  // Each row holds a case name, a message built by the lambda, and the expected bytes as hex text.
  // A message with no field set serializes to no bytes at all. Setting weight to its default 1
  // still marks it present, so proto2 writes it, while an unset weight writes nothing.
  lyrra::testing::ExpectSerializes({
      {"stream entry as a group", Build<GlobalOptionsProto>([](auto& m) {
         SetOptions(&m);
         auto* stream = m.add_streaminfo();
         stream->set_width(25);
         stream->set_is_msd(false);
       }),
       std::string(kOptionsHex) + " 43 48 19 50 00 44"},
      {"id and count", Build<ModelCountsProto_IdCount>([](auto& m) {
         m.set_id(1);
         m.set_count(2);
       }),
       "0d 01 00 00 00 15 02 00 00 00"},
      {"zero statistics",
       Build<GlobalStatsProto>([](auto& m) { ZeroStats(&m); }), kZeroStatsHex},
      {"per-stream maxima one tag each", Build<GlobalStatsProto>([](auto& m) {
         ZeroStats(&m);
         m.add_max_mixes_per_stream(3);
         m.add_max_mixes_per_stream(4);
       }),
       "08 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00 48 00 50 00 58 00 "
       "60 00 68 00 70 00 78 03 78 04 80 01 00 88 01 00"},
      {"vector values", Build<NamedVectorProto>([](auto& m) {
         m.add_vals(1.0);
         m.add_vals(2.0);
       }),
       "1a 10 00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 00 40"},
      {"empty vector", Build<NamedVectorProto>([](auto&) {}), ""},
      {"weight 1 set explicitly",
       Build<MixtureProto>([](auto& m) { m.set_weight(1); }),
       "19 00 00 00 00 00 00 f0 3f"},
      {"transition matrix", Build<TransitionMatrixProto>([](auto& m) {
         m.set_num_states(1);
         m.add_a(0.5);
       }),
       "18 01 22 08 00 00 00 00 00 00 e0 3f"},
      {"model down to a mean", Build<ModelProto>([](auto& m) {
         m.set_name("m");
         auto* state = m.add_states();
         state->set_id(2);
         // Each nested message (state, stream, mixture, mean) is written length-prefixed inside
         // its parent, so the whole chain is serialized down to the single mean value.
         state->add_streams()->add_mixtures()->mutable_mean()->add_vals(1.0);
       }),
       "12 01 6d 1a 12 18 02 22 0e 32 0c 2a 0a 1a 08 00 00 00 00 00 00 f0 3f"},
  });
}

TEST(ModelSetMessagesTest, PackedAndUnpackedFormsBothParse) {
  // Parsers accept a repeated scalar field in packed or one-tag-per-value form, even mixed, and
  // append the values in order, so three runs give 1, 2, 1.
  lyrra::testing::ExpectParses({
      {"vector values in runs of both forms",
       Build<NamedVectorProto>([](auto& m) {
         m.add_vals(1.0);
         m.add_vals(2.0);
         m.add_vals(1.0);
       }),
       "19 00 00 00 00 00 00 f0 3f 1a 08 00 00 00 00 00 00 00 40 "
       "19 00 00 00 00 00 00 f0 3f"},
      {"matrix values one tag each", Build<TransitionMatrixProto>([](auto& m) {
         m.add_a(0.5);
         m.add_a(1.0);
       }),
       "21 00 00 00 00 00 00 e0 3f 21 00 00 00 00 00 00 f0 3f"},
      {"packed per-stream maxima", Build<GlobalStatsProto>([](auto& m) {
         // Here the packed run of max_mixes_per_stream comes after all the other fields, yet it
         // parses to the same message as one tag per value in field order.
         ZeroStats(&m);
         m.add_max_mixes_per_stream(3);
         m.add_max_mixes_per_stream(4);
       }),
       std::string(kZeroStatsHex) + " 7a 02 03 04"},
  });
}

TEST(ModelSetMessagesTest, EnumNumbersOutsideTheEnumAreKeptUnknown) {
  const auto& options = GlobalOptionsProto::default_instance();
  // 7 lies past the last CovarianceType value and 0 below the first DurationType value. Proto2
  // keeps such numbers as unknown fields, leaves the enum field unset, and writes the bytes back
  // out unchanged.
  lyrra::testing::ExpectUnknownEnums({
      {&options, "cov_type", "18 07", 7, "18 07"},
      {&options, "dur_type", "20 00", 0, "20 00"},
  });
  // Both fields are required, so the message is then incomplete.
  GlobalOptionsProto parsed;
  // With cov_type unset the required check fails, so ParseFromString returns false while
  // ParsePartialFromString keeps the rest, and the error names only cov_type.
  EXPECT_FALSE(
      parsed.ParseFromString(Bytes("08 00 10 19 18 07 20 01 28 00 "
                                   "30 00 38 01")));
  EXPECT_TRUE(parsed.ParsePartialFromString(
      Bytes("08 00 10 19 18 07 20 01 28 00 30 00 38 01")));
  EXPECT_EQ(parsed.InitializationErrorString(), "cov_type");
}

TEST(ModelSetMessagesTest, UnclosedGroupFailsToParse) {
  GlobalOptionsProto options;
  // head is the "stream entry as a group" bytes without their last byte, so the group is never
  // closed.
  const std::string head = std::string(kOptionsHex) + " 43 48 19 50 00";
  // ParsePartialFromString skips only the required-field check. So neither the cut-off group nor
  // the one ending in a different byte parses, and only the original ending does.
  EXPECT_FALSE(options.ParsePartialFromString(Bytes(head)));
  EXPECT_FALSE(options.ParsePartialFromString(Bytes(head + " 4c")));
  EXPECT_TRUE(options.ParseFromString(Bytes(head + " 44")));
}

TEST(ModelSetMessagesTest, RequiredFieldsDecideCompleteness) {
  // Each expected string names the missing required fields by path, comma-separated in field
  // order, and an empty string means complete. Absent optional submessages are not checked, so a
  // model set without options or stats is complete. Setting one stats field creates stats, and its
  // other required fields are then missing; max_mixes_per_stream is not listed because it is
  // repeated.
  lyrra::testing::ExpectInitialization({
      {"empty options", Build<GlobalOptionsProto>([](auto&) {}),
       "is_discrete, total_vector_size, cov_type, dur_type, "
       "acoustic_param_type, log_mix_weights, num_streams"},
      {"options without streams",
       Build<GlobalOptionsProto>([](auto& m) { SetOptions(&m); }), ""},
      {"stream without multi-space flag",
       Build<GlobalOptionsProto>([](auto& m) {
         SetOptions(&m);
         m.add_streaminfo()->set_width(25);
       }),
       "streaminfo[0].is_msd"},
      {"count without count", Build<ModelCountsProto>([](auto& m) {
         // A missing field inside a repeated submessage is named with its index, as in
         // model_counts[0].count.
         m.add_model_counts()->set_id(1);
       }),
       "model_counts[0].count"},
      {"statistics without transition matrices",
       Build<GlobalStatsProto>([](auto& m) {
         ZeroStats(&m);
         // Clearing one field after ZeroStats removes its presence, leaving only that field
         // missing.
         m.clear_num_shared_trans_mat();
       }),
       "num_shared_trans_mat"},
      {"model set without options and stats",
       Build<MasterModelInfoProto>(
           [](auto& m) { m.add_models()->add_states(); }),
       ""},
      {"model set whose options lack num_streams",
       Build<MasterModelInfoProto>([](auto& m) {
         // A missing field inside a set submessage is named with the submessage's path, here
         // global_options.num_streams.
         SetOptions(m.mutable_global_options());
         m.mutable_global_options()->clear_num_streams();
       }),
       "global_options.num_streams"},
      {"model set with incomplete stats",
       Build<MasterModelInfoProto>(
           [](auto& m) { m.mutable_stats()->set_total_num_models(1); }),
       "stats.num_shared_models, stats.max_num_states, stats.min_num_states, "
       "stats.total_num_states, stats.num_shared_states, "
       "stats.total_num_streams, stats.num_shared_streams, "
       "stats.max_num_streams, stats.total_num_mixtures, "
       "stats.num_shared_mixtures, stats.total_num_vars, "
       "stats.num_shared_vars, stats.max_num_mixtures, "
       "stats.total_num_trans_mat, stats.num_shared_trans_mat"},
  });
  GlobalOptionsProto empty;
  // Partial serialization skips the required check, and a message with nothing set gives an empty
  // string.
  EXPECT_EQ(empty.SerializePartialAsString(), "");
}

TEST(ModelSetMessagesTest, TextFormPrintsGroupsUnderTheirTypeName) {
  // The text format prints a group under its type name, StreamInfo, not its field name. Fields set
  // to a default value, such as acoustic_param_type 0, are still printed because they are present.
  MasterModelInfoProto info;
  SetOptions(info.mutable_global_options());
  auto* stream = info.mutable_global_options()->add_streaminfo();
  stream->set_width(25);
  stream->set_is_msd(true);
  auto* model = info.add_models();
  model->set_name("m");
  model->add_states()->add_streams()->add_mixtures()->mutable_mean()->add_vals(
      1.5);
  const std::string text =
      "global_options {\n"
      "  is_discrete: false\n"
      "  total_vector_size: 25\n"
      "  cov_type: COV_DIAG\n"
      "  dur_type: DUR_NULL\n"
      "  acoustic_param_type: 0\n"
      "  log_mix_weights: false\n"
      "  num_streams: 1\n"
      "  StreamInfo {\n"
      "    width: 25\n"
      "    is_msd: true\n"
      "  }\n"
      "}\n"
      "models {\n"
      "  name: \"m\"\n"
      "  states {\n"
      "    streams {\n"
      "      mixtures {\n"
      "        mean {\n"
      "          vals: 1.5\n"
      "        }\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "}\n";
  std::string printed;
  ASSERT_TRUE(google::protobuf::TextFormat::PrintToString(info, &printed));
  EXPECT_EQ(printed, text);
  MasterModelInfoProto parsed;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &parsed));
  // Parsing the expected text back gives a message equal to the one built, so the printed form
  // round-trips.
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(parsed, info));
}

}  // namespace
}  // namespace speech::lyrra::hmm::odran::mmi_proto
