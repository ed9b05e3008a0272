/*
 * Checks the Italian verbaliser against a small lexicon whose word IDs equal their spellings and
 * against a rule table read from testdata. The suite fixture builds one verbaliser that every
 * TEST_F shares; each ExpectWords row gives the token class, the token's fields and the expected
 * words. Helper methods and the static helpers are called directly, and the last test runs markup
 * text through a full normaliser. Log captures check that each failure logs exactly the listed
 * errors.
 */
#include "engine/text_normalizer/verbalize/verbalize_it.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/text_normalizer/verbalize/testing/markup_normalizer.h"
#include "engine/text_normalizer/verbalize/testing/rule_table.h"
#include "engine/text_normalizer/verbalize/testing/verbalizer_fixture.h"
#include "engine/text_normalizer/verbalize/testing/verbalizer_suite.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Holds one measure and three currencies that differ in the major unit's gender and article. It
// also holds thirteen month spellings, with entry 0 as a placeholder. The punctuation and verbatim
// entries serve the markup test.
const char kItParams[] =
    "language \"it\" ; language_code \"it\" ;"
    "text_norm.verbalize.it.measure.m { \"metro\" \"metri\" \"__MAS\" } ;"
    "text_norm.verbalize.it.currency.eur { \"\" \"euro\" \"euro\" "
    "\"centesimo\" \"centesimi\" \"__MAS\" \"__MAS\" } ;"
    "text_norm.verbalize.it.currency.itl { \"\" \"lira\" \"lire\" "
    "\"centesimo\" \"centesimi\" \"__FEM\" \"__MAS\" } ;"
    "text_norm.verbalize.it.currency.sos { \"\" \"scellino\" \"scellini\" "
    "\"centesimo\" \"centesimi\" \"__MAS\" \"__MAS\" } ;"
    "text_norm.verbalize.it.phrase_punct { \".\" } ;"
    "text_norm.verbalize.it.verbatim_spellings { \"a\" } ;"
    "text_norm.verbalize.it.verbatim_wordids { \"a_letter\" } ;"
    "text_norm.verbalize.it.date.months { \"-\" \"gennaio\" \"febbraio\" "
    "\"marzo\" \"aprile\" \"maggio\" \"giugno\" \"luglio\" \"agosto\" "
    "\"settembre\" \"ottobre\" \"novembre\" \"dicembre\" } ;";

// Word ID = spelling; "sette" is missing.
const std::vector<std::string> kItWords = {
    "sil", "zero", "uno", "una", "un", "due", "tre", "quattro", "cinque",
    "sei", "otto", "dieci", "undici", "dodici", "tredici", "quindici",
    "venticinque", "trenta", "cinquanta", "cinquantacinque",
    "duecentocinquanta", "trecentotrentatr\xC3\xA9", "ottocento", "duemila",
    "e", "milioni", "moltissimi", "l'", "meno", "virgola", "primo", "terzo",
    "terza", "terzi", "quarto", "quarti", "mezzo", "mezzi", "fratto",
    "minuti", "mezza", "circa", "maggio", "euro", "centesimo", "centesimi",
    "lira", "scellino", "di", "metro", "metri", "centimetro", "a_letter",
    "b_letter", "c_letter", "_letter"};

// Built once for the whole suite from it_rules.tsv and shared by every TEST_F below.
class VerbalizeItTest : public VerbalizerSuite<VerbalizeIt> {
 protected:
  static void SetUpTestSuite() {
    MakeVerbalizer(
        "VerbalizeIt", kItParams, kItWords,
        RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/it_rules.tsv"));
  }
};

// Init fails and logs exactly one error naming the missing rule.
TEST(VerbalizeItInitTest, NeedsFourRulesInOrder) {
  const std::string three =
      "SINGLE_DIGIT\t1\tuno\nDOUBLE_DIGIT\t12\tdodici\n"
      "ORDINAL_NUMBER_NAME\t1\xC2\xBA\tprimo\n";
  {
    VerbalizerFixture it;
    ScopedLogCapture log;
    EXPECT_FALSE(
        it.Make("VerbalizeIt", kItParams, kItWords, RuleTableArchive(three)));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("\"CARDINAL_NUMBER_NAME\"")));
  }
  {
    VerbalizerFixture it;
    ScopedLogCapture log;
    // Dropping the first line removes SINGLE_DIGIT while CARDINAL_NUMBER_NAME is still absent. A
    // single error means the check stops at the first missing rule, and SINGLE_DIGIT is checked
    // before CARDINAL_NUMBER_NAME.
    EXPECT_FALSE(it.Make("VerbalizeIt", kItParams, kItWords,
                         RuleTableArchive(three.substr(three.find('\n') + 1))));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("\"SINGLE_DIGIT\"")));
  }
}

// Calls the helpers directly on the shared verbaliser.
TEST_F(VerbalizeItTest, SharedOperations) {
  const VerbalizeIt& it = verbalizer();
  EXPECT_EQ(it.CardinalWords(-12), "meno dodici");
  // The int64 minimum still comes out with "meno" first.
  EXPECT_EQ(it.CardinalWords(std::numeric_limits<int64_t>::min()),
            "meno moltissimi");
  // Only the last two digits count: 2005 gives 5, read "zero cinque", and 2000 gives 0, read "zero
  // zero".
  EXPECT_EQ(it.TwoDigitWords(2005), "zero cinque");
  EXPECT_EQ(it.TwoDigitWords(2000), "zero zero");
  EXPECT_EQ(it.DigitWords("12"), "uno due ");
  // A fraction of up to three digits becomes leading zeros plus one cardinal: "05" is "zero" then
  // "cinque".
  EXPECT_EQ(it.DecimalWords(3, "05"), "tre virgola zero cinque");
  EXPECT_EQ(it.RewriteNumberWithRule(12, "CARDINAL_NUMBER_NAME"), "dodici");
  {
    ScopedLogCapture log;
    // The rule sees the text "-12" and rejects it, so CardinalWords has to remove the sign itself,
    // as the "meno dodici" check above shows.
    EXPECT_EQ(it.RewriteNumberWithRule(-12, "CARDINAL_NUMBER_NAME"), "");
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("CARDINAL_NUMBER_NAME FST for -12")));
  }
  // The elided article stays glued to the ID of the word it precedes.
  EXPECT_EQ(it.ToWordIds("l'otto l' uno"), "l'otto l' uno ");
  ScopedLogCapture log;
  // "sette" has no word ID, so it is dropped with one error while its neighbours stay.
  EXPECT_EQ(it.ToWordIds("uno sette due"), "uno due ");
  // The rule rejects "9º", so the ordinal comes out empty and an error names that input.
  EXPECT_EQ(it.OrdinalWords(9, "\xC2\xBA"), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No word_id found for sette"),
                          HasSubstr("Unable to parse input string 9\xC2\xBA")));
}

// Matching is case sensitive: "Zio" gets "un" while "zio" gets "uno", and an empty word gets "un".
// The "__FEM" mark gives "una" for every word.
TEST(VerbalizeItStaticTest, IndefiniteArticle) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zio", "uno"},  {"gnomo", "uno"}, {"psicologo", "uno"},
      {"pneumatico", "uno"}, {"xilofono", "uno"}, {"iena", "uno"},
      {"studente", "uno"}, {"sole", "un"}, {"amico", "un"}, {"", "un"},
      {"Zio", "un"}};
  for (const auto& c : cases) {
    EXPECT_EQ(VerbalizeIt::IndefiniteArticle(c.first, "__MAS"), c.second)
        << c.first;
    EXPECT_EQ(VerbalizeIt::IndefiniteArticle(c.first, "__FEM"), "una")
        << c.first;
  }
}

TEST(VerbalizeItStaticTest, SplitDigitRuns) {
  using Groups = std::vector<std::string>;
  // Runs of one repeated digit split into pairs, and an odd run ends in a group of three: five 2s
  // give "22" and "222". Zeros always stand alone.
  EXPECT_EQ(VerbalizeIt::SplitDigitRuns("2222"), (Groups{"22", "22"}));
  EXPECT_EQ(VerbalizeIt::SplitDigitRuns("222"), (Groups{"222"}));
  EXPECT_EQ(VerbalizeIt::SplitDigitRuns("22222"), (Groups{"22", "222"}));
  EXPECT_EQ(VerbalizeIt::SplitDigitRuns("1002"),
            (Groups{"1", "0", "0", "2"}));
  EXPECT_EQ(VerbalizeIt::SplitDigitRuns("33355"), (Groups{"333", "55"}));
  EXPECT_EQ(VerbalizeIt::SplitDigitRuns(""), Groups{});
}

TEST_F(VerbalizeItTest, NumberTokens) {
  // Only the cardinal style s2 drops the "e" before the last group; s3 and an empty style read
  // like the default.
  ExpectWords({
      {"cardinal", "number -12 ;", "meno dodici"},
      {"cardinal", "number 2012 ;", "duemila e dodici"},
      {"cardinal", "number 2012 ; style \"s2\" ;", "duemila dodici"},
      {"cardinal", "number 2012 ; style \"s3\" ;", "duemila e dodici"},
      {"cardinal", "number 2012 ; style \"\" ;", "duemila e dodici"},
      {"digit", "digit_seq \"205\" ;", "due zero cinque"},
      {"decimal", "number 3 ; fraction \"05\" ;", "tre virgola zero cinque"},
      {"decimal", "number 3 ; fraction \"250\" ;",
       "tre virgola duecentocinquanta"},
      {"decimal", "number 3 ; fraction \"1415\" ;",
       "tre virgola uno quattro uno cinque"},
      // Markup may leave the fraction out and keeps the sign apart.
      {"decimal", "number 3 ;", "tre"},
      {"decimal", "number 3 ; fraction \"\" ;", "tre"},
      {"decimal", "number 3 ; fraction \"5\" ; negative true ;",
       "meno tre virgola cinque"},
      {"ordinal", "number 3 ; suffix \"a\" ;", "terza"},
      {"ordinal", "number 3 ; suffix \"\xC2\xB0\" ;", "terzo"},
      {"ordinal", "number 3 ; suffix \"esimo\" ;", "terzo"},
      {"ordinal", "number 3 ;", "terzo"},
      {"ordinal", "number 3 ; suffix \"i\" ;", "terzi"},
      // Markup stores the number as an integer, the classifier as a text.
      {"percent", "number 12 ;", "dodici"},
      {"percent", "number \"12\" ;", "dodici"},
      {"percent", "number 12 ; fraction \"5\" ; negative true ;",
       "meno dodici virgola cinque"},
      {"lseq", "letters \"AbC\" ;", "a_letter b_letter c_letter"},
      {"lseq", "letters \"a b\" ;", "a_letter _letter b_letter"},
      {"electronic", "hostname \"x\" ;", ""},
      {"score", "score1 1 ; score2 2 ;", ""},
  });
  ScopedLogCapture log;
  // 7 needs "sette", which the lexicon lacks, so the token yields no words and logs one error.
  EXPECT_EQ(fixture_->Words("cardinal", "number 7 ;"), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No word_id found for sette")));
}

TEST_F(VerbalizeItTest, TimeAndDateTokens) {
  // The default time style folds 15:30 to "tre e trenta", while s3 keeps the 24-hour clock. The s5
  // rows trace the five-minute rounding and "circa". Dates name the month and say "primo" for the
  // first day by default, s4 shortens the year to its last two digits, and style s9 appends
  // nothing.
  ExpectWords({
      {"time", "hours 15 ; minutes 30 ;", "tre e trenta"},
      {"time", "hours 15 ; minutes 30 ; style \"s3\" ;", "quindici e trenta"},
      {"time", "hours 15 ; minutes 30 ; style \"s2\" ;",
       "tre e trenta minuti"},
      {"time", "hours 13 ; minutes 0 ; style \"s1\" ;", "una"},
      {"time", "hours 13 ; minutes 0 ; style \"s3\" ;", "tredici"},
      {"time", "hours 10 ; minutes 0 ; style \"s2\" ;", "dieci"},
      // Markup leaves out the minutes of a full hour.
      {"time", "hours 15 ;", "tre"},
      {"time", "hours 10 ; minutes 2 ; style \"s5\" ;", "dieci circa"},
      {"time", "hours 10 ; minutes 32 ; style \"s5\" ;",
       "dieci e mezza circa"},
      {"time", "hours 10 ; minutes 33 ; style \"s5\" ;",
       "undici meno venticinque circa"},
      {"time", "hours 12 ; minutes 45 ; style \"s5\" ;", "una meno un quarto"},
      {"time", "hours 10 ; minutes 58 ; style \"s5\" ;", "undici circa"},
      {"time", "hours 23 ; minutes 50 ; style \"s5\" ;", "dodici meno dieci"},
      {"time", "hours 10 ; minutes 2 ; style \"s9\" ;", ""},
      {"date", "day 1 ; month 5 ; year 2012 ;", "primo maggio duemila e dodici"},
      {"date", "day 1 ; month 5 ; year 2012 ; style \"s2\" ;",
       "uno cinque duemila e dodici"},
      {"date", "day 1 ; month 5 ; year 2012 ; style \"s4\" ;",
       "uno cinque dodici"},
      {"date", "year 2005 ; style \"s3\" ;", "zero cinque"},
      {"date", "year 2012 ;", "duemila e dodici"},
      {"date", "day 3 ; style \"s9\" ;", ""},
  });
  ScopedLogCapture log;
  // Month 13 has no spelling, so it is logged and dropped while the day and year remain.
  EXPECT_EQ(fixture_->Words("date", "day 3 ; month 13 ; year 2012 ;"),
            "tre duemila e dodici");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Illegal month value 13")));
}

TEST_F(VerbalizeItTest, MoneyMeasureAndFractionTokens) {
  const std::string eur = "currency \"EUR\" ; ";
  // Covers the minor unit dropped in s2, the "zero" before minor amounts below 10, the article
  // taking the unit's gender, and "di" after whole millions.
  ExpectWords({
      {"money", eur + "major 3 ; minor.number 50 ;",
       "tre euro e cinquanta centesimi"},
      {"money", eur + "major 3 ; minor.number 50 ; style \"s2\" ;",
       "tre euro e cinquanta"},
      {"money", eur + "major 3 ; minor.number 5 ; style \"s2\" ;",
       "tre euro e zero cinque"},
      {"money", eur + "major 3 ; minor.number 1 ; style \"s2\" ;",
       "tre euro e zero uno"},
      // "uno" becomes the article of the unit it counts.
      {"money", "currency \"ITL\" ; major 1 ;", "una lira"},
      {"money", "currency \"SOS\" ; major 1 ;", "uno scellino"},
      {"money", eur + "major 0 ; minor.number 1 ;", "un centesimo"},
      {"money", eur + "major 2000000 ;", "due milioni di euro"},
      {"money", eur + "major 0 ;", ""},
      // Markup leaves out a missing major.
      {"money", eur + "minor.number 50 ;", "cinquanta centesimi"},
      {"measure", "number 1 ; units \"m\" ;", "un metro"},
      {"measure", "number 3 ; units \"m\" ;", "tre metri"},
      {"measure", "number 1 ; fraction \"5\" ; units \"m\" ;",
       "uno virgola cinque metri"},
      {"measure", "number 1 ; units \"m\" ; units_prefix \"centi\" ;",
       "un centimetro"},
      {"fraction", "numerator 1 ; denominator 2 ;", "un mezzo"},
      {"fraction", "numerator 3 ; denominator 2 ;", "tre mezzi"},
      {"fraction", "numerator 1 ; denominator 4 ;", "un quarto"},
      {"fraction", "numerator 3 ; denominator 4 ;", "tre quarti"},
      {"fraction", "numerator 3 ; denominator 4 ; style \"s2\" ;",
       "tre fratto quattro"},
      {"fraction", "numerator 3 ; denominator 4 ; style \"s9\" ;", ""},
  });
  ScopedLogCapture log;
  // The unknown unit "lb" logs a warning and leaves the number alone.
  EXPECT_EQ(fixture_->Words("measure", "number 3 ; units \"lb\" ;"), "tre");
  // Without units, the required-parameter check logs an error naming 'units' and nothing is
  // appended.
  EXPECT_EQ(fixture_->Words("measure", "number 3 ;"), "");
  // A failed plural ordinal leaves no denominator word.
  EXPECT_EQ(fixture_->Words("fraction", "numerator 3 ; denominator 9 ;"),
            "tre");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("definition for measure \"lb\"")));
  // Two errors arrive in order: the missing units, then the rule rejecting 9 as an ordinal.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("'units'"),
                          HasSubstr("Unable to parse input string 9")));
}

TEST_F(VerbalizeItTest, TelephoneTokens) {
  // Part 0 "800" is one cardinal outside s1, while "080" has its zeros elsewhere and goes digit by
  // digit. In s3, "0612" pairs as "06", read by digits, and "12", read as a number; "123" leaves a
  // lone "3".
  ExpectWords({
      {"telephone", "part0 \"800\" ; style \"s2\" ;", "ottocento"},
      {"telephone", "part0 \"800\" ; style \"s1\" ;", "otto zero zero"},
      {"telephone", "part0 \"080\" ; style \"s2\" ;", "zero otto zero"},
      {"telephone", "part0 \"02\" ; part1 \"0612\" ; style \"s3\" ;",
       "zero due zero sei dodici"},
      {"telephone", "part1 \"123\" ; style \"s3\" ;", "dodici tre"},
      {"telephone", "part1 \"33355\" ; style \"s2\" ;",
       "trecentotrentatr\xC3\xA9 cinquantacinque"},
      // An unknown style silences the later parts, not the first.
      {"telephone", "part0 \"02\" ; part1 \"12\" ; style \"s9\" ;",
       "zero due"},
  });
}

// Runs markup text through a normaliser loaded with the same params, lexicon and rules, checking
// every token class end to end.
TEST(VerbalizeItNormalizeTextTest, MarkupTokensOfEveryClassGetWords) {
  MarkupNormalizer normalizer;
  ASSERT_TRUE(normalizer.Load(
      "VerbalizeIt", kItParams, kItWords,
      RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/it_rules.tsv")));
  // Telephone turns an empty style into s1, so its parts go digit by digit, while money treats the
  // empty style like any non-s1 style and drops the minor unit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cardinal: 5", "cinque"},
      {"ordinal: 3", "terzo"},
      {"digit: \"12\"", "uno due"},
      {"percent { number: 12 fraction: \"05\" }",
       "dodici virgola zero cinque"},
      {"decimal { number: 3 }", "tre"},
      {"decimal { number: 3 fraction: \"\" }", "tre"},
      {"decimal { number: 3 fraction: \"5\" negative: true }",
       "meno tre virgola cinque"},
      {"decimal { number: 3 fraction: \"5\" }", "tre virgola cinque"},
      {"fraction { numerator: 3 denominator: 4 }", "tre quarti"},
      {"time { hours: 15 minutes: 30 }", "tre e trenta"},
      {"time { hours: 15 }", "tre"},
      // Markup's empty style is not "s1".
      {"money { major: 3 minor { number: 50 } currency: \"EUR\" }",
       "tre euro e cinquanta"},
      {"money { minor { number: 50 } currency: \"EUR\" }",
       "cinquanta centesimi"},
      {"measure { number: 1 units: \"m\" }", "un metro"},
      {"telephone { part { number: 800 } part { number: 12 } }",
       "otto zero zero uno due"},
      {"date { day: 1 month: MONTH5 year: 2012 }",
       "primo maggio duemila e dodici"},
      {"verbatim: \"a\"", "a_letter"},
      {"letters: \"AB\"", "a_letter b_letter"},
  };
  // Each case is wrapped in "say { }" and compared with the spoken words.
  for (const auto& c : cases) {
    EXPECT_EQ(normalizer.SpokenWords("say { " + c.first + " }"), c.second)
        << c.first;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
