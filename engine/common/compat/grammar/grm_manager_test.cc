/*
 * Tests GrmManager end to end. The fixture builds an archive in memory from GrammarEntries, loads
 * it, and rewrites byte strings through its rules, checking outputs and the exact lines written to
 * standard error or to the engine log. Each rule is a small hand-built transducer for one case:
 * weighted alternatives, an empty-input option, unsorted arcs, a negative cycle, balanced
 * parentheses and a parenthesis loop that reads nothing. The load tests cover duplicate keys,
 * replacing an earlier load, archives from the library's own writer, a wrong magic number and a
 * truncated entry.
 */
#include "engine/common/compat/grammar/grm_manager.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fst/extensions/far/far.h>

#include <fst/const-fst.h>
#include <fst/string.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/logging.h"
#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace speech {
namespace lyrra {
namespace compat {
namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ArchiveEntry;
using testing::ByteRuleFst;
using testing::Entry;
using testing::WriteArchive;

// Parenthesis labels, outside the byte range.
constexpr int kOpen = 1000;
constexpr int kClose = 1001;

// a^n b^n -> x^n y^n as a pushdown transducer: every "a" opens a
// parenthesis that a "b" closes.
StdVectorFst BalancedRule() {
  StdVectorFst fst;
  for (int i = 0; i < 4; ++i) fst.AddState();
  fst.SetStart(0);
  // For "aabb" the path runs 0 a:x 2, open 0, a:x 2, open 0, epsilon 1, b:y 3, close 1, b:y 3,
  // close 1. That gives "xxyy" with both parentheses closed; "aab" leaves one parenthesis open and
  // is rejected.
  fst.AddArc(0, StdArc('a', 'x', 0, 2));
  fst.AddArc(2, StdArc(kOpen, kOpen, 0, 0));
  fst.AddArc(0, StdArc(0, 0, 0, 1));
  fst.AddArc(1, StdArc('b', 'y', 0, 3));
  fst.AddArc(3, StdArc(kClose, kClose, 0, 1));
  fst.SetFinal(1, 0);
  return fst;
}

// Opens parentheses forever without reading anything.
StdVectorFst ParenLoopRule() {
  StdVectorFst fst;
  fst.SetStart(fst.AddState());
  // The start state is final and loops on an opening parenthesis. On empty input the pushdown
  // expansion keeps pushing until the state bound stops it.
  fst.AddArc(0, StdArc(kOpen, kOpen, 0, 0));
  fst.SetFinal(0, 0);
  return fst;
}

// One arc per pair, from the start state to the single final state, so the transducer accepts
// exactly the listed label pairs.
StdVectorFst Pairs(const std::vector<std::pair<int, int>>& pairs) {
  StdVectorFst fst;
  fst.SetStart(fst.AddState());
  fst.AddState();
  fst.SetFinal(1, 0);
  for (const auto& pair : pairs) {
    fst.AddArc(0, StdArc(pair.first, pair.second, 0, 1));
  }
  return fst;
}

// Arcs out of input-label order, without the sorted property.
StdVectorFst UnsortedRule() {
  StdVectorFst unsorted;
  unsorted.SetStart(unsorted.AddState());
  unsorted.AddState();
  unsorted.SetFinal(1, 0);
  // Because "b" is added before "a", the rule is unsorted, and loading must swap it for a sorted
  // copy (the INFO line checked in the load test).
  unsorted.AddArc(0, StdArc('b', 'B', 0, 1));
  unsorted.AddArc(0, StdArc('a', 'A', 0, 1));
  return unsorted;
}

// Inserts "x" any number of times, each cheaper than none.
StdVectorFst NegativeLoopRule() {
  StdVectorFst fst = ByteRuleFst({{"1", "o"}});
  // This epsilon-input loop makes each extra "x" lower the cost by 1, so no cheapest path exists
  // for "1".
  fst.AddArc(1, StdArc(0, 'x', -1, 1));
  return fst;
}

std::vector<ArchiveEntry> GrammarEntries() {
  // "21" has two outputs, and the one weighted 0.25 is cheaper. "5" carries weight -1 but lies on
  // no cycle. PARENS adds the pair (5, 0), whose epsilon side is skipped with a warning.
  // BAD_STACKS assigns stack 3, which is neither 1 nor 2, and NO_STACKS gives label 1000 no stack
  // at all.
  return {
      Entry("CARDINAL", ByteRuleFst({{"21", "twenty-one", 0.5},
                                     {"21", "twenty one", 0.25},
                                     {"3", "three"},
                                     {"5", "five", -1}})),
      Entry("NEGATIVE_LOOP", NegativeLoopRule()),
      Entry("OPTIONAL", ByteRuleFst({{"", "nothing"}, {"1", "one"}})),
      Entry("UNSORTED", UnsortedRule()),
      Entry("BALANCED", BalancedRule()),
      Entry("LOOP", ParenLoopRule()),
      Entry("PARENS", Pairs({{kOpen, kClose}, {5, 0}})),
      Entry("STACKS", Pairs({{kOpen, 1}})),
      Entry("BAD_STACKS", Pairs({{kOpen, 3}})),
      Entry("NO_STACKS", Pairs({{7, 1}})),
  };
}

class GrmManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryFileResource resource(WriteArchive(GrammarEntries()), "grammar");
    // A failed load stops every test of the fixture. The resource can go out of scope because the
    // manager keeps none of it.
    ASSERT_TRUE(manager_.LoadArchive(&resource));
  }

  // RewriteBytes, with what it wrote to standard error.
  bool Rewrite(const std::string& rule, const std::string& input,
               std::string* output, const std::string& parens = "",
               const std::string& assignments = "") {
    ::testing::internal::CaptureStderr();
    const bool ok =
        manager_.RewriteBytes(rule, input, output, parens, assignments);
    // Each call overwrites stderr_, so a check always refers to the latest rewrite.
    stderr_ = ::testing::internal::GetCapturedStderr();
    return ok;
  }

  GrmManager manager_;
  std::string stderr_;
};

// Every rule must be input-label sorted after loading, including UNSORTED.
TEST_F(GrmManagerTest, LoadsEveryRuleInputSorted) {
  for (const ArchiveEntry& entry : GrammarEntries()) {
    const fst::StdFst* rule = manager_.GetFst(entry.key);
    ASSERT_NE(nullptr, rule) << entry.key;
    EXPECT_TRUE(rule->Properties(fst::kILabelSorted, false)) << entry.key;
  }
  EXPECT_EQ(nullptr, manager_.GetFst("MISSING"));
  EXPECT_EQ(nullptr, manager_.GetFstCopy("MISSING"));
  EXPECT_NE(nullptr, manager_.GetFstCopy("CARDINAL"));
}

// "21" gives "twenty one" because 0.25 < 0.5. "5" passes despite its weight of -1 because no cycle
// is involved. The empty input takes OPTIONAL's empty-input pair.
TEST_F(GrmManagerTest, RewritesThroughTheCheapestPath) {
  const struct {
    const char* rule;
    const char* input;
    const char* output;
  } cases[] = {
      {"CARDINAL", "21", "twenty one"},
      {"CARDINAL", "3", "three"},
      {"CARDINAL", "5", "five"},
      {"OPTIONAL", "", "nothing"},
      {"UNSORTED", "a", "A"},
      {"UNSORTED", "b", "B"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_TRUE(Rewrite(c.rule, c.input, &output)) << c.rule << c.input;
    EXPECT_EQ(c.output, output);
  }
}

TEST_F(GrmManagerTest, RejectionAndMissingRulesFail) {
  std::string output = "kept";
  // CARDINAL has no "22", so the composition is empty and no path exists; only the byte form fails
  // here.
  EXPECT_FALSE(Rewrite("CARDINAL", "22", &output));
  EXPECT_FALSE(Rewrite("ORDINAL", "21", &output));
  EXPECT_EQ("ERROR: Rule ORDINAL not found.\n", stderr_);
  EXPECT_FALSE(Rewrite("CARDINAL", "21", &output, "NO_PARENS"));
  EXPECT_EQ("ERROR: PDT parentheses rule NO_PARENS not found.\n", stderr_);
  EXPECT_FALSE(Rewrite("BALANCED", "ab", &output, "PARENS", "NO_ASSIGN"));
  EXPECT_EQ("ERROR: MPDT assignments rule NO_ASSIGN not found.\n", stderr_);
}

TEST_F(GrmManagerTest, RefusesCyclesOfNegativeWeight) {
  std::string output;
  // The cheapest path of "1" runs through the loop on state 1, so the cycle check refuses it with
  // the error line.
  EXPECT_FALSE(Rewrite("NEGATIVE_LOOP", "1", &output));
  EXPECT_EQ(
      "ERROR: Rewrite through rule NEGATIVE_LOOP has a cycle of negative "
      "weight.\n",
      stderr_);
  // The loop is not on the path of other inputs.
  EXPECT_FALSE(Rewrite("NEGATIVE_LOOP", "2", &output));
  EXPECT_THAT(stderr_, Not(HasSubstr("negative")));
}

TEST_F(GrmManagerTest, PushdownRewritesBalanceParentheses) {
  std::string output;
  EXPECT_TRUE(Rewrite("BALANCED", "aabb", &output, "PARENS"));
  EXPECT_EQ("xxyy", output);
  // The pair with an epsilon side is skipped with a warning.
  EXPECT_THAT(stderr_, HasSubstr("WARNING: Skipping label pair"));
  EXPECT_FALSE(Rewrite("BALANCED", "aab", &output, "PARENS"));
  // As an ordinary transducer the rule needs the parentheses in the input.
  EXPECT_FALSE(Rewrite("BALANCED", "aabb", &output));
}

TEST_F(GrmManagerTest, MultiPushdownRewritesUseTheStacks) {
  std::string output;
  // With every opening parenthesis on stack 1, the multi-pushdown rewrite behaves like the
  // single-stack one.
  EXPECT_TRUE(Rewrite("BALANCED", "aaabbb", &output, "PARENS", "STACKS"));
  EXPECT_EQ("xxxyyy", output);
  // "abb" has one more close than open, so it is rejected.
  EXPECT_FALSE(Rewrite("BALANCED", "abb", &output, "PARENS", "STACKS"));
  for (const char* assignments : {"BAD_STACKS", "NO_STACKS"}) {
    EXPECT_FALSE(Rewrite("BALANCED", "ab", &output, "PARENS", assignments));
    EXPECT_THAT(stderr_, HasSubstr("Parenthesis 1000 has no valid stack."));
  }
}

TEST_F(GrmManagerTest, PushdownExpansionIsBounded) {
  StdVectorFst output;
  StdVectorFst input;
  input.SetStart(input.AddState());
  // The acceptor of the empty string: one state that is both start and final.
  input.SetFinal(0, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(manager_.Rewrite("LOOP", input, &output, "PARENS", ""));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("Pushdown expansion exceeds 65536 states."));
  EXPECT_EQ(0, output.NumStates());
}

TEST_F(GrmManagerTest, ExportFarOnlyLogs) {
  ScopedLogCapture log;
  manager_.ExportFar("out.far");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("We don't export FARs through this interface!")));
}

// The duplicate key "R" keeps the second rule, and a second load replaces the whole map. With
// verbose logging on, sorted rules load silently, while the unsorted NEW rule prints the INFO line
// about its sorted copy.
TEST(GrmManagerLoadTest, LaterEntriesReplaceEarlierOnesAndLoadsReplace) {
  GrmManager manager;
  MemoryFileResource first(
      WriteArchive({Entry("R", ByteRuleFst({{"1", "first"}})),
                    Entry("R", ByteRuleFst({{"1", "second"}})),
                    Entry("OLD", ByteRuleFst({{"1", "old"}}))}));
  ScopedLogCapture log;
  FLAGS_v = 1;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(manager.LoadArchive(&first));
  FLAGS_v = 0;
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  // "memory" is the name MemoryFileResource gets when none is given.
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Loading FST archive from \"memory\" ...")));
  std::string output;
  ASSERT_TRUE(manager.RewriteBytes("R", "1", &output, "", ""));
  EXPECT_EQ("second", output);
  MemoryFileResource second(WriteArchive({Entry("NEW", UnsortedRule())}));
  FLAGS_v = 1;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(manager.LoadArchive(&second));
  FLAGS_v = 0;
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::MatchesRegex(
                  "INFO: Updating FST 0x[0-9a-f]+ with input label sorted "
                  "version.\n"));
  // OLD is gone because the second load cleared the map.
  EXPECT_EQ(nullptr, manager.GetFst("OLD"));
  EXPECT_NE(nullptr, manager.GetFst("NEW"));
}

TEST(GrmManagerLoadTest, LoadsArchivesOfTheLibrarysWriter) {
  const std::string path = ::testing::TempDir() + "/gram_manager.far";
  {
    // The inner scope destroys the writer, so the archive is complete on disk before it is read
    // back.
    std::unique_ptr<fst::FarWriter<StdArc>> writer(
        fst::FarWriter<StdArc>::Create(path, fst::FarType::STTABLE));
    ASSERT_NE(nullptr, writer);
    writer->Add("CARDINAL", ByteRuleFst({{"7", "seven"}, {"7", "7", 1}}));
    writer->Add("ORDINAL", fst::StdConstFst(ByteRuleFst({{"7", "seventh"}})));
  }
  std::ifstream file(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file),
                    std::istreambuf_iterator<char>()};
  MemoryFileResource resource(bytes);
  std::remove(path.c_str());
  GrmManager manager;
  ASSERT_TRUE(manager.LoadArchive(&resource));
  std::string output;
  // "seven" wins over "7" because its weight is 0, not 1. ORDINAL checks that a const rule loads
  // as well.
  EXPECT_TRUE(manager.RewriteBytes("CARDINAL", "7", &output, "", ""));
  EXPECT_EQ("seven", output);
  EXPECT_TRUE(manager.RewriteBytes("ORDINAL", "7", &output, "", ""));
  EXPECT_EQ("seventh", output);
}

TEST(GrmManagerLoadTest, UnopenableArchiveKeepsTheRules) {
  GrmManager manager;
  MemoryFileResource good(WriteArchive({Entry("R", ByteRuleFst({}))}));
  ASSERT_TRUE(manager.LoadArchive(&good));
  testing::ArchiveLayout layout;
  // A wrong magic number makes the reader log "Wrong file type!", and then the open fails.
  layout.magic = 1;
  MemoryFileResource bad(WriteArchive({}, layout), "bad.far");
  ScopedLogCapture log;
  EXPECT_FALSE(manager.LoadArchive(&bad));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Wrong file type!"),
                          HasSubstr("Unable to open FAR from \"bad.far\"")));
  // The rules of the earlier load stay in place.
  EXPECT_NE(nullptr, manager.GetFst("R"));
}

TEST(GrmManagerLoadTest, TruncatedArchiveFailsEmpty) {
  std::vector<ArchiveEntry> entries = GrammarEntries();
  entries.resize(3);
  // Only the third entry, OPTIONAL, is cut in half.
  entries[2].fst_bytes.resize(entries[2].fst_bytes.size() / 2);
  GrmManager manager;
  MemoryFileResource resource(WriteArchive(entries), "short.far");
  ScopedLogCapture log;
  EXPECT_FALSE(manager.LoadArchive(&resource));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("Failed to read FST archive \"short.far\"")));
  // The map is emptied, so even the intact CARDINAL entry is not kept.
  EXPECT_EQ(nullptr, manager.GetFst("CARDINAL"));
}

}  // namespace
}  // namespace compat
}  // namespace lyrra
}  // namespace speech
