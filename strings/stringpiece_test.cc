/*
 * Tests StringPiece construction, its fatal checks, forward and backward searches, set searches,
 * substr, prefix and suffix consumption, copies into strings and buffers, stream output, equality
 * and ordering. Death tests expect the exit code 1 and the messages written by the checks and
 * asserts in stringpiece.cc and stringpiece.h.
 */
#include "strings/stringpiece.h"

#include <sstream>
#include <string>

#include "gtest/gtest.h"

namespace {

const StringPiece::size_type npos = StringPiece::npos;

TEST(StringPieceTest, Construction) {
  // The cast selects the const char* constructor, which maps null to an empty piece that keeps the
  // null pointer.
  StringPiece null_piece(static_cast<const char*>(nullptr));
  EXPECT_EQ(nullptr, null_piece.data());
  EXPECT_EQ(0, null_piece.size());
  // The std::string constructor takes size(), so the embedded NUL is counted.
  std::string s("a\0b", 3);
  StringPiece from_string(s);
  EXPECT_EQ(s.data(), from_string.data());
  EXPECT_EQ(3, from_string.size());
  EXPECT_EQ(5, StringPiece("hello").size());
  EXPECT_EQ(0xFFFFFFFFu, npos);

  StringPiece hello("hello");
  EXPECT_EQ("llo", StringPiece(hello, 2).ToString());
  EXPECT_EQ("", StringPiece(hello, 5).ToString());
  EXPECT_EQ("el", StringPiece(hello, 1, 2).ToString());
  // A len beyond the end is clipped to the 2 remaining bytes.
  EXPECT_EQ("lo", StringPiece(hello, 3, 100).ToString());
}

TEST(StringPieceDeathTest, CheckedConstructionEndsTheProcess) {
  StringPiece hello("hello");
  // CHECK_LE prints both expressions and both values after "Check failed:".
  EXPECT_EXIT(StringPiece(hello, -1), testing::ExitedWithCode(1),
              "Check failed: 0<=pos 0<=-1\n");
  EXPECT_EXIT(StringPiece(hello, 7), testing::ExitedWithCode(1),
              "^FATAL: Check failed: pos<=x.length_ 7<=5\n$");
  EXPECT_EXIT(StringPiece(hello, 6, 1), testing::ExitedWithCode(1),
              "pos<=x.length_ 6<=5");
  EXPECT_EXIT(StringPiece(hello, 1, -2), testing::ExitedWithCode(1),
              "Check failed: len>=0 -2>=0\n");
  // 4294967295 exceeds INT32_MAX, the largest length a piece can hold.
  EXPECT_EXIT(StringPiece::LogFatalSizeTooBig(4294967295u,
                                              "size_t to int conversion"),
              testing::ExitedWithCode(1),
              "^FATAL: size too big: 4294967295 details: size_t to int "
              "conversion\n$");
  // These two failures come from assert, so they show only where assertions are compiled in.
  EXPECT_DEATH(StringPiece("x", -1), "len >= 0");
  EXPECT_DEATH(hello[5], "i < length_");
}

TEST(StringPieceTest, Find) {
  StringPiece empty("");
  StringPiece abc("abcabc");
  // An empty needle matches the empty piece only at 0; pos 1 lies past its end.
  EXPECT_EQ(0u, empty.find(StringPiece(""), 0));
  EXPECT_EQ(npos, empty.find(StringPiece(""), 1));
  EXPECT_EQ(npos, StringPiece().find(StringPiece("a")));
  EXPECT_EQ(6u, abc.find(StringPiece(""), 6));
  EXPECT_EQ(2u, abc.find(StringPiece(""), 2));
  EXPECT_EQ(npos, abc.find(StringPiece(""), 7));
  EXPECT_EQ(1u, abc.find(StringPiece("bc")));
  EXPECT_EQ(4u, abc.find(StringPiece("bc"), 2));
  EXPECT_EQ(npos, abc.find(StringPiece("bc"), 5));
  EXPECT_EQ(npos, abc.find(StringPiece("abcabcx")));
  // The first byte matches at 0 but the rest does not, and no later start fits.
  EXPECT_EQ(npos, StringPiece("aab").find(StringPiece("abb")));

  EXPECT_EQ(2u, abc.find('c'));
  EXPECT_EQ(5u, abc.find('c', 3));
  EXPECT_EQ(npos, abc.find('c', 6));
  EXPECT_EQ(npos, empty.find('c'));
  EXPECT_TRUE(abc.contains("ca"));
  EXPECT_FALSE(abc.contains("cb"));
}

TEST(StringPieceTest, Rfind) {
  StringPiece abc("abcabc");
  EXPECT_EQ(5u, abc.rfind('c'));
  // The scan starts at 4 and moves down, so the 'c' at 5 is never seen.
  EXPECT_EQ(2u, abc.rfind('c', 4));
  EXPECT_EQ(npos, abc.rfind('c', 1));
  EXPECT_EQ(npos, StringPiece().rfind('c'));
  EXPECT_EQ(3u, abc.rfind(StringPiece("ab")));
  EXPECT_EQ(0u, abc.rfind(StringPiece("ab"), 2));
  EXPECT_EQ(3u, abc.rfind(StringPiece("ab"), 3));
  // last_start is min(4, 1) = 1; positions 1 and 0 hold 'b' and 'a'.
  EXPECT_EQ(npos, abc.rfind(StringPiece("ca"), 1));
  EXPECT_EQ(6u, abc.rfind(StringPiece("")));
  EXPECT_EQ(2u, abc.rfind(StringPiece(""), 2));
  EXPECT_EQ(npos, StringPiece("ab").rfind(StringPiece("abc")));
}

TEST(StringPieceTest, SetSearches) {
  StringPiece s("a-b_c");
  EXPECT_EQ(1u, s.find_first_of("_-"));
  EXPECT_EQ(3u, s.find_first_of("_-", 2));
  // A one-byte set is delegated to the char search.
  EXPECT_EQ(3u, s.find_first_of("_", 0));
  EXPECT_EQ(npos, s.find_first_of(""));
  EXPECT_EQ(npos, s.find_first_of("_-", 5));
  EXPECT_EQ(3u, s.find_last_of("_-"));
  EXPECT_EQ(1u, s.find_last_of("_-", 2));
  EXPECT_EQ(1u, s.find_last_of("-"));
  EXPECT_EQ(npos, s.find_last_of(""));
  EXPECT_EQ(npos, StringPiece().find_last_of("a"));
  // Bytes 0 and 1 are in the set, so 'b' at 2 is the first outside it.
  EXPECT_EQ(2u, s.find_first_not_of("a-"));
  EXPECT_EQ(1u, s.find_first_not_of('a'));
  EXPECT_EQ(npos, StringPiece("aaa").find_first_not_of('a'));
  EXPECT_EQ(npos, s.find_first_not_of("abc_-"));
  EXPECT_EQ(2u, s.find_first_not_of("", 2));
  // Scanning down, 'c' at 4 and '_' at 3 are in the set, and 'b' at 2 is not.
  EXPECT_EQ(2u, s.find_last_not_of("c_"));
  EXPECT_EQ(4u, s.find_last_not_of("x"));
  EXPECT_EQ(2u, s.find_last_not_of("", 2));
  EXPECT_EQ(4u, s.find_last_not_of(""));
  EXPECT_EQ(npos, StringPiece().find_last_not_of(""));

  // Sets index by unsigned byte value.
  StringPiece high("a\xff" "b\x80");
  // The literal is split so that \xff does not absorb the following b as a hex digit.
  EXPECT_EQ(1u, high.find_first_of("\x80\xff"));
  EXPECT_EQ(3u, high.find_last_of("\x80\xff"));
  EXPECT_EQ(2u, high.find_first_not_of("a\xff"));
}

TEST(StringPieceTest, SubstrConsumeAndCopies) {
  StringPiece s("hello");
  // pos 10 is clamped to 5 and n to 0, leaving an empty piece at the end.
  StringPiece tail = s.substr(10, 3);
  EXPECT_EQ(0, tail.size());
  EXPECT_EQ(s.data() + 5, tail.data());
  EXPECT_EQ("llo", s.substr(2).ToString());
  EXPECT_EQ("ll", s.substr(2, 2).ToString());

  StringPiece p("prefix.suffix");
  // A failed consume leaves the piece unchanged, still 13 bytes.
  EXPECT_FALSE(p.ConsumePrefix("prefix.suffix!"));
  EXPECT_EQ(13, p.size());
  // The empty prefix always matches and removes nothing.
  EXPECT_TRUE(p.ConsumePrefix(""));
  EXPECT_TRUE(p.ConsumePrefix("pre"));
  EXPECT_FALSE(p.ConsumeSuffix("fix!"));
  EXPECT_TRUE(p.ConsumeSuffix("fix"));
  EXPECT_EQ("fix.suf", p.ToString());

  std::string target = "old";
  // CopyToString from a null piece empties the target rather than leaving "old".
  StringPiece().CopyToString(&target);
  EXPECT_EQ("", target);
  s.CopyToString(&target);
  EXPECT_EQ("hello", target);
  StringPiece().AppendToString(&target);
  StringPiece("!").AppendToString(&target);
  EXPECT_EQ("hello!", target);

  char buf[8] = {};
  // Only 3 bytes remain after pos 2, so 3 are copied; the zeroed buffer supplies the terminator.
  EXPECT_EQ(3u, s.copy(buf, 8, 2));
  EXPECT_STREQ("llo", buf);

  std::ostringstream out;
  // Streaming keeps the embedded NUL.
  out << StringPiece("a\0b", 3);
  EXPECT_EQ(std::string("a\0b", 3), out.str());
}

TEST(StringPieceTest, EqualityAndOrder) {
  EXPECT_TRUE(StringPieceEqual("ab", 2, "ab", 2));
  EXPECT_FALSE(StringPieceEqual("ab", 2, "abc", 3));
  // With both lengths 0 the pointers are never compared or read.
  EXPECT_TRUE(StringPieceEqual(nullptr, 0, "x", 0));
  EXPECT_EQ(StringPiece(), StringPiece(""));
  EXPECT_LT(StringPiece("ab"), StringPiece("abc"));
  // Bytes are compared as unsigned, so 0xff follows 'a'.
  EXPECT_LT(StringPiece("a"), StringPiece("\xff"));
  // The first differing byte decides before length does.
  EXPECT_GT(StringPiece("b"), StringPiece("abc"));
}

}  // namespace
