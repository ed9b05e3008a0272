/*
 * Checks that an empty TextnormParams file loads as an empty message. It also checks that every
 * FstRule in the tokenization, verbalization and transliteration lists must carry a name for the
 * file to load.
 */
#include <gtest/gtest.h>

#include "gen2/arch/whole_message.h"
#include "speech/lyrra2/modules/tirwen/textnorm_params.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(TextnormParamsTest, EmptyFileIsAnEmptyMessage) {
  TextnormParams params;
  ASSERT_TRUE(ParseWholeMessage("", &params));
  EXPECT_EQ(params.tokenization_rule_size() + params.verbalization_rule_size() +
                params.translit_rule_size() + params.number_factorization_size(),
            0);
}

TEST(TextnormParamsTest, EveryRuleNeedsANameEvenAnEmptyOne) {
  TextnormParams params;
  params.add_number_factorization("WShort");
  // An empty name still counts as present.
  params.add_tokenization_rule()->set_name("");
  FstRule* rule = params.add_verbalization_rule();
  rule->set_name("ALL");
  rule->set_parens("PARENS");
  rule->set_redup("REDUP");
  params.add_translit_rule()->set_name("TRANS");
  TextnormParams parsed;
  ASSERT_TRUE(ParseWholeMessage(params.SerializeAsString(), &parsed));
  EXPECT_EQ(parsed.verbalization_rule(0).redup(), "REDUP");

  // Each case clears the name of the first rule in one of the three lists. Every list holds
  // FstRule, so each broken copy must be refused.
  for (FstRule* (*first_rule)(TextnormParams*) :
       {+[](TextnormParams* p) { return p->mutable_tokenization_rule(0); },
        +[](TextnormParams* p) { return p->mutable_verbalization_rule(0); },
        +[](TextnormParams* p) { return p->mutable_translit_rule(0); }}) {
    TextnormParams broken = params;
    first_rule(&broken)->clear_name();
    EXPECT_FALSE(ParseWholeMessage(broken.SerializePartialAsString(), &parsed));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
