/*
 * Checks formatting on both sides of the 1024-byte stack buffer, appending and assigning, a
 * formatter error, and the exact-fit and overflow limits of CopyDoublingQuotes.
 */
#include "base/stringprintf.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(StringPrintfTest, FormatsAcrossTheStackBufferBoundary) {
  EXPECT_EQ("x=7 y", StringPrintf("x=%d %s", 7, "y"));
  EXPECT_EQ("", StringPrintf("%s", ""));
  // 1023 characters fill the stack buffer together with the NUL; 1024 and more take the heap path.
  for (size_t size : {1023u, 1024u, 1025u, 5000u}) {
    const std::string text(size, 'q');
    EXPECT_EQ(text, StringPrintf("%s", text.c_str())) << size;
  }
  std::string dst = "keep:";
  StringAppendFormat(&dst, "%03d", 5);
  EXPECT_EQ("keep:005", dst);
  EXPECT_EQ("new", StringAssignFormat(&dst, "%s", "new"));
  EXPECT_EQ("new", dst);
}

TEST(StringPrintfTest, FormatterErrorLeavesOutputAsItWas) {
  // In the C locale a wide character above 127 cannot be encoded.
  const wchar_t wide[] = {0x100, 0};
  std::string dst = "before";
  // %ls in the C locale fails on this character, so vsnprintf returns a negative count and nothing
  // is appended.
  StringAppendFormat(&dst, "%ls", wide);
  EXPECT_EQ("before", dst);
  EXPECT_EQ("", StringPrintf("%ls", wide));
}

TEST(CopyDoublingQuotesTest, DoublesQuotesWithinTheBuffer) {
  char buf[16];
  EXPECT_EQ(4, CopyDoublingQuotes("a\"b", buf, 6));
  EXPECT_STREQ("a\"\"b", buf);
  EXPECT_EQ(4, CopyDoublingQuotes("a\"b", buf, 5));
  // With 4 bytes, the 'b' after the doubled quote finds only 1 byte left and needs 2, one for
  // itself and one for the NUL.
  EXPECT_EQ(-1, CopyDoublingQuotes("a\"b", buf, 4));
  EXPECT_EQ(-1, CopyDoublingQuotes("a", buf, 1));
  // A copy that fits exactly.
  EXPECT_EQ(2, CopyDoublingQuotes("ab", buf, 3));
  EXPECT_STREQ("ab", buf);
  EXPECT_EQ(1, CopyDoublingQuotes("a", buf, 2));
  // The quote comes at written 2 with 2 bytes left, but it needs 3.
  EXPECT_EQ(-1, CopyDoublingQuotes("ab\"", buf, 4));
  EXPECT_EQ(0, CopyDoublingQuotes("", buf, 1));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(-1, CopyDoublingQuotes("", buf, 0));
  // Twice the length plus one always suffices.
  EXPECT_EQ(6, CopyDoublingQuotes("\"\"\"", buf, 7));
  EXPECT_STREQ("\"\"\"\"\"\"", buf);
}

}  // namespace
