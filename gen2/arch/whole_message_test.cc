#include "gen2/arch/whole_message.h"

#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/unit_selection.pb.h"

namespace speech {
namespace lyrra {
namespace {

// A Voice whose single recording name makes the encoding exactly |size|
// bytes long: tag (1 byte), 4-byte length, name.
std::string VoiceOfSize(size_t size) {
  const size_t name_size = size - 5;
  std::string bytes = WireBytes().Delimited(1, std::string(name_size, 'a')).str();
  EXPECT_EQ(bytes.size(), size);
  return bytes;
}

TEST(ParseWholeMessageTest, EmptyInputIsAnEmptyMessage) {
  Voice voice;
  voice.add_filenames("left over");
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
  EXPECT_TRUE(ParseWholeMessage(VoiceOfSize(kWholeMessageByteLimit), &voice));
  EXPECT_EQ(voice.filenames(0).size(), kWholeMessageByteLimit - 5);
  EXPECT_FALSE(ParseWholeMessage(VoiceOfSize(kWholeMessageByteLimit + 1), &voice));
}

TEST(ParseWholeMessageTest, RefusesIncompleteOrBrokenInput) {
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

}  // namespace
}  // namespace lyrra
}  // namespace speech
