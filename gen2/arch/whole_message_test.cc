/*
 * Tests ParseWholeMessage on Voice inputs built byte by byte. The tests cover clearing before
 * merging, the 64 MiB bound, malformed input, refusal of inputs that would take too much memory,
 * and the logging rules. Stderr is captured so each failure can be checked for exactly one
 * newline, and each success for no output at all.
 */
#include "gen2/arch/whole_message.h"

#include <algorithm>
#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/unit_selection.pb.h"

namespace speech {
namespace lyrra {
namespace {

// A Voice whose single recording name makes the encoding exactly |size|
// bytes long: tag (1 byte), 4-byte length, name.
std::string VoiceOfSize(size_t size) {
  // 5 counts one tag byte plus four varint length bytes. That holds only while name_size needs
  // four varint bytes (2^21 to 2^28 - 1), which the EXPECT_EQ checks; 64 MiB gives a name of
  // 67108859 bytes, inside that range.
  const size_t name_size = size - 5;
  std::string bytes = WireBytes().Delimited(1, std::string(name_size, 'a')).str();
  EXPECT_EQ(bytes.size(), size);
  return bytes;
}

TEST(ParseWholeMessageTest, EmptyInputIsAnEmptyMessage) {
  Voice voice;
  voice.add_filenames("left over");
  // The leftover file name must be cleared; an empty input is a valid, empty message.
  ASSERT_TRUE(ParseWholeMessage("", &voice));
  EXPECT_EQ(voice.ByteSizeLong(), 0u);
}

TEST(ParseWholeMessageTest, ClearsBeforeMerging) {
  Voice voice;
  voice.add_filenames("old");
  ASSERT_TRUE(ParseWholeMessage(WireBytes().Delimited(1, "new").str(), &voice));
  ASSERT_EQ(voice.filenames_size(), 1);
  EXPECT_EQ(voice.filenames(0), "new");
}

TEST(ParseWholeMessageTest, AcceptsExactly64MiBAndRefusesMore) {
  Voice voice;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ParseWholeMessage(VoiceOfSize(kWholeMessageByteLimit), &voice));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(voice.filenames(0).size(), kWholeMessageByteLimit - 5);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ParseWholeMessage(VoiceOfSize(kWholeMessageByteLimit + 1), &voice));
  const std::string log = testing::internal::GetCapturedStderr();
  // 67108865 is kWholeMessageByteLimit + 1, and 67108864 is 64 << 20.
  EXPECT_THAT(log, testing::HasSubstr("67108865 bytes are more than 67108864"));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST(ParseWholeMessageTest, RefusesIncompleteOrBrokenInput) {
  // Field 7 is a base type (tag 0x3a is 7 << 3 | 2). Here it holds only field 1; the final check
  // shows that a base type with field 2 parses.
  const std::string base_type_without_name =
      WireBytes().Delimited(7, WireBytes().Varint(1, 3).str()).str();
  const std::string named_base_type =
      WireBytes().Delimited(7, WireBytes().Delimited(2, "a").str()).str();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"missing required field", base_type_without_name},
      {"truncated length", named_base_type.substr(0, named_base_type.size() - 1)},
      {"end-group tag before the end",
       WireBytes().EndGroup(4).Delimited(1, "x").str()},
      {"end-group tag at the end", WireBytes().Delimited(1, "x").EndGroup(4).str()},
      {"field number 0", std::string("\x00\x01", 2)},
  };
  for (const auto& c : cases) {
    Voice voice;
    EXPECT_FALSE(ParseWholeMessage(c.bytes, &voice)) << c.what;
  }
  Voice voice;
  EXPECT_TRUE(ParseWholeMessage(named_base_type, &voice));
}

// |size| bytes of one two-byte field, repeated.
std::string Repeated(const char field[2], size_t size) {
  // For example, field {'\x3a', '\0'} with size 4 gives 3a 00 3a 00: two empty base types.
  std::string bytes(size, field[0]);
  for (size_t i = 1; i < bytes.size(); i += 2) bytes[i] = field[1];
  return bytes;
}

// Entries that cost two bytes each to store and far more to hold are
// refused before they are built, whatever kind of field they are, with one
// short line. (4 MiB of them would take more than 129 MiB.)
TEST(ParseWholeMessageTest, RefusesInputsThatWouldTakeTooMuchMemory) {
  const struct {
    const char* what;
    char field[2];
  } cases[] = {
      {"empty base types", {'\x3a', '\0'}},
      {"empty file names", {'\x0a', '\0'}},
      {"unknown empty strings", {'\x12', '\0'}},
      {"unknown empty groups", {'\x13', '\x14'}},
      {"file names as groups", {'\x0b', '\x0c'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Voice voice;
    testing::internal::CaptureStderr();
    // 4 << 20 bytes make 2 Mi entries of two bytes each.
    EXPECT_FALSE(ParseWholeMessage(Repeated(c.field, 4 << 20), &voice));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, testing::HasSubstr("bytes of memory"));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    // The refusal comes before building, so even the partial message is empty.
    EXPECT_EQ(voice.ByteSizeLong(), 0u);
  }
}

// The longest input of empty strings, 2 GiB once built, is refused in time
// linear in its bytes, with nothing built: eight times the bytes take at
// most sixteen times as long (well under 2 s in a release build).
TEST(ParseWholeMessageTest, RefusesTheLongestInputOfEmptyStringsQuickly) {
  // Times one refused parse of |size| bytes of empty file names. The message must stay empty,
  // showing nothing was built before the refusal.
  const auto seconds = [](size_t size) {
    const std::string bytes = Repeated("\x0a", size);
    Voice voice;
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ParseWholeMessage(bytes, &voice));
    const std::chrono::duration<double> taken =
        std::chrono::steady_clock::now() - start;
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("bytes of memory"));
    EXPECT_EQ(voice.filenames_size(), 0);
    return taken.count();
  };
  const double small = seconds(kWholeMessageByteLimit / 8);
  // 8 MiB against 64 MiB: linear time would be about 8 times as long, and 16 leaves room for
  // timing noise.
  EXPECT_LT(seconds(kWholeMessageByteLimit), 16 * small);
}

TEST(ParseWholeMessageTest, AFewCostlyEntriesAreAFileLikeAnyOther) {
  Voice voice;
  testing::internal::CaptureStderr();
  // 2000 bytes are 1000 empty base types, all without a name. That is small enough to pass the
  // memory bound, so the parse fails on the first missing name instead. The message keeps the 1000
  // base types it read.
  EXPECT_FALSE(ParseWholeMessage(Repeated("\x3a", 2000), &voice));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr("missing required field base_type[0].name"));
  EXPECT_EQ(voice.base_type_size(), 1000);
  // The same voice is reused. Each parse clears it first, so the count of 1000 unknown fields
  // below comes only from the last case, the 1000 groups of "\x13\x14".
  for (const char* field : {"\x0a", "\x12", "\x13\x14"}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ParseWholeMessage(Repeated(field, 2000), &voice))
        << field;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_EQ(voice.GetReflection()->GetUnknownFields(voice).field_count(),
            1000);
}

TEST(ParseWholeMessageTest, NamesOnlyTheFirstMissingField) {
  Voice voice;
  voice.add_base_type()->set_name("a");
  voice.add_base_type();
  voice.add_base_type();
  voice.add_model()->set_name("m");
  Voice parsed;
  testing::internal::CaptureStderr();
  // SerializePartialAsString is needed because SerializeAsString would fail on the base types
  // without names. Both base_type[1] and base_type[2] lack a name, but only the first is logged.
  EXPECT_FALSE(ParseWholeMessage(voice.SerializePartialAsString(), &parsed));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, testing::HasSubstr("missing required field base_type[1].name\n"));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
