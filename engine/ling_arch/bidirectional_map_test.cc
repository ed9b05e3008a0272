/*
 * Tests BidirectionalMap and PhoneMapping. Entries passed to Initialize get codes in order of
 * first appearance. A second Initialize replaces the contents. Misses return -1 or "" and log
 * errors. Codes are capped by the range of the code type, and PhoneMapping always ends up holding
 * "sil".
 */
#include "engine/ling_arch/bidirectional_map.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

TEST(BidirectionalMapTest, FirstAppearanceKeepsItsCode) {
  BidirectionalMap<short> map("m");
  // "a" appears twice. The repeat keeps code 0, so the size is 3 and "c" gets code 2, not 3.
  map.Initialize({"a", "b", "a", "c"});
  EXPECT_EQ(map.Size(), 3);
  EXPECT_EQ(map.GetIndex("a"), 0);
  EXPECT_EQ(map.GetIndex("b"), 1);
  EXPECT_EQ(map.GetIndex("c"), 2);
  EXPECT_EQ(map.GetEntry(2), "c");
  // Re-initializing drops the earlier entries, so "a" misses afterwards and "x" takes code 0.
  map.Initialize({"x"});
  EXPECT_EQ(map.Size(), 1);
  ScopedLogCapture log;
  EXPECT_EQ(map.GetIndex("a"), -1);
  EXPECT_EQ(map.GetIndex("x"), 0);
}

TEST(BidirectionalMapTest, MissingEntriesAndCodes) {
  BidirectionalMap<short> map("poa");
  map.Initialize({"a"});
  ScopedLogCapture log;
  // Looking up the entry "-1" logs no error. The miss on "b" below logs one, and the two GetEntry
  // misses log index errors, in call order.
  EXPECT_EQ(map.GetIndex("-1"), -1);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_EQ(map.GetIndex("b"), -1);
  EXPECT_EQ(map.GetEntry(-1), "");
  EXPECT_EQ(map.GetEntry(1), "");
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          EndsWith("Request for missing entry 'b' in bidirectional map \"poa\""),
          EndsWith("Request for missing index \"-1\" in bidirectional map "
                   "\"poa\""),
          EndsWith("Request for missing index \"1\" in bidirectional map "
                   "\"poa\"")));
}

TEST(BidirectionalMapTest, CodesStayInRange) {
  // int8_t codes stop at 127. Of the 200 entries, "0" to "126" get codes 0 to 126, the rest are
  // dropped, and a single error is logged for them all.
  BidirectionalMap<int8_t> map("small");
  std::vector<std::string> entries;
  for (int i = 0; i < 200; ++i) entries.push_back(std::to_string(i));
  ScopedLogCapture log;
  map.Initialize(entries);
  EXPECT_EQ(map.Size(), 127);
  EXPECT_EQ(map.GetEntry(126), "126");
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 1u);
}

// With an empty list, "sil" is the only entry, at 0. A listed "sil" keeps its place (1) and adds
// nothing. An absent "sil" is appended after the others (2).
TEST(PhoneMappingTest, AlwaysHoldsSilence) {
  PhoneMapping empty("phone_mapping");
  empty.Initialize({});
  EXPECT_EQ(empty.Size(), 1);
  EXPECT_EQ(empty.GetIndex("sil"), 0);

  PhoneMapping listed("phone_mapping");
  listed.Initialize({"a", "sil", "b"});
  EXPECT_EQ(listed.Size(), 3);
  EXPECT_EQ(listed.GetIndex("sil"), 1);

  PhoneMapping added("phone_mapping");
  added.Initialize({"a", "b"});
  EXPECT_EQ(added.GetIndex("sil"), 2);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
