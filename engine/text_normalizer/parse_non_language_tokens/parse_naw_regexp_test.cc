/*
 * Tests ParseNAWRegexp by building token streams from feature definitions, running Process, and
 * comparing each token's "parse" set, or another named feature, as text rendered by Show. The
 * fixture loads kConfig into its params before Setup reads them, so every TEST_F shares one
 * configuration. Cases cover per-kind conversion of "re_match" groups, refusal of integers past 64
 * bits, the roman, telephone, range, money and word-id steps, the error and debug log lines, and
 * two runs after ClassifyNAWRegexp. Setup failures are checked separately, each on its own params.
 */
#include "engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/text_normalizer/classify_naw/classify_naw_regexp.h"
#include "engine/text_normalizer/classify_naw/testing/classifier_fixture.h"
#include "engine/text_normalizer/classify_naw/testing/test_tokens.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;

// Group names are chosen to probe precedence: "t" is listed both as an integer type and as a table
// type, and "month_table" starts with an empty entry so that "jan" sits at index 1. The quantity
// key and value lists pair by position, "thousand" with "3" and "million" with "6".
constexpr char kConfig[] =
    "text_norm.parse_naw_re.subexp_int_type { \"n\" \"major\" \"t\" } ; "
    "text_norm.parse_naw_re.subexp_leading_zero_int_type { \"z\" \"minor\" } ; "
    "text_norm.parse_naw_re.subexp_float_type { \"f\" } ; "
    "text_norm.parse_naw_re.subexp_bool_type { \"b\" } ; "
    "text_norm.parse_naw_re.subexp_table_type { \"month\" \"t\" } ; "
    "text_norm.parse_naw_re.month_table { \"\" \"jan\" \"feb\" } ; "
    "text_norm.parse_naw_re.t_table { \"one\" \"two\" } ; "
    "text_norm.parse_naw_re.subexp_pair_type { \"quantity\" } ; "
    "text_norm.parse_naw_re.quantity_key { \"thousand\" \"million\" } ; "
    "text_norm.parse_naw_re.quantity_value { \"3\" \"6\" } ; "
    "text_norm.parse_naw_re.thou_sep \",.\" ; "
    "text_norm.parse_naw_re.acceptable_range_wordids { \"from\" } ;";

// A value as text; feature sets as "{ name value ; ... }", names sorted.
std::string Show(const Val& value) {
  // Plain values use ToString. Feature sets are first copied into a std::map so their names come
  // out sorted, and the expected strings do not depend on the order in which features() yields
  // them.
  if (value.type() != Val::FEATS) return value.ToString();
  std::map<std::string, const Val*> sorted;
  for (const auto& entry : value.GetFeats()->features()) {
    sorted[entry.first] = entry.second;
  }
  std::string text = "{ ";
  for (const auto& entry : sorted) {
    // Recursing renders nested sets, such as the {number, zeros} pair of a leading-zero integer.
    text += entry.first + " " + Show(*entry.second) + " ; ";
  }
  return text + "}";
}

// Holds one module over params_. Parse rebuilds output_ on each call and keeps it, so a test can
// inspect the tokens after Parse returns.
class ParseNAWRegexpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module was constructed with &params_ before SetUp runs, so filling params_ here, ahead
    // of Setup, is what gives it its configuration.
    ASSERT_TRUE(TreeMap::ParseDefinition(kConfig, &params_, nullptr));
    ASSERT_TRUE(module_.Setup());
  }
  // Runs the module over tokens of the given features; the texts of their
  // "parse" sets (or of the features named by `show`).
  std::vector<std::string> Parse(const std::vector<std::string>& tokens,
                                 const char* show = "parse") {
    output_ = MakeTokenOutput(tokens);
    EXPECT_NE(output_, nullptr);
    EXPECT_TRUE(module_.Process(output_.get()));
    std::vector<std::string> result;
    for (const LinguisticItem* token = output_->utterance->token_stream()->head();
         token != nullptr; token = token->next()) {
      const TreeMap& features = token->features();
      // "(none)" marks a token without the path, which keeps it apart from an empty set, shown as
      // "{ }".
      result.push_back(features.HasPath(show) ? Show(*features.GetPath(show))
                                              : "(none)");
    }
    return result;
  }
  std::string Parse1(const std::string& token, const char* show = "parse") {
    // Each call builds a fresh single-token stream, so two Parse1 calls on the same text never see
    // each other's changes.
    return Parse({token}, show)[0];
  }

  // Declared before module_, which is initialised with its address.
  TreeMap params_;
  ParseNAWRegexp module_{&params_, nullptr};
  std::unique_ptr<SynthesisOutput> output_;
};

TEST_F(ParseNAWRegexpTest, ConvertsByKind) {
  struct Case {
    const char* re_match;
    const char* parse;
  };
  // Traces: thou_sep removes both "," and "." so "1,234.567" becomes 1234567. A leading-zero
  // integer counts its zeros, so "007" gives 7 with 2. A bool is true for any non-empty text, even
  // "0". A pair key matches in any letter case but only as a whole word, so "Thousands" stays
  // text. "TWO" hits index 1 of t_table.
  const Case cases[] = {
      {"n \"1,234.567\"", "{ n 1234567 ; }"},
      {"n \"x\"", "{ n 0 ; }"},
      {"z \"007\"", "{ z { number 7 ; zeros 2 ; } ; }"},
      {"z \"000\"", "{ z { number 0 ; zeros 3 ; } ; }"},
      {"z \"\"", "{ }"},
      {"f \"2.5\"", "{ f 2.500000 ; }"},
      {"b \"\"", "{ b false ; }"},
      {"b \"0\"", "{ b true ; }"},
      {"s \"as is\"", "{ s \"as is\" ; }"},
      {"quantity \"thousand\"", "{ quantity \"3\" ; }"},
      {"quantity \"Thousand\"", "{ quantity \"3\" ; }"},
      {"quantity \"THOUSAND\"", "{ quantity \"3\" ; }"},
      {"quantity \"Thousands\"", "{ quantity \"Thousands\" ; }"},
      {"month \"Feb\"", "{ month 2 ; }"},
      {"month \"march\"", "{ month \"march\" ; }"},
      // A table miss stores 0, then the kind's value.
      {"t \"12\"", "{ t 12 ; }"},
      {"t \"TWO\"", "{ t 1 ; }"},
  };
  for (const Case& c : cases) {
    // Each token carries one group and no semiotic class, so only the conversion step can act on
    // it.
    EXPECT_EQ(Parse1(std::string("re_match.") + c.re_match + " ;"), c.parse)
        << c.re_match;
  }
  // Without "re_match" nothing runs, whatever the class.
  EXPECT_EQ(Parse1("semiotic_class \"money\" ; type \"NAW\" ;", "parse"),
            "(none)");
}

// INT64_MAX itself converts. One past it, a grouped 24-digit value and one below INT64_MIN are
// each refused. The decimal case shows that a single refused group refuses the whole token even
// though its other group, "1", fits.
TEST_F(ParseNAWRegexpTest, IntegersPastSixtyFourBitsAreReadAsText) {
  EXPECT_EQ(Parse1("re_match.n \"9223372036854775807\" ;"),
            "{ n 9223372036854775807 ; }");
  struct Case {
    const char* semiotic_class;
    const char* re_match;
  };
  const Case refused[] = {
      {"cardinal", "n \"9223372036854775808\""},
      {"cardinal", "n \"123,456,789,012,345,678,901,234\""},
      {"cardinal", "n \"-9223372036854775809\""},
      {"decimal", "z \"000123456789012345678901234\" ; re_match.n \"1\""},
      {"money", "major \"123456789012345678901234\" ; re_match.quantity \"2\""},
  };
  for (const Case& c : refused) {
    ScopedLogCapture log;
    // The token carries a name, so the refused token's "parse" can be rebuilt as {verbatim name}
    // and its class set to "verbatim".
    const std::vector<std::string> classes =
        Parse({std::string("name \"N\" ; type \"NAW\" ; status \"say\" ; "
                           "semiotic_class \"") +
                   c.semiotic_class + "\" ; re_match." + c.re_match + " ;"},
              "semiotic_class");
    EXPECT_THAT(classes, ElementsAre("\"verbatim\"")) << c.re_match;
    const TreeMap& token =
        output_->utterance->token_stream()->head()->features();
    EXPECT_EQ(Show(*token.Get("parse")), "{ verbatim \"N\" ; }") << c.re_match;
    // A refused token keeps no "re_match", so no later step works from its groups.
    EXPECT_FALSE(token.Contains("re_match"));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Number of token 0 does not fit a 64-bit "
                                     "integer; its tokens are read as text")));
  }
}

// The classifier makes "$" and the 24-digit number one money span and "$5" another. Refusing the
// first turns both of its tokens into one-token "verbatim" spans, each parse holding its own name
// and status "say". The second money span is parsed as usual, with its second token left at
// "skip".
TEST_F(ParseNAWRegexpTest, ARefusedNumberTakesTheTokensOfItsSpanAlong) {
  TreeMap params;
  ASSERT_TRUE(AddClassifierFixture(&params));
  ASSERT_TRUE(TreeMap::ParseDefinition(kConfig, &params, nullptr));
  ClassifyNAWRegexp classifier(&params, nullptr);
  ASSERT_TRUE(classifier.Setup());
  output_ = MakeTokenOutput(
      {"name \"$\" ; type \"NAW\" ;",
       "name \"123456789012345678901234\" ; trailing_filler \" \" ; "
       "type \"NAW\" ;",
       "name \"$\" ; type \"NAW\" ;", "name \"5\" ; type \"NAW\" ;"});
  ASSERT_TRUE(classifier.Process(output_.get()));
  ParseNAWRegexp parser(&params, nullptr);
  ASSERT_TRUE(parser.Setup());
  ScopedLogCapture log;
  ASSERT_TRUE(parser.Process(output_.get()));
  EXPECT_THAT(
      TokenFeatureTexts(*output_,
                        {"match_start", "match_end", "re_match", "type"}),
      ElementsAre(
          "name \"$\" ; parse.verbatim \"$\" ; semiotic_class \"verbatim\" "
          "; semiotic_pos 1 ; semiotic_span 1 ; status \"say\" ; ",
          "name \"123456789012345678901234\" ; parse.verbatim "
          "\"123456789012345678901234\" ; semiotic_class \"verbatim\" ; "
          "semiotic_pos 1 ; semiotic_span 1 ; status \"say\" ; "
          "trailing_filler \" \" ; ",
          "name \"$\" ; parse.currency \"$\" ; parse.major 5 ; "
          "parse.quantity \"\" ; semiotic_class \"money\" ; semiotic_pos 1 "
          "; semiotic_span 2 ; status \"say\" ; ",
          "name \"5\" ; semiotic_class \"money\" ; semiotic_pos 2 ; "
          "semiotic_span 2 ; status \"skip\" ; "));
}

TEST_F(ParseNAWRegexpTest, RomanNumerals) {
  struct Case {
    const char* semiotic_class;
    const char* numeral;
    const char* parse;
    const char* result_class;
  };
  // Traces: a smaller digit before a larger one is subtracted, so MCMXC is 1000 - 100 + 1000 - 10
  // + 100 = 1990 and IIX is 1 - 1 + 10 = 10. A trailing "'s" sets possessive, "date_roman" stores
  // "year" where the others store "number", and the class drops its "_roman" suffix. Lowercase
  // digits are refused: only the numeral text stays, the class is unchanged and an error is
  // logged.
  const Case cases[] = {
      {"ordinal_roman", "XIV",
       "{ number 14 ; possessive false ; roman_numeral \"XIV\" ; }",
       "\"ordinal\""},
      {"date_roman", "XIV's",
       "{ possessive true ; roman_numeral \"XIV's\" ; year 14 ; }",
       "\"date\""},
      {"cardinal_roman", "MCMXC",
       "{ number 1990 ; possessive false ; roman_numeral \"MCMXC\" ; }",
       "\"cardinal\""},
      {"cardinal_roman", "IIX",
       "{ number 10 ; possessive false ; roman_numeral \"IIX\" ; }",
       "\"cardinal\""},
      {"ordinal_roman", "xiv", "{ roman_numeral \"xiv\" ; }",
       "\"ordinal_roman\""},
  };
  for (const Case& c : cases) {
    const std::string token = std::string("semiotic_class \"") +
                              c.semiotic_class + "\" ; re_match.roman_numeral \"" +
                              c.numeral + "\" ;";
    ScopedLogCapture log;
    EXPECT_EQ(Parse1(token), c.parse) << c.numeral;
    EXPECT_EQ(Parse1(token, "semiotic_class"), c.result_class);
    if (std::string(c.numeral) == "xiv") {
      EXPECT_THAT(log.Texts(kLogLevelError),
                  Contains(EndsWith("Error in converting Roman numeral of "
                                    "token 0.")));
    }
  }
}

TEST_F(ParseNAWRegexpTest, TelephoneNumbers) {
  // Each digit run becomes one numbered part holding a leading-zero integer: "010" gives number 10
  // with 1 zero, and "0123" gives 123 with 1. The punctuation and spaces between runs only
  // separate them.
  EXPECT_EQ(Parse1("semiotic_class \"telephone\" ; re_match.phone_number "
                   "\"(555) 010-0123 00\" ;"),
            "{ part { 0 { number 555 ; zeros 0 ; } ; 1 { number 10 ; zeros 1 "
            "; } ; 2 { number 123 ; zeros 1 ; } ; 3 { number 0 ; zeros 1 ; } "
            "; } ; phone_number \"(555) 010-0123 00\" ; }");
  // No digits, and a run too long for 64 bits, are refused.
  for (const char* number : {"n/a", "1234567890123456789012345"}) {
    // A refused number keeps an empty "part" set beside its text, with one error for the token.
    ScopedLogCapture log;
    EXPECT_EQ(Parse1(std::string("semiotic_class \"telephone\" ; "
                                 "re_match.phone_number \"") +
                     number + "\" ;"),
              std::string("{ part { } ; phone_number \"") + number + "\" ; }");
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Failed to convert phone number of "
                                     "token 0.")));
  }
}

TEST_F(ParseNAWRegexpTest, RangesStandBetweenLikeNeighbours) {
  const std::string kRange =
      "semiotic_class \"range\" ; type \"NAW\" ; re_match.connector \"-\" ;";
  struct Case {
    std::vector<std::string> tokens;
    const char* range_type;
  };
  // Two cardinal neighbours keep the range "NAW", but two "lseq" neighbours do not, nor does a
  // cardinal holding a roman numeral. WORD neighbours keep it only when both wordids are "from". A
  // class mismatch or a missing neighbour at either end makes it "PUNCT".
  const Case cases[] = {
      {{"type \"NAW\" ; semiotic_class \"cardinal\" ;", kRange,
        "type \"NAW\" ; semiotic_class \"cardinal\" ;"},
       "\"NAW\""},
      {{"type \"NAW\" ; semiotic_class \"cardinal\" ;", kRange,
        "type \"NAW\" ; semiotic_class \"date\" ;"},
       "\"PUNCT\""},
      {{"type \"NAW\" ; semiotic_class \"lseq\" ;", kRange,
        "type \"NAW\" ; semiotic_class \"lseq\" ;"},
       "\"PUNCT\""},
      {{"type \"NAW\" ; semiotic_class \"cardinal\" ; re_match.roman_numeral "
        "\"X\" ;",
        kRange, "type \"NAW\" ; semiotic_class \"cardinal\" ;"},
       "\"PUNCT\""},
      {{"type \"WORD\" ; wordid \"from\" ;", kRange,
        "type \"WORD\" ; wordid \"from\" ;"},
       "\"NAW\""},
      {{"type \"WORD\" ; wordid \"from\" ;", kRange,
        "type \"WORD\" ; wordid \"to\" ;"},
       "\"PUNCT\""},
      {{kRange, "type \"NAW\" ; semiotic_class \"cardinal\" ;"}, "\"PUNCT\""},
      {{"type \"NAW\" ; semiotic_class \"cardinal\" ;", kRange}, "\"PUNCT\""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> types = Parse(c.tokens, "type");
    // The range is the first token when nothing precedes it, and the second otherwise.
    const int at = c.tokens[0] == kRange ? 0 : 1;
    EXPECT_EQ(types[at], c.range_type) << c.tokens[0];
    const bool kept = std::string(c.range_type) == "\"NAW\"";
    // A range turned into "PUNCT" also loses its semiotic_class.
    EXPECT_EQ(output_->utterance->token_stream()->ItemAt(at)->features().Contains(
                  "semiotic_class"),
              kept);
  }
}

TEST_F(ParseNAWRegexpTest, MoneyScalesByQuantity) {
  struct Case {
    const char* re_match;
    const char* parse;
  };
  // Major is scaled by ten to the quantity power, with the minor digits filling the lowest places.
  // For example, 1 with minor 5 and "million" (6) gives 1000000 + 500000 = 1500000, and 12 with
  // "05" and 2 gives 1200 + 5 = 1205. A quantity text not in the pair table, such as "2", is read
  // as the place count.
  const Case cases[] = {
      {"major \"1\" ; re_match.minor \"5\" ; re_match.quantity \"million\"",
       "{ major 1500000 ; quantity \"6\" ; }"},
      {"major \"12\" ; re_match.minor \"05\" ; re_match.quantity \"2\"",
       "{ major 1205 ; quantity \"2\" ; }"},
      {"major \"3000000000\" ; re_match.quantity \"2\"",
       "{ major 300000000000 ; quantity \"2\" ; }"},
      {"major \"0\" ; re_match.quantity \"100000\"",
       "{ major 0 ; quantity \"100000\" ; }"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse1(std::string("semiotic_class \"money\" ; re_match.") +
                     c.re_match + " ;"),
              c.parse)
        << c.re_match;
  }
  // What would not fit 64 bits, or more minor digits than places, is
  // refused and left as converted.
  const Case refused[] = {
      {"major \"12345\" ; re_match.quantity \"30\"",
       "{ major 12345 ; quantity \"30\" ; }"},
      {"major \"12\" ; re_match.minor \"123\" ; re_match.quantity \"2\"",
       "{ major 12 ; minor { number 123 ; zeros 0 ; } ; quantity \"2\" ; }"},
      {"major \"1\" ; re_match.quantity \"-1\"",
       "{ major 1 ; quantity \"-1\" ; }"},
  };
  // Traces: 12345 × 10^30 needs far more than 64 bits. Minor "123" has three digits for two places
  // and stays as its converted {number, zeros} set. A place count of -1 is refused as well.
  for (const Case& c : refused) {
    ScopedLogCapture log;
    EXPECT_EQ(Parse1(std::string("semiotic_class \"money\" ; re_match.") +
                     c.re_match + " ;"),
              c.parse);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("decimal places does not fit a 64-bit "
                                     "integer")))
        << c.re_match;
  }
}

TEST_F(ParseNAWRegexpTest, ErrorsNameTheTokenAndDebugLinesItsText) {
  // Token 0 has no features and no step applies to it, so it logs nothing. The other four each
  // fail once, in stream order, which shows that positions count every token.
  std::vector<std::string> tokens = {
      "",
      "semiotic_class \"ordinal_roman\" ; re_match.roman_numeral \"xiv\" ;",
      "semiotic_class \"telephone\" ; re_match.phone_number \"n/a\" ;",
      "semiotic_class \"money\" ; re_match.major \"12345\" ; "
      "re_match.quantity \"30\" ;",
      "name \"99999999999999999999\" ; semiotic_class \"cardinal\" ; "
      "re_match.n \"99999999999999999999\" ;"};
  // Capturing from debug level keeps the debug lines, which carry the token texts that the error
  // lines leave out.
  ScopedLogCapture log(kLogLevelDebug);
  Parse(tokens);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Roman numeral of token 1."),
                          EndsWith("phone number of token 2."),
                          EndsWith("Money amount of token 3 with 30 decimal "
                                   "places does not fit a 64-bit integer"),
                          EndsWith("Number of token 4 does not fit a 64-bit "
                                   "integer; its tokens are read as text")));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              ElementsAre(EndsWith("Roman numeral 'xiv'."),
                          EndsWith("phone number 'n/a'."),
                          EndsWith("Money amount '12345' does not fit a "
                                   "64-bit integer"),
                          EndsWith("Number of '99999999999999999999' does not "
                                   "fit a 64-bit integer")));
}

TEST_F(ParseNAWRegexpTest, WordIdsRunWhenNoClassStepApplies) {
  // The "words" token gets its wordids copied to "wordid" and its type set to WORD; the money
  // token beside it gets no wordid.
  EXPECT_THAT(Parse({"semiotic_class \"words\" ; re_match.wordids \"a_b\" ;",
                     "semiotic_class \"money\" ; re_match.wordids \"c\" ;"},
                    "wordid"),
              ElementsAre("\"a_b\"", "(none)"));
  EXPECT_EQ(output_->utterance->token_stream()->head()->features().Get(
                "type")->GetString(),
            "WORD");
  // Money without a quantity is no money step: the word-id step runs.
  EXPECT_EQ(Parse1("semiotic_class \"money\" ; re_match.major \"5\" ;"),
            "{ major 5 ; }");
}

// Runs the classifier first, so the input holds real "re_match" groups and spans. "$1.5 million"
// parses at its first token, the telephone span starts at the "(" token 5, and "XIV's" ends as a
// possessive cardinal.
TEST_F(ParseNAWRegexpTest, AfterTheClassifier) {
  TreeMap params;
  ASSERT_TRUE(AddClassifierFixture(&params));
  ASSERT_TRUE(TreeMap::ParseDefinition(kConfig, &params, nullptr));
  ClassifyNAWRegexp classifier(&params, nullptr);
  ASSERT_TRUE(classifier.Setup());
  output_ = MakeTokenOutput(
      {"name \"$\" ; type \"NAW\" ;", "name \"1\" ; type \"NAW\" ;",
       "name \".\" ; type \"NAW\" ;",
       "name \"5\" ; trailing_filler \" \" ; type \"NAW\" ;",
       "name \"million\" ; trailing_filler \" \" ; type \"WORD\" ;",
       "name \"(\" ; type \"PUNCT\" ;", "name \"555\" ; type \"NAW\" ;",
       "name \")\" ; trailing_filler \" \" ; type \"PUNCT\" ;",
       "name \"010\" ; type \"NAW\" ;", "name \"-\" ; type \"PUNCT\" ;",
       "name \"0123\" ; trailing_filler \" \" ; type \"NAW\" ;",
       "name \"XIV's\" ; type \"EXL\" ;"});
  ASSERT_TRUE(classifier.Process(output_.get()));
  ParseNAWRegexp parser(&params, nullptr);
  ASSERT_TRUE(parser.Setup());
  ASSERT_TRUE(parser.Process(output_.get()));
  const LinguisticStream& tokens = *output_->utterance->token_stream();
  EXPECT_EQ(Show(*tokens.ItemAt(0)->features().Get("parse")),
            "{ currency \"$\" ; major 1500000 ; quantity \"6\" ; }");
  EXPECT_EQ(Show(*tokens.ItemAt(5)->features().GetPath("parse.part")),
            "{ 0 { number 555 ; zeros 0 ; } ; 1 { number 10 ; zeros 1 ; } ; "
            "2 { number 123 ; zeros 1 ; } ; }");
  EXPECT_EQ(Show(*tokens.ItemAt(11)->features().Get("parse")),
            "{ number 14 ; possessive true ; roman_numeral \"XIV's\" ; }");
  EXPECT_EQ(tokens.ItemAt(11)->features().Get("semiotic_class")->GetString(),
            "cardinal");
}

TEST(ParseNAWRegexpSetupTest, Messages) {
  struct Case {
    const char* definitions;
    const char* message;
  };
  // A missing section, a table type without its "<name>_table", a pair type without "<name>_key"
  // or "<name>_value", and key and value lists of unequal length each make Setup return false with
  // exactly one error.
  const Case cases[] = {
      {"text_norm.x 1 ;",
       "Error - params does not contain \"text_norm\".\"parse_naw_re\"\n"},
      {"text_norm.parse_naw_re.subexp_table_type { \"m\" } ;",
       "String pair lookup \"text_norm.parse_naw_re.m_table\"does not exist "
       "for table-lookup type"},
      {"text_norm.parse_naw_re.subexp_pair_type { \"q\" } ;",
       "String pair lookup \"text_norm.parse_naw_re.q_key\" does not exist "
       "for pair-lookup type"},
      {"text_norm.parse_naw_re.subexp_pair_type { \"q\" } ; "
       "text_norm.parse_naw_re.q_key { \"a\" } ;",
       "String pair lookup \"text_norm.parse_naw_re.q_value\" does not exist "
       "for pair-lookup type"},
      {"text_norm.parse_naw_re.subexp_pair_type { \"q\" } ; "
       "text_norm.parse_naw_re.q_key { \"a\" \"b\" } ; "
       "text_norm.parse_naw_re.q_value { \"1\" } ;",
       "String pair lookup \"text_norm.parse_naw_re.q_key\" size does not "
       "match \"text_norm.parse_naw_re.q_value\" (2 vs 1)"},
  };
  for (const Case& c : cases) {
    TreeMap params;
    ASSERT_TRUE(TreeMap::ParseDefinition(c.definitions, &params, nullptr));
    ParseNAWRegexp module(&params, nullptr);
    ScopedLogCapture log;
    EXPECT_FALSE(module.Setup());
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
