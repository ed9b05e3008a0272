/*
 * Tests AcousticCharacterisation's output paths for each type and its name parsing. One table
 * drives every type through setter, WriteValue, ValueToString, NameWithCount and AddToTreeMap.
 * Each case starts from a VAL value and from a map that already holds "old" under the name, so
 * both replacement and NONE's store-nothing rule show. Further tests cover empty frames and
 * protos, negative indexes, and the prefix order of TypeFromName.
 */
#include "engine/unit_selection/core/acoustic_characterisation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

typedef AcousticCharacterisation Ac;

// Builds a fresh track on every call, because SetTrack takes ownership of the one it gets. The two
// different values make the binary and ascii forms worth comparing byte for byte.
std::unique_ptr<Track> SmallTrack() {
  auto track = std::make_unique<Track>();
  track->Resize(2, 1);
  track->SetUniformTimes(0.005f, 0);
  track->value(0, 0) = 110.5f;
  track->value(1, 0) = 121.25f;
  return track;
}

// What WriteValue writes, then its result.
std::string Written(const Ac& value) {
  bool result = false;
  // The lambda reports success whatever WriteValue returns. That result is kept aside and appended
  // after "|", so one string compares both the bytes and the result.
  std::string bytes = SaveToBytes([&](FileResource* file) {
    result = value.WriteValue(file);
    return true;
  });
  return bytes + (result ? "|true" : "|false");
}

// The value AddToTreeMap left under "name" as "type:text".
std::string Stored(const TreeMap& features) {
  // Expects an entry under "name". The test seeds one first, so a NONE value, which stores
  // nothing, still yields the seeded string.
  const Val* value = features.Get("name");
  switch (value->type()) {
    case Val::STRING:
      return "string:" + value->GetString();
    case Val::INT:
      return "int:" + Int64ToString(value->GetInt());
    case Val::FLOAT:
      return "float:" + FloatToStringWithPrecision(value->GetFloat(), 6);
    default:
      return "other";
  }
}

TEST(AcousticCharacterisationTest, WritesEveryTypeInFileAndTextForm) {
  // The expected TRACK forms come from the track's own writers, run on an identical track, rather
  // than from literal text.
  const std::string track_ascii = SmallTrack()->ToAsciiString(6);
  const std::string track_binary = SaveToBytes(
      [](FileResource* file) { return SmallTrack()->SaveBinary(file); });
  const struct {
    Ac::Type type;
    std::function<void(Ac*)> set;
    std::string written;
    std::string text;
    std::string name_with_count;
    std::string stored;
  } kCases[] = {
      {Ac::WAVE, [](Ac* v) { v->SetWave(std::make_unique<SharedWaveData>()); },
       "Unsupported WAVE|false", "Unsupported WAVE", "name",
       "string:Unsupported WAVE"},
      {Ac::TRACK, [](Ac* v) { v->SetTrack(SmallTrack()); },
       track_binary + "|true", track_ascii, "name", "string:Unsupported TRACK"},
      {Ac::FRAME,
       [](Ac* v) {
         v->SetFrame({1.5f, -2.0f});
       },
       "1.500000 -2.000000 |true", "1.500000 -2.000000 ", "name 2",
       "string:1.500000 -2.000000 "},
      {Ac::VAL, [](Ac* v) { v->SetVal(120.25f); }, "120.250000|true",
       "120.250000", "name", "float:120.250000"},
      {Ac::INDEX, [](Ac* v) { v->SetIndex(-5); }, "-5|true", "-5", "name",
       "int:-5"},
      {Ac::PROTO, [](Ac* v) { v->SetProto(std::string("a\0b", 3)); },
       std::string("a\0b|true", 8), std::string("a\0b", 3), "name 3",
       std::string("string:a\0b", 10)},
      {Ac::NONE, [](Ac*) {}, "Unsupported type|false", "Unsupported Type",
       "name", "string:old"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    Ac value;
    if (c.type != Ac::NONE) value.SetVal(7.0f);  // replaced by the setter
    c.set(&value);
    EXPECT_EQ(value.type(), c.type);
    EXPECT_EQ(Written(value), c.written);
    EXPECT_EQ(value.ValueToString(), c.text);
    EXPECT_EQ(value.NameWithCount("name"), c.name_with_count);
    TreeMap features;
    // Seeded so that a replacing store is visible. NONE's expected "string:old" then shows the map
    // left as it was.
    features.Set("name", Val::NewString("old"));
    value.AddToTreeMap("name", &features);
    EXPECT_EQ(Stored(features), c.stored);
  }
}

TEST(AcousticCharacterisationTest, EmptyCountsAndNegativeIndexes) {
  Ac proto;
  proto.SetProto("");
  EXPECT_EQ(proto.NameWithCount("proto_hmm"), "proto_hmm 0");
  Ac frame;
  frame.SetFrame({});
  // An empty frame writes no bytes yet still counts as a successful write.
  EXPECT_EQ(Written(frame), "|true");
  EXPECT_EQ(frame.NameWithCount("frame_mfc_first"), "frame_mfc_first 0");
  Ac index;
  index.SetIndex(-1);
  EXPECT_EQ(index.ValueToString(), "-1");  // reads back as the same index
  EXPECT_EQ(index.index(), -1);
}

TEST(AcousticCharacterisationTest, TypeFromNameTakesTheFirstPrefixFound) {
  const struct {
    const char* name;
    Ac::Type type;
  } kCases[] = {{"val_f0_first", Ac::VAL},
                {"xval_a", Ac::VAL},
                {"index_mfc_last", Ac::INDEX},
                {"frame_mfc_first", Ac::FRAME},
                {"frame_val_x", Ac::VAL},
                {"wave_unit", Ac::WAVE},
                {"track_f0", Ac::TRACK},
                {"proto_hmm", Ac::NONE},
                {"", Ac::NONE}};
  // The cases show that a prefix may sit anywhere ("xval_a") and that the search goes by prefix
  // order, not position. "frame_val_x" is VAL because "val_" is tried before "frame_". "proto_" is
  // no prefix, so it gives NONE.
  for (const auto& c : kCases) {
    EXPECT_EQ(Ac::TypeFromName(c.name), c.type) << c.name;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
