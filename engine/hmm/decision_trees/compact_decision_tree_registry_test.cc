/*
 * Tests the compact registry against the regular one it is compiled from. Compiled,
 * in-place-loaded and copied registries must give the same PDF for random labels. Saved bytes must
 * round-trip unchanged, and sizes and 4-byte padding must follow the stored layout. Damaged or cut
 * bytes must either fail to load or evaluate without leaving the data. Logged errors are checked
 * for a size mismatch, a compile failure, bad state ids and an unopenable path.
 */
#include "engine/hmm/decision_trees/compact_decision_tree_registry.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/decision_trees/testing/random_trees.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::vector<ModelType> kStreams = {kDur, kMcp, kMe, kLf0};

// Returns null when the random section does not load, so callers assert non-null before use.
std::unique_ptr<RegularDecisionTreeRegistry> RandomRegular(
    uint32_t seed, const RandomTreeOptions& options) {
  MemoryFileResource resource(RandomTreesSection(seed, options));
  auto registry = std::make_unique<RegularDecisionTreeRegistry>();
  if (!registry->Load(&resource, options.streams)) return nullptr;
  return registry;
}

// Gives the whole stored form, length prefix and padding included; the empty model list is fine
// because compact Save ignores it.
std::string Saved(const CompactDecisionTreeRegistry& registry) {
  return SaveToBytes(
      [&registry](FileResource* out) { return registry.Save(out, {}); });
}

// Compact FindPdf equals regular FindPdf for every label, stream and state.
void ExpectSameAnswers(const RegularDecisionTreeRegistry& regular,
                       const CompactDecisionTreeRegistry& compact,
                       const std::vector<std::string>& labels) {
  // Comparing sizes first means that in the loop compact.at finds every stream the regular
  // registry has.
  ASSERT_EQ(regular.size(), compact.size());
  for (const auto& entry : regular) {
    const CompactDecisionTreeSet& set = *compact.at(entry.first);
    for (size_t state = 0; state < entry.second->trees().size(); ++state) {
      for (const std::string& label : labels) {
        int32_t expected = 0;
        uint16_t got = 0;
        ASSERT_TRUE(entry.second->FindPdf(&regular, label, state, &expected));
        ASSERT_TRUE(set.FindPdf(compact, label, state, &got));
        // Regular PDFs are int32_t and compact ones uint16_t, so the comparison is by value.
        ASSERT_EQ(got, expected) << label;
      }
    }
  }
}

TEST(CompactDecisionTreeRegistryTest, RandomTreesAgreeWithRegular) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    RandomTreeOptions options;
    options.questions = 10 * seed;
    options.question_nodes = 5 * seed;
    // Gives 2, 3, 4, 5, 1 and 2 states for seeds 1 to 6, so a single-state set is covered too.
    options.states = 1 + seed % 5;
    auto regular = RandomRegular(seed, options);
    ASSERT_NE(regular, nullptr);
    CompactDecisionTreeRegistry compiled;
    ASSERT_TRUE(compiled.Compile(*regular));
    const std::vector<std::string> labels = RandomLabels(seed, 200, 8);
    ExpectSameAnswers(*regular, compiled, labels);

    // In place from memory, and copied from stdio; the same bytes again.
    const std::string bytes = Saved(compiled);
    EXPECT_EQ(bytes.size() % 4, 0u);
    // The trailing token shows that Load stops exactly after the encoding and its padding.
    MemoryFileResource memory(bytes + "next");
    CompactDecisionTreeRegistry loaded;
    ASSERT_TRUE(loaded.Load(&memory, {}));
    EXPECT_EQ(ReadToken(&memory), "next");
    ExpectSameAnswers(*regular, loaded, labels);
    // Saving a loaded registry must give back the very bytes it came from.
    EXPECT_EQ(Saved(loaded), bytes);

    auto stdio = StdioResourceOver(bytes + "next");
    CompactDecisionTreeRegistry copied;
    ASSERT_TRUE(copied.Load(stdio.get(), {}));
    // The copying path must also consume the padding, leaving the position at the end of the saved
    // bytes.
    EXPECT_EQ(stdio->Tell(), static_cast<int64_t>(bytes.size()));
    ExpectSameAnswers(*regular, copied, labels);
    EXPECT_TRUE(copied.Equals(loaded));
  }
}

TEST(CompactDecisionTreeRegistryTest, EncodingSizesAndPadding) {
  CompactDecisionTreeRegistry empty;
  // An empty registry still has E = 5. Padding rounds this up to 8, so together with the 4-byte
  // length field the saved form is 12 bytes, starting with the length byte 5.
  EXPECT_EQ(empty.EncodingSize(), 5u);
  EXPECT_EQ(Saved(empty), std::string("\x05\0\0\0\0\0\0\0\0\0\0\0", 12));
  MemoryFileResource resource(Saved(empty));
  CompactDecisionTreeRegistry loaded;
  EXPECT_TRUE(loaded.Load(&resource, {}));
  EXPECT_TRUE(loaded.empty());

  // One single-leaf tree in "dur": E = 5 + 3 + 32 = 40, no padding; with
  // one 2-byte pattern question E = 37 + ... as the formula gives.
  MemoryFileResource text("<TREES>\n<dur>\n{*}[2] dur_s2_1\n</dur>\n</TREES>");
  RegularDecisionTreeRegistry regular;
  ASSERT_TRUE(regular.Load(&text, {kDur}));
  CompactDecisionTreeRegistry one;
  ASSERT_TRUE(one.Compile(regular));
  EXPECT_EQ(one.EncodingSize(), 40u);
  // E = 40 is already a multiple of 4, so the saved size is just 4 + 40.
  EXPECT_EQ(Saved(one).size(), 44u);

  MemoryFileResource text37(
      "<TREES>\n<dur>\nQS Q { ab }\n{*}[2] { 0 Q dur_s2_1 dur_s2_2 }\n</dur>\n"
      "</TREES>");
  RegularDecisionTreeRegistry regular37;
  ASSERT_TRUE(regular37.Load(&text37, {kDur}));
  CompactDecisionTreeRegistry with_question;
  ASSERT_TRUE(with_question.Compile(regular37));
  // 4 + 3 + 3 (question block) + 1 + 3 + 32 + 4 (two more values) = 50.
  EXPECT_EQ(with_question.EncodingSize(), 50u);
  // E = 50 is padded to 52, and 4 + 52 gives 56.
  EXPECT_EQ(Saved(with_question).size(), 56u);

  // A set without trees whose question has one 25-byte pattern: E = 37,
  // then 3 padding bytes.
  RegularDecisionTreeRegistry no_trees;
  auto set = std::make_unique<RegularDecisionTreeSet>();
  set->questions().Add(new PattMatchQuestion("Q", {std::string(25, 'p')}));
  no_trees[kMe] = std::move(set);
  CompactDecisionTreeRegistry e37;
  ASSERT_TRUE(e37.Compile(no_trees));
  EXPECT_EQ(e37.EncodingSize(), 37u);
  const std::string bytes37 = Saved(e37);
  ASSERT_EQ(bytes37.size(), 44u);
  // E = 37 is padded to 40, so bytes 41 to 43 of the 44 are zero.
  EXPECT_EQ(bytes37.substr(41), std::string(3, '\0'));
  MemoryFileResource memory37(bytes37);
  CompactDecisionTreeRegistry loaded37;
  ASSERT_TRUE(loaded37.Load(&memory37, {}));
  // Load also consumes the three padding bytes.
  EXPECT_EQ(memory37.Tell(), 44);
  // A stream may load with no trees at all.
  EXPECT_TRUE(loaded37.at(kMe)->trees().empty());
}

TEST(CompactDecisionTreeRegistryTest, IntegrityCheckAndCompileFailure) {
  RandomTreeOptions options;
  options.questions = 5;
  options.question_nodes = 3;
  options.states = 2;
  auto regular = RandomRegular(3, options);
  ASSERT_NE(regular, nullptr);
  CompactDecisionTreeRegistry compiled;
  ASSERT_TRUE(compiled.Compile(*regular));
  std::string bytes = Saved(compiled);
  const uint32_t size = compiled.EncodingSize();
  // The declared size no longer matches what the contents account for, so Load fails and logs both
  // numbers.
  const uint32_t larger = size + 1;
  std::memcpy(&bytes[0], &larger, 4);
  ScopedLogCapture log;
  MemoryFileResource memory(bytes);
  CompactDecisionTreeRegistry loaded;
  EXPECT_FALSE(loaded.Load(&memory, {}));
  char expected[128];
  std::snprintf(expected, sizeof(expected),
                "Encoding size is %u bytes, but read %u bytes.", larger, size);
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(expected)));

  log.Clear();
  // Walks yes branches down to a leaf of state 1's tree and sets its PDF to 0, which Build
  // rejects, so Compile logs the leaf error and then the state it was compiling.
  RegularTreeNode* leaf = regular->at(kMcp)->trees()[1]->root_node();
  while (!leaf->IsLeaf()) leaf = leaf->yes_node();
  leaf->pdf = 0;
  CompactDecisionTreeRegistry failed;
  EXPECT_FALSE(failed.Compile(*regular));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid PDF for a leaf node"),
                          HasSubstr("Failed to compile tree for state 1 of "
                                    "stream 1")));
}

TEST(CompactDecisionTreeRegistryTest, EveryCorruptionFailsCleanly) {
  RandomTreeOptions options;
  options.questions = 6;
  options.question_nodes = 4;
  options.states = 2;
  options.streams = {kMcp, kLf0};
  auto regular = RandomRegular(7, options);
  ASSERT_NE(regular, nullptr);
  CompactDecisionTreeRegistry compiled;
  ASSERT_TRUE(compiled.Compile(*regular));
  const std::string bytes = Saved(compiled);
  const std::vector<std::string> labels = RandomLabels(7, 50, 8);
  ScopedLogCapture log(kLogLevelFatal);
  // Every byte in turn, raised and lowered, and every truncation: either
  // the load fails or every look-up stays inside the data (ASan checks).
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Raises a byte by one, lowers it by one, and flips its top bit.
    for (const int delta : {1, -1, 0x80}) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(damaged[i] + delta);
      MemoryFileResource memory(damaged);
      CompactDecisionTreeRegistry loaded;
      if (!loaded.Load(&memory, {})) continue;
      for (const auto& entry : loaded) {
        for (size_t s = 0; s < entry.second->trees().size(); ++s) {
          for (const std::string& label : labels) {
            uint16_t pdf = 0;
            // The result is ignored; only the bounds of each look-up matter.
            entry.second->FindPdf(loaded, label, s, &pdf);
          }
        }
      }
    }
    // Cut before the end of the encoding (the padding is not needed).
    if (i < 4 + compiled.EncodingSize()) {
      // Every prefix shorter than 4 + E must fail. Longer prefixes that only lack padding are left
      // out.
      MemoryFileResource truncated(bytes.substr(0, i));
      CompactDecisionTreeRegistry loaded;
      EXPECT_FALSE(loaded.Load(&truncated, {})) << i;
    }
  }
}

TEST(CompactDecisionTreeSetTest, StatesAndFiles) {
  RandomTreeOptions options;
  options.states = 5;
  options.question_nodes = 3;
  options.questions = 4;
  auto regular = RandomRegular(11, options);
  ASSERT_NE(regular, nullptr);
  CompactDecisionTreeRegistry compiled;
  ASSERT_TRUE(compiled.Compile(*regular));
  const CompactDecisionTreeSet& set = *compiled.at(kDur);
  uint16_t pdf = 0;
  for (uint16_t state = 0; state < 5; ++state) {
    // With five trees, states 0 to 4 are valid.
    EXPECT_TRUE(set.FindPdf(compiled, "^a-e+i=", state, &pdf));
  }
  ScopedLogCapture log;
  // State 5 equals the tree count and is out of range. A set built with 0 states has no valid
  // state at all.
  EXPECT_FALSE(set.FindPdf(compiled, "^a-e+i=", 5, &pdf));
  EXPECT_FALSE(CompactDecisionTreeSet(0).FindPdf(compiled, "x", 0, &pdf));
  // A missing path logs two errors, first the fopen failure and then the open failure.
  EXPECT_FALSE(compiled.LoadFile("/nonexistent/trees"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid state ID 5 (models have 5 "
                                    "states)"),
                          HasSubstr("Invalid state ID 0 (models have 0 "
                                    "states)"),
                          HasSubstr("Failed to fopen path"),
                          HasSubstr("Failed to open \"/nonexistent/trees\" "
                                    "for reading")));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
