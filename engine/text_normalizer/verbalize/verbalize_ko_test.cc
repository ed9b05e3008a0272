/*
 * Tests VerbalizeKo against a rule table read from testdata and a small lexicon built from
 * kSpellings. Korean::Make builds a verbalizer from any table, so the init test can drop rules.
 * One shared instance made in SetUpTestSuite serves the TEST_F cases. Words builds a single token
 * with the given parse and re_match groups, runs Process, and renders each word as its name or
 * EXL(spelling), so each expectation is a blank-separated word list. Warnings and errors are
 * checked through ScopedLogCapture in the order they are logged.
 */
#include "engine/text_normalizer/verbalize/verbalize_ko.h"

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/project_file.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/verbalize/testing/rule_table.h"
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Parameters parsed into the TreeMap the verbaliser gets; Make returns false if they do not parse.
const char kKoParams[] =
    "language \"ko\" ; language_code \"ko\" ;"
    "text_norm.verbalize.ko.measure.km { \"x\" } ;"
    "text_norm.verbalize.ko.currency.krw { \"x\" } ;"
    "text_norm.verbalize.ko.phrase_punct { \".\" } ;";

// Spellings the lexicon knows, each its own word ID; the others of the
// rule table's readings become "EXL" words.
const char* const kSpellings[] = {
    "일",   "이",     "삼",   "오",     "셋",       "십이", "점",
    "에이", "골뱅이", "비",   "케이알", "킬로미터", "오백", "원",
    "세",   "시",     "다섯", "개",     "삼월",     "일일", "봄",
    "에서", "공",     "크크", "오월",   "더블유",   "개월",
    "마이너스"};

// Reads the whole rule table file as one text; LYRRA_TEST_SOURCE_DIR fixes the path at build time.
std::string ReadRules() {
  std::ifstream file(LYRRA_TEST_SOURCE_DIR "/testdata/ko_rules.tsv");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The rule table `rules` without the rows of `rule`.
std::string RulesWithout(const std::string& rule,
                         const std::string& rules = ReadRules()) {
  std::istringstream lines(rules);
  std::string line, kept;
  while (std::getline(lines, line)) {
    // Matching the rule name plus a tab keeps rows whose name merely starts with it, so dropping
    // "DATE" leaves the "DATE_RANGE" rows.
    if (line.compare(0, rule.size() + 1, rule + "\t") != 0) kept += line + "\n";
  }
  return kept;
}

class Korean {
 public:
  // "삼" has two word IDs, of which the lexicon lists "삼_num" first.
  bool Make(const std::string& rules) {
    // Each call rebuilds the params, lexicon and verbalizer, so one Korean can be remade with
    // different tables, as the init test does.
    params_.reset(new TreeMap());
    if (!TreeMap::ParseDefinition(kKoParams, params_.get(), nullptr)) {
      return false;
    }
    std::vector<TestWord> words;
    for (const char* spelling : kSpellings) {
      // Skipped here so that "삼" gets only the two IDs added below.
      if (std::string(spelling) == "삼") continue;
      // Each word's ID is its own spelling, which is why the expectations name most known words by
      // their Korean text.
      words.emplace_back(spelling, std::vector<std::string>{"a1"},
                         std::vector<std::string>{spelling});
    }
    words.emplace_back("삼_sino", std::vector<std::string>{"a1"},
                       std::vector<std::string>{"삼"});
    words.emplace_back("삼_num", std::vector<std::string>{"a1"},
                       std::vector<std::string>{"삼"});
    lexicon_ = MakeCombinedLexicon(words, "ko");
    verbalizer_.reset(new VerbalizeKo(params_.get(), lexicon_.get()));
    ArchiveFactory factory(RuleTableArchive(rules));
    ProjectFile project;
    project.SetString("TextNormNumberGrammar", "grammar.far");
    // Setup runs before Init, and either one failing makes Make false. A missing required rule
    // makes Init fail, as the init test shows.
    return verbalizer_->Setup() &&
           verbalizer_->Init(&project, &factory, nullptr);
  }

  // The words of one token of `semiotic_class` whose "parse" and
  // "re_match" groups hold the definitions given (none for an empty
  // text): the name of each, or "EXL(spelling)"; `inspect` then sees the
  // token.
  std::string Words(
      const std::string& semiotic_class, const std::string& parse,
      const std::string& re_match = "",
      const std::function<void(LinguisticItem*)>& inspect = nullptr,
      bool named = true) {
    SynthesisOutput output;
    output.utterance.reset(new LinguisticUtterance());
    LinguisticItem* token = output.utterance->token_stream()->AppendNew();
    TreeMap& features = token->features();
    // With named false the token has no name, so warnings print "unknown" for it.
    if (named) features.SetString("name", "token");
    // Words found in the lexicon copy this type, which the loop below checks as NAW.
    features.SetString("type", "NAW");
    features.SetString("status", "ok");
    features.SetString("semiotic_class", semiotic_class);
    // An empty string creates no group at all, so the handler sees the group as missing rather
    // than empty.
    if (!parse.empty()) {
      TreeMap::ParseDefinition(parse, features.AddFeats("parse"), nullptr);
    }
    if (!re_match.empty()) {
      TreeMap::ParseDefinition(re_match, features.AddFeats("re_match"),
                               nullptr);
    }
    verbalizer_->Process(&output);
    std::string names;
    // The utterance is new for each call, so only the words made for this token are listed.
    for (const LinguisticItem* word = output.utterance->word_stream()->head();
         word != nullptr; word = word->next()) {
      if (!names.empty()) names += ' ';
      const std::string name = word->features().Get("name")->GetString();
      const std::string type = word->features().Get("type")->GetString();
      if (name == "EXL") {
        EXPECT_EQ(type, "EXL");
        names += "EXL(" + word->features().Get("spelling")->GetString() + ")";
      } else {
        EXPECT_EQ(type, "NAW") << name;
        names += name;
      }
    }
    // inspect runs after Process, so it sees fields the handler rewrote, such as a number turned
    // into text or a defaulted style.
    if (inspect) inspect(token);
    return names;
  }

  VerbalizeKo* verbalizer() const { return verbalizer_.get(); }

 private:
  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  std::unique_ptr<VerbalizeKo> verbalizer_;
};

class VerbalizeKoTest : public ::testing::Test {
 protected:
  // One verbalizer serves the whole suite. Cases do not mix words, because each Words call uses
  // its own utterance and token.
  static void SetUpTestSuite() {
    ko_ = new Korean();
    ASSERT_TRUE(ko_->Make(ReadRules()));
  }
  static void TearDownTestSuite() {
    delete ko_;
    ko_ = nullptr;
  }

  struct Case {
    std::string semiotic_class;
    std::string parse;
    std::string re_match;
    std::string words;
  };
  static void ExpectWords(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // The stream message names the failing case's class and fields.
      EXPECT_EQ(ko_->Words(c.semiotic_class, c.parse, c.re_match), c.words)
          << c.semiotic_class << ": " << c.parse << " / " << c.re_match;
    }
  }

  static Korean* ko_;
};

Korean* VerbalizeKoTest::ko_ = nullptr;

TEST(VerbalizeKoInitTest, ChecksFifteenRulesButNotTheSpokenPhrase) {
  Korean ko;
  {
    ScopedLogCapture log;
    // ElementsAre requires this to be the only error logged.
    EXPECT_FALSE(ko.Make(RulesWithout("URL")));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Transducer \"URL\" is missing")));
  }
  {
    // The first missing rule ends the check.
    ScopedLogCapture log;
    // DIGIT_SEQUENCE comes before URL in kRequiredRules, so it is the only rule reported.
    EXPECT_FALSE(ko.Make(RulesWithout("URL", RulesWithout("DIGIT_SEQUENCE"))));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("\"DIGIT_SEQUENCE\" is missing")));
  }
  // SPOKEN_PHRASE is not checked at init, so this table still loads, and only the phrase style
  // fails at run time.
  ASSERT_TRUE(ko.Make(RulesWithout("SPOKEN_PHRASE")));
  ScopedLogCapture log;
  EXPECT_EQ(
      ko.Words("verbatim",
               "verbatim \"\xE3\x85\x8B\xE3\x85\x8B\" ; style \"phrase\" ;"),
      "");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("with method: SPOKEN_PHRASE")));
}

TEST_F(VerbalizeKoTest, OutputStep) {
  // Pieces the lexicon lacks keep their spelling; blanks make no words.
  ExpectWords({
      {"decimal", "number \"1.5\" ;", "", "일 점 오"},
      // Markup keeps the fraction and the sign apart from the number.
      {"decimal", "number 1 ; fraction \"5\" ;", "", "일 점 오"},
      {"decimal", "number 1 ; fraction \"5\" ; negative true ;", "",
       "마이너스 일 점 오"},
      {"digit", "digit_seq \"0\" ;", "", ""},
      {"digit", "digit_seq \"123\" ;", "", "일 이 삼_num"},
      {"cardinal", "style \"sino\" ;", "number \"12\" ;", "십이"},
      {"ordinal", "", "with_counter \"3개\" ;", "세 개"},
      {"measure", "number_units \"3km\" ; suffix \"씩\" ;", "",
       "삼_num EXL(킬로미터씩)"},
      {"telephone", "", "number \"010-1234\" ;", "EXL(공일공) EXL(일이삼사)"},
  });
  // A number field is read as its text and stays a text.
  EXPECT_EQ(ko_->Words("decimal", "number 3 ;", "",
                       [](LinguisticItem* token) {
                         // The number 3 was stored as a number; reading it turned the token's
                         // field into the text "3".
                         const Val* number =
                             token->features().Get("parse")->GetFeats()->Get(
                                 "number");
                         EXPECT_EQ(number->type(), Val::STRING);
                         EXPECT_EQ(number->GetString(), "3");
                       }),
            "삼_num");
  // The ExpectWords cases above ran before this capture, so their warnings are not checked.
  ScopedLogCapture log;
  // With no re_match group and no name, the missing-field warning names the token "unknown".
  EXPECT_EQ(ko_->Words("time", "", "", nullptr, /*named=*/false), "");
  // The field exists but the grammar rejects it, so only the rewrite warning appears.
  EXPECT_EQ(ko_->Words("time", "", "time \"9시\" ;"), "");
  EXPECT_THAT(
      log.Texts(kLogLevelWarning),
      ElementsAre(
          HasSubstr("Token unknown does not have re_match.time"),
          HasSubstr(
              "Verbalize grammar cannot verbalize 9시 with method: TIME")));
}

TEST_F(VerbalizeKoTest, NumbersAndCounters) {
  // The suffixed cases show a fused suffix making a piece the lexicon lacks (EXL(삼은), EXL(원씩)).
  // They also show the date_season path ignoring its suffix and percent tokens speaking nothing,
  // even with a number in both groups.
  ExpectWords({
      {"cardinal", "style \"native\" ;", "number \"3\" ;", "셋"},
      {"decimal", "number \"3\" ; suffix \"은\" ;", "", "EXL(삼은)"},
      {"money", "", "number \"500원\" ; suffix \"씩\" ;", "오백 EXL(원씩)"},
      {"money", "", "number \"500원\" ;", "오백 원"},
      {"lseq", "lseq \"A1\" ;", "", "에이 일"},
      {"time", "", "time \"3시\" ;", "세 시"},
      {"score", "", "score1 \"3\" ; score2 \"2\" ; delimiter \":\" ;",
       "삼_num EXL(대) 이"},
      {"score", "",
       "score1 \"3\" ; score2 \"2\" ; delimiter \"-\" ; "
       "suffix \"로\" ;",
       "삼_num EXL(대) EXL(이로)"},
      // The denominator first, 분의 fused to it.
      {"fraction", "", "numerator \"2\" ; denominator \"3\" ;",
       "EXL(삼분의) 이"},
      {"electronic", "", "email_url \"a@b.kr\" ;", "에이 골뱅이 비 점 케이알"},
      {"date", "date \"3월1일\" ; suffix \"에\" ;", "", "삼월 EXL(일일에)"},
      {"date", "style \"date_season\" ; date_season \"봄\" ; suffix \"에\" ;",
       "", "봄"},
      {"date", "style \"other\" ; date \"3월1일\" ;", "", "삼월 일일"},
      {"percent", "number \"3\" ;", "number \"3\" ;", ""},
  });
  ScopedLogCapture log;
  // A cardinal without a style reads "sino" and keeps it.
  EXPECT_EQ(ko_->Words("cardinal", "other 1 ;", "number \"3\" ;",
                       [](LinguisticItem* token) {
                         EXPECT_EQ(token->features()
                                       .Get("parse")
                                       ->GetFeats()
                                       ->Get("style")
                                       ->GetString(),
                                   "sino");
                       }),
            "삼_num");
  // "hanja" is neither native nor sino.
  EXPECT_EQ(ko_->Words("cardinal", "style \"hanja\" ;", "number \"3\" ;"), "");
  // With no delimiter the score yields no words, even though both scores exist.
  EXPECT_EQ(ko_->Words("score", "", "score1 \"3\" ; score2 \"2\" ;"), "");
  // Only the numerator's failure is logged; the denominator is never rewritten.
  EXPECT_EQ(ko_->Words("fraction", "", "numerator \"7\" ; denominator \"3\" ;"),
            "");
  // EMAIL rejects this with a warning, and URL then reads it.
  EXPECT_EQ(ko_->Words("electronic", "", "email_url \"www.b.kr\" ;"),
            "더블유 점 비 점 케이알");
  // One warning per failing call above, in call order.
  EXPECT_THAT(
      log.Texts(kLogLevelWarning),
      ElementsAre(
          HasSubstr(
              "token doesn't have a 'style' field. Defaulting into: sino"),
          HasSubstr("Cannot verbalize token in hanja style."),
          HasSubstr("Token token does not have re_match.delimiter"),
          HasSubstr("cannot verbalize 7 with method: SINO_CARDINAL"),
          HasSubstr("cannot verbalize www.b.kr with method: EMAIL")));
}

TEST_F(VerbalizeKoTest, VerbatimAndAddresses) {
  // Shared address fields; each case adds area_number or leaves it out.
  const std::string address =
      "style \"address\" ; prefix \"서울\" ; area_suffix \"동\" ; "
      "street_number_a \"12\" ; street_number_b \"3\" ; ";
  // A verbatim token with the unhandled style "spell" yields no words.
  ExpectWords({
      {"verbatim", "verbatim \"0\" ;", "", "공"},
      {"misc", "verbatim \"ㅋㅋ\" ; style \"phrase\" ;", "", "크크"},
      {"verbatim", "verbatim \"0\" ; style \"spell\" ;", "", ""},
      // No rule runs for an empty area number.
      {"verbatim", address + "area_number \"\" ;", "",
       "EXL(서울동) EXL(십이의) 삼_num"},
      {"verbatim", address + "area_number \"2\" ;", "",
       "EXL(서울이동) EXL(십이의) 삼_num"},
  });
  ScopedLogCapture log;
  // Without area_number the address yields no words, although an empty one would be accepted.
  EXPECT_EQ(ko_->Words("verbatim", address, ""), "");
  // The grammar rejects 9 under REAL_NUMBER, so the whole address yields no words.
  EXPECT_EQ(ko_->Words("verbatim", address + "area_number \"9\" ;", ""), "");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("does not have parse.area_number"),
                          HasSubstr("cannot verbalize 9 with method: "
                                    "REAL_NUMBER")));
}

TEST_F(VerbalizeKoTest, Ranges) {
  // Start and end shared by the counted cases, which add their own metric and suffix fields.
  const std::string counted = "start \"3\" ; end \"5\" ; ";
  // The counted cases show how the connector is chosen: an empty start_suffix gives 에서 fused to
  // the start's counter word, 부터 replaces it, and an empty start metric leaves the bare start
  // reading.
  ExpectWords({
      {"range", "style \"date_range_season\" ; date_range_season \"3-5월\" ;",
       "", "삼월 에서 오월"},
      {"range", "style \"time_range\" ; start \"3시\" ; end \"5시\" ;", "",
       "세 EXL(시에서) 다섯 시"},
      {"range", "style \"range_connector\" ;", "", "에서"},
      {"range", "style \"unspoken_range_connector\" ;", "", ""},
      {"range",
       counted +
           "start_metric \"개\" ; start_suffix \"\" ; end_metric \"개\" ;",
       "", "세 EXL(개에서) 다섯 개"},
      {"range",
       counted + "start_metric \"개\" ; start_suffix \"부터\" ; "
                 "end_metric \"개\" ;",
       "", "세 EXL(개부터) 다섯 개"},
      // An empty start metric passes; a prefix of the end metric too.
      {"range",
       counted + "start_metric \"\" ; start_suffix \"\" ; end_metric \"개\" ;",
       "", "EXL(삼에서) 다섯 개"},
      {"range",
       counted + "start_metric \"개\" ; start_suffix \"\" ; "
                 "end_metric \"개월\" ;",
       "", "세 EXL(개에서) 다섯 개월"},
  });
  ScopedLogCapture log;
  // "season" is not a known range style.
  EXPECT_EQ(ko_->Words("range", "style \"season\" ;"), "");
  EXPECT_EQ(ko_->Words("range", counted + "start_metric \"개\" ; "
                                          "start_suffix \"\" ; "
                                          "end_metric \"층\" ;"),
            "");
  EXPECT_EQ(ko_->Words("range", counted + "start_metric \"개월\" ; "
                                          "start_suffix \"\" ; "
                                          "end_metric \"개\" ;"),
            "");
  // start_suffix and end_metric are both missing, but the check stops at start_suffix because it
  // comes first.
  EXPECT_EQ(ko_->Words("range", counted + "start_metric \"개\" ;"), "");
  EXPECT_THAT(
      log.Texts(kLogLevelWarning),
      ElementsAre(HasSubstr("Unknown style: season"),
                  HasSubstr("The first metric(개) is different from the second "
                            "one(층)."),
                  HasSubstr("The first metric(개월) is different"),
                  HasSubstr("Token token does not have parse.start_suffix")));
  // None of these failures logs an error, only warnings.
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
