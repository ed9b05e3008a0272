/*
 * Tests the English verbaliser by giving it tokens of each semiotic class and comparing the word
 * IDs it speaks. Most cases share one suite verbaliser, built once from en-US params, the kEnWords
 * lexicon and the en_rules.tsv rule table. ExpectWords takes a class, a parse definition and the
 * expected words. Error paths run under ScopedLogCapture, which collects the logged texts by level
 * so a test can match them. A few tests build their own fixture instead: a bad rule table, the
 * en-GB variant, a markup normalizer and a small cardinal grammar.
 */
#include "engine/text_normalizer/verbalize/verbalize_en.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/text_normalizer/verbalize/testing/english_cardinal_fst.h"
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

// Only the language name varies between callers. Verbatim spellings and word IDs pair up by index,
// so "G" is read "g_letter". Month entry 0 is "-", so month 5 is "may".
std::string Params(const std::string& language) {
  return "language \"" + language +
         "\" ; language_code \"en\" ;"
         "text_norm.verbalize.en.measure.m { \"metre\" \"metres\" } ;"
         "text_norm.verbalize.en.measure.s { \"second\" \"seconds\" } ;"
         "text_norm.verbalize.en.measure.sq_ft { \"square_foot\" "
         "\"square_feet\" } ;"
         "text_norm.verbalize.en.currency.usd { \"us\" \"dollar\" \"dollars\" "
         "\"cent\" \"cents\" } ;"
         "text_norm.verbalize.en.phrase_punct { \".\" } ;"
         "text_norm.verbalize.en.negative_number_wordid \"minus\" ;"
         "text_norm.verbalize.en.verbatim_spellings { \"G\" \"M\" \"T\" } ;"
         "text_norm.verbalize.en.verbatim_wordids { \"g_letter\" \"m_letter\" "
         "\"t_letter\" } ;"
         "text_norm.verbalize.en.date.months { \"-\" \"january\" \"february\" "
         "\"march\" \"april\" \"may\" \"june\" \"july\" \"august\" "
         "\"september\" \"october\" \"november\" \"december\" } ;";
}

// The grammar's words, the handlers' fixed words, and the lexicon forms
// that some readings ask for: a possessive, a plural and a joined unit.
const std::vector<std::string> kEnWords = {
    "sil",          "zero",     "one",         "two",        "three",
    "four",         "five",     "six",         "seven",      "eight",
    "nine",         "twelve",   "fourteen",    "fifteen",    "nineteen",
    "twenty",       "thirty",   "fifty",       "eighty",     "ninety",
    "hundred",      "thousand", "million",     "very",       "many",
    "and",          "nineties", "hundreds",    "minus",      "o_letter",
    "double",       "triple",   "recurring",   "point",      "percent",
    "the",          "half",     "halves",      "quarter",    "quarters",
    "a_determiner", "an",       "zeroth",      "first",      "third",
    "fifth",        "eighth",   "hundredth",   "thousandth", "fifth's",
    "eighths",      "oh",       "hours",       "a_letter",   "p_letter",
    "m_letter",     "past",     "to",          "about",      "o'clock",
    "in",           "morning",  "afternoon",   "evening",    "of",
    "monday",       "may",      "december",    "dollar",     "dollars",
    "cent",         "cents",    "us",          "x_letter",   "y_letter",
    "z_letter",     "metre",    "metres",      "second",     "kilometre",
    "centi",        "per",      "square_feet", "plus",       "b_letter",
    "c's_letter",   "nil",      "g_letter",    "t_letter"};

// SetUpTestSuite makes the one verbalizer that every TEST_F case in this suite reuses.
class VerbalizeEnTest : public VerbalizerSuite<VerbalizeEn> {
 protected:
  static void SetUpTestSuite() {
    MakeVerbalizer(
        "VerbalizeEn", Params("en-US"), kEnWords,
        RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/en_rules.tsv"));
  }
};

// A table lacking CARDINAL_NUMBER_NAME must fail Make with exactly one error naming that rule. The
// en-GB verbaliser is then built from the full table.
TEST(VerbalizeEnInitTest, NeedsTheCardinalRuleAndReadsTheUkRule) {
  {
    // The block scope ends the failed fixture and the log capture before the en-GB fixture is
    // made.
    VerbalizerFixture en;
    ScopedLogCapture log;
    EXPECT_FALSE(en.Make("VerbalizeEn", Params("en-US"), kEnWords,
                         RuleTableArchive("UK_CARDINAL_NUMBER_NAME\t1\tone\n"
                                          "PLURAL_CARDINAL_NUMBER_NAME\t1\tx\n"
                                          "HUNDREDS_CARDINAL_NUMBER_NAME\t1\t"
                                          "x\n")));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("CARDINAL_NUMBER_NAME")));
  }
  VerbalizerFixture uk;
  ASSERT_TRUE(uk.Make(
      "VerbalizeEn", Params("en-GB"), kEnWords,
      RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/en_rules.tsv")));
  // The en-GB reading puts "and" after the hundred, while en-US reads 1984 without it (see
  // NumberTokens).
  EXPECT_EQ(uk.Words("cardinal", "number 101 ;"), "one hundred and one");
  // The century of a decade is read by the plain rule.
  EXPECT_EQ(static_cast<VerbalizeEn*>(uk.verbalizer())->PluralYearWords(1990),
            "nineteen nineties");
}

// Grouped reading splits each run of equal digits from the left into triples and then doubles, so
// seven 7s are triple, triple, single and four 4s are double, double. The flag chooses "zero" over
// "o_letter" for 0.
TEST_F(VerbalizeEnTest, DigitWords) {
  EXPECT_EQ(VerbalizeEn::GroupedDigitWords("7777777", false),
            "triple seven triple seven seven ");
  EXPECT_EQ(VerbalizeEn::GroupedDigitWords("777777", false),
            "triple seven triple seven ");
  EXPECT_EQ(VerbalizeEn::GroupedDigitWords("5550100", false),
            "triple five o_letter one double o_letter ");
  EXPECT_EQ(VerbalizeEn::GroupedDigitWords("00", true), "double zero ");
  EXPECT_EQ(VerbalizeEn::GroupedDigitWords("44445", false),
            "double four double four five ");
  // A trailing run of four equal digits collapses to one digit and "recurring", but a run of three
  // (1666) is spoken in full. Each result starts with a blank.
  EXPECT_EQ(VerbalizeEn::RecurringDigitWords("16666", false),
            " one six recurring");
  EXPECT_EQ(VerbalizeEn::RecurringDigitWords("3333", false),
            " three recurring");
  EXPECT_EQ(VerbalizeEn::RecurringDigitWords("1666", false),
            " one six six six");
  // The sign of -207 is dropped and its 0 is read "o_letter".
  EXPECT_EQ(VerbalizeEn::IntegerDigitWords(-207, false), " two o_letter seven");
}

// Covers the extreme value of int64_t, ordinals from 0 up to millions, years, spelling and the
// failure paths. For ordinals, 100 ends "hundredth" and 101 ends "and first". The possessive flag
// turns 5 into "fifth's" but leaves 3 as "third".
TEST_F(VerbalizeEnTest, NumberWords) {
  const VerbalizeEn& en = verbalizer();
  EXPECT_EQ(en.CardinalWords(-5), "minus five");
  EXPECT_EQ(en.CardinalWords(std::numeric_limits<int64_t>::min()),
            "minus very many");
  EXPECT_EQ(en.OrdinalWords(0), "zeroth");
  EXPECT_EQ(en.OrdinalWords(100), "one hundredth");
  EXPECT_EQ(en.OrdinalWords(101), "one hundred and first");
  EXPECT_EQ(en.OrdinalWords(1200), "one thousand two hundredth");
  EXPECT_EQ(en.OrdinalWords(2005000), "two million five thousandth");
  EXPECT_EQ(en.OrdinalWords(21), "twenty first");
  EXPECT_EQ(en.OrdinalWords(-3), " minus third");
  EXPECT_EQ(en.OrdinalWords(5, true), "fifth's");
  EXPECT_EQ(en.OrdinalWords(3, true), "third");
  EXPECT_EQ(en.YearWords(2009), "two thousand nine");
  // Round centuries read "hundred", and a year with a 0 tens digit puts "o_letter" before its last
  // digit.
  EXPECT_EQ(en.YearWords(1900), "nineteen hundred");
  EXPECT_EQ(en.YearWords(1909), "nineteen o_letter nine");
  EXPECT_EQ(en.YearWords(1984), "nineteen eighty four");
  EXPECT_EQ(en.YearWords(0), "o_letter o_letter");
  EXPECT_EQ(en.PluralYearWords(1900), "nineteen hundreds");
  EXPECT_EQ(en.SpellCharacters("G1"), "g_letter one ");
  // From here on, month 13 and a cardinal the test grammar fails on (17) each return empty text
  // and log one error, in this order.
  ScopedLogCapture log;
  EXPECT_EQ(en.MonthName(13), "");
  EXPECT_EQ(en.CardinalWords(17), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Illegal month value 13"),
                          HasSubstr("Failure in cardinal FST")));
}

// The cardinal style "s2" drops "hundred" from 1984 but keeps it in 1500 and 100. Style "s3" reads
// the first two digits as a year, and an empty style speaks nothing. In decimals, fraction "05"
// reads its 0 as "o_letter" while "00" reads "zero zero". A fraction_char replaces the whole
// fraction reading.
TEST_F(VerbalizeEnTest, NumberTokens) {
  ExpectWords({
      {"digit", "digit_seq \"207\" ;", "two o_letter seven"},
      {"cardinal", "number 1984 ;", "one thousand nine hundred eighty four"},
      {"cardinal", "number 1984 ; style \"s2\" ;",
       "one thousand nine eighty four"},
      {"cardinal", "number 1500 ; style \"s2\" ;", "one thousand five hundred"},
      {"cardinal", "number 100 ; style \"s2\" ;", "one hundred"},
      {"cardinal", "number 1984 ; style \"s3\" ;",
       "nineteen hundred eighty four"},
      {"cardinal", "number 5 ; style \"\" ;", ""},
      {"decimal", "number 3 ; fraction \"05\" ;", "three point o_letter five"},
      {"decimal", "number 3 ; fraction \"00\" ;", "three point zero zero"},
      {"decimal", "number 3 ; fraction \"16666\" ; style \"informal\" ;",
       "three point one six recurring"},
      {"decimal", "number 3 ; fraction \"5\" ; negative true ;",
       "minus three point five"},
      {"percent", "number 2 ; fraction \"05\" ;",
       "two point o_letter five percent"},
      {"percent", "number 2 ; fraction \"\" ;", "two percent"},
      {"ordinal", "number 5 ; possessive true ;", "fifth's"},
      {"ordinal", "number 3 ; definite_article true ;", "third"},
      {"fraction", "numerator 1 ; denominator 2 ;", "one half"},
      {"fraction", "numerator 3 ; denominator 4 ;", "three quarters"},
      {"fraction", "number 2 ; numerator 1 ; denominator 2 ;",
       "two and a_determiner half"},
      {"fraction", "number 1 ; numerator 1 ; denominator 8 ;",
       "one and an eighth"},
      {"fraction", "numerator 5 ; denominator 8 ;", "five eighths"},
      {"fraction", "numerator 2 ; denominator 3 ;", "two third"},
      {"fraction", "numerator 2 ; denominator 3 ; fraction_char \"half\" ;",
       "half"},
  });
}

// A definite ordinal adds "the" unless the word before it already is "the". After "a_determiner",
// "the" is still added.
TEST_F(VerbalizeEnTest, OrdinalArticleFollowsThePreviousToken) {
  for (const std::string wordid : {"the", "a_determiner"}) {
    SynthesisOutput output;
    output.utterance.reset(new LinguisticUtterance());
    LinguisticItem* before = output.utterance->token_stream()->AppendNew();
    before->features().SetString("name", wordid);
    before->features().SetString("type", "WORD");
    before->features().SetString("wordid", wordid);
    LinguisticItem* token = output.utterance->token_stream()->AppendNew();
    ASSERT_TRUE(
        TreeMap::ParseDefinition("name \"3rd\" ; type \"NAW\" ; status \"ok\" ;"
                                 "semiotic_class \"ordinal\" ; parse.number 3 ;"
                                 "parse.definite_article true ;",
                                 &token->features(), nullptr));
    // Process runs the whole verbalizer, so the preceding WORD token also becomes a word. The loop
    // joins every word name with a trailing blank.
    fixture_->verbalizer()->Process(&output);
    std::string names;
    for (const LinguisticItem* word = output.utterance->word_stream()->head();
         word != nullptr; word = word->next()) {
      names += word->features().Get("name")->GetString() + " ";
    }
    EXPECT_EQ(names,
              wordid == "the" ? "the third " : "a_determiner the third ");
  }
}

// The default reads 24-hour time, and the suffix "pm" adds 12 hours (9:30 pm is "twenty one
// thirty"). "s1" reads hundred hours, "s2" reads 12-hour with letters (hour 0 is "twelve"), "s3"
// reads past/to and "s4" reads rounded. In "s4", 15:58 reaches the hour while 15:57 is "five to
// four", and an exact 9:00 drops "about". A zone is spelled letter by letter and "s5" speaks
// nothing.
TEST_F(VerbalizeEnTest, TimeTokens) {
  ExpectWords({
      {"time", "hours 14 ; minutes 5 ;", "fourteen oh five"},
      {"time", "hours 9 ; minutes 30 ; suffix \"pm\" ;", "twenty one thirty"},
      {"time", "hours 9 ; minutes 30 ; suffix \"am\" ;", "nine thirty"},
      {"time", "hours 12 ; minutes 0 ; style \"s1\" ;", "twelve hundred hours"},
      {"time", "hours 0 ; minutes 15 ; style \"s2\" ;",
       "twelve fifteen a_letter m_letter"},
      {"time", "hours 12 ; minutes 45 ; suffix \"pm\" ; style \"s3\" ;",
       "a_determiner quarter to one p_letter m_letter"},
      {"time", "hours 15 ; minutes 58 ; style \"s4\" ;",
       "about four o'clock in the afternoon"},
      {"time", "hours 15 ; minutes 57 ; style \"s4\" ;",
       "about five to four in the afternoon"},
      {"time", "hours 9 ; minutes 0 ; style \"s4\" ;",
       "nine o'clock in the morning"},
      {"time", "hours 12 ; minutes 5 ; style \"s2\" ; zone \"GMT\" ;",
       "twelve oh five a_letter m_letter g_letter m_letter t_letter"},
      {"time", "hours 12 ; style \"s5\" ;", ""},
  });
  // Clock fields are 32-bit: 2^32 + 5 minutes are 5.
  EXPECT_EQ(fixture_->Words([](LinguisticItem* token) {
    token->features().SetString("semiotic_class", "time");
    TreeMap* parse = token->features().AddFeats("parse");
    parse->Set("hours", Val::NewInt(14));
    parse->Set("minutes", Val::NewInt((int64_t{1} << 32) + 5));
  }),
            "fourteen oh five");
}

// The default reads day, then "of", then month. "s2" puts the month first, "s3" drops the year,
// and "s4" reads all numbers, with the year's last two digits. The flag "s" reads a decade in the
// plural and needs a year: without one the parse error is logged and nothing is spoken.
TEST_F(VerbalizeEnTest, DateTokens) {
  ExpectWords({
      {"date",
       "weekday \"Monday\" ; day 5 ; month 5 ; year 1984 ; style \"\" ;",
       "monday the fifth of may nineteen eighty four"},
      {"date", "day 5 ; year 1984 ;", "the fifth of nineteen eighty four"},
      {"date", "day 5 ; month 5 ; year 2009 ; style \"s2\" ;",
       "may fifth two thousand nine"},
      {"date", "day 5 ; month 5 ; style \"s3\" ;", "may the fifth"},
      {"date", "day 25 ; month 12 ; year 2005 ; style \"s4\" ;",
       "twenty five twelve o_letter five"},
      {"date", "year 1990 ; s true ;", "nineteen nineties"},
      {"date", "year 1984 ;", "nineteen eighty four"},
  });
  ScopedLogCapture log;
  EXPECT_EQ(fixture_->Words("date", "s true ; day 5 ;"), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("parse field \"year\"")));
}

// The dollar words and "us" come from the params' currency entry. 1 takes the singular, a bare
// major of 0 is still spoken, and a minor with only zeros adds no cents. An unknown currency is
// spelled by letters and its minor part loses its unit.
TEST_F(VerbalizeEnTest, MoneyAndMeasureTokens) {
  const std::string usd = "currency \"USD\" ; ";
  ExpectWords({
      {"money", usd + "major 5 ; minor.number 20 ;",
       "five dollars and twenty cents"},
      {"money", usd + "major 5 ; minor.number 20 ; style \"s2\" ;",
       "five dollars twenty"},
      {"money", usd + "major 5 ; minor.number 20 ; style \"s3\" ;",
       "five us dollars and twenty cents"},
      {"money", usd + "major 1 ; style \"s4\" ;", "one dollar"},
      {"money", usd + "major 0 ; minor.number 1 ;", "one cent"},
      {"money", usd + "major 0 ;", "zero dollars"},
      {"money", usd + "major 2 ; minor.zeros 1 ;", "two dollars"},
      {"money", "currency \"XYZ\" ; major 3 ; minor.number 50 ;",
       "three x_letter y_letter z_letter and fifty"},
      {"measure", "number 1 ; units \"m\" ;", "one metre"},
      {"measure", "number 1 ; fraction \"5\" ; units \"m\" ;",
       "one point five metres"},
      {"measure", "units \"m\" ;", "metre"},
      {"measure", "number 2 ; units \"sq ft\" ;", "two square_feet"},
      {"measure", "number 1 ; units_prefix \"kilo\" ; units \"m\" ;",
       "one kilometre"},
      {"measure", "number 2 ; units_prefix \"centi\" ; units \"m\" ;",
       "two centi metres"},
      {"measure", "number 5 ; units \"m\" ; per true ; per_units \"s\" ;",
       "five metres per second"},
      {"measure", "number 5 ; units \"m\" ; per_units \"s\" ;",
       "five metres second"},
  });
  // A measure with no units logs an error and speaks nothing, while an unknown unit logs a warning
  // and keeps the number.
  ScopedLogCapture log;
  EXPECT_EQ(fixture_->Words("measure", "number 5 ;"), "");
  EXPECT_EQ(fixture_->Words("measure", "number 5 ; units \"lb\" ;"), "five");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("does not contain 'units'")));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("definition for measure \"lb\"")));
}

// These telephone cases show style "s1" with a country code, the default grouped reading with a
// leading zero, and an exit code "00" in place of "plus". The plural mark "s" goes onto the last
// letter only. Score 0 is "nil", and a missing second score speaks nothing.
TEST_F(VerbalizeEnTest, TelephoneLettersScoreAndRange) {
  ExpectWords({
      {"telephone",
       "style \"s1\" ; country_code 44 ; part.0.zeros 2 ; part.0.number 7 ;",
       "plus four four sil o_letter o_letter seven"},
      {"telephone",
       "part.0.zeros 1 ; part.0.number 123 ; part.1.zeros 0 ; "
       "part.1.number 4555 ;",
       "o_letter one two three sil four triple five"},
      {"telephone",
       "style \"s2\" ; country_code 1 ; exit_code \"00\" ; part.0.zeros 0 ; "
       "part.0.number 5 ;",
       "double o_letter one sil five"},
      {"lseq", "letters \"ABC\" ; plural \"s\" ;",
       "a_letter b_letter c's_letter"},
      {"lseq", "letters \"a\" ;", "a_letter"},
      {"score", "score1 3 ; score2 0 ;", "three to nil"},
      {"score", "score1 3 ;", ""},
      {"range", "connector \"to\" ;", "to"},
  });
  // The three telephone failures are an unknown style, a group 1 without a group 0, and a group
  // without its zeros. Each logs one error and speaks nothing.
  ScopedLogCapture log;
  EXPECT_EQ(fixture_->Words("telephone", "style \"s3\" ; part.0.zeros 0 ;"),
            "");
  EXPECT_EQ(fixture_->Words("telephone", "part.1.zeros 0 ; part.1.number 5 ;"),
            "");
  EXPECT_EQ(fixture_->Words("telephone", "part.0.number 5 ;"), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("style name error"),
                          HasSubstr("no group 0"),
                          HasSubstr("Feature 'zeros' not defined!")));
}

// Runs markup text through the whole normalizer. Each reading comes back framed by "sil" words,
// and MONTH5 stands for the fifth month.
TEST(VerbalizeEnNormalizeTextTest, MarkupTokensOfEachClass) {
  MarkupNormalizer normalizer;
  ASSERT_TRUE(normalizer.Load(
      "VerbalizeEn", Params("en-US"), kEnWords,
      RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/en_rules.tsv")));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cardinal: 3", "three"},
      {"ordinal: 3", "third"},
      {"digit: \"207\"", "two o_letter seven"},
      {"percent { number: 2 fraction: \"05\" }",
       "two point o_letter five percent"},
      {"decimal { number: 3 fraction: \"05\" negative: true }",
       "minus three point o_letter five"},
      {"fraction { numerator: 3 denominator: 4 }", "three quarters"},
      {"time { hours: 15 minutes: 57 style: \"s4\" }",
       "about five to four in the afternoon"},
      {"time { hours: 14 }", "fourteen hundred hours"},
      {"money { major: 5 minor { number: 20 } currency: \"USD\" }",
       "five dollars and twenty cents"},
      {"measure { number: 1 units: \"m\" units_prefix: \"kilo\" }",
       "one kilometre"},
      {"telephone { part { number: 7 zeros: 2 } country_code: 44 "
       "style: \"s1\" }",
       "plus four four sil o_letter o_letter seven"},
      {"date { day: 5 month: MONTH5 year: 1984 }",
       "the fifth of may nineteen eighty four"},
      {"verbatim: \"G\"", "g_letter"},
      {"letters: \"ab\"", "a_letter b_letter"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalizer.Words("say { " + c.first + " }"),
              "sil " + c.second + " sil")
        << c.first;
  }
  // Keeps the module's object, and so its registration, linked in.
  EXPECT_EQ(VerbalizeEn::DigitWord(1, false), "one");
}

// Builds a grammar holding only CARDINAL_NUMBER_NAME from the test cardinal FST. It reads 0 to
// 999999, and 1000000 gives empty text with a captured error.
TEST(EnglishCardinalFstTest, ReadsZeroToBelowAMillion) {
  VerbalizerFixture en;
  ASSERT_TRUE(en.Make("VerbalizeEn", Params("en-US"), kEnWords,
                      compat::testing::WriteArchive({compat::testing::Entry(
                          "CARDINAL_NUMBER_NAME", EnglishCardinalFst())})));
  const VerbalizeEn& english = *static_cast<VerbalizeEn*>(en.verbalizer());
  EXPECT_EQ(english.CardinalWords(0), "zero");
  EXPECT_EQ(english.CardinalWords(7), "seven");
  EXPECT_EQ(english.CardinalWords(40), "forty");
  EXPECT_EQ(english.CardinalWords(219), "two hundred nineteen");
  EXPECT_EQ(english.CardinalWords(1005), "one thousand five");
  EXPECT_EQ(english.CardinalWords(300000), "three hundred thousand");
  EXPECT_EQ(english.CardinalWords(999999),
            "nine hundred ninety nine thousand nine hundred ninety nine");
  ScopedLogCapture log;
  EXPECT_EQ(english.CardinalWords(1000000), "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
