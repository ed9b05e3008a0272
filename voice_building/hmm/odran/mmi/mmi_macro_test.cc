/*
 * Tests the macro registry's slots, use counts, name lookup, replacement and destruction, then the
 * name hash, Log's levels and the keyword table. Counted increments a file-wide counter in its
 * destructor. Each registry test resets that counter and checks it after the registry's scope
 * closes, which shows which items the registry deleted.
 */
#include "voice_building/hmm/odran/mmi/mmi_macro.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "voice_building/hmm/odran/mmi/mmf_keywords.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// The counter is shared by all tests, hence the reset at the start of each registry test.
int destroyed = 0;

struct Counted : Macro {
  explicit Counted(const std::string& name = "") : name(name) {}
  ~Counted() { ++destroyed; }
  std::string name;
};

TEST(MacroRegistryTest, UnnamedItems) {
  destroyed = 0;
  {
    MacroRegistry<Counted> registry;
    Counted* a = new Counted;
    Counted* b = new Counted;
    EXPECT_TRUE(registry.Add(a, false));
    EXPECT_TRUE(registry.Add(b, false));
    EXPECT_EQ(a->macro_id, 0);
    EXPECT_EQ(b->macro_id, 1);
    // Unnamed adds set the use count to 1, so the registry's destructor brings it to 0 and deletes
    // each item.
    EXPECT_EQ(a->use_count, 1);
    EXPECT_EQ(b->use_count, 1);
    EXPECT_THAT(registry.name_hashes(), IsEmpty());
    EXPECT_EQ(registry.Find(""), nullptr);
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(MacroRegistryTest, NamedItemsAndReplacement) {
  destroyed = 0;
  {
    MacroRegistry<Counted> registry;
    Counted* first = new Counted("m1");
    // Named adds leave the use count at 0, so the registry deletes the item outright when it goes.
    EXPECT_TRUE(registry.Add(first, true));
    EXPECT_EQ(registry.Find("m1"), first);
    EXPECT_EQ(first->macro_id, 0);
    EXPECT_THAT(registry.name_hashes(), ElementsAre(MacroNameHash("m1")));
    EXPECT_THAT(registry.NamesWithHash(MacroNameHash("m1")), ElementsAre("m1"));

    // The replacement warning is logged at debug level, so only a debug-level capture sees it.
    ScopedLogCapture log(kLogLevelDebug);
    Counted* second = new Counted("m1");
    EXPECT_FALSE(registry.Add(second, true));
    EXPECT_THAT(log.Texts(kLogLevelDebug),
                ElementsAre(MatchesRegex(
                    "\\[mmi_macro.h:[0-9]+\\] WARNING: Macro \"m1\" already "
                    "exists. Overwriting the old one")));
    // The second item takes the first one's slot, so neither the size nor the list of hashes
    // grows.
    EXPECT_EQ(registry.Find("m1"), second);
    EXPECT_EQ(second->macro_id, 0);
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry.name_hashes().size(), 1u);
    // The replaced item stays alive for the items that point at it.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(first->name, "m1");

    // An empty name is refused and the item is not taken, so this stack object is destroyed at
    // scope end and counts towards the 3.
    Counted empty("");
    EXPECT_FALSE(registry.Add(&empty, true));
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry.name_hashes().size(), 1u);
  }
  EXPECT_EQ(destroyed, 3);  // both m1 and, here, the caller's empty item
}

TEST(MacroRegistryTest, NamesSharingAHash) {
  // "Aa" and "BB" hash alike: 65 * 31 + 97 = 66 * 31 + 66.
  ASSERT_EQ(MacroNameHash("Aa"), MacroNameHash("BB"));
  MacroRegistry<Counted> registry;
  registry.Add(new Counted("BB"), true);
  registry.Add(new Counted("x"), true);
  registry.Add(new Counted("Aa"), true);
  // Only names of that hash are returned, in the order they were added; "x" is left out.
  EXPECT_THAT(registry.NamesWithHash(MacroNameHash("Aa")),
              ElementsAre("BB", "Aa"));
  EXPECT_EQ(registry.name_hashes().size(), 3u);
}

TEST(MacroNameHashTest, Values) {
  // 97 * 961 + 98 * 31 + 99 = 96354, which is below the modulus.
  EXPECT_EQ(MacroNameHash("abc"), 96354u);
  EXPECT_EQ(MacroNameHash(""), 0u);
  EXPECT_EQ(MacroNameHash("\xe9"), 97020u);
  // Hashing stops at the embedded zero, giving the value of "abc".
  EXPECT_EQ(MacroNameHash(std::string("abc\0def", 7)), 96354u);
}

TEST(MmiLogTest, Levels) {
  ::testing::internal::CaptureStderr();
  Log(2, "a", "b");
  Log(0, "c", "d");
  Log(3, "e", "f");
  Log(4, "g", "h");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "INFO: a: b\nINFO: c: d\nWARNING: e: f\nERROR: g: h\n");
}

TEST(MmiLogDeathTest, FatalLevels) {
  // LOG(FATAL) ends the process with status 1, both for level 5 and for levels outside 0 to 5.
  EXPECT_EXIT(Log(5, "a", "b"), ::testing::ExitedWithCode(1), "FATAL: a: b");
  EXPECT_EXIT(Log(7, "a", "b"), ::testing::ExitedWithCode(1),
              "FATAL: Unknown error level a: b");
  EXPECT_EXIT(Log(-1, "a", "b"), ::testing::ExitedWithCode(1),
              "Unknown error level a: b");
}

TEST(MmfKeywordsTest, Table) {
  const MmfKeywords& keywords = Keywords();
  EXPECT_EQ(keywords.kinds().size(), 62u);
  EXPECT_EQ(keywords.KindOf("MEAN"), 21);
  // Lookup is case-sensitive; the lower-case word is no keyword.
  EXPECT_EQ(keywords.KindOf("mean"), 123);
  EXPECT_EQ(keywords.KindOf(""), 123);
  EXPECT_EQ(keywords.KindOf("TRANSP"), 28);
  EXPECT_EQ(keywords.KindOf("RCLASS"), 110);
  EXPECT_EQ(keywords.KindOf("INPUTXFORM"), 109);
  EXPECT_EQ(keywords.NameOf(28), "TRANSP");
  EXPECT_EQ(keywords.NameOf(121), "MACRO");
  EXPECT_EQ(keywords.NameOf(50), "INVALID!");
  EXPECT_EQ(keywords.NameOf(-1), "INVALID!");
  EXPECT_EQ(keywords.NameOf(123), "");
  // Mapping each pair back through NameOf shows the two maps are inverse, and the range check
  // shows that no kind falls in the gaps.
  for (const auto& pair : keywords.kinds()) {
    EXPECT_EQ(keywords.NameOf(pair.second), pair.first);
    EXPECT_FALSE((pair.second >= 33 && pair.second <= 89) ||
                 (pair.second >= 114 && pair.second <= 118))
        << pair.first;
  }
  // HMMSETID (119) is the last kind counted as a keyword; PARMKIND (120) is not.
  EXPECT_TRUE(MmfKeywords::IsKeyword(119));
  EXPECT_TRUE(MmfKeywords::IsKeyword(0));
  EXPECT_FALSE(MmfKeywords::IsKeyword(120));
  EXPECT_FALSE(MmfKeywords::IsKeyword(-5));
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
