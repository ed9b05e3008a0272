/*
 * Tests PDF naming, class and transform lookup, the saved form of the trie, equality, Append, and
 * Remap with its two steps. Fill adds entries and builds them, and Transforms makes a transforms
 * proto with empty transforms and a class-to-transform list.
 */
#include "engine/hmm/core/regression_class_mapping.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

void Fill(RegressionClassMapping* map,
          const std::vector<std::pair<std::string, uint16_t>>& entries) {
  for (const auto& entry : entries) map->Add(entry.first, entry.second);
  ASSERT_TRUE(map->Build());
}

// Makes `count` empty transforms, so only their number matters, and lists the transform id of each
// class in order.
SpeakerTransformsProto Transforms(int count,
                                  const std::vector<uint32_t>& classes) {
  SpeakerTransformsProto transforms;
  for (int i = 0; i < count; ++i) transforms.add_transforms();
  for (uint32_t c : classes) transforms.add_classes_to_xforms(c);
  return transforms;
}

TEST(RegressionClassMappingTest, Names) {
  // State 0 and PDF 0 print as s2 and untied_1. A stream of 3 adds "-3", and -1 adds nothing.
  EXPECT_EQ("mcp_s2_untied_1", MakeRegressionPdfName(kMcp, 0, -1, 0));
  EXPECT_EQ("lf0_s2_untied_1-3", MakeRegressionPdfName(kLf0, 0, 3, 0));
  EXPECT_EQ("me_s6_untied_12", MakeRegressionPdfName(kMe, 4, -1, 11));
}

TEST(RegressionClassMappingTest, LookupClassAndTransform) {
  RegressionClassMapping map;
  Fill(&map, {{"mcp_s2_untied_1", 3}, {"lf0_s2_untied_1-3", 7},
              {"mcp_s3_untied_1", 0}, {"mcp_s4_untied_1", 1}});
  EXPECT_EQ(3, map.LookupClass(kMcp, 0, -1, 0));
  EXPECT_EQ(7, map.LookupClass(kLf0, 0, 3, 0));
  {
    ScopedLogCapture log;
    EXPECT_EQ(-1, map.LookupClass(kMcp, 0, -1, 1));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("No transforms for \"mcp_s2_untied_2\"!")));
  }
  // Classes 0 to 3: ids 0 (none), N = 2 (the last transform), N + 1, and a
  // value that is negative when read as signed.
  const SpeakerTransformsProto transforms =
      Transforms(2, {0, 2, 3, 0xFFFFFFFEu});
  // "mcp_s3_untied_1" has class 0, whose entry is 0, meaning no transform.
  EXPECT_EQ(0, map.GetTransform(transforms, kMcp, 1, -1, 0));
  // "mcp_s4_untied_1" has class 1, whose entry is 2, which is still within range for N = 2.
  EXPECT_EQ(2, map.GetTransform(transforms, kMcp, 2, -1, 0));
  ScopedLogCapture log;
  const SpeakerTransformsProto last = Transforms(2, {0, 0, 0, 3});
  // Class 3 of `last` maps to 3, which is one past N and is refused.
  EXPECT_EQ(-1, map.GetTransform(last, kMcp, 0, -1, 0));
  // The entry 0xFFFFFFFE is refused as a large unsigned id and logged as 4294967294.
  EXPECT_EQ(-1, map.GetTransform(transforms, kMcp, 0, -1, 0));
  // Class 7 has no entry in the list.
  EXPECT_EQ(-1, map.GetTransform(transforms, kLf0, 0, 3, 0));
  const std::vector<std::string> errors = log.Texts(kLogLevelError);
  // The three refusals log one error each: two bad ids and one class out of range.
  ASSERT_EQ(3u, errors.size());
  EXPECT_THAT(errors[0], HasSubstr("Invalid transform ID: 3 (total number of "
                                   "transforms is 2)!"));
  EXPECT_THAT(errors[1], HasSubstr("Invalid transform ID: 4294967294"));
}

TEST(RegressionClassMappingTest, SavedFormLoadsBack) {
  const std::vector<std::pair<std::string, uint16_t>> entries = {
      {"mcp_s2_untied_1", 3}, {"lf0_s2_untied_1-3", 7}, {"me_s4_untied_9", 2}};
  RegressionClassMapping map;
  Fill(&map, entries);
  const std::string bytes =
      SaveToBytes([&](FileResource* f) { return map.Save(f); });
  // The saved bytes must equal the payload that the test voice writer builds from the same
  // entries, and their length is a multiple of four.
  EXPECT_EQ(hmm_test_voice::RegressionClassMapPayload(entries), bytes);
  EXPECT_EQ(0u, bytes.size() % 4);
  RegressionClassMapping loaded;
  MemoryFileResource file(bytes);
  ASSERT_TRUE(loaded.Load(&file));
  EXPECT_TRUE(map.Equals(loaded));

  ScopedLogCapture log;
  RegressionClassMapping corrupt;
  // This payload, built from the same entries with an extra argument, must fail to load with a
  // corrupt-structure error.
  MemoryFileResource longer(
      hmm_test_voice::RegressionClassMapPayload(entries, 1));
  EXPECT_FALSE(corrupt.Load(&longer));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Corrupt trie structure: Expected")));
}

TEST(RegressionClassMappingTest, EqualsAndAppend) {
  RegressionClassMapping a, b, copy, empty;
  Fill(&a, {{"k1", 1}, {"k2", 2}});
  Fill(&b, {{"k1", 1}, {"k2", 5}});
  {
    ScopedLogCapture log;
    EXPECT_FALSE(a.Equals(b));
    // A value mismatch is reported at info level, not as an error.
    EXPECT_THAT(log.Texts(kLogLevelInfo),
                ElementsAre(HasSubstr("Values mismatch for key \"k2\"!")));
  }
  EXPECT_TRUE(empty.Equals(RegressionClassMapping()));
  // Appending an empty map succeeds and leaves `copy` with no entries.
  EXPECT_TRUE(copy.Append(empty));
  EXPECT_FALSE(copy.HasEntries());
  EXPECT_TRUE(copy.Append(a));
  EXPECT_TRUE(copy.Equals(a));
}

TEST(RegressionClassMappingTest, Remap) {
  RegressionClassMapping source;
  Fill(&source, {{"s1", 4}, {"s2", 9}});
  const RegressionClassMapping::LeafNames source_leaves = {{1, "s1"},
                                                           {2, "s2"}};
  const RegressionClassMapping::LeafNames target_leaves = {
      {1, "t1"}, {2, "t2"}, {3, "t3"}};
  ScopedLogCapture log;
  // An empty target takes every remapped entry.
  RegressionClassMapping target;
  // voice_mapping {1,0,1} gives t1 the class of s2 (9), t2 that of s1 (4) and t3 that of s2 again.
  ASSERT_TRUE(target.Remap("v", source, source_leaves, target_leaves,
                           {1, 0, 1}));
  EXPECT_EQ(3u, target.NumKeys());
  uint16_t value;
  ASSERT_TRUE(target.GetValue("t1", &value));
  EXPECT_EQ(9, value);
  ASSERT_TRUE(target.GetValue("t2", &value));
  EXPECT_EQ(4, value);

  // A target with entries only changes the classes of its own names.
  RegressionClassMapping partial;
  Fill(&partial, {{"t1", 0}, {"u", 6}});
  // UpdateTrie on a filled trie replaces t1's class, keeps "u" and drops the unknown "t9".
  ASSERT_TRUE(partial.UpdateTrie("v", {{"t1", 8}, {"t9", 1}}));
  EXPECT_EQ(2u, partial.NumKeys());
  ASSERT_TRUE(partial.GetValue("t1", &value));
  EXPECT_EQ(8, value);
  ASSERT_TRUE(partial.GetValue("u", &value));
  EXPECT_EQ(6, value);
  EXPECT_FALSE(partial.GetValue("t9", &value));

  RegressionClassMapping failing;
  // Two mapping entries for three target leaves are a size mismatch.
  EXPECT_FALSE(failing.Remap("v", source, source_leaves, target_leaves,
                             {1, 0}));
  // 5 refers to source PDF 6, which has no leaf.
  EXPECT_FALSE(failing.Remap("v", source, source_leaves, target_leaves,
                             {1, 0, 5}));
  // An empty source is refused before any remapping.
  EXPECT_FALSE(failing.Remap("v", RegressionClassMapping(), source_leaves,
                             target_leaves, {1, 0, 1}));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
