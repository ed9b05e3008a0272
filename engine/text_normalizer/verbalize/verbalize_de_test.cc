/*
 * Tests the German verbalizer through a verbalizer built once per suite from kDeParams, kWords and
 * a rule table file. Direct calls cover the number, year, denominator, ordinal and phone helpers.
 * ExpectWords rows give a semiotic class, a parse text and the words expected for each handler.
 * ScopedLogCapture checks that each failure or missing field yields empty words and logs errors
 * with the expected text, in order. The last test runs markup sentences through a MarkupNormalizer
 * to check the path from markup to the word string.
 */
#include "engine/text_normalizer/verbalize/verbalize_de.h"

#include <limits>
#include <memory>
#include <string>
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

// Parameters in text form. Currency lists give prefix, unit and minor-unit words: EUR has an empty
// prefix, while USD's is "us". Verbatim spellings pair by position with word ids, so "." gives
// "punkt" and "-" gives "bindestrich". The month list has a placeholder at index 0, so month n is
// entry n.
const char kDeParams[] =
    "language \"de\" ; language_code \"de\" ;"
    "text_norm.verbalize.de.measure.kg { \"kilo\" \"kilos\" } ;"
    "text_norm.verbalize.de.currency.eur { \"\" \"\" \"euro\" \"euro\" "
    "\"cent\" \"cent\" } ;"
    "text_norm.verbalize.de.currency.usd { \"us\" \"us\" \"dollar\" "
    "\"dollar\" \"cent\" \"cent\" } ;"
    "text_norm.verbalize.de.phrase_punct { \".\" } ;"
    "text_norm.verbalize.de.verbatim_spellings { \"a\" \"b\" \"c\" \".\" "
    "\"-\" } ;"
    "text_norm.verbalize.de.verbatim_wordids { \"a_letter\" \"b_letter\" "
    "\"c_letter\" \"punkt\" \"bindestrich\" } ;"
    "text_norm.verbalize.de.date.months { \"-\" \"januar\" \"februar\" "
    "\"maerz\" \"april\" \"mai\" \"juni\" \"juli\" \"august\" \"september\" "
    "\"oktober\" \"november\" \"dezember\" } ;";

// The grammar's words and the handlers' literals.
const std::vector<std::string> kWords = {
    "sil",      "null",        "eins",      "zwei",        "drei",
    "vier",     "fünf",        "sechs",     "sieben",      "acht",
    "neun",     "zehn",        "elf",       "zwölf",       "vierzehn",
    "neunzehn", "zwanzig",     "einund",    "fünfund",     "dreißig",
    "vierund",  "fünfzig",     "achtzig",   "neunund",     "neunzig",
    "hundert",  "tausend",     "millionen", "sehr",        "viel",
    "erste",    "dritte",      "dritten",   "fünfte_",     "zehnte",
    "ein",      "eine",        "minus",     "bis",         "komma",
    "punkt",    "bindestrich", "zu",        "die",         "am",
    "mal",      "drittel",     "viertel",   "zwanzigstel", "zwanzigstel",
    "eintel",   "millionstel", "halb",      "ganzes",      "uhr",
    "nach",     "vor",         "circa",     "morgens",     "nachmittags",
    "abends",   "oktober",     "kilo",      "kilos",       "stunde",
    "stunden",  "minute",      "minuten",   "sekunden",    "und",
    "euro",     "cent",        "us",        "dollar",      "x_letter",
    "y_letter", "z_letter",    "plus",      "doppel",      "dreimal",
    "web",      "max",         "muster",    "at",          "a_letter",
    "b_letter", "c_letter",    "kilometer"};

class VerbalizeDeTest : public VerbalizerSuite<VerbalizeDe> {
 protected:
  // gtest runs this once for the whole suite, so every test shares one verbalizer.
  static void SetUpTestSuite() {
    MakeVerbalizer(
        "VerbalizeDe", kDeParams, kWords,
        RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/de_rules.tsv"));
  }
};

// A rule table that has only an ordinal rule must fail to load, with one error naming the missing
// cardinal rule.
TEST(VerbalizeDeInitTest, NeedsTheCardinalRule) {
  VerbalizerFixture de;
  ScopedLogCapture log;
  EXPECT_FALSE(de.Make("VerbalizeDe", kDeParams, kWords,
                       RuleTableArchive("ORDINAL_NUMBER_NAME\t1.\terste\n")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("CARDINAL_NUMBER_NAME")));
}

// The second argument of CardinalWords picks the standalone form: "eins" against "ein". The
// smallest int64, which has no positive counterpart, is expected to read as "minus sehr viel". A
// year with zero hundreds inside its thousand (1099, 2005) reads as a cardinal, while 1100 and
// 1984 split into hundreds. Two-digit years keep only the last two digits.
TEST_F(VerbalizeDeTest, NumberWords) {
  const VerbalizeDe& de = verbalizer();
  EXPECT_EQ(de.CardinalWords(1, false), "ein");
  EXPECT_EQ(de.CardinalWords(1, true), "eins");
  EXPECT_EQ(de.CardinalWords(-1, false), "minus ein");
  EXPECT_EQ(de.CardinalWords(-25, true), "minus fünfund zwanzig");
  EXPECT_EQ(de.CardinalWords(std::numeric_limits<int64_t>::min(), true),
            "minus sehr viel");
  EXPECT_EQ(de.YearWords(1099), "tausend neunund neunzig");
  EXPECT_EQ(de.YearWords(1100), "elf hundert null");
  EXPECT_EQ(de.YearWords(1984), "neunzehn hundert vierund achtzig");
  EXPECT_EQ(de.YearWords(2005), "zwei tausend fünf");
  EXPECT_EQ(de.TwoDigitYearWords(2005), "null fünf");
  EXPECT_EQ(de.TwoDigitYearWords(1910), "zehn");
  EXPECT_EQ(de.DenominatorWords(3), "drittel");
  EXPECT_EQ(de.DenominatorWords(4), "viertel");
  EXPECT_EQ(de.DenominatorWords(20), "zwanzigstel");
  EXPECT_EQ(de.DenominatorWords(101), "hundert eintel");
  EXPECT_EQ(de.DenominatorWords(103), "hundert dreitel");
  EXPECT_EQ(de.DenominatorWords(121), "hundert einund zwanzigstel");
  EXPECT_EQ(de.DigitWords(2005), "zwei null null fünf");
  // A marked ordinal loses its last blank-separated piece; one without a
  // blank stays whole.
  EXPECT_EQ(de.OrdinalWords(3, ". DAT,WK"), "dritten");
  EXPECT_EQ(de.OrdinalWords(5, ". __MAS,NOM,WK"), "fünfte_");
  EXPECT_EQ(de.WordIdsForText("Eins ZWEI"), "eins zwei");
  // StripPhonePunctuation drops the plus sign, parentheses and quotes but keeps the digits.
  EXPECT_EQ(VerbalizeDe::StripPhonePunctuation("+(49)\"1"), "491");
}

// Inputs the grammar cannot rewrite return "" and log one error each, in call order. Month 10 is
// valid and logs nothing, so exactly five errors are expected.
TEST_F(VerbalizeDeTest, FailuresGiveEmptyTexts) {
  const VerbalizeDe& de = verbalizer();
  ScopedLogCapture log;
  EXPECT_EQ(de.CardinalWords(17, true), "");
  EXPECT_EQ(de.OrdinalWords(7, "."), "");
  // No cardinal of 201 to cut a character from.
  EXPECT_EQ(de.DenominatorWords(201), "");
  EXPECT_EQ(de.MonthName(0), "");
  EXPECT_EQ(de.MonthName(13), "");
  EXPECT_EQ(de.MonthName(10), "oktober");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failure in cardinal FST"),
                          HasSubstr("Failure in ordinal FST"),
                          HasSubstr("Failure in cardinal FST"),
                          HasSubstr("Illegal month value 0"),
                          HasSubstr("Illegal month value 13")));
}

// A range is spoken without its sign (-5 gives "fünf"). Fraction digits are read one by one, even
// eleven of them. An empty or non-digit fraction leaves only the integer. A score without score2
// gives no words.
TEST_F(VerbalizeDeTest, NumberTokens) {
  ExpectWords({
      {"cardinal", "number 1 ;", "eins"},
      {"cardinal", "number 3 ; range -5 ;", "drei bis fünf"},
      {"percent", "number 1 ;", "ein"},
      {"percent", "number 3 ; fraction \"5\" ;", "drei komma fünf"},
      {"decimal", "number 3 ; number_seq \"05\" ;", "drei komma null fünf"},
      {"decimal", "number 3 ; number_seq \"05\" ; dot true ;",
       "drei punkt null fünf"},
      // Markup decimals carry "fraction" and a separate sign.
      {"decimal", "number 3 ; fraction \"05\" ;", "drei komma null fünf"},
      {"decimal", "number 2 ; fraction \"5\" ; negative true ;",
       "minus zwei komma fünf"},
      {"decimal", "number 0 ; number_seq \"00\" ;", "null komma null null"},
      // No digit after the separator: the integer alone.
      {"decimal", "number 3 ; number_seq \"\" ;", "drei"},
      {"decimal", "number 3 ; fraction \"x\" ;", "drei"},
      {"percent", "number 3 ; fraction \"\" ;", "drei"},
      {"percent", "number 3 ; number_seq \"\" ; digit_seq \"5\" ;",
       "drei komma fünf"},
      {"decimal", "number 1 ; number_seq \"12345678901\" ;",
       "eins komma eins zwei drei vier fünf sechs sieben acht neun null "
       "eins"},
      {"digit", "digit_seq \"1-2.3\" ;", "eins bindestrich zwei punkt drei"},
      {"digit", "digit_seq \"\" ; number_seq \"42\" ;", "vier zwei"},
      {"digit", "digit_seq \"\" ;", ""},
      {"ordinal", "number 3 ; ordinal_mod \". DAT,WK\" ;", "dritten"},
      {"ordinal",
       "number 3 ; article \". __MAS,NOM,WK\" ; ordinal_mod \"IGNORE\" ;",
       "dritte"},
      {"ordinal", "number 1 ; female_name true ; ordinal_mod \". DAT,WK\" ;",
       "die erste"},
      {"fraction", "numerator 1 ; denominator 2 ;", "ein halb"},
      {"fraction", "numerator 1 ; denominator 1 ;", "ein ganzes"},
      {"fraction", "numerator 2 ; denominator 3 ;", "zwei drittel"},
      {"fraction", "numerator 1 ; denominator 20 ;", "ein zwanzigstel"},
      {"fraction", "numerator 1 ; denominator 103 ;", "ein hundert drittel"},
      {"fraction", "numerator 1 ; denominator 121 ;",
       "ein hundert einund zwanzigstel"},
      {"fraction", "numerator 1 ; denominator 2000000 ;",
       "ein zwei millionstel"},
      {"fraction", "fraction_char \"halb\" ;", "halb"},
      {"score", "score1 3 ; score2 1 ;", "drei zu eins"},
      {"score", "score1 3 ;", ""},
  });
}

TEST_F(VerbalizeDeTest, MissingOrMistypedFieldsGiveNoWords) {
  struct Case {
    std::string semiotic_class;
    std::string parse;
    std::string error;
  };
  // Each case lacks a required field or gives it the wrong type (text where an int is needed). It
  // must give no words and exactly one error naming that field.
  const std::vector<Case> cases = {
      {"decimal", "number_seq \"5\" ;", "parse field \"number\""},
      {"fraction", "numerator 1 ;", "parse field \"denominator\""},
      {"time", "hours \"drei\" ;", "int parse field \"hours\""},
      {"money", "major 3 ;", "parse field \"currency\""},
      {"measure", "number 5 ; time_unit \"h\" ;", "parse field \"time_major\""},
      {"date", "ordinal_mod true ; number 3 ;",
       "parse field \"ordinal_context\""},
      {"electronic", "local_part \"max\" ;", "parse field \"hostname\""},
      {"cardinal", "number \"3\" ;", "int parse field \"number\""},
  };
  for (const Case& c : cases) {
    // The capture is scoped to one iteration, so each case sees only its own errors.
    ScopedLogCapture log;
    EXPECT_EQ(fixture_->Words(c.semiotic_class, c.parse), "") << c.parse;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)))
        << c.parse;
  }
  // A token without a parse map at all.
  ScopedLogCapture log;
  EXPECT_EQ(fixture_->Words([](LinguisticItem* token) {
    token->features().SetString("semiotic_class", "time");
  }),
            "");
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 1u);
}

// The range is spoken without sign. Here it is the smallest int64, whose magnitude does not fit in
// int64, and it must still come out as "sehr viel" after "bis".
TEST_F(VerbalizeDeTest, NegatedRangeOfTheSmallestInteger) {
  EXPECT_EQ(fixture_->Words([](LinguisticItem* token) {
    token->features().SetString("semiotic_class", "cardinal");
    TreeMap* parse = token->features().AddFeats("parse");
    parse->Set("number", Val::NewInt(1));
    parse->Set("range", Val::NewInt(std::numeric_limits<int64_t>::min()));
  }),
            "eins bis sehr viel");
}

TEST_F(VerbalizeDeTest, DateTokens) {
  const std::string day = "day 3 ; month 10 ; ";
  // An empty style or no style gives the month name. s2 keeps two year digits, s3 and s4 speak the
  // month as an ordinal, and the unknown s5 gives nothing. The genealogy article switches the day
  // to "dritten". An invalid month 13 is dropped while the day is kept. year2 is read past a
  // leading "-" or "und" and blanks; a non-number year2 is dropped. An ordinal_mod token ignores
  // the year.
  ExpectWords({
      {"date", "year 1099 ;", "tausend neunund neunzig"},
      {"date", "year 1100 ;", "elf hundert null"},
      {"date", day + "year 1984 ; style \"\" ;",
       "dritte oktober neunzehn hundert vierund achtzig"},
      {"date", "day 3 ; year 2005 ;", "dritte zwei tausend fünf"},
      {"date", day + "year 2005 ; style \"s2\" ;", "dritte oktober null fünf"},
      {"date", day + "year 1984 ; style \"s3\" ;",
       "dritte zehnte neunzehn hundert vierund achtzig"},
      {"date", day + "year 2005 ; style \"s4\" ;", "dritte zehnte null fünf"},
      {"date", day + "year 2005 ; style \"s5\" ;", ""},
      {"date", day, "dritte oktober"},
      {"date", "genealogy \"am\" ; " + day, "am dritten oktober"},
      {"date", "day 3 ; month 13 ;", "dritte"},
      {"date", "year 1999 ; year2 \"-  2001\" ;",
       "neunzehn hundert neunund neunzig bis zwei tausend eins"},
      {"date", "year 1999 ; year2 \"und 2001\" ;",
       "neunzehn hundert neunund neunzig bis zwei tausend eins"},
      {"date", "year 1984 ; year2 \"x\" ;", "neunzehn hundert vierund achtzig"},
      {"date",
       "ordinal_mod true ; number 3 ; ordinal_context \"mal\" ; "
       "year 1984 ;",
       "dritte mal"},
  });
}

TEST_F(VerbalizeDeTest, TimeTokens) {
  struct Clock {
    std::string style;
    int hours;
    int minutes;
    std::string words;
  };
  // s1 is the 24-hour "uhr" reading. s2 speaks quarters and halves against the next hour, wrapping
  // 12 to 1. s3 rounds to five minutes, adds "circa" when it rounded and adds a part of day: 3:19
  // becomes "circa zwanzig nach drei morgens". s4 reads a 12-hour clock with a part of day.
  const std::vector<Clock> clocks = {
      {"s1", 14, 0, "vierzehn uhr"},
      {"s1", 14, 5, "vierzehn uhr fünf"},
      {"s2", 3, 25, "fünf vor halb vier"},
      // After 12 the next hour is 1, not 13.
      {"s2", 12, 40, "zehn nach halb eins"},
      {"s2", 12, 30, "halb eins"},
      {"s2", 0, 0, "null uhr"},
      {"s2", 13, 0, "ein uhr"},
      {"s2", 3, 10, "zehn nach drei"},
      {"s2", 3, 45, "viertel vor vier"},
      {"s2", 3, 50, "zehn vor vier"},
      // Twenty past: before the half hour exactly, after it when rounded.
      {"s2", 3, 20, "zehn vor halb vier"},
      {"s3", 3, 20, "zwanzig nach drei morgens"},
      {"s3", 3, 19, "circa zwanzig nach drei morgens"},
      {"s2", 3, 19, "neunzehn nach drei"},
      {"s3", 8, 58, "circa neun uhr morgens"},
      {"s3", 17, 45, "viertel vor sechs abends"},
      {"s3", 20, 25, "fünf vor halb neun abends"},
      {"s3", 23, 58, "circa zwölf uhr abends"},
      {"s4", 13, 30, "ein uhr dreißig nachmittags"},
      {"s4", 0, 0, "null uhr morgens"},
  };
  for (const Clock& c : clocks) {
    const std::string parse = "hours " + std::to_string(c.hours) +
                              " ; minutes " + std::to_string(c.minutes) +
                              " ; style \"" + c.style + "\" ;";
    EXPECT_EQ(fixture_->Words("time", parse), c.words) << parse;
  }
  // Hours alone give the full hour with "uhr".
  ExpectWords({{"time", "hours 1 ;", "ein uhr"}});
}

TEST_F(VerbalizeDeTest, MeasureTokens) {
  // kg uses the singular "kilo" for 1 and "kilos" otherwise. A number with a fraction takes the
  // singular after "eins komma fünf". A number2 text is read past "bis" or "-" as a range end, and
  // "1.000" is read as a thousand.
  ExpectWords({
      {"measure", "number 5 ; units \"kg\" ;", "fünf kilos"},
      {"measure", "number 1 ; units \"kg\" ;", "ein kilo"},
      {"measure", "number 1 ; fraction \"5\" ; units \"kg\" ;",
       "eins komma fünf kilo"},
      {"measure", "number 5 ; number2 \"bis 10\" ; units \"kg\" ;",
       "fünf bis zehn kilos"},
      {"measure", "number 5 ; number2 \"- 1.000\" ; units \"kg\" ;",
       "fünf bis tausend kilos"},
      {"measure", "number 5 ; units_long \"Kilometer\" ; h true ;",
       "fünf kilometer"},
      {"measure", "time_unit \"m\" ; time_major 3 ; time_minor 20 ;",
       "drei minuten zwanzig"},
      {"measure", "time_unit \"h\" ; time_major 1 ;", "eine stunde"},
      {"measure", "h true ; hours 2 ; minutes 1 ; seconds 30 ;",
       "zwei stunden eine minute und dreißig sekunden"},
  });
  // An unit missing from the params leaves only the number and logs a warning, not an error.
  ScopedLogCapture log;
  EXPECT_EQ(fixture_->Words("measure", "number 5 ; units \"lb\" ;"), "fünf");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("definition for measure \"lb\"")));
}

TEST_F(VerbalizeDeTest, MoneyTokens) {
  const std::string eur = "currency \"EUR\" ; ";
  // s1 speaks the minor amount bare after the major unit. s2 joins the two with "und" and drops a
  // zero major. s3 puts the prefix words first ("us dollar"). A currency missing from the params
  // is spelled letter by letter.
  ExpectWords({
      {"money", eur + "major 3 ; minor.number 50 ; style \"s1\" ;",
       "drei euro fünfzig"},
      {"money", eur + "major 1 ; minor.number 1 ; style \"s2\" ;",
       "ein euro und ein cent"},
      {"money", eur + "major 0 ; minor.number 50 ; style \"s2\" ;",
       "fünfzig cent"},
      {"money", eur + "major 0 ; minor.number 50 ;", "null euro fünfzig"},
      {"money", "currency \"USD\" ; major 2 ; style \"s3\" ;",
       "zwei us dollar"},
      {"money",
       eur + "major 3 ; minor.number 5 ; number_abbreviation \"millionen\" ;"
             " style \"s3\" ;",
       "drei komma fünf millionen euro"},
      // Markup always sends a style, empty when none was chosen.
      {"money", eur + "major 3 ; style \"\" ;", "drei euro"},
      {"money", "currency \"XYZ\" ; major 2 ;",
       "zwei x_letter y_letter z_letter"},
  });
}

TEST_F(VerbalizeDeTest, TelephoneTokens) {
  // The rows trace the zero pairing and the equal-digit grouping of the telephone handler. The
  // markup row carries both part.0.number and part0; the words follow the part texts. An empty
  // parse gives no words.
  ExpectWords({
      {"telephone", "part1 \"000\" ;", "dreimal null"},
      {"telephone", "part1 \"0042\" ;", "doppel null vier zwei"},
      {"telephone", "part1 \"1122\" ;", "doppel eins doppel zwei"},
      {"telephone", "part1 \"100\" ;", "eins doppel null"},
      {"telephone", "part1 \"7\" ;", "sieben"},
      {"telephone", "part1 \"00000\" ;", "doppel null dreimal null"},
      {"telephone", "part1 \"7777777\" ;",
       "dreimal sieben dreimal sieben sieben"},
      {"telephone", "part1 \"12345678901\" ;",
       "eins zwei drei vier fünf sechs sieben acht neun null eins"},
      {"telephone", "part0 \"+49\" ; part1 \"030-12 34\" ;",
       "plus vier neun null drei null zwölf vierund dreißig"},
      {"telephone", "part0 \"00\" ;", "null null"},
      // Markup: the country code apart and every group read.
      {"telephone",
       "country_code 49 ; use_plus true ; part.0.number 30 ; "
       "part0 \"030\" ; part1 \"12\" ; part2 \"5555\" ;",
       "plus vier neun null drei null zwölf doppel fünf doppel fünf"},
      {"telephone", "", ""},
  });
}

TEST_F(VerbalizeDeTest, SpellingTokens) {
  ExpectWords({
      {"electronic", "hostname \"web1984\" ;",
       "web neunzehn hundert vierund achtzig"},
      {"electronic", "hostname \"a--b\" ;",
       "a_letter bindestrich bindestrich b_letter"},
      {"electronic",
       "local_part \"max.muster\" ; protocol \"http\" ; hostname \"web\" ;",
       "max punkt muster at web"},
      {"electronic", "protocol \"ab\" ; hostname \"web\" ;",
       "a_letter b_letter web"},
      {"lseq", "letters \"ABC\" ;", "a_letter b_letter c_letter"},
  });
  // SpellCharacters leaves a trailing blank after its last word.
  EXPECT_EQ(verbalizer().SpellCharacters("a1"), "a_letter eins ");
}

TEST(VerbalizeDeNormalizeTextTest, MarkupSentenceGetsItsWords) {
  // "hund" is added so the text token has a vocabulary entry. The expected words show each
  // sentence wrapped in "sil". The telephone part with one zero gives "null drei null".
  std::vector<std::string> words = kWords;
  words.push_back("hund");
  MarkupNormalizer normalizer;
  ASSERT_TRUE(normalizer.Load(
      "VerbalizeDe", kDeParams, words,
      RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/de_rules.tsv")));
  EXPECT_EQ(normalizer.Words(
                "say { text: \"hund\" } say { cardinal: 21 }"
                "say { date { day: 3 month: MONTH10 year: 1984 } }"
                "say { money { major: 3 minor { number: 50 } currency: "
                "\"EUR\" } }"
                "say { decimal { number: 3 fraction: \"05\" } }"
                "say { telephone { country_code: 49 part { number: 30 zeros: "
                "1 } part { number: 12 } } }"),
            "sil hund einund zwanzig dritte oktober neunzehn hundert vierund "
            "achtzig drei euro fünfzig drei komma null fünf plus vier neun "
            "null drei null zwölf sil");
  // Keeps the module's object, and so its registration, linked in.
  EXPECT_EQ(VerbalizeDe::StripPhonePunctuation("+"), "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
