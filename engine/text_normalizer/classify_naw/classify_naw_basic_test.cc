/*
 * Tests ClassifyNAWBasic by building token streams from feature definitions and running Process on
 * them. Each token is compared against the features the module added. A table covers dates,
 * measures, misc and markup-classified tokens, and a separate test checks the failure when a span
 * is missing.
 */
#include "engine/text_normalizer/classify_naw/classify_naw_basic.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/text_normalizer/classify_naw/testing/test_tokens.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;

std::unique_ptr<SynthesisOutput> Tokens(
    const std::vector<std::string>& definitions) {
  return MakeTokenOutput(definitions);
}

std::vector<std::string> Written(const SynthesisOutput& output) {
  // The features listed here are left out of the output. Each expected string therefore shows only
  // what the module added, plus any markup features the token already had.
  return TokenFeatureTexts(output, {"name", "type", "trailing_filler"});
}

TEST(ClassifyNAWBasicTest, ClassifiesByRules) {
  // A misc token with span 1 and status "say". The measure string is the same but without the
  // status.
  const std::string kMisc =
      "semiotic_class \"misc\" ; semiotic_pos 1 ; semiotic_span 1 ; status "
      "\"say\" ; ";
  const std::string kMeasure =
      "semiotic_class \"measure\" ; semiotic_pos 1 ; semiotic_span 1 ; ";
  struct Case {
    std::vector<std::string> tokens;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {{"name \"12\" ; trailing_filler \"/\" ; type \"NAW\" ;",
        "name \"05\" ; trailing_filler \"/\" ; type \"NAW\" ;",
        "name \"2010\" ; type \"NAW\" ;", "name \"7\" ; type \"NAW\" ;"},
       {"semiotic_class \"date\" ; semiotic_pos 1 ; semiotic_span 3 ; ",
        "semiotic_class \"date\" ; semiotic_pos 2 ; ",
        "semiotic_class \"date\" ; semiotic_pos 3 ; ", kMisc}},
      // A date's later tokens are taken whatever their type.
      {{"name \"12\" ; trailing_filler \"/\" ; type \"NAW\" ;",
        "name \"05\" ; type \"WORD\" ;"},
       {"semiotic_class \"date\" ; semiotic_pos 1 ; semiotic_span 2 ; ",
        "semiotic_class \"date\" ; semiotic_pos 2 ; "}},
      {{"name \"12\" ; trailing_filler \"/\" ; type \"NAW\" ;",
        "name \"05\" ; trailing_filler \"/\" ; type \"NAW\" ;",
        "name \"May\" ; type \"WORD\" ;"},
       {"semiotic_class \"date\" ; semiotic_pos 1 ; semiotic_span 2 ; ",
        "semiotic_class \"date\" ; semiotic_pos 2 ; ", ""}},
      {{"name \"12\" ; trailing_filler \"/\" ; type \"NAW\" ;",
        "name \"May\" ; type \"WORD\" ;"},
       {kMisc, ""}},
      {{"name \"007\" ; type \"NAW\" ;",
        "name \"12\" ; trailing_filler \"/\" ; type \"NAW\" ;"},
       {kMisc, kMisc}},
      {{"name \"1st\" ; type \"NAW\" ;", "name \"3kg.\" ; type \"NAW\" ;",
        "name \"a1\" ; type \"NAW\" ;", "name \"3.5kg\" ; type \"NAW\" ;",
        "name \"3\xc3\xa9\" ; type \"NAW\" ;", "name \"%\" ; type \"NAW\" ;"},
       {kMeasure, kMeasure, kMisc, kMisc, kMisc, kMisc}},
      {{"name \"dog\" ; type \"WORD\" ;",
        "name \"5\" ; type \"NAW\" ; semiotic_class \"cardinal\" ; span 1 ;"},
       {"", "semiotic_class \"cardinal\" ; span 1 ; "}},
  };
  TreeMap params;
  // Sets the character-type locale that DigitsThenLetters uses to recognise letters.
  ASSERT_TRUE(
      TreeMap::ParseDefinition("text_norm.encoding \"C.UTF-8\" ;", &params,
                               nullptr));
  ClassifyNAWBasic module(&params, nullptr);
  ASSERT_TRUE(module.Setup());
  for (const Case& c : cases) {
    std::unique_ptr<SynthesisOutput> output = Tokens(c.tokens);
    EXPECT_TRUE(module.Process(output.get()));
    EXPECT_THAT(Written(*output), ElementsAreArray(c.written))
        << c.tokens[0];
  }
}

TEST(ClassifyNAWBasicTest, MarkupClassWithoutSpanFails) {
  std::unique_ptr<SynthesisOutput> output =
      Tokens({"name \"5\" ; type \"NAW\" ; semiotic_class \"cardinal\" ;",
              "name \"7\" ; type \"NAW\" ;"});
  TreeMap params;
  ClassifyNAWBasic module(&params, nullptr);
  ScopedLogCapture log;
  EXPECT_FALSE(module.Process(output.get()));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("'span' definition missing in semiotic "
                                   "class definitionfrom XML")));
  EXPECT_THAT(Written(*output),
              ElementsAre("semiotic_class \"cardinal\" ; ", ""));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
