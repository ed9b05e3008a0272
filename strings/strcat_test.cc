/*
 * Exercises StrCat and StrAppend on every kind of argument, on empty pieces and on the fatal check
 * that rejects pieces of the string being appended to.
 */
#include "strings/strcat.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(StrCatTest, JoinsPiecesOfEveryKind) {
  EXPECT_EQ("", StrCat("", "", std::string()));
  EXPECT_EQ("", StrCat());
  EXPECT_EQ("low_order_label_densifying_1124",
            StrCat("low_order_label_densifying_", uint64_t{1}, uint64_t{1},
                   uint64_t{2}, uint64_t{4}));
  const std::string s = "str";
  // StringPiece("piece|x", 6) keeps only "piece|". INT64_MIN and UINT64_MAX test the extremes of
  // the 64-bit formatting into each argument's buffer.
  EXPECT_EQ("str|piece|-7|42|-9223372036854775808|18446744073709551615",
            StrCat(s, "|", StringPiece("piece|x", 6), -7, "|", 42u, "|",
                   INT64_MIN, "|", UINT64_MAX));
  EXPECT_EQ("12345678910", StrCat(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  EXPECT_EQ(std::string("a\0b", 3), StrCat(StringPiece("a\0b", 3)));
  // Copying a StrCatArg is deleted, so the temporary is bound to a const reference. Its piece
  // views its own digit buffer.
  const AlphaNum& alias = AlphaNum(5);
  EXPECT_EQ("5x", StrCat(alias, "x"));
}

TEST(StrAppendTest, AppendsInOrder) {
  std::string result = "x";
  StrAppend(&result, "");
  EXPECT_EQ("x", result);
  StrAppend(&result, "a");
  StrAppend(&result, 1, "b", std::string("c"), 2);
  EXPECT_EQ("xa1bc2", result);
  std::string other = "other";
  StrAppend(&result, other, other, other, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ("xa1bc2otherotherother123456", result);
  std::string empty;
  // The null piece's offset wraps to a huge value, so it passes the check and appends nothing.
  StrAppend(&empty, StringPiece());
  EXPECT_EQ("", empty);
}

TEST(StrAppendDeathTest, RefusesPiecesOfItsOwnResult) {
  std::string result = "abc";
  // The piece starts at offset 0 of the 3-byte result, and 0>3 is false. The first piece is named
  // a in the message.
  EXPECT_EXIT(StrAppend(&result, StringPiece(result.data(), 1)),
              testing::ExitedWithCode(1),
              "^FATAL: Check failed: uintptr_t\\(\\(a\\).data\\(\\) - "
              "\\(\\*result\\).data\\(\\)\\)>uintptr_t\\(\\(\\*result\\)."
              "size\\(\\)\\) 0>3\n$");
  // substr(3) points exactly at the end of result, so 3>3 fails. It is the second piece, hence b.
  EXPECT_EXIT(StrAppend(&result, "ok", StringPiece(result).substr(3)),
              testing::ExitedWithCode(1), "\\(b\\).data.* 3>3\n$");
  // A piece of other memory passes the test.
  char buffer[8] = "pre";
  // The buffer lies outside in_buffer's bytes, so its offset is not within 0..1.
  std::string in_buffer = "y";
  StrAppend(&in_buffer, StringPiece(buffer, 3));
  EXPECT_EQ("ypre", in_buffer);
}

}  // namespace
