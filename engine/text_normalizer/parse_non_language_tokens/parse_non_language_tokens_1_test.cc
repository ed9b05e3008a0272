/*
 * Checks the NAW token parser by building token streams from feature-definition text, running the
 * module over them and comparing each token's remaining features as text. One test walks the rules
 * class by class. One checks how a date takes in the tokens after it. One checks that a token
 * lacking a feature the module reads fails Process with exactly one error naming that token. The
 * last checks that an unknown class is logged while the walk goes on.
 */
#include "engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"

#include <memory>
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
using ::testing::IsEmpty;

class ParseNonLanguageTokens1Test : public ::testing::Test {
 protected:
  // The tokens' features but "name", "type" and "semiotic_class" after
  // the module ran over them.
  std::vector<std::string> Parse(const std::vector<std::string>& tokens) {
    output_ = MakeTokenOutput(tokens);
    EXPECT_NE(output_, nullptr);
    ParseNonLanguageTokens1 module(&params_, nullptr);
    EXPECT_TRUE(module.Setup());
    EXPECT_TRUE(module.Process(output_.get()));
    return TokenFeatureTexts(*output_, {"name", "type", "semiotic_class"});
  }

  TreeMap params_;
  std::unique_ptr<SynthesisOutput> output_;
};

// Builds the definition text of a NAW token of class `semiotic_class` whose "name" is `name`.
std::string Naw(const std::string& semiotic_class, const std::string& name) {
  return "type \"NAW\" ; semiotic_class \"" + semiotic_class + "\" ; name \"" +
         name + "\" ;";
}

TEST_F(ParseNonLanguageTokens1Test, ParsesByClass) {
  struct Case {
    std::string token;
    const char* written;
  };
  // Each case is one token, and "written" is the text of what it carries afterwards, empty when it
  // is passed over. The WORD token is not NAW, so it is left alone. "no_tokens true" is skipped
  // while "no_tokens false" is parsed. "4x" gives 4 and "x" gives 0 from the leading digits.
  // "3.5kg" stops at the '.', giving number 3 and measure ".5kg".
  const Case cases[] = {
      {"type \"WORD\" ; name \"42\" ; semiotic_class \"cardinal\" ;", ""},
      {Naw("cardinal", "42") + " no_tokens true ;", "no_tokens true ; "},
      {Naw("cardinal", "42") + " no_tokens false ;",
       "no_tokens false ; parse.number 42 ; status \"read\" ; "},
      {Naw("cardinal", "42"), "parse.number 42 ; status \"read\" ; "},
      {Naw("ordinal", "4x"), "parse.number 4 ; status \"read\" ; "},
      {Naw("percentage", "x"), "parse.number 0 ; status \"read\" ; "},
      {Naw("currency", "$"), "parse.number 0 ; status \"read\" ; "},
      {Naw("fraction", "3/4"), "parse.number 0 ; status \"read\" ; "},
      {Naw("telephone", "555"), "parse.number 0 ; status \"read\" ; "},
      {Naw("time", "7:45"),
       "parse.hours 7 ; parse.minutes 45 ; status \"read\" ; "},
      {Naw("time", "7"), "parse.hours 7 ; parse.minutes 0 ; status \"read\" ; "},
      {Naw("time", ":30"),
       "parse.hours 0 ; parse.minutes 30 ; status \"read\" ; "},
      {Naw("measure", "12KG"),
       "parse.measure \"kg\" ; parse.number 12 ; status \"read\" ; "},
      {Naw("measure", "kg"),
       "parse.measure \"kg\" ; parse.number 0 ; status \"read\" ; "},
      {Naw("measure", "3.5kg"),
       "parse.measure \".5kg\" ; parse.number 3 ; status \"read\" ; "},
      {Naw("misc", "%"), ""},
  };
  for (const Case& c : cases) {
    // A fresh capture per case ties any error line to the case that made it.
    ScopedLogCapture log;
    EXPECT_THAT(Parse({c.token}), ElementsAre(c.written)) << c.token;
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  }
}

TEST_F(ParseNonLanguageTokens1Test, DatesTakeInTheirTokens) {
  // This default replaces the date token's own "style" of "x", as the first case shows.
  ASSERT_TRUE(TreeMap::ParseDefinition("text_norm.date.default_style \"dmy\" ;",
                                       &params_, nullptr));
  struct Case {
    std::vector<std::string> tokens;
    std::vector<std::string> written;
  };
  // In the first case, span 3 takes in the two tokens after the date: "5" becomes the day and
  // "2010" the year, both marked "skip", and the fourth token is parsed on its own. Span 1 takes
  // in none, so day stays -1, no year is written and the next token is untouched. In the third
  // case the misc "5" is taken in as the day even though it is not a cardinal.
  const Case cases[] = {
      {{Naw("date", "on") + " span 3 ; style \"x\" ;", Naw("cardinal", "5"),
        Naw("cardinal", "2010"), Naw("cardinal", "7")},
       {"parse.day 5 ; parse.month -1 ; parse.year 2010 ; span 3 ; status "
        "\"read\" ; style \"dmy\" ; ",
        "status \"skip\" ; ", "status \"skip\" ; ",
        "parse.number 7 ; status \"read\" ; "}},
      {{Naw("date", "5") + " span 1 ;", Naw("misc", "x")},
       {"parse.day -1 ; parse.month -1 ; span 1 ; status \"read\" ; ", ""}},
      // A span past the end of the stream takes in what is there.
      {{Naw("date", "on") + " span 3 ;", Naw("misc", "5")},
       {"parse.day 5 ; parse.month -1 ; span 3 ; status \"read\" ; ",
        "status \"skip\" ; "}},
      {{Naw("date", "on") + " span 9 ;"},
       {"parse.day -1 ; parse.month -1 ; span 9 ; status \"read\" ; "}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Parse(c.tokens), ElementsAreArray(c.written)) << c.tokens[0];
  }
}

TEST_F(ParseNonLanguageTokens1Test, MissingFeatureFailsTheRequest) {
  struct Case {
    std::vector<std::string> tokens;
    int nameless;  // the token whose "name" is taken away, or -1
    const char* message;
  };
  // The cardinal at index 0 is parsed before the date at index 1 fails. In the last case the
  // missing "name" is on the token the date takes in as its year, so the failing index is 2.
  const Case cases[] = {
      // Dates made from markup text carry no "span".
      {{Naw("cardinal", "1"), Naw("date", "3"), Naw("date", "May")}, -1,
       "Token 1 has no 'span'"},
      {{""}, -1, "Token 0 has no 'type'"},
      {{"type \"NAW\" ;"}, -1, "Token 0 has no 'semiotic_class'"},
      {{Naw("time", "7")}, 0, "Token 0 has no 'name'"},
      {{Naw("date", "on") + " span 3 ;", Naw("misc", "5"), Naw("misc", "")},
       2, "Token 2 has no 'name'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::unique_ptr<SynthesisOutput> output = MakeTokenOutput(c.tokens);
    ASSERT_NE(output, nullptr);
    if (c.nameless >= 0) {
      // The feature map holds pointers, so the value is deleted before its entry is erased.
      TreeMap::FeatureMap& features =
          output->utterance->token_stream()->ItemAt(c.nameless)
              ->features().features();
      delete features.at("name");
      features.erase("name");
    }
    ParseNonLanguageTokens1 module(&params_, nullptr);
    ScopedLogCapture log;
    EXPECT_FALSE(module.Process(output.get()));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
  }
}

TEST_F(ParseNonLanguageTokens1Test, UnknownClassIsLogged) {
  ScopedLogCapture log;
  // The "verbatim" token gets nothing, yet the cardinal after it is still parsed and Process still
  // returns true, as Parse expects.
  EXPECT_THAT(Parse({Naw("verbatim", "x"), Naw("cardinal", "1")}),
              ElementsAre("", "parse.number 1 ; status \"read\" ; "));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith(
                  "No rules defnied for parsing semiotic type verbatim\n")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
