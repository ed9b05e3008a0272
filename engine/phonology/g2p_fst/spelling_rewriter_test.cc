/*
 * Checks the rewriter against a table of words and their expected rewrites.
 */
#include "engine/phonology/g2p_fst/spelling_rewriter.h"

#include <gtest/gtest.h>

namespace speech {
namespace lyrra {
namespace {

TEST(SpellingRewriterTest, RewritesTowardsTheSound) {
  const struct {
    const char* word;
    const char* rewritten;
  } cases[] = {
      {"hate", "haet"},         {"hates", "haets"},
      {"queen", "kween"},       {"realism", "realizem"},
      {"tablet", "tabelt"},     {"lately", "laetly"},
      {"hateful", "haetful"},   {"abatement", "abaetment"},
      {"box", "boks"},          {"ages", "ages"},
      {"blue", "blue"},         {"capable", "capabel"},
      {"buzzes", "buzzes"},     {"hate-filled", "haet-filled"},
      {"", ""},                 {"ate", "aet"},            {"axe", "aeks"},
  };
  // Each case gets a fresh rewriter. The return value must be true exactly when the expected
  // rewrite differs from the word, so unchanged cases such as "ages" and "" expect false.
  for (const auto& c : cases) {
    SpellingRewriter rewriter;
    EXPECT_EQ(std::string(c.word) != c.rewritten, rewriter.Rewrite(c.word))
        << c.word;
    EXPECT_EQ(c.rewritten, rewriter.rewritten()) << c.word;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
