/*
 * Tests DiphoneFallback on parameter trees loaded from text. It covers which keys Init needs and
 * how unit_type sets is_diphone, the order of the candidate names, and the refusal of names that
 * are not two phones. It also checks the fallbacks of the shared test voice. Each case builds its
 * own tree and object, because the object only points at the tree.
 */
#include "engine/unit_selection/core/diphone_fallback.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/voice_params.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Fails the test when the text does not load, but still returns the tree so the caller goes on.
std::unique_ptr<TreeMap> FallbackParamsFrom(const std::string& text) {
  auto params = std::make_unique<TreeMap>();
  MemoryFileResource file(text);
  EXPECT_TRUE(params->Load(&file)) << text;
  return params;
}

// "a" falls back on "e" then "o", and "t" on "d"; other phones have no entry.
constexpr char kFallbackParams[] =
    "unit_type \"diphone\" ;\n"
    "phoneme_fallback_map.a { \"e\" \"o\" } ;\n"
    "phoneme_fallback_map.t { \"d\" } ;\n";

TEST(DiphoneFallbackTest, InitNeedsTheUnitTypeAndTheMap) {
  const struct {
    const char* params;
    bool init;
    bool diphone;
  } kCases[] = {
      {kFallbackParams, true, true},
      {"unit_type \"phone\" ; phoneme_fallback_map.a { \"e\" } ;", true,
       false},
      {"phoneme_fallback_map.a { \"e\" } ;", false, false},
      {"unit_type \"diphone\" ;", false, false},
  };
  // A "phone" unit_type loads but is not a diphone. A missing key of either kind fails Init and
  // leaves both flags false.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.params);
    std::unique_ptr<TreeMap> params = FallbackParamsFrom(c.params);
    DiphoneFallback fallback(params.get());
    EXPECT_EQ(fallback.Init(), c.init);
    EXPECT_EQ(fallback.initialised(), c.init);
    EXPECT_EQ(fallback.is_diphone(), c.diphone);
  }
}

TEST(DiphoneFallbackTest, ListsEveryCombinationOwnNameFirst) {
  const struct {
    const char* params;
    const char* unit;
    std::vector<std::string> names;
  } kCases[] = {
      {kFallbackParams, "a-t", {"a-t", "a-d", "e-t", "e-d", "o-t", "o-d"}},
      {kFallbackParams, "a--t", {"a-t", "a-d", "e-t", "e-d", "o-t", "o-d"}},
      {kFallbackParams, "-t-a", {"t-a", "t-e", "t-o", "d-a", "d-e", "d-o"}},
      {kFallbackParams, "i-u", {"i-u"}},
      {"unit_type \"diphone\" ; phoneme_fallback_map.x 1 ;", "a-t", {"a-t"}},
  };
  // "i-u" has no entries, and the last case's entry is a number rather than a list, so both give
  // only the unit's own name. The "stale" start shows that `out` is replaced.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.unit);
    std::unique_ptr<TreeMap> params = FallbackParamsFrom(c.params);
    DiphoneFallback fallback(params.get());
    ASSERT_TRUE(fallback.Init());
    std::vector<std::string> names = {"stale"};
    // No case may log, not even one whose phones have no fallbacks.
    ScopedLogCapture log;
    ASSERT_TRUE(fallback.FindFallbackUnits(c.unit, &names));
    EXPECT_THAT(names, ElementsAreArray(c.names));
    EXPECT_THAT(log.messages(), IsEmpty());
  }
}

TEST(DiphoneFallbackTest, RefusesNamesThatAreNoDiphone) {
  std::unique_ptr<TreeMap> params = FallbackParamsFrom(kFallbackParams);
  DiphoneFallback fallback(params.get());
  ASSERT_TRUE(fallback.Init());
  // The empty name is refused too, and each refusal logs exactly one error that names the unit.
  for (const char* unit : {"at", "a-t-a", ""}) {
    SCOPED_TRACE(unit);
    ScopedLogCapture log;
    std::vector<std::string> names = {"kept"};
    EXPECT_FALSE(fallback.FindFallbackUnits(unit, &names));
    EXPECT_THAT(names, ElementsAre("kept"));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Current unit is not a diphone (" +
                                      std::string(unit) + ")")));
  }
}

TEST(DiphoneFallbackTest, TestVoiceFallsBackOnItsPhones) {
  std::unique_ptr<TreeMap> params =
      FallbackParamsFrom(us_test_voice::VoiceParamsText());
  DiphoneFallback fallback(params.get());
  ASSERT_TRUE(fallback.Init());
  EXPECT_TRUE(fallback.is_diphone());
  std::vector<std::string> names;
  // In the test voice "s" has no fallbacks, and "u" falls back on "a" then "i".
  ASSERT_TRUE(fallback.FindFallbackUnits("s-u", &names));
  EXPECT_THAT(names, ElementsAre("s-u", "s-a", "s-i"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
