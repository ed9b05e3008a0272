/*
 * Tests for reading, querying and writing a single RegularDecisionTreeSet through its text form.
 * Read loads a text with no end marker and returns null on failure, Saved captures Save's output,
 * and Pdf asserts that a lookup succeeds. The cases cover lookup by tree position, the canonical
 * node order and set-wide leaf names, and how a node number reused by a newer child redirects
 * later lines. They also cover duplicate questions, header and stream-list parsing, the exact
 * saved layout, the error count of each malformed input and the stream-list helpers.
 */
#include "engine/hmm/decision_trees/regular_decision_tree.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::unique_ptr<RegularDecisionTreeSet> Read(const std::string& text) {
  MemoryFileResource resource(text);
  auto set = std::make_unique<RegularDecisionTreeSet>();
  if (!set->Load(&resource, "")) return nullptr;
  return set;
}

std::string Saved(const RegularDecisionTreeSet& set) {
  return SaveToBytes(
      [&set](FileResource* out) { return set.Save(out, true); });
}

int32_t Pdf(const RegularDecisionTreeSet& set, const std::string& label,
            uint16_t state = 0) {
  // PDFs are at least 1, so -100 shows a lookup that wrote nothing.
  int32_t pdf = -100;
  EXPECT_TRUE(set.FindPdf(nullptr, label, state, &pdf));
  return pdf;
}

constexpr char kOneQuestion[] =
    "QS C-a { \"*-a+*\",\"*-b+*\" }\n"
    "{*}[2].stream[1]\n{\n  0 C-a \"mcp_s2_2\" \"mcp_s2_1\"\n}\n";

TEST(RegularDecisionTreeTest, OneQuestion) {
  auto set = Read(kOneQuestion);
  ASSERT_NE(set, nullptr);
  // C-a holds both *-a+* and *-b+*, so a and b take the yes leaf mcp_s2_1 and c takes the no leaf
  // mcp_s2_2.
  EXPECT_EQ(Pdf(*set, "^x-a+y="), 1);
  EXPECT_EQ(Pdf(*set, "^x-b+y="), 1);
  EXPECT_EQ(Pdf(*set, "^x-c+y="), 2);
  int32_t pdf = 0;
  // The stale entry checks that FindPdfIndex empties the arrays before recording.
  std::vector<std::string> names = {"stale"};
  std::vector<bool> answers;
  EXPECT_TRUE(set->FindPdfIndex(nullptr, "^x-c+y=", 0, &pdf, &names, &answers));
  EXPECT_THAT(names, ElementsAre("C-a"));
  EXPECT_THAT(answers, ElementsAre(false));
  EXPECT_EQ(set->trees()[0]->state, 2);
  EXPECT_THAT(set->trees()[0]->streams, ElementsAre(1));
  EXPECT_EQ(set->trees()[0]->leaf_prefix, "mcp");
  // Only one tree was read, so position 1 has none.
  EXPECT_FALSE(set->FindPdf(nullptr, "x", 1, &pdf));
}

TEST(RegularDecisionTreeTest, SingleLeafAndStatePositions) {
  // Three trees at positions 0, 1 and 2, with header states 3, 9 and 1. Lookups go by position, so
  // position 2 gives 9 from x_9, the leaf written in single quotes.
  auto set = Read("{*}[3]\n\"dur_s2_7\"\n{*}[9] \"dur_s3_8\" {*}[1] 'x_9'");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(Pdf(*set, "anything"), 7);
  EXPECT_EQ(Pdf(*set, "anything", 2), 9);
  int32_t pdf = 0;
  std::vector<std::string> names;
  std::vector<bool> answers;
  EXPECT_TRUE(set->FindPdfIndex(nullptr, "a", 1, &pdf, &names, &answers));
  EXPECT_EQ(pdf, 8);
  EXPECT_TRUE(names.empty());
  // A root that is itself a leaf is no node's no child, so no prefix is set.
  EXPECT_EQ(set->trees()[0]->leaf_prefix, "");
}

std::vector<int32_t> CanonicalNumbers(const RegularDecisionTree& tree) {
  std::vector<const RegularTreeNode*> nodes;
  CollectQuestionNodes(tree.root_node(), &nodes);
  std::vector<int32_t> numbers;
  for (const RegularTreeNode* node : nodes) numbers.push_back(node->number);
  return numbers;
}

TEST(RegularDecisionTreeTest, CanonicalOrderAndLeafNames) {
  // In the first tree, root 0 has children -3 (no) and -1 (yes), and -1 leads to -2; the canonical
  // order lists the negatives downward whatever the order of the lines.
  auto set = Read(
      "QS Q { \"*\" }\n"
      "{*}[2] { 0 Q -3 -1 -3 Q l_1 l_2 -1 Q -2 l_3 -2 Q l_1 l_2b }\n"
      "{*}[3] { 0 Q l_2 l_1 }\n");
  ASSERT_NE(set, nullptr);
  EXPECT_THAT(CanonicalNumbers(*set->trees()[0]), ElementsAre(0, -1, -2, -3));
  EXPECT_THAT(CanonicalNumbers(*set->trees()[1]), ElementsAre(0));
  // Positive numbers come after all the negatives, ascending.
  auto positive = Read(
      "QS Q { \"*\" }\n{*}[2] { 0 Q 2 -1 2 Q l_1 l_2 -1 Q 1 l_3 1 Q a_1 a_2 }");
  ASSERT_NE(positive, nullptr);
  EXPECT_THAT(CanonicalNumbers(*positive->trees()[0]),
              ElementsAre(0, -1, 1, 2));

  std::map<int32_t, std::string> names;
  ASSERT_TRUE(set->CollectLeafNames(&names));
  // The first tree's leaves 1 to 3 (l_1 named first by node -2's no child),
  // the second's 1 to 2 become 4 and 5.
  std::vector<std::string> values;
  for (const auto& entry : names) {
    values.push_back(std::to_string(entry.first) + "=" + entry.second);
  }
  EXPECT_THAT(values, ElementsAre("1=l_1", "2=l_2b", "3=l_3", "4=l_1", "5=l_2"));
}

TEST(RegularDecisionTreeTest, LineNamesTheNewestNodeOfItsNumber) {
  // The no child of the root is numbered 0 too: the second line is its.
  auto set = Read(
      "QS A { \"*-a+*\" }\nQS B { \"*-b+*\" }\n"
      "{*}[2] {\n 0 A 0 x_1\n 0 B x_2 x_3\n}\n");
  ASSERT_NE(set, nullptr);
  // a answers A yes and reaches x_1. b answers A no, reaching the renumbered 0, which asks B and
  // answers yes: x_3. c misses both and gets x_2.
  EXPECT_EQ(Pdf(*set, "^x-a+y="), 1);
  EXPECT_EQ(Pdf(*set, "^x-b+y="), 3);
  EXPECT_EQ(Pdf(*set, "^x-c+y="), 2);
}

TEST(RegularDecisionTreeTest, DuplicateQuestionKeepsTheFirst) {
  ScopedLogCapture log;
  auto set = Read("QS Q1 { \"*-a+*\" }\nQS Q1 { \"*-i+*\" }\n"
                  "{*}[2] { 0 Q1 x_2 x_1 }");
  ASSERT_NE(set, nullptr);
  // The second Q1 and its *-i+* pattern are discarded, so the lookup uses *-a+* and reaches the
  // yes leaf x_1.
  EXPECT_EQ(set->questions().size(), 1);
  EXPECT_EQ(Pdf(*set, "^-a+="), 1);
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("Question already exists: 'Q1'")));
}

TEST(RegularDecisionTreeTest, Headers) {
  // stream[] has no numbers, so that header is not taken, and its body's tokens are then skipped
  // one by one as non-headers. Q is never defined, yet the read succeeds with three trees, the
  // last of state 6.
  auto set = Read("{*}[2].stream[2, 3, 4] \"a_1\"\n{*}[2].stream[2,3,4] a_2\n"
                  "{*}[5].stream[] { 0 Q x_1 x_2 } {*}[6] a_3");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->trees().size(), 3u);
  EXPECT_THAT(set->trees()[0]->streams, ElementsAre(2, 3, 4));
  EXPECT_THAT(set->trees()[1]->streams, ElementsAre(2, 3, 4));
  EXPECT_EQ(set->trees()[0]->state, 2);
  EXPECT_EQ(set->trees()[2]->state, 6);
}

TEST(RegularDecisionTreeTest, SavedText) {
  auto leaf = Read("{*}[3] \"dur_s3_4\"");
  ASSERT_NE(leaf, nullptr);
  // A leaf root is written on its own line after the header, quoted and indented by one space.
  EXPECT_EQ(Saved(*leaf), "{*}[3]\n \"dur_s3_4\"\n");

  auto two = Read("QS C-Sil { \"*-sil+*\" }\nQS R-Vowel {  }\n"
                  "{*}[2].stream[1] { 0 C-Sil -1 mcp_s2_1 "
                  "-1 R-Vowel mcp_s2_2 mcp_s2_3 }");
  ASSERT_NE(two, nullptr);
  // Question names are padded to 45 columns; a question child is written with %5d and a leaf child
  // as its quoted name.
  EXPECT_EQ(Saved(*two),
            "QS R-Vowel {  }\nQS C-Sil { \"*-sil+*\" }\n\n"
            "{*}[2].stream[1]\n{\n"
            "  0 C-Sil" + std::string(40, ' ') + "      -1     \"mcp_s2_1\"\n"
            " -1 R-Vowel" + std::string(38, ' ') +
            "  \"mcp_s2_2\"  \"mcp_s2_3\"\n}\n\n");
  // Each save reverses the question order: two restore it.
  auto again = Read(Saved(*two));
  ASSERT_NE(again, nullptr);
  auto third = Read(Saved(*again));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Saved(*third), Saved(*two));
  EXPECT_EQ(third->questions().RawQuestion(0)->Name(), "C-Sil");
}

TEST(RegularDecisionTreeTest, MalformedInputFailsWithOneError) {
  const std::string long_token(1024, 'x');
  // Tree bodies add "Failed to load tree!" to their own error.
  const struct {
    const char* text;
    size_t errors;
  } bad[] = {
      {"", 1},
      {"QS Q { \"*\" ", 1},                        // end in a pattern list
      {"{*}[2].stream[1,", 1},                     // end in a header
      {"QS Q { * } {*}[2] { 0 Q a_1", 2},          // end in a body
      {"QS Q { * } {*}[2] { 0 Q a_1 b_2 0 Q c_3 d_4 }", 2},  // node 0 twice
      {"QS Q { * } {*}[2] { 0 Q a_1 b_2 -1 Q c_3 d_4 }", 2},  // no node -1
      {"QS Q { * } {*}[2] { 0 R a_1 b_2 }", 2},    // undefined question
      {"QS Q { * } {*}[2] { 0 Q -1 b_2 }", 2},     // node -1 has no line
      // Two children -1: the line names the newer, the older has none.
      {"QS Q { * } {*}[2] { 0 Q -1 -1 -1 Q a_1 b_2 }", 2},
      {"QS Q { * } {*}[2] { 0 Q -1 -1 -1 Q a_1 b_2 -1 Q c_3 d_4 }", 2},
      {"{*}[2] leaf", 2},                          // no PDF number
      {"{*}[2] mcp_s2_0", 2},                      // PDF below 1
      {"QS Q { * } {*}[2] { 0 Q a_1 mcp_s2_-1 }", 2},
  };
  for (const auto& c : bad) {
    ScopedLogCapture log;
    EXPECT_EQ(Read(c.text), nullptr) << c.text;
    EXPECT_EQ(log.Texts(kLogLevelError).size(), c.errors) << c.text;
  }
  ScopedLogCapture log;
  // Each long token is 1024 bytes, one past the limit. It is met in turn by Load itself, as a
  // question name and inside a tree body.
  EXPECT_EQ(Read("{*}[1] a_1 " + long_token), nullptr);
  EXPECT_EQ(Read("QS " + long_token), nullptr);
  EXPECT_EQ(Read("QS Q { * } {*}[2] { 0 Q a_1 " + long_token + " }"), nullptr);
}

TEST(RegularDecisionTreeTest, EmptyInputAndSaveWithoutTrees) {
  ScopedLogCapture log;
  // Whitespace alone reads as an empty input: no tree, so an error.
  EXPECT_EQ(Read(" \n "), nullptr);
  RegularDecisionTreeSet set;
  set.questions().Add(new PattMatchQuestion("Q", {"*"}));
  // A set with questions but no trees does not save.
  EXPECT_EQ(Saved(set), "<save failed>");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No trees loaded!"),
                          HasSubstr("No trees found in the tree set")));
}

TEST(RegularDecisionTreeTest, StreamHelpers) {
  std::vector<int32_t> streams = {9};
  // The old contents of streams are replaced, not kept.
  EXPECT_TRUE(MakeStreamRange(&streams, 2, 4));
  EXPECT_THAT(streams, ElementsAre(2, 3, 4));
  EXPECT_TRUE(StreamListContains(streams, 3));
  EXPECT_FALSE(StreamListContains(streams, 5));
  EXPECT_EQ(JoinStreamList(streams), "2,3,4");
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
