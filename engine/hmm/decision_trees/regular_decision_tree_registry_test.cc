/*
 * Tests for RegularDecisionTreeRegistry. A three-block section built by Block is loaded, queried
 * and saved, then reloaded and compared lookup by lookup. A pattern holding a NUL byte is carried
 * through a save and a reload, and each failure path of Load and Save is checked against the exact
 * sequence of logged errors. Tokens after the closing TREES tag are left for the caller, and an
 * empty type list loads and saves as a bare tag pair.
 */
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"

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

// Block(name, b) holds one question, a state-2 tree whose yes leaf is PDF b and whose no leaf is
// PDF b + 1, and a single-leaf state-3 tree of PDF 9. With b = 3, a label whose centre is a gives
// 3 and any other gives 4.
std::string Block(const std::string& name, int pdf_base) {
  return "<" + name + ">\nQS C-a { \"*-a+*\" }\n{*}[2] { 0 C-a " + name +
         "_s2_" + std::to_string(pdf_base + 1) + " " + name + "_s2_" +
         std::to_string(pdf_base) + " }\n{*}[3] " + name + "_s3_9\n</" + name +
         ">\n";
}

const std::string kSection = "<TREES>\n" + Block("dur", 1) + Block("mcp", 3) +
                             Block("lf0", 5) + "</TREES>\n";

TEST(RegularDecisionTreeRegistryTest, LoadsBlocksInListOrder) {
  // The trailing token shows that Load stops right after the closing TREES tag.
  MemoryFileResource resource(kSection + "after");
  RegularDecisionTreeRegistry registry;
  ASSERT_TRUE(registry.Load(&resource, {kDur, kMcp, kLf0}));
  std::vector<ModelType> types;
  for (const auto& entry : registry) types.push_back(entry.first);
  EXPECT_THAT(types, ElementsAre(kDur, kMcp, kLf0));
  EXPECT_EQ(ReadToken(&resource), "after");
  int32_t pdf = 0;
  // The state argument is a tree position: 0 is the tree headed [2]. Here a matches C-a, so the
  // yes leaf mcp_s2_3 gives 3; below, b misses C-a, so lf0's no leaf lf0_s2_6 gives 6.
  ASSERT_TRUE(registry[kMcp]->FindPdf(&registry, "^x-a+y=", 0, &pdf));
  EXPECT_EQ(pdf, 3);
  ASSERT_TRUE(registry[kLf0]->FindPdf(&registry, "^x-b+y=", 0, &pdf));
  EXPECT_EQ(pdf, 6);

  // Save then Load answers as before.
  const std::string saved = SaveToBytes([&registry](FileResource* out) {
    return registry.Save(out, {kDur, kMcp, kLf0});
  });
  MemoryFileResource again_resource(saved);
  RegularDecisionTreeRegistry again;
  ASSERT_TRUE(again.Load(&again_resource, {kDur, kMcp, kLf0}));
  for (const ModelType type : {kDur, kMcp, kLf0}) {
    for (const char* label : {"^x-a+y=", "^x-b+y="}) {
      for (uint16_t state : {0, 1}) {
        // Different starting values, so a lookup that left its output untouched could not pass.
        int32_t before = -1;
        int32_t after = -2;
        ASSERT_TRUE(registry[type]->FindPdf(nullptr, label, state, &before));
        ASSERT_TRUE(again[type]->FindPdf(nullptr, label, state, &after));
        EXPECT_EQ(before, after);
      }
    }
  }
}

// Saved text keeps every byte it was read with: a pattern holding a NUL
// once cut the saved line short, so the saved trees no longer loaded.
TEST(RegularDecisionTreeRegistryTest, SavesPatternsWithNulWhole) {
  // The explicit length of 34 keeps the NUL inside the string; built from the literal alone, the
  // string would end there.
  const std::string section =
      std::string("<TREES>\n<mcp>\nQS C-a { \"*-\0a+*\" }\n", 34) +
      "QS C-b { \"*-b+*\" }\n{*}[2] { 0 C-b mcp_s2_2 mcp_s2_1 }\n"
      "</mcp>\n</TREES>\n";
  MemoryFileResource resource(section);
  RegularDecisionTreeRegistry registry;
  ASSERT_TRUE(registry.Load(&resource, {kMcp}));
  const std::string saved = SaveToBytes(
      [&registry](FileResource* out) { return registry.Save(out, {kMcp}); });
  MemoryFileResource again_resource(saved);
  RegularDecisionTreeRegistry again;
  EXPECT_TRUE(again.Load(&again_resource, {kMcp}));
}

TEST(RegularDecisionTreeRegistryTest, Failures) {
  ScopedLogCapture log;
  {
    MemoryFileResource resource(kSection);
    RegularDecisionTreeRegistry registry;
    // dur loads, then <mcp> comes where <lf0> is expected; the dur set stays, hence a size of 1.
    EXPECT_FALSE(registry.Load(&resource, {kDur, kLf0}));
    EXPECT_EQ(registry.size(), 1u);
  }
  {
    MemoryFileResource resource("<TREE>");
    RegularDecisionTreeRegistry registry;
    EXPECT_FALSE(registry.Load(&resource, {}));
  }
  {
    // An empty block: the set meets its end marker with no trees, so two errors are logged, first
    // the set's and then the registry's.
    MemoryFileResource resource("<TREES>\n<dur>\n</dur>\n");
    RegularDecisionTreeRegistry registry;
    EXPECT_FALSE(registry.Load(&resource, {kDur}));
  }
  {
    // The dur block loads, but the closing TREES tag never comes.
    MemoryFileResource resource("<TREES>\n" + Block("dur", 1));
    RegularDecisionTreeRegistry registry;
    EXPECT_FALSE(registry.Load(&resource, {kDur}));
  }
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Opening tag \"lf0\" not found"),
                          HasSubstr("Opening tag \"TREES\" not found"),
                          HasSubstr("No trees loaded!"),
                          HasSubstr("Failed to load regular tree \"dur\""),
                          HasSubstr("Closing tag \"TREES\" not found")));
}

TEST(RegularDecisionTreeRegistryTest, EmptyListAndMissingSet) {
  MemoryFileResource resource("<TREES>\n</TREES>\n");
  RegularDecisionTreeRegistry registry;
  EXPECT_TRUE(registry.Load(&resource, {}));
  EXPECT_EQ(SaveToBytes([&registry](FileResource* out) {
              return registry.Save(out, {});
            }),
            "<TREES>\n</TREES>\n");
  ScopedLogCapture log;
  // kMe has no set, so Save fails after logging its error.
  EXPECT_EQ(SaveToBytes([&registry](FileResource* out) {
              return registry.Save(out, {kMe});
            }),
            "<save failed>");
  EXPECT_FALSE(registry.Compile(registry));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
