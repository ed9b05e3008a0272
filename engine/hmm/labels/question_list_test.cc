/*
 * Tests QuestionList: order and lookup by name, ownership on Clear, Parse's clean-up of
 * definitions, setting aside of questions with equal answer sets, the duplicate-answer error, and
 * the comment layout that Write produces.
 */
#include "engine/hmm/labels/question_list.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Returns the bytes Write produced, captured by SaveToBytes.
std::string Written(const QuestionList& list) {
  return SaveToBytes([&list](FileResource* out) { return list.Write(out); });
}

TEST(QuestionListTest, OrderIndexAndNames) {
  QuestionList list;
  EXPECT_TRUE(list.Add(new PattMatchQuestion("A", {"*a*"})));
  EXPECT_TRUE(list.Add(new PattMatchQuestion("B", {"*b*"})));
  EXPECT_TRUE(list.Add(new PattMatchQuestion("C", {"*c*"})));
  // GetQuestion counts back from the newest question, so 0 is C and 2 is A.
  EXPECT_EQ(list.GetQuestion(0)->Name(), "C");
  EXPECT_EQ(list.GetQuestion(2)->Name(), "A");
  EXPECT_EQ(list.RawQuestion(0)->Name(), "A");
  EXPECT_EQ(list.Find("B"), list.RawQuestion(1));
  EXPECT_EQ(list.Find("D"), nullptr);

  // The refused question lives on the stack; since Add rejects it, the list never owns or deletes
  // it.
  PattMatchQuestion again("B", {"*x*"});
  EXPECT_FALSE(list.Add(&again));
  EXPECT_EQ(list.size(), 3);
  EXPECT_EQ(list.Find("B")->Name(), "B");
}

TEST(QuestionListTest, ClearWithoutOwnershipLeavesQuestions) {
  // The list is told not to own its questions, so Clear must not delete this stack object.
  PattMatchQuestion q("A", {});
  QuestionList list;
  list.set_owns_questions(false);
  EXPECT_TRUE(list.Add(&q));
  list.Clear();
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(q.Name(), "A");
}

TEST(QuestionListTest, ParseDropsQuotesBlanksAndEmptyPatterns) {
  QuestionList list;
  // Blanks inside the name are dropped too (" C - a " becomes "C-a"), and the empty pieces between
  // and after the commas disappear.
  list.Parse("\" C - a \" { \"*-a+*\" ,, \" *-b+* \", }");
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(QuestionToText(*list.RawQuestion(0)),
            "QS \"C-a\" { \"*-a+*\", \"*-b+*\" }");
  // A taken name is discarded, not set aside.
  list.Parse("C-a{*-c+*}");  // name taken: discarded
  EXPECT_EQ(list.size(), 1);
  EXPECT_TRUE(list.DeletedQuestions().empty());
}

// B repeats A's set in another order, F repeats E's empty set, and G repeats A's. A, C and E stay.
TEST(QuestionListTest, EqualAnswerSetsAreSetAsideInOrder) {
  QuestionList list;
  list.Parse("A { x, y }");
  list.Parse("B { y, x }");
  list.Parse("C { x }");
  list.Parse("E {}");
  list.Parse("F {}");
  list.Parse("G { x, y }");
  EXPECT_EQ(list.size(), 3);
  ASSERT_EQ(list.DeletedQuestions().size(), 3u);
  EXPECT_EQ(list.DeletedQuestions()[0]->name, "B");
  EXPECT_EQ(list.DeletedQuestions()[1]->name, "F");
  EXPECT_EQ(list.DeletedQuestions()[2]->name, "G");
  EXPECT_TRUE(list.HasUniqueAnswers());
}

TEST(QuestionListTest, HasUniqueAnswersNamesTheFirstPair) {
  QuestionList list;
  list.Add(new PattMatchQuestion("A", {"x"}));
  list.Add(new PattMatchQuestion("B", {"x"}));
  ScopedLogCapture log;
  EXPECT_FALSE(list.HasUniqueAnswers());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Answers in question \"QS \"A\" { \"x\" "
                                    "}\" have already been defined in \"QS "
                                    "\"B\" { \"x\" }\"")));
}

TEST(QuestionListTest, WriterCommentRules) {
  QuestionList empty_comments;
  // Ignored because no question exists yet.
  empty_comments.AddComment("ignored on an empty list");
  empty_comments.Parse("A { a }");
  empty_comments.AddComment("");
  empty_comments.Parse("B {}");
  // The empty comment after A becomes an empty line, and B without patterns prints "{  }".
  EXPECT_EQ(Written(empty_comments), "QS \"A\" { \"a\" }\n\nQS \"B\" {  }\n");

  QuestionList commented;
  commented.Parse("A { a, b }");
  commented.AddComment("first");
  commented.Parse("B { c }");
  commented.AddComment("");
  // "first" appears twice: once as the leading block and once after A. The empty comment after B
  // leaves a trailing empty line.
  EXPECT_EQ(Written(commented),
            "#\n# first\n#\nQS \"A\" { \"a\", \"b\" }\n#\n# first\n#\n"
            "QS \"B\" { \"c\" }\n\n");

  QuestionList plain;
  plain.Parse("A { a }");
  EXPECT_EQ(Written(plain), "QS \"A\" { \"a\" }\n");
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
