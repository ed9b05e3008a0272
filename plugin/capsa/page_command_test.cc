/*
 * Table tests of the page message splitter, and of the lenient number readers on prefixes, blanks,
 * signs and overflow.
 */
#include "plugin/capsa/page_command.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech_lyrra_vitrel_capsa {
namespace {

using ::testing::ElementsAreArray;

TEST(ParsePageMessageTest, SplitsAtUnescapedColons) {
  struct Case {
    std::string message;
    std::string command;
    std::vector<std::string> arguments;
  };
  const Case kCases[] = {
      {"stop", "stop", {}},
      {"", "", {}},
      {"::status", "status", {}},
      {"status:x:y", "status", {"x", "y"}},
      {"startService:256", "startService", {"256"}},
      {"speak:1:1:1:7:a\\:b:a\\:b", "speak", {"1", "1", "1", "7", "a:b", "a:b"}},
      {"speak:1:1:1:7:t:t:", "speak", {"1", "1", "1", "7", "t", "t", ""}},
      {"a::b", "a", {"", "b"}},
      {"a\\\\:b", "a\\", {"b"}},
      {"a:b\\", "a", {"b\\"}},
      {"a:\\", "a", {"\\"}},
      {"a:\\x\\y", "a", {"xy"}},
      {"\\:stop", ":stop", {}},
      {":", "", {}},
      {"a:\\\\\\:", "a", {"\\:"}},
  };
  for (const Case& c : kCases) {
    const PageCommand parsed = ParsePageMessage(c.message);
    EXPECT_EQ(parsed.command, c.command) << c.message;
    EXPECT_THAT(parsed.arguments, ElementsAreArray(c.arguments)) << c.message;
  }
}

TEST(ParseLeadingNumberTest, ReadsTheLeadingPrefixLeniently) {
  EXPECT_EQ(ParseLeadingInt("256"), 256);
  EXPECT_EQ(ParseLeadingInt("  -12abc"), -12);
  EXPECT_EQ(ParseLeadingInt("abc"), 0);
  EXPECT_EQ(ParseLeadingInt(""), 0);
  // Out-of-range values saturate to the int32 limits instead of wrapping.
  EXPECT_EQ(ParseLeadingInt("99999999999"), 2147483647);
  EXPECT_EQ(ParseLeadingInt("-99999999999"), -2147483647 - 1);
  EXPECT_DOUBLE_EQ(ParseLeadingDouble("1.5x"), 1.5);
  EXPECT_DOUBLE_EQ(ParseLeadingDouble("x"), 0.0);
}

}  // namespace
}  // namespace speech_lyrra_vitrel_capsa
