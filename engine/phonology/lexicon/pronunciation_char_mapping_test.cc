#include "engine/phonology/lexicon/pronunciation_char_mapping.h"

#include "engine/common/core/tree_map.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

// Phones are read by the shared list rule: integers as decimal texts, and
// a lone string as a list of one; "." and "|" are always in the set.
TEST(PronunciationCharMappingTest, PhoneListsOfEveryKind) {
  const struct {
    const char* params;
    size_t phones;
  } cases[] = {
      {"phone_defs.all_with_stress { \"a\" \"b\" } ;", 4},
      {"phone_defs.all_with_stress { \"a\" 1 \".\" } ;", 4},
      {"phone_defs.all_with_stress { 1 2 } ;", 4},
      {"phone_defs.all_with_stress \"a\" ;", 3},
      {"phone_defs.all_with_stress 0.5 ;", 2},
  };
  for (const auto& c : cases) {
    TreeMap params;
    ASSERT_TRUE(TreeMap::ParseDefinition(c.params, &params, nullptr))
        << c.params;
    PronunciationCharMapping mapping;
    ASSERT_TRUE(mapping.Build(params, 5)) << c.params;
    EXPECT_EQ(mapping.NumPhones(), c.phones) << c.params;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
