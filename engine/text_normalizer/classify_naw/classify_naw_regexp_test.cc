/*
 * Tests ClassifyNAWRegexp against the configuration that AddClassifierFixture puts in params_ at
 * SetUp, on tokens built from configuration text. Define adds more definitions on top of the
 * fixture and replaces the value at the same path, as with the class order or "language". Tokens
 * builds the token stream. Classify then runs Setup and Process on a fresh module and returns each
 * token's features, with the name, filler and match offsets hidden. Define and Tokens must come
 * before Classify, and each Classify sees every definition made before it in the test.
 */
#include "engine/text_normalizer/classify_naw/classify_naw_regexp.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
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
using ::testing::IsEmpty;

// Three NAW tokens whose names and fillers give the matching text "12/05/2010": "12" at 0–2, "05"
// at 3–5 and "2010" at 6–10. The fixture's date classes match all of it, with month 12 and day 05
// in "date_us" order.
constexpr char kDate[] =
    "\"12\" ; trailing_filler \"/\" ; type \"NAW\" ;|"
    "\"05\" ; trailing_filler \"/\" ; type \"NAW\" ;|\"2010\" ; type \"NAW\" ;";

class ClassifyNAWRegexpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "read" has two IDs, so it becomes a homograph; "zorb" and "usa" have one each.
    lexicon_ = MakeCombinedLexicon({{"zorb", {"z o1 r b"}, {"zorb"}},
                                    {"usa", {"j u1 e s e1 j"}, {"usa"}},
                                    {"read_past", {"r e1 d"}, {"read"}},
                                    {"read_now", {"r i1 d"}, {"read"}}});
    // "bla" has one word ID, pronounced only in another language.
    LexiconProto entries = lexicon_->proto();
    *entries.add_w() =
        MakeCombinedLexicon({{"bla_fr", {"b l a1"}, {"bla"}}}, "fr-FR")
            ->proto()
            .w(0);
    // The merged entries are loaded into a fresh lexicon and its spelling index is rebuilt, so
    // that lookups by spelling also find the entry added from fr-FR.
    lexicon_.reset(new CombinedLexicon);
    lexicon_->SetProto(entries);
    lexicon_->MakeSpellingIndex();
    // The fixture's classes and its language "en-US" are the base that every test adds to.
    ASSERT_TRUE(AddClassifierFixture(&params_));
  }
  void Define(const std::string& definitions) {
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }
  // Tokens of "name-and-features|..." texts; each starts with the name.
  void Tokens(const std::string& texts) {
    std::vector<std::string> definitions;
    size_t start = 0;
    // The loop runs at least once, because start begins at 0, so even an empty text gives one
    // token; a text ending in "|" gives one more definition holding only "name ".
    while (start <= texts.size()) {
      size_t bar = texts.find('|', start);
      if (bar == std::string::npos) bar = texts.size();
      definitions.push_back("name " + texts.substr(start, bar - start));
      start = bar + 1;
    }
    output_ = MakeTokenOutput(definitions);
    ASSERT_NE(output_, nullptr);
  }
  // Process is run and expected to succeed even when Setup is expected to fail. A module is built
  // anew on each call, so it sees every definition made so far.
  std::vector<std::string> Classify(bool setup = true) {
    ClassifyNAWRegexp module(&params_, lexicon_.get());
    EXPECT_EQ(module.Setup(), setup);
    EXPECT_TRUE(module.Process(output_.get()));
    return TokenFeatureTexts(*output_, {"name", "trailing_filler",
                                        "match_start", "match_end"});
  }
  LinguisticItem* Token(int index) {
    return output_->utterance->token_stream()->ItemAt(index);
  }
  // Val::ToString quotes strings, so string features compare as "\"time\"" while int features
  // compare as "7".
  std::string Feature(int index, const std::string& path) {
    TreeMap& features = Token(index)->features();
    if (!features.HasPath(path)) return "(none)";
    return features.GetPath(path)->ToString();
  }

  TreeMap params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  std::unique_ptr<SynthesisOutput> output_;
};

// The date tokens of kDate sit between an empty PUNCT token at 0/0 and one after "2010". The
// tokenizer's start_char 7 and end_char 0 stay as they were set, which shows that the match
// offsets are written apart from them.
TEST_F(ClassifyNAWRegexpTest, MatchOffsetsKeepTheTokenizers) {
  Tokens(std::string("\"\" ; start_char 0 ; end_char 0 ; type \"PUNCT\" ;|") +
         kDate + "|\"\" ; type \"PUNCT\" ;");
  Token(1)->features().SetInt("start_char", 7);
  // An empty order leaves only the offsets and the verbatim fallback to run.
  Define("text_norm.class_regexp.regexp_ids { } ;");
  Classify();
  std::vector<std::string> offsets;
  for (int i = 0; i < 5; ++i) {
    offsets.push_back(Feature(i, "match_start") + "/" +
                      Feature(i, "match_end"));
  }
  EXPECT_THAT(offsets, ElementsAre("0/0", "0/2", "3/5", "6/10", "10/11"));
  EXPECT_EQ(Feature(1, "start_char"), "7");
  EXPECT_EQ(Feature(0, "end_char"), "0");
}

// Only the two classes named here run, "tail" first. "05/2010" matches 3–10, from the start of
// "05" to the end of "2010", so it marks those tokens as "tail" (the id, since no semiotic_class
// is set). "2/05" matches 1–5, which starts inside "12", so it is dropped, and "12", which no
// class took, becomes verbatim.
TEST_F(ClassifyNAWRegexpTest, MatchesMarkWholeTokensOnly) {
  Define("text_norm.class_regexp.regexp_ids { \"tail\" \"inside\" } ;");
  Define("text_norm.class_regexp.tail.regexps { \"05/2010\" } ;");
  Define("text_norm.class_regexp.inside.regexps { \"2/05\" } ;");
  Tokens(kDate);
  EXPECT_THAT(Classify(),
              ElementsAre("parse.verbatim \"12\" ; semiotic_class "
                          "\"verbatim\" ; semiotic_pos 1 ; semiotic_span 1 ; "
                          "status \"say\" ; type \"NAW\" ; ",
                          "semiotic_class \"tail\" ; semiotic_pos 1 ; "
                          "semiotic_span 2 ; status \"say\" ; type \"NAW\" ; ",
                          "semiotic_class \"tail\" ; semiotic_pos 2 ; "
                          "semiotic_span 2 ; status \"skip\" ; type \"NAW\" ; "));
}

TEST_F(ClassifyNAWRegexpTest, DatesByLanguageAndStyle) {
  struct Case {
    const char* language;
    const char* request_style;
    const char* re_match;
  };
  // en-US runs date_us first and reads 12 as the month; en-GB swaps in date_uk and reads 12 as the
  // day. The class's preferred style ("mdy" or "dmy") is written in place of the fixture's "long"
  // default for "date", and a request style replaces the preferred one.
  const Case cases[] = {
      {"en-US", nullptr,
       "re_match.day \"05\" ; re_match.month \"12\" ; re_match.style \"mdy\" ; "
       "re_match.year \"2010\" ; "},
      {"en-GB", nullptr,
       "re_match.day \"12\" ; re_match.month \"05\" ; re_match.style \"dmy\" ; "
       "re_match.year \"2010\" ; "},
      {"en-GB", "short",
       "re_match.day \"12\" ; re_match.month \"05\" ; re_match.style "
       "\"short\" ; re_match.year \"2010\" ; "},
  };
  for (const Case& c : cases) {
    // Each case redefines "language" over the one before and builds fresh tokens, so no marks
    // carry over between cases.
    Define(std::string("language \"") + c.language + "\" ;");
    Tokens(kDate);
    // The request style is set under the utterance's "style" feature, keyed by the semiotic class
    // "date".
    if (c.request_style != nullptr) {
      output_->utterance->features().AddFeats("style")->SetString(
          "date", c.request_style);
    }
    const std::vector<std::string> written = Classify();
    EXPECT_EQ(written[0], std::string(c.re_match) +
                              "semiotic_class \"date\" ; semiotic_pos 1 ; "
                              "semiotic_span 3 ; status \"say\" ; type "
                              "\"NAW\" ; ")
        << c.language;
    // The last of the three tokens is skipped, at position 3 of a span of 3.
    EXPECT_EQ(written[2],
              "semiotic_class \"date\" ; semiotic_pos 3 ; semiotic_span 3 ; "
              "status \"skip\" ; type \"NAW\" ; ");
  }
}

TEST_F(ClassifyNAWRegexpTest, TheFirstClassClaimsTheTokens) {
  // "time" comes before "cardinal"; a status set before keeps a token.
  Tokens("\"7\" ; trailing_filler \":\" ; type \"NAW\" ;|\"45\" ; trailing_filler "
         "\" \" ; type \"NAW\" ;|\"12\" ; type \"NAW\" ; status \"say\" ; "
         "semiotic_class \"misc\" ;");
  // The text is "7:45 12". "time" matches 0–4 over the first two tokens. "cardinal" matches "7",
  // "45" and "12", but the first two are taken and "12" already has a status, so those matches are
  // dropped. Because "12" already has a semiotic_class, the verbatim fallback passes over it too.
  const std::vector<std::string> written = Classify();
  EXPECT_EQ(written[0],
            "re_match.hours \"7\" ; re_match.minutes \"45\" ; semiotic_class "
            "\"time\" ; semiotic_pos 1 ; semiotic_span 2 ; status \"say\" ; "
            "type \"NAW\" ; ");
  EXPECT_EQ(Feature(1, "semiotic_class"), "\"time\"");
  EXPECT_EQ(written[2],
            "semiotic_class \"misc\" ; status \"say\" ; type \"NAW\" ; ");
}

TEST_F(ClassifyNAWRegexpTest, TagOnlyMarksItsGroup) {
  Tokens("\"3\" ; type \"NAW\" ;|\"-\" ; type \"PUNCT\" ;|\"5\" ; type \"NAW\" ;");
  const std::vector<std::string> written = Classify();
  // "range" matches all of "3-5", but tag_only "connector" marks just the "-" token, whose type
  // becomes "NAW" in place of "PUNCT". The numbers stay free for "cardinal", which comes later in
  // the order.
  EXPECT_EQ(written[1],
            "re_match.connector \"-\" ; semiotic_class \"range\" ; "
            "semiotic_pos 1 ; semiotic_span 1 ; status \"say\" ; type "
            "\"NAW\" ; ");
  EXPECT_EQ(Feature(0, "semiotic_class"), "\"cardinal\"");
  EXPECT_EQ(Feature(2, "re_match.number"), "\"5\"");

  // A group that took no part marks nothing; a name missing from the
  // list is logged.
  Define("text_norm.class_regexp.regexp_ids { \"opt\" \"bad\" } ;");
  Define("text_norm.class_regexp.opt.regexps { \"x(y)?\" } ;");
  Define("text_norm.class_regexp.opt.subexps { \"g\" } ;");
  Define("text_norm.class_regexp.opt.tag_only \"g\" ;");
  Define("text_norm.class_regexp.bad.regexps { \"x\" } ;");
  Define("text_norm.class_regexp.bad.tag_only \"h\" ;");
  Tokens("\"x\" ; type \"NAW\" ;");
  // Setup still succeeds with the unknown tag_only name, which is only logged. "bad" then marks no
  // token either, so "x" falls to verbatim.
  ScopedLogCapture log;
  EXPECT_EQ(Classify()[0],
            "parse.verbatim \"x\" ; semiotic_class \"verbatim\" ; semiotic_pos "
            "1 ; semiotic_span 1 ; status \"say\" ; type \"NAW\" ; ");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith(
                  "regexp bad marked as \"tag_only\" subexp/field h,but no "
                  "such subexp is defined in "
                  "text_norm.class_regexp.bad.subexps")));
}

TEST_F(ClassifyNAWRegexpTest, LetterSequences) {
  // The lseq class has no groups, so its style makes the "re_match".
  Tokens("\"ZORB\" ; trailing_filler \" \" ; type \"EXL\" ;|\"USA\" ; "
         "trailing_filler \" \" ; type \"EXL\" ;|\"READ\" ; trailing_filler \" "
         "\" ; type \"EXL\" ;|\"BLA\" ; trailing_filler \" \" ; type \"EXL\" "
         ";|\"QQ\" ; trailing_filler \" \" ; type \"EXL\" ;|\"A\" ; "
         "semiotic_class \"lseq\" ; type \"EXL\" ;");
  // ZORB has one ID and becomes WORD. USA is in force_lseq and stays NAW although the lexicon
  // knows it. READ has two IDs and becomes HOM. BLA's only ID has no en-US pronunciation, so it
  // becomes EXL with its spelling. QQ is unknown and becomes NAW. The single letter "A" is too
  // short for "[A-Z][A-Z]+" and keeps the features it had.
  const std::vector<std::string> written = Classify();
  const std::string kLseq =
      "re_match.style \"letters\" ; semiotic_class \"lseq\" ; semiotic_pos 1 "
      "; semiotic_span 1 ; status \"say\" ; ";
  EXPECT_THAT(
      written,
      ElementsAre(kLseq + "type \"WORD\" ; ", kLseq + "type \"NAW\" ; ",
                  "homographs { \"read_now\" \"read_past\" } ; "
                      "re_match.style \"letters\" ; semiotic_class \"lseq\" ; "
                      "semiotic_pos 1 ; semiotic_span 1 ; spelling \"read\" ; "
                      "status \"say\" ; type \"HOM\" ; ",
                  "re_match.style \"letters\" ; semiotic_class \"lseq\" ; "
                  "semiotic_pos 1 ; semiotic_span 1 ; spelling \"bla\" ; "
                  "status \"say\" ; type \"EXL\" ; ",
                  kLseq + "type \"NAW\" ; ",
                  "semiotic_class \"lseq\" ; type \"EXL\" ; "));
}

// With params cleared, Setup still succeeds when "text_norm.class_regexp" holds only force_lseq.
// No classes run; NAW tokens become verbatim whether or not they have a status of their own, and
// the WORD token is left alone.
TEST_F(ClassifyNAWRegexpTest, WithoutClassesOnlyTheFallbackRuns) {
  params_.Clear();
  Define("text_norm.class_regexp.force_lseq { \"A\" } ;");
  Tokens("\"%\" ; type \"NAW\" ;|\"a\" ; type \"WORD\" ;|\"b\" ; type \"NAW\" "
         "; status \"say\" ;");
  EXPECT_THAT(Classify(),
              ElementsAre("parse.verbatim \"%\" ; semiotic_class \"verbatim\" "
                          "; semiotic_pos 1 ; semiotic_span 1 ; status \"say\" "
                          "; type \"NAW\" ; ",
                          "type \"WORD\" ; ",
                          "parse.verbatim \"b\" ; semiotic_class \"verbatim\" "
                          "; semiotic_pos 1 ; semiotic_span 1 ; status \"say\" "
                          "; type \"NAW\" ; "));
  // Tokens always makes at least one token, so the stream is cleared to test an empty utterance;
  // Process still succeeds and writes nothing.
  Tokens("\"\" ; type \"PUNCT\" ;");
  output_->utterance->token_stream()->Clear();
  EXPECT_THAT(Classify(), IsEmpty());
}

TEST_F(ClassifyNAWRegexpTest, SetupMessages) {
  struct Case {
    const char* definitions;
    const char* message;
  };
  // Each case makes Setup fail with the logged message. The cases are: no class_regexp node; a
  // class with no patterns, even when it has other settings; a pattern that does not compile, even
  // after a good one; patterns of one class with different group counts; groups but no subexps; a
  // subexps count unlike the group count; and a pattern that can match the empty string, even when
  // only one alternative ("$") can.
  const Case cases[] = {
      {"text_norm.x 1 ;",
       "Error - params does not contain \"text_norm\".\"class_regexp\"\n"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ;",
       "Error - Regexp class a has no defined regular expressions eg: "
       "textnorm.a.regexps = {\"foo\", ... \"baa\"}"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ; "
       "text_norm.class_regexp.a.semiotic_class \"b\" ;",
       "Error - Regexp class a has no defined regular expressions eg: "
       "textnorm.a.regexps = {\"foo\", ... \"baa\"}"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ; "
       "text_norm.class_regexp.a.regexps { \"x\" \"(\" } ;",
       "Error compiling regexp '(' for class a"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ; "
       "text_norm.class_regexp.a.regexps { \"(x)\" \"(x)(y)\" } ; "
       "text_norm.class_regexp.a.subexps { \"g\" } ;",
       "Error - number of subexpressions in regular expression '(x)(y)' for "
       "class a does not match the others in same class (1 vs 2)"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ; "
       "text_norm.class_regexp.a.regexps { \"(x)(y)\" } ;",
       "Error - no defined ids for subexpressions, class a should have 2 "
       "subexpression ids"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ; "
       "text_norm.class_regexp.a.regexps { \"(x)(y)\" } ; "
       "text_norm.class_regexp.a.subexps { \"g\" } ;",
       "Error - number of subexpressions in regexps for class a does not "
       "match number of defined subexpression ids (2 vs 1)"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ; "
       "text_norm.class_regexp.a.regexps { \"x*\" } ;",
       "Error - regexp 'x*' for class a can match the empty string"},
      {"text_norm.class_regexp.regexp_ids { \"a\" } ; "
       "text_norm.class_regexp.a.regexps { \"x\" \"y|$\" } ;",
       "Error - regexp 'y|$' for class a can match the empty string"},
  };
  for (const Case& c : cases) {
    TreeMap params;
    ASSERT_TRUE(TreeMap::ParseDefinition(c.definitions, &params, nullptr));
    ClassifyNAWRegexp module(&params, nullptr);
    ScopedLogCapture log;
    EXPECT_FALSE(module.Setup());
    EXPECT_THAT(log.Texts(kLogLevelError), Contains(EndsWith(c.message)))
        << c.definitions;
  }
  // Empty matches that need context around them.
  for (const char* pattern : {"\\b", "(?m)^", "\\B", "a?\\b"}) {
    TreeMap params;
    params.SetPath("text_norm.class_regexp.regexp_ids",
                   new Val(std::vector<std::string>{"a"}));
    params.SetPath("text_norm.class_regexp.a.regexps",
                   new Val(std::vector<std::string>{pattern}));
    ClassifyNAWRegexp module(&params, nullptr);
    ScopedLogCapture log;
    // Only the failure is checked for these patterns, not the message.
    EXPECT_FALSE(module.Setup()) << pattern;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
