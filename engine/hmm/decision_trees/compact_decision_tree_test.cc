/*
 * Tests one compact tree and the compact question block. It covers building a tree from a regular
 * tree and its question ids, the structure bit string and the per-node values, and evaluation. It
 * also checks the serialized size formula, in-place loading at an unaligned offset, the checker
 * that compares compact and regular trees, and the question block's bytes, sharing and limits.
 * Every helper compiles the question block from the whole regular registry before it builds a
 * tree, because Build needs the question ids.
 */
#include "engine/hmm/decision_trees/compact_decision_tree.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A registry of one "mcp" set read from `set_text`.
std::unique_ptr<RegularDecisionTreeRegistry> Regular(
    const std::string& set_text) {
  MemoryFileResource resource("<TREES>\n<mcp>\n" + set_text +
                              "\n</mcp>\n</TREES>\n");
  auto registry = std::make_unique<RegularDecisionTreeRegistry>();
  if (!registry->Load(&resource, {kMcp})) return nullptr;
  return registry;
}

// Keeps everything one tree needs together: `questions` to evaluate it, and `ids` and the regular
// registry to build and validate it.
struct Compiled {
  std::unique_ptr<RegularDecisionTreeRegistry> regular;
  CompactDecisionTreeQuestions questions;
  std::unique_ptr<CompactQuestionRegistry> ids;
  CompactDecisionTree tree;
};

// Builds only state 0's tree of the "mcp" set. A failure in any of the three steps gives null.
std::unique_ptr<Compiled> Compile(const std::string& set_text) {
  auto c = std::make_unique<Compiled>();
  c->regular = Regular(set_text);
  if (c->regular == nullptr) return nullptr;
  c->ids = CompactDecisionTreeQuestions::Compile(&c->questions, *c->regular);
  if (c->ids == nullptr) return nullptr;
  if (!c->tree.Build(*c->regular->at(kMcp)->trees()[0], *c->ids)) {
    return nullptr;
  }
  return c;
}

std::string Bits(const CompactDecisionTree& tree) {
  return tree.structure().ToString();
}

TEST(CompactDecisionTreeTest, SingleLeafAndRootQuestion) {
  auto leaf = Compile("{*}[2] mcp_s2_9");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->tree.node_count(), 1);
  // The structure has 2n + 1 bits for n nodes: 3 for a single leaf, and 7 for the three-node tree
  // below.
  EXPECT_EQ(Bits(leaf->tree), "100");
  uint16_t pdf = 0;
  EXPECT_TRUE(leaf->tree.Evaluate("x", leaf->questions, &pdf));
  // A single leaf gives its PDF for any label; here that is 9, taken from the leaf name's final
  // number.
  EXPECT_EQ(pdf, 9);

  auto root = Compile("QS Q { \"*-a+*\" }\n{*}[2] { 0 Q mcp_s2_3 mcp_s2_4 }");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tree.node_count(), 3);
  EXPECT_EQ(Bits(root->tree), "1110000");
  // The root stores its question id, which is 0 because Q is the only question. The second leaf
  // listed is the yes branch, so it is stored at value(1).
  EXPECT_EQ(root->tree.value(0), 0);
  EXPECT_EQ(root->tree.value(1), 4);  // yes leaf
  EXPECT_EQ(root->tree.value(2), 3);
  // "^-a+=" matches "*-a+*" and takes the yes leaf 4; "^-b+=" does not match and takes the no leaf
  // 3.
  EXPECT_TRUE(root->tree.Evaluate("^-a+=", root->questions, &pdf));
  EXPECT_EQ(pdf, 4);
  EXPECT_TRUE(root->tree.Evaluate("^-b+=", root->questions, &pdf));
  EXPECT_EQ(pdf, 3);
  EXPECT_TRUE(ValidateCompactTree(*root->regular->at(kMcp)->trees()[0],
                                  root->tree, *root->ids));
}

TEST(CompactDecisionTreeTest, BuildFailures) {
  CompactQuestionRegistry no_questions;
  ScopedLogCapture log;
  // 65533 is the largest PDF Build accepts. 65534 is logged as too large, and 0 and -2 as invalid
  // leaf PDFs.
  for (const int pdf : {65533, 65534, 0, -2}) {
    RegularDecisionTree regular;
    auto* root = new RegularTreeNode;
    root->pdf = pdf;
    regular.set_root(root);
    CompactDecisionTree tree;
    EXPECT_EQ(tree.Build(regular, no_questions), pdf == 65533) << pdf;
  }
  auto numbered = Regular("QS Q { a }\n{*}[2] { 0 Q -1 a_1 -1 Q a_2 a_3 }");
  ASSERT_NE(numbered, nullptr);
  RegularDecisionTree& tree = *numbered->at(kMcp)->trees()[0];
  CompactQuestionRegistry ids;
  ASSERT_TRUE(ids.AssembleStrings(*numbered));
  // Giving the root's no child, a question node numbered -1, the number 1 makes Build reject it as
  // an invalid non-leaf index.
  tree.root_node()->no_node()->number = 1;
  CompactDecisionTree compact;
  EXPECT_FALSE(compact.Build(tree, ids));
  tree.root_node()->no_node()->number = -1;
  // With the number restored, building against an empty id registry fails because Q has no compact
  // id.
  EXPECT_FALSE(compact.Build(tree, no_questions));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("PDF ID is too large. Use a bigger type"),
                          HasSubstr("Invalid PDF for a leaf node"),
                          HasSubstr("Invalid PDF for a leaf node"),
                          HasSubstr("Invalid non-leaf node index"),
                          HasSubstr("Missing compact version of question "
                                    "\"Q\"")));
}

TEST(CompactDecisionTreeTest, EmptyTreeAndSizes) {
  RegularDecisionTree empty;
  CompactQuestionRegistry ids;
  CompactDecisionTree tree;
  ASSERT_TRUE(tree.Build(empty, ids));
  // An empty tree has one zero bit (2·0 + 1). It cannot be evaluated, yet the checker accepts it
  // against the empty regular tree.
  EXPECT_EQ(Bits(tree), "0");
  CompactDecisionTreeQuestions questions;
  uint16_t pdf = 0;
  EXPECT_FALSE(tree.Evaluate("x", questions, &pdf));
  EXPECT_TRUE(ValidateCompactTree(empty, tree, ids));

  for (const int n : {127, 128}) {
    const CompactDecisionTree sized(n);
    const uint32_t b = 2 * n + 1;
    EXPECT_EQ(sized.structure().size(), b);
    // 255 bits fit in 8 words and one block, while 257 bits need a ninth word and a second block.
    EXPECT_EQ(sized.structure().word_count(), n == 127 ? 8u : 9u);
    EXPECT_EQ(sized.structure().block_count(), n == 127 ? 1u : 2u);
    EXPECT_EQ(sized.structure().sub_block_count(), n == 127 ? 8u : 9u);
    // The padding rounds the bytes before it up to a multiple of 4: for n = 127 these are 16 + 32
    // + 4 + 8 = 60, so none is needed; for n = 128 they are 16 + 36 + 8 + 9 = 69, so 3 bytes are
    // added.
    const uint32_t padding = n == 127 ? 0 : 3;
    EXPECT_EQ(sized.SerializedSize(),
              16 + 4 * sized.structure().word_count() +
                  4 * sized.structure().block_count() +
                  sized.structure().sub_block_count() + padding + 2 + 2 * n);
    EXPECT_EQ(SaveToBytes([&sized](FileResource* out) {
                return sized.Save(out);
              }).size(),
              sized.SerializedSize());
  }
}

TEST(CompactDecisionTreeTest, LoadInPlaceOnly) {
  auto root = Compile("QS Q { \"*-a+*\" }\n{*}[2] { 0 Q mcp_s2_3 mcp_s2_4 }");
  ASSERT_NE(root, nullptr);
  const std::string bytes = SaveToBytes(
      [&root](FileResource* out) { return root->tree.Save(out); });
  MemoryFileResource memory("x" + bytes);
  memory.Seek(0, 1);  // an odd offset: nothing is aligned
  CompactDecisionTree loaded;
  ASSERT_TRUE(loaded.Load(&memory));
  // Validate accepts a count of 1 but not 0; the tree's only question node holds id 0.
  EXPECT_TRUE(loaded.Validate(1));
  EXPECT_FALSE(loaded.Validate(0));
  uint16_t pdf = 0;
  EXPECT_TRUE(loaded.Evaluate("^-a+=", root->questions, &pdf));
  EXPECT_EQ(pdf, 4);
  auto stdio = StdioResourceOver(bytes);
  // A tree loads only from memory in place, so a stdio resource is refused.
  EXPECT_FALSE(CompactDecisionTree().Load(stdio.get()));
}

TEST(CompactTreeCheckerTest, Mismatches) {
  auto c = Compile(
      "QS Q { \"*-a+*\" }\nQS R { \"*-b+*\" }\n"
      "{*}[2] { 0 Q -1 mcp_s2_3 -1 R mcp_s2_1 mcp_s2_2 }");
  ASSERT_NE(c, nullptr);
  const RegularDecisionTree& regular = *c->regular->at(kMcp)->trees()[0];
  ASSERT_TRUE(ValidateCompactTree(regular, c->tree, *c->ids));
  std::string text;
  // Each node is listed before its yes subtree, and the yes subtree before the no subtree.
  DescribeRegularTree(regular.root(), *c->ids, &text);
  // Q is read first, so GetQuestion(0) is R: R gets id 0.
  EXPECT_EQ(text, "NODE1 LEAF3 NODE0 LEAF2 LEAF1 ");

  ScopedLogCapture log;
  auto other = Compile("QS Q { \"*-a+*\" }\n{*}[2] { 0 Q mcp_s2_3 mcp_s2_4 }");
  ASSERT_NE(other, nullptr);
  // Three nodes against five fails on the node count alone, with a single log line.
  EXPECT_FALSE(ValidateCompactTree(regular, other->tree, *c->ids));
  // Swapped leaves, then a changed question id.
  auto swapped = Compile(
      "QS Q { \"*-a+*\" }\nQS R { \"*-b+*\" }\n"
      "{*}[2] { 0 Q -1 mcp_s2_3 -1 R mcp_s2_2 mcp_s2_1 }");
  ASSERT_NE(swapped, nullptr);
  // Swapped leaves and a changed question id each give a structural mismatch followed by the
  // validation failure.
  EXPECT_FALSE(ValidateCompactTree(regular, swapped->tree, *c->ids));
  auto renamed = Compile(
      "QS Q { \"*-a+*\" }\nQS R { \"*-b+*\" }\n"
      "{*}[2] { 0 R -1 mcp_s2_3 -1 R mcp_s2_1 mcp_s2_2 }");
  ASSERT_NE(renamed, nullptr);
  EXPECT_FALSE(ValidateCompactTree(regular, renamed->tree, *c->ids));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Number of nodes mismatch (5 <==> 3)"),
                          HasSubstr("Structural mismatch!"),
                          HasSubstr("[hmm decision tree] Validation failed!"),
                          HasSubstr("Structural mismatch!"),
                          HasSubstr("[hmm decision tree] Validation failed!")));
}

TEST(CompactDecisionTreeQuestionsTest, BlockBytesAndSharing) {
  auto c = Compile("QS Q { \"aaaaa\",\"bbbbb\" }\n{*}[2] { 0 Q a_1 a_2 }");
  ASSERT_NE(c, nullptr);
  const std::string block =
      SaveToBytes([&c](FileResource* out) { return c->questions.Save(out); });
  EXPECT_EQ(block, std::string("\x02\x00\x05\x05", 4) + "aaaaabbbbb" +
                       std::string("\x01\x00\x02\x00\x00\x01\x00", 7));
  // 4 + 10 + 7 bytes, the same as the saved block above.
  EXPECT_EQ(c->questions.SerializedSize(), 21u);

  // Two sets share a name (first patterns kept) and a pattern.
  MemoryFileResource resource(
      "<TREES>\n<dur>\nQS Q { x } QS R { y }\n{*}[2] { 0 Q a_1 a_2 }\n</dur>\n"
      "<mcp>\nQS Q { z }\nQS S { y }\n{*}[2] { 0 S a_1 a_2 }\n</mcp>\n"
      "</TREES>\n");
  RegularDecisionTreeRegistry regular;
  ASSERT_TRUE(regular.Load(&resource, {kDur, kMcp}));
  CompactDecisionTreeQuestions questions;
  auto ids = CompactDecisionTreeQuestions::Compile(&questions, regular);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(questions.question_count(), 3);
  EXPECT_EQ(questions.string_count(), 3);  // y, x, z
  uint16_t q;
  ASSERT_TRUE(ids->FindQuestionId("Q", &q));
  // Q keeps the "dur" pattern x, so it matches "x" and does not match the "mcp" pattern z.
  EXPECT_TRUE(questions.Answer(q, "x"));
  EXPECT_FALSE(questions.Answer(q, "z"));
  uint16_t r, s;
  ASSERT_TRUE(ids->FindQuestionId("R", &r));
  ASSERT_TRUE(ids->FindQuestionId("S", &s));
  // R and S share the string y, so they point to the same string id.
  EXPECT_EQ(questions.string_id(r, 0), questions.string_id(s, 0));
  std::string text = "kept";
  EXPECT_FALSE(ids->QuestionIdString("T", &text));
  // A failed look-up leaves the output string as it was.
  EXPECT_EQ(text, "kept");
}

TEST(CompactDecisionTreeQuestionsTest, Limits) {
  ScopedLogCapture log;
  CompactDecisionTreeQuestions questions;
  // A 254-byte pattern is accepted and a 255-byte one is refused. Likewise 255 patterns per
  // question is the limit, so 256 fails.
  EXPECT_NE(Compile("QS Q { " + std::string(254, 'a') +
                    " }\n{*}[2] { 0 Q a_1 a_2 }"),
            nullptr);
  EXPECT_EQ(Compile("QS Q { " + std::string(255, 'a') +
                    " }\n{*}[2] { 0 Q a_1 a_2 }"),
            nullptr);
  std::string many_patterns = "QS Q {";
  for (int i = 0; i < 256; ++i) many_patterns += " p" + std::to_string(i);
  EXPECT_EQ(Compile(many_patterns + " }\n{*}[2] { 0 Q a_1 a_2 }"), nullptr);
  for (const int names : {65534, 65535}) {
    std::string text;
    for (int i = 0; i < names; ++i) {
      text += "QS Q" + std::to_string(i) + " { }\n";
    }
    auto regular = Regular(text + "{*}[2] a_1");
    ASSERT_NE(regular, nullptr);
    // 65534 question names compile; 65535 fails with the string-id error, the third logged line.
    EXPECT_EQ(CompactDecisionTreeQuestions::Compile(&questions, *regular) !=
                  nullptr,
              names == 65534);
  }
  std::string strings = "QS Q {";
  for (int i = 0; i < 255; ++i) strings += " p" + std::to_string(i);
  strings += " }\n";
  // The first question plus 256 more, each with 255 patterns, gives 257 · 255 = 65535 distinct
  // strings, p0 to p65534, which is one too many.
  for (int q = 1; q < 257; ++q) {
    strings += "QS Q" + std::to_string(q) + " {";
    for (int i = 0; i < 255; ++i) {
      strings += " p" + std::to_string(q * 255 + i);
    }
    strings += " }\n";
  }
  auto regular = Regular(strings + "{*}[2] a_1");  // 65535 strings
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(CompactDecisionTreeQuestions::Compile(&questions, *regular),
            nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("String is too long (> 254 bytes)"),
                          HasSubstr("has more than 255 patterns"),
                          HasSubstr("Too many strings: Make string ID type "
                                    "larger"),
                          HasSubstr("Too many pattern strings")));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
