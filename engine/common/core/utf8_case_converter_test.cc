#include "engine/common/core/utf8_case_converter.h"

#include <atomic>
#include <string>
#include <thread>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

class Utf8CaseConverterTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLowercaseTable("", ""); }

  Utf8CaseConverter converter_{"de"};
};

TEST_F(Utf8CaseConverterTest, MapsOnlyTheTablesCodePoints) {
  EXPECT_EQ(converter_.ToLower("ABC\xC3\x84"), "ABC\xC3\x84");

  SetLowercaseTable("\xC3\x84" "bC", "\xC3\xA4" "bc");  // Ä b C -> ä b c
  EXPECT_EQ(converter_.ToLower("CAB"), "cAB");
  EXPECT_EQ(converter_.ToLower("\xC3\x84" "C"), "\xC3\xA4" "c");
  // Malformed bytes come out as U+FFFD.
  EXPECT_EQ(converter_.ToLower("C\xFF"), "c\xEF\xBF\xBD");
  EXPECT_EQ(converter_.Transform("ABC"), "ABC");

  // Each call replaces the table; a repeated capital takes its last partner.
  SetLowercaseTable("AXA", "axb");
  EXPECT_EQ(converter_.ToLower("CAX"), "Cbx");
}

TEST_F(Utf8CaseConverterTest, LengthMismatchLeavesTheTableEmpty) {
  SetLowercaseTable("A", "a");
  ScopedLogCapture log;
  SetLowercaseTable("ABC", "abcd");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] String and lowercase version don't have "
                                   "same unicode codepoint length.")));
  EXPECT_EQ(converter_.ToLower("ABC"), "ABC");
}

TEST_F(Utf8CaseConverterTest, PairsOutsideUnicodeScalarsAreDropped) {
  // 0 -> 'x', a surrogate, and a value above U+10FFFF in either role.
  const std::string kSurrogate = "\xED\xA0\x80";         // U+D800
  const std::string kAboveUnicode = "\xF4\x90\x80\x80";  // U+110000
  SetLowercaseTable(
      std::string("\0A", 2) + kSurrogate + "B" + kAboveUnicode + "C",
      "xay" + kSurrogate + "z" + kAboveUnicode);
  EXPECT_EQ(converter_.ToLower(std::string("\0A", 2)), std::string("\0a", 2));
  EXPECT_EQ(converter_.ToLower("\xED\xA0\x80" "BC"), "\xED\xA0\x80" "BC");
  EXPECT_EQ(converter_.ToLower("\xF4\x90\x80\x80"), "\xF4\x90\x80\x80");
}

// One thread refills the table while another converts: every conversion
// must use one whole table, never a mix of the two.
TEST_F(Utf8CaseConverterTest, ConversionSeesOneWholeTable) {
  const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string kLower = "abcdefghijklmnopqrstuvwxyz";
  const std::string kDigits = "01234567890123456789012345";
  SetLowercaseTable(kUpper, kLower);

  std::atomic<bool> done(false);
  std::thread setter([&] {
    for (int i = 0; i < 2000; ++i) {
      SetLowercaseTable(kUpper, i % 2 == 0 ? kDigits : kLower);
    }
    done = true;
  });
  int conversions = 0;
  while (!done || conversions == 0) {
    const std::string result = converter_.ToLower(kUpper);
    ASSERT_TRUE(result == kLower || result == kDigits) << result;
    ++conversions;
  }
  setter.join();
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
