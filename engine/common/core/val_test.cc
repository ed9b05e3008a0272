/*
 * Tests Val's parse rules, the values and text forms it keeps, the exact log lines for malformed
 * lists and markers, and how copies, moves and Clear treat owned texts, lists and shared maps.
 */
#include "engine/common/core/val.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/tree_map.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Hands ownership to a temporary unique_ptr, so each parsed value is freed through Val's operator
// delete when the full expression ends.
std::unique_ptr<Val> Parse(const std::string& text) {
  return std::unique_ptr<Val>(Val::Parse(text));
}

TEST(ValParseTest, ScalarsByRule) {
  struct Case {
    const char* text;
    int type;
  };
  // The bounds of the 32-bit range stay INT while one past them becomes FLOAT; "tRue" is none of
  // the three spellings, and "{abc" lacks its brace, so no list error is logged.
  const Case kCases[] = {
      {"", Val::UNSET},
      {"7", Val::INT},
      {"-7", Val::INT},
      {"2147483647", Val::INT},
      {"-2147483648", Val::INT},
      {"2147483648", Val::FLOAT},
      {"-2147483649", Val::FLOAT},
      {"7.0", Val::FLOAT},
      {"1e3", Val::FLOAT},
      {".5", Val::FLOAT},
      {"true", Val::BOOL},
      {"TRUE", Val::BOOL},
      {"False", Val::BOOL},
      {"yes", Val::PARSE_ERROR},
      {"tRue", Val::PARSE_ERROR},
      {"{abc", Val::PARSE_ERROR},
  };
  ScopedLogCapture log;
  for (const Case& c : kCases) {
    EXPECT_EQ(Parse(c.text)->type(), c.type) << c.text;
  }
  // Only malformed lists log, so none of these texts may leave a message.
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST(ValParseTest, Int32LimitsKeepTheirValue) {
  EXPECT_EQ(Parse("2147483647")->GetInt(), 2147483647);
  EXPECT_EQ(Parse("-2147483648")->GetInt(), -2147483648LL);
  EXPECT_EQ(Parse("-7")->GetInt(), -7);
  EXPECT_FLOAT_EQ(Parse("-7")->GetFloat(), -7.0f);
  EXPECT_FLOAT_EQ(Parse(".5")->GetFloat(), 0.5f);
  EXPECT_TRUE(Parse("TRUE")->GetBool());
  EXPECT_FALSE(Parse("false")->GetBool());
}

TEST(ValParseTest, QuotedTextKeepsItsBackslashes) {
  EXPECT_EQ(Parse("\"\"")->GetString(), "");
  // A lone quote still parses as quoted text and yields the empty string.
  EXPECT_EQ(Parse("\"")->GetString(), "");
  EXPECT_EQ(Parse("\"a b\"")->GetString(), "a b");
  // Top-level quoted text is not unescaped, so the backslash survives.
  EXPECT_EQ(Parse(R"("a\"b")")->GetString(), R"(a\"b)");
}

TEST(ValParseTest, ListsByElementKinds) {
  std::unique_ptr<Val> ints = Parse("{ 1 2 3 }");
  ASSERT_EQ(ints->type(), Val::INT_LIST);
  EXPECT_THAT(*ints->GetIntList(), ElementsAre(1, 2, 3));

  std::unique_ptr<Val> floats = Parse("{\t0.5 1e1 }");
  ASSERT_EQ(floats->type(), Val::FLOAT_LIST);
  EXPECT_THAT(*floats->GetFloatList(), ElementsAre(0.5f, 10.0f));

  // Quoted elements are unescaped, and may end right at the brace.
  std::unique_ptr<Val> texts = Parse(R"({ "a b" "c\"d\\" "e"})");
  ASSERT_EQ(texts->type(), Val::STRING_LIST);
  EXPECT_THAT(*texts->GetStringList(), ElementsAre("a b", "c\"d\\", "e"));

  // A FLOAT, an INT and a STRING together make a VAL_LIST that keeps each element's own type.
  std::unique_ptr<Val> mixed = Parse("{ 1.5 2 \"x\" }");
  ASSERT_EQ(mixed->type(), Val::VAL_LIST);
  const std::vector<Val>& elements = *mixed->GetValList();
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0].type(), Val::FLOAT);
  EXPECT_EQ(elements[1].type(), Val::INT);
  EXPECT_EQ(elements[1].GetInt(), 2);
  EXPECT_EQ(elements[2].GetString(), "x");

  for (const char* empty : {"{ }", "{}"}) {
    std::unique_ptr<Val> list = Parse(empty);
    ASSERT_EQ(list->type(), Val::STRING_LIST) << empty;
    EXPECT_THAT(*list->GetStringList(), IsEmpty());
  }

  // Whatever follows the first closing brace is ignored.
  std::unique_ptr<Val> cut = Parse("{ 1 } 2 }");
  ASSERT_EQ(cut->type(), Val::INT_LIST);
  EXPECT_THAT(*cut->GetIntList(), ElementsAre(1));
}

// Each case gets its own capture, so exactly one error is expected per text; "{ 1 2}" fails
// because its last token has no blank after it.
TEST(ValParseTest, MalformedListsAreLogged) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case kCases[] = {
      {"{ 1 2}", "failed to find end of a token"},
      {"{ true }", "unknown token type in list"},
      {"{ { 1 } }", "unknown token type in list"},
      {"{ \"a }", "failed to find closing quote"},
      {"{ 1  ", "failed to find closing }"},
      {"{ 1 ", "it didnt end with a }"},
      {"{", "it didnt end with a }"},
  };
  for (const Case& c : kCases) {
    ScopedLogCapture log;
    EXPECT_EQ(std::unique_ptr<Val>(Val::ParseList(c.text))->type(),
              Val::PARSE_ERROR)
        << c.text;
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Failed to parse a val \"" +
                                     std::string(c.text) + "\", " + c.reason)));
  }
}

TEST(ValToStringTest, TextForms) {
  EXPECT_EQ(Parse("7")->ToString(), "7");
  // A 64-bit INT from NewInt prints in full, though Parse only makes 32-bit ones.
  EXPECT_EQ(std::unique_ptr<Val>(Val::NewInt(1LL << 40))->ToString(),
            "1099511627776");
  EXPECT_EQ(std::unique_ptr<Val>(Val::NewFloat(0.25f))->ToString(), "0.250000");
  EXPECT_EQ(std::unique_ptr<Val>(Val::NewString("a\"b\\"))->ToString(),
            R"("a\"b\\")");
  EXPECT_EQ(Parse("true")->ToString(), "true");
  EXPECT_EQ(Parse("false")->ToString(), "false");
  EXPECT_EQ(Parse("{ 1 2 }")->ToString(), "{ 1 2 }");
  EXPECT_EQ(Parse("{ 0.5 }")->ToString(), "{ 0.500000 }");
  EXPECT_EQ(Parse(R"({ "a" "b\"" })")->ToString(), R"({ "a" "b\"" })");
  EXPECT_EQ(Parse("{ 1 \"x\" }")->ToString(), "{ 1 \"x\" }");
  EXPECT_EQ(Val(Val::VAL_LIST, new std::vector<Val>()).ToString(), "{ }");
}

TEST(ValToStringTest, MarkersWarnWithoutSourcePrefix) {
  ScopedLogCapture log;
  int object = 0;
  EXPECT_EQ(Val().ToString(), "[UNSET] ");
  // The VOID value is owned, but Clear never frees VOID, so a stack int is allowed; the FEATS
  // value deletes its TreeMap.
  EXPECT_EQ(Val(Val::VOID, &object).ToString(), "[VOID] ");
  EXPECT_EQ(Val(Val::FEATS, new TreeMap()).ToString(), "[FEATS] ");
  // Warnings are matched whole, while the error is matched only by its ending.
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre("Val wrote an UNSET, this can result in data loss",
                          "Val wrote a VOID, this can result in data loss",
                          "Val wrote a FEATS, this can result in data loss"));
  // 11 is no type of the enum, so ToString gives the empty text and logs an error.
  EXPECT_EQ(Val(11, nullptr).ToString(), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] Invalid Val type in ToString")));
}

TEST(ValToStringTest, TextFormsParseBackToTheSameKind) {
  for (const char* text : {"7", "-2147483648", "0.500000", "true", "false",
                           "{ 1 2 }", "{ 0.500000 }", "{ \"a\" }", "\"x y\""}) {
    std::unique_ptr<Val> val = Parse(text);
    // Feeds each printed form back to Parse; the float and quoted forms must survive the trip
    // unchanged.
    std::unique_ptr<Val> again = Parse(val->ToString());
    EXPECT_EQ(again->type(), val->type()) << text;
    EXPECT_EQ(again->ToString(), val->ToString()) << text;
  }
}

TEST(ValCopyTest, CopiesOwnTextsAndListsButShareMapsAndObjects) {
  Val text(Val::STRING, new std::string("abc"));
  // The copy makes its own inline text rather than sharing the given string.
  Val text_copy(text);
  EXPECT_TRUE(text_copy.owns());
  EXPECT_NE(&text_copy.GetString(), &text.GetString());
  EXPECT_EQ(text_copy.GetString(), "abc");

  std::unique_ptr<Val> mixed = Parse("{ 1 \"x\" }");
  // A VAL_LIST copy is deep, so it outlives the original's deletion.
  Val mixed_copy(*mixed);
  mixed.reset();
  EXPECT_EQ(mixed_copy.ToString(), "{ 1 \"x\" }");

  Val feats(Val::FEATS, new TreeMap());
  feats.GetFeats()->SetInt("a", 1);
  {
    // A FEATS copy shares the map without owning it; destroying it at the brace leaves the map.
    Val feats_copy(feats);
    EXPECT_FALSE(feats_copy.owns());
    EXPECT_EQ(feats_copy.GetFeats(), feats.GetFeats());
    EXPECT_EQ(feats_copy.GetFeature("a")->GetInt(), 1);
  }
  // The map survives the copy.
  EXPECT_EQ(feats.GetFeature("a")->GetInt(), 1);

  Val assigned;
  assigned = text;
  const Val& self = assigned;  // self-assignment, past the warning
  assigned = self;
  EXPECT_EQ(assigned.GetString(), "abc");
  // Assignment clears the copied text before sharing the map, and the result does not own it.
  assigned = feats;
  EXPECT_EQ(assigned.GetFeats(), feats.GetFeats());
}

TEST(ValCopyTest, OwnTextsSurviveMovesCopiesAndClears) {
  // Short texts fit inside the value, long ones do not: both kinds.
  const std::string kLong(100, 'x');
  for (const std::string& text : {std::string("ab"), kLong}) {
    std::vector<Val> values;
    for (int i = 0; i < 20; ++i) {  // the vector grows by moving its values
      // Each reallocation moves the values, so every text is found only if the move constructor
      // repointed inline storage.
      values.push_back(std::move(*std::unique_ptr<Val>(Val::NewString(text))));
    }
    for (const Val& value : values) {
      ASSERT_EQ(value.type(), Val::STRING);
      EXPECT_EQ(value.GetString(), text);
    }
    Val copy(values[3]);
    EXPECT_NE(&copy.GetString(), &values[3].GetString());
    // The copy owns its own text, so dropping every original leaves it intact.
    values.clear();
    EXPECT_EQ(copy.GetString(), text);
    Val moved(std::move(copy));
    EXPECT_EQ(copy.type(), Val::UNSET);
    EXPECT_EQ(moved.GetString(), text);
    moved.Clear();
    EXPECT_EQ(moved.type(), Val::UNSET);
    EXPECT_FALSE(moved.owns());
  }
  // A text given by pointer stays that object.
  std::string* given = new std::string("given");
  Val held(Val::STRING, given);
  // A pointer-given text is not inline, so the move hands over the same object instead of
  // rebuilding it.
  EXPECT_EQ(&held.GetString(), given);
  Val moved(std::move(held));
  EXPECT_EQ(&moved.GetString(), given);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
