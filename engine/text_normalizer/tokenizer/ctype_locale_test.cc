#include "engine/text_normalizer/tokenizer/ctype_locale.h"

#include "engine/common/core/tree_map.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(CtypeLocaleTest, ForParamsReadsOnlyAnEncodingString) {
  // One locale object is made per name, so equal objects mean equal names.
  struct Case {
    const char* definitions;
    const char* name;
  };
  const Case cases[] = {
      {"text_norm.encoding \"C.UTF-8\" ;", "C.UTF-8"},
      {"text_norm.encoding 8 ;", ""},
      {"text_norm.other \"C.UTF-8\" ;", ""},
      {"text_norm 1 ;", ""},
  };
  for (const Case& c : cases) {
    TreeMap params;
    ASSERT_TRUE(TreeMap::ParseDefinition(c.definitions, &params, nullptr));
    EXPECT_EQ(CtypeLocale::ForParams(&params), CtypeLocale::ForName(c.name))
        << c.definitions;
  }
  EXPECT_EQ(CtypeLocale::ForParams(nullptr), CtypeLocale::ForName(""));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
