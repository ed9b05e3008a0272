// Observation schemas: layout, wire bytes and defaults.

#include <gtest/gtest.h>

#include "public/testing/schema_test_util.h"
#include "speech/lyrra/voice_building/hmm/odran/obs/observation.pb.h"
#include "speech/lyrra/voice_building/hmm/odran/obs/observation_sequence.pb.h"

namespace speech::lyrra::hmm::odran::obs {
namespace {

using lyrra::testing::Build;
using lyrra::testing::kOptional;
using lyrra::testing::kRepeated;

// Both schemas must share one package, and the sequence file must import the observation file
// because its field 5 holds ObservationProto entries.
TEST(ObservationTest, Layout) {
  const std::string dir = "speech/lyrra/voice_building/hmm/odran/obs/";
  lyrra::testing::ExpectFile(dir + "observation.proto",
                             "speech.lyrra.hmm.odran.obs", {},
                             {"ObservationProto"});
  lyrra::testing::ExpectFile(
      dir + "observation_sequence.proto", "speech.lyrra.hmm.odran.obs",
      {dir + "observation.proto"}, {"ObservationSequenceProto"});
  lyrra::testing::ExpectFields(
      ObservationProto::descriptor(),
      {{1, "vals", kRepeated, "double", nullptr, true}});
  lyrra::testing::ExpectFields(
      ObservationSequenceProto::descriptor(),
      {{1, "vec_dim", kOptional, "int32", "0"},
       {2, "frame_period", kOptional, "double", "-1"},
       {3, "frame_period_ms", kOptional, "double", "-1"},
       {4, "stream_widths", kRepeated, "int32", nullptr, true},
       {5, "vals", kRepeated, "speech.lyrra.hmm.odran.obs.ObservationProto"}});
}

// Reading the default instance shows what a caller gets for fields never set: 0 for vec_dim and -1
// for both frame periods.
TEST(ObservationTest, Defaults) {
  const auto& sequence = ObservationSequenceProto::default_instance();
  lyrra::testing::ExpectDefaults({
      {&sequence, "vec_dim", "0"},
      {&sequence, "frame_period", "-1"},
      {&sequence, "frame_period_ms", "-1"},
  });
}

// Expected bytes are hex; each field begins with a tag of field number times 8 plus wire type, so
// field 3 as fixed64 gives 3*8+1 = 0x19.
TEST(ObservationTest, WireBytes) {
  lyrra::testing::ExpectSerializes({
      {"fresh sequence", Build<ObservationSequenceProto>([](auto&) {}), ""},
      {"frame period in ms", Build<ObservationSequenceProto>([](auto& m) {
         // 5.0 is written as eight little-endian double bytes ending 14 40; unset fields add
         // nothing despite their -1 defaults, so the fresh sequence is empty.
         m.set_frame_period_ms(5.0);
       }),
       "19 00 00 00 00 00 00 14 40"},
      {"stream widths", Build<ObservationSequenceProto>([](auto& m) {
         // Repeated ints are written packed: tag 4*8+2 = 0x22, length 3, then the varints 0x28,
         // 0x01, 0x19 for 40, 1, 25.
         m.add_stream_widths(40);
         m.add_stream_widths(1);
         m.add_stream_widths(25);
       }),
       "22 03 28 01 19"},
      {"one value", Build<ObservationProto>([](auto& m) { m.add_vals(-1.0); }),
       "0a 08 00 00 00 00 00 00 f0 bf"},
      {"no values", Build<ObservationProto>([](auto&) {}), ""},
  });
}

// A parser must also accept repeated elements under their own unpacked tags, even mixed with a
// packed run, and rebuild the same message.
TEST(ObservationTest, UnpackedFormsParse) {
  lyrra::testing::ExpectParses({
      {"values one tag each, then packed", Build<ObservationProto>([](auto& m) {
         // 0x09 carries -1.0 as one fixed64 element, then 0a 08 packs 2.0, so vals ends as -1.0,
         // 2.0 in that order.
         m.add_vals(-1.0);
         m.add_vals(2.0);
       }),
       "09 00 00 00 00 00 00 f0 bf 0a 08 00 00 00 00 00 00 00 40"},
      {"stream widths one tag each",
       Build<ObservationSequenceProto>([](auto& m) {
         // Tag 0x20 is field 4 as a plain varint, written before each width: 40, then 1.
         m.add_stream_widths(40);
         m.add_stream_widths(1);
       }),
       "20 28 20 01"},
  });
}

}  // namespace
}  // namespace speech::lyrra::hmm::odran::obs
