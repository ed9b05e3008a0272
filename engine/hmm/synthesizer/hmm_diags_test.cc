// HMM diagnostics schema: layout, wire bytes and defaults.

#include <gtest/gtest.h>

#include "public/testing/schema_test_util.h"
#include "speech/lyrra/engine/hmm/synthesizer/hmm_diags.pb.h"

namespace speech::lyrra {
namespace {

using State = HmmDiagsProto_HmmModel_State;
using testing::Build;
using testing::kOptional;
using testing::kRepeated;

// Pins the schema: field numbers, names, labels and types, which records already serialised on
// utterances depend on.
TEST(HmmDiagsTest, Layout) {
  // The schema file by its path, its package, and HmmDiagsProto as its message.
  testing::ExpectFile("speech/lyrra/engine/hmm/synthesizer/hmm_diags.proto",
                      "speech.lyrra", {}, {"HmmDiagsProto"});
  testing::ExpectFields(
      HmmDiagsProto::descriptor(),
      {{1, "model", kRepeated, "speech.lyrra.HmmDiagsProto.HmmModel"}});
  testing::ExpectFields(
      HmmDiagsProto_HmmModel::descriptor(),
      {{1, "name", kOptional, "string"},
       {2, "state", kRepeated, "speech.lyrra.HmmDiagsProto.HmmModel.State"}});
  // num_frames defaults to -1, so an unset count differs from a state of zero frames.
  testing::ExpectFields(State::descriptor(),
                        {{1, "num_frames", kOptional, "int32", "-1"},
                         {2, "voiced", kOptional, "bool", "false"}});
}

TEST(HmmDiagsTest, Defaults) {
  // The same defaults, as read through the generated default instance.
  testing::ExpectDefaults({
      {&State::default_instance(), "num_frames", "-1"},
      {&State::default_instance(), "voiced", "false"},
  });
}

TEST(HmmDiagsTest, WireBytes) {
  // Each case gives a name, a message built by a lambda and its expected serialisation as hex
  // bytes.
  testing::ExpectSerializes({
      {"fresh state", Build<State>([](auto&) {}), ""},
      {"explicit -1 frames",
       Build<State>([](auto& m) { m.set_num_frames(-1); }),
       "08 ff ff ff ff ff ff ff ff ff 01"},
      {"both fields set", Build<State>([](auto& m) {
         m.set_num_frames(5);
         // Set explicitly, even though false is the default.
         m.set_voiced(false);
       }),
       "08 05 10 00"},
      {"two models of two states", Build<HmmDiagsProto>([](auto& m) {
         // Two models, "a" and "b", each with two states: state s has s frames and is voiced only
         // when s is 1.
         for (const char* name : {"a", "b"}) {
           auto* model = m.add_model();
           model->set_name(name);
           for (int s = 0; s < 2; ++s) {
             model->add_state()->set_num_frames(s);
             // mutable_state(s) is the state that add_state just appended.
             model->mutable_state(s)->set_voiced(s == 1);
           }
         }
       }),
       "0a 0f 0a 01 61 12 04 08 00 10 00 12 04 08 01 10 01 "
       "0a 0f 0a 01 62 12 04 08 00 10 00 12 04 08 01 10 01"},
      // Invalid UTF-8 is logged by the runtime and kept as it is.
      {"name that is not UTF-8",
       Build<HmmDiagsProto_HmmModel>([](auto& m) { m.set_name("\xff"); }),
       "0a 01 ff"},
  });
}

}  // namespace
}  // namespace speech::lyrra
