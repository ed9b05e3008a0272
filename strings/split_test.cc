/*
 * Checks the delimiters, the iterator, the Splitter conversions and the free entry points by
 * comparing the pieces produced from literal texts. Pieces turns any Split into a vector of
 * strings through Splitter's conversion operator, so each expectation lists every piece in order.
 * One death test covers FixedWidth's width check. The key/value test sets the global FLAGS_v to
 * see VLOG(1) output and resets it to 0 at its end.
 */
#include "strings/split.h"

#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/flags.h"
#include "gtest/gtest.h"

namespace {

using strings::SkipEmpty;
using strings::delimiter::AnyOf;
using strings::delimiter::FixedWidth;
using strings::delimiter::Literal;
using strings::internal::NoFilter;
using Strings = std::vector<std::string>;

template <typename Delimiter, typename Predicate>
Strings Pieces(StringPiece text, Delimiter d, Predicate p) {
  // The return converts through Splitter's operator std::vector<std::string>.
  return strings::Split(text, d, p);
}

TEST(SplitTest, Delimiters) {
  // The two adjacent spaces leave an empty piece between them; SkipEmpty drops it in the next
  // case.
  EXPECT_EQ((Strings{"a", "b", "", "c"}), Pieces("a b  c", Literal(" "), NoFilter()));
  EXPECT_EQ((Strings{"a", "b", "c"}), Pieces("a b  c", Literal(" "), SkipEmpty()));
  // The trailing "::" moves position to 6, the end of text. The next Find finds nothing, which
  // yields a final empty piece ending at text.end(), and the split stops there.
  EXPECT_EQ((Strings{"a", "c", ""}), Pieces("a::c::", Literal("::"), NoFilter()));
  // The empty literal cuts at pos + 1 each time. At pos 2, the cut falls on text.end(), so "c" is
  // the last piece.
  EXPECT_EQ((Strings{"a", "b", "c"}), Pieces("abc", Literal(""), NoFilter()));
  EXPECT_EQ((Strings{"a", "b", "", "c"}), Pieces("a,b;,c", AnyOf(",;"), NoFilter()));
  EXPECT_EQ((Strings{"a", "b", "c"}), Pieces("abc", AnyOf(StringPiece()), NoFilter()));
  // The cuts fall at 3 and 6; from 6, only 2 bytes remain, fewer than the width, so "gh" is the
  // last piece.
  EXPECT_EQ((Strings{"abc", "def", "gh"}), Pieces("abcdefgh", FixedWidth(3), NoFilter()));
  // A width equal to the text size gives no cut at all.
  EXPECT_EQ((Strings{"abc"}), Pieces("abc", FixedWidth(3), NoFilter()));
  // Only the first two Find calls are honoured; the third returns text.end(), so "c,d" stays one
  // piece.
  EXPECT_EQ((Strings{"a", "b", "c,d"}),
            Pieces("a,b,c,d", strings::delimiter::Limit(AnyOf(","), 2), NoFilter()));
  // Empty texts: a non-null one yields one empty piece, a null one none.
  EXPECT_EQ((Strings{""}), Pieces("", Literal(","), NoFilter()));
  // The size guard is skipped for an empty text, and the result matches any non-null empty text.
  EXPECT_EQ((Strings{""}), Pieces("", Literal(""), NoFilter()));
  // The first increment finds that curr_ and text, both default-constructed, end at the same
  // place, so it stops before any Find.
  EXPECT_EQ((Strings{}), Pieces(StringPiece(), Literal(","), NoFilter()));
  EXPECT_EQ((Strings{}), Pieces("", Literal(","), SkipEmpty()));
}

TEST(SplitDeathTest, FixedWidthNeedsAPositiveWidth) {
  // The check failure must exit with code 1, and the anchored pattern must match the whole
  // message.
  EXPECT_EXIT(FixedWidth(0), testing::ExitedWithCode(1),
              "^FATAL: Check failed: length>0 0>0\n$");
}

TEST(SplitTest, IteratorsAndFind) {
  const std::string text = "x,y";
  const Literal comma(",");
  const StringPiece found = comma.Find(text, 0);
  // Find returns positions inside text: the comma at offset 1, one byte long.
  EXPECT_EQ(text.data() + 1, found.data());
  EXPECT_EQ(1, found.size());
  // From pos 2 there is no comma, so Find returns the zero-length piece at offset 3, the end of
  // text.
  EXPECT_EQ(text.data() + 3, comma.Find(text, 2).data());
  EXPECT_EQ(0, comma.Find(text, 2).size());

  // The constructor already advances to the first piece.
  strings::internal::SplitIterator<Literal> it(text, comma, NoFilter());
  strings::internal::SplitIterator<Literal> end(comma, NoFilter());
  ASSERT_NE(it, end);
  EXPECT_EQ("x", it->ToString());
  EXPECT_EQ(text.data(), it->data());
  strings::internal::SplitIterator<Literal> same(text, comma, NoFilter());
  // Iterators over the same text, at the same position and on the same piece, compare equal; after
  // ++, the position differs.
  EXPECT_EQ(it, same);
  ++it;
  EXPECT_NE(it, same);
  EXPECT_EQ("y", it->ToString());
  ++it;
  // After "y", curr_ ends at text.end(), so is_end_ is set and only that flag decides the
  // comparison.
  EXPECT_EQ(it, end);
}

TEST(SplitTest, SplitterConversionsAndOwnership) {
  auto splitter = strings::Split("b,a,b,,c", AnyOf(","), SkipEmpty());
  EXPECT_EQ((std::set<std::string>{"a", "b", "c"}),
            static_cast<std::set<std::string>>(splitter));
  EXPECT_EQ((std::unordered_set<std::string>{"a", "b", "c"}),
            static_cast<std::unordered_set<std::string>>(splitter));
  // The conversion to a vector keeps the duplicate "b", which gives b, a, b, c; the empty piece is
  // dropped.
  const std::vector<StringPiece> pieces = splitter;
  EXPECT_EQ(4u, pieces.size());

  strings::Splitter<AnyOf, SkipEmpty> owning(std::string("p q"), AnyOf(" "),
                                              SkipEmpty());
  // The copy points its text_ at its own storage_, so its pieces view the copy's string.
  const strings::Splitter<AnyOf, SkipEmpty> copy(owning);
  EXPECT_EQ((Strings{"p", "q"}), static_cast<Strings>(copy));
}

TEST(SplitTest, EntryPointsAppend) {
  Strings v = {"keep"};
  // Entries are appended after "keep"; the empty piece and the trailing one are dropped.
  SplitToStrings("a,,b,", ",", &v);
  EXPECT_EQ((Strings{"keep", "a", "b"}), v);
  v.clear();
  SplitToStringsKeepEmpty("a,,b,", ",", &v);
  EXPECT_EQ((Strings{"a", "", "b", ""}), v);
  v.clear();
  SplitToStringsKeepEmpty("", ",", &v);
  // Keeping empties, an empty text gives one empty string; SplitToStrings gives none.
  EXPECT_EQ((Strings{""}), v);
  v.clear();
  SplitToStrings("", ",", &v);
  EXPECT_TRUE(v.empty());
  // A null delimiter set cuts into single bytes.
  SplitToStrings("abc", nullptr, &v);
  EXPECT_EQ((Strings{"a", "b", "c"}), v);

  struct Limit {
    int max_pieces;
    Strings expected;
  } limits[] = {{2, {"a", "b,c"}}, {1, {"a,b,c"}},  {-3, {"a,b,c"}},
                {0, {"a", "b", "c"}}, {5, {"a", "b", "c"}}};
  for (const Limit& l : limits) {
    v.clear();
    SplitToStringsWithLimit("a,b,c", ",", l.max_pieces, &v);
    EXPECT_EQ(l.expected, v) << l.max_pieces;
  }

  const std::string text = "x y";
  std::vector<StringPiece> pieces = {"old"};
  SplitToPieces(text, " ", &pieces, false);
  ASSERT_EQ(3u, pieces.size());
  EXPECT_EQ("old", pieces[0].ToString());
  // The pieces are appended after "old", and "y" points into text at offset 2.
  EXPECT_EQ(text.data() + 2, pieces[2].data());

  std::set<std::string> set = {"z"};
  SplitToStringSet("b a b", " ", &set);
  // The existing "z" stays, and the repeated "b" is stored once.
  EXPECT_EQ((std::set<std::string>{"a", "b", "z"}), set);
  std::unordered_set<std::string> hash_set;
  SplitToStringHashSet(" b a ", " ", &hash_set);
  EXPECT_EQ((std::unordered_set<std::string>{"a", "b"}), hash_set);

  // Runs of delimiters and the leading and trailing ones leave only empty pieces, which are
  // skipped.
  EXPECT_EQ((Strings{"a", "b", "c"}), SplitAnyOfToVector(" a  b\tc ", " \t"));
  EXPECT_TRUE(SplitAnyOfToVector("   ", " ").empty());
  EXPECT_TRUE(SplitAnyOfToVector("", " ").empty());
}

TEST(SplitTest, HashMapTakesKeysAndValuesAlternately) {
  using Map = std::unordered_map<std::string, std::string>;
  Map map;
  SplitToStringHashMap("apple,red,pear", ",", &map);
  // "pear" has no value after it, so operator[] leaves it "".
  EXPECT_EQ((Map{{"apple", "red"}, {"pear", ""}}), map);
  map = {{"pear", "green"}, {"apple", "green"}};
  SplitToStringHashMap("apple,red,pear", ",", &map);
  // "apple" is overwritten, while "pear" keeps "green" because no value follows it.
  EXPECT_EQ((Map{{"apple", "red"}, {"pear", "green"}}), map);
  map.clear();
  SplitToStringHashMap("k,1,k,2", ",", &map);
  // A repeated key takes the value after its last occurrence.
  EXPECT_EQ((Map{{"k", "2"}}), map);
}

TEST(SplitTest, KeyAndValues) {
  std::string key = "old";
  Strings values = {"old"};
  // The key ends at the first space; the run " = " is skipped, and the rest is split at spaces.
  EXPECT_TRUE(SplitLineIntoKeyAndValues("key = a b", " =", " ", &key, &values));
  EXPECT_EQ("key", key);
  EXPECT_EQ((Strings{"a", "b"}), values);
  // A leading delimiter gives an empty key, and empty value delimiters keep "a b" whole.
  EXPECT_TRUE(SplitLineIntoKeyAndValues("=a b", "=", "", &key, &values));
  EXPECT_EQ("", key);
  EXPECT_EQ((Strings{"a b"}), values);
  EXPECT_FALSE(SplitLineIntoKeyAndValues("key =", " =", " ", &key, &values));
  // The rest ",," splits only into empty pieces, so no value remains.
  EXPECT_FALSE(SplitLineIntoKeyAndValues("k=,,", "=", ",", &key, &values));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(SplitLineIntoKeyAndValues("key", " =", " ", &key, &values));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  // At verbosity 1, each failure logs one INFO line; at 0, the same call printed nothing.
  FLAGS_v = 1;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SplitLineIntoKeyAndValues("key", " =", " ", &key, &values));
  EXPECT_FALSE(SplitLineIntoKeyAndValues("key =", " =", " ", &key, &values));
  EXPECT_EQ(
      "INFO: cannot parse key from line: key\n"
      "INFO: cannot parse value from line: key =\n",
      testing::internal::GetCapturedStderr());
  FLAGS_v = 0;
}

TEST(SplitTest, KeyValuePairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  Pairs pairs = {{"old", "old"}};
  // "c" has no '=' and becomes ("", ""), which makes the result false; the earlier pairs are kept
  // and the old content is cleared.
  EXPECT_FALSE(SplitLineIntoKeyValuePairs("a=1,b=2,c", "=", ",", &pairs));
  EXPECT_EQ((Pairs{{"a", "1"}, {"b", "2"}, {"", ""}}), pairs);
  EXPECT_TRUE(SplitLineIntoKeyValuePairs("a=1,,b=2", "=", ",", &pairs));
  EXPECT_EQ((Pairs{{"a", "1"}, {"b", "2"}}), pairs);
  // With no pair delimiters, the line is one pair: the "==" run is skipped and the comma stays in
  // the value.
  EXPECT_TRUE(SplitLineIntoKeyValuePairs("a==1,2", "=", "", &pairs));
  EXPECT_EQ((Pairs{{"a", "1,2"}}), pairs);
}

}  // namespace
