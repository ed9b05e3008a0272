/*
 * Tests the Spanish verbalizer against a small parameter tree, a word list and a rule table from
 * testdata, built once for the suite. Expected words come from that rule table and these params,
 * so they check how the handlers combine grammar output rather than the grammar itself. The cases
 * cover the number helpers and their error logs, each semiotic class read from a parse, and whole
 * markup strings run through a normalizer, where each reading is framed by "sil". Log captures
 * open after the calls whose messages should not count, so each capture lists only the messages it
 * checks.
 */
#include "engine/text_normalizer/verbalize/verbalize_es.h"

#include <limits>
#include <memory>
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

// Each measure entry is singular, plural and the word for one. "short" has only two words so that
// a rejected entry can be tested. Each currency entry has the eight words the money handler
// indexes. The month list starts with a placeholder, so month numbers index it directly and 5
// gives "mayo".
const char kEsParams[] =
    "language \"es\" ; language_code \"es\" ;"
    "text_norm.verbalize.es.measure.km { \"kilo^metro\" \"kilo^metros\" "
    "\"un\" } ;"
    "text_norm.verbalize.es.measure.short { \"x\" \"y\" } ;"
    "text_norm.verbalize.es.currency.eur { \"\" \"euro\" \"euros\" "
    "\"ce^ntimo\" \"ce^ntimos\" \"un\" \"un\" \"\" } ;"
    "text_norm.verbalize.es.currency.gbp { \"\" \"libra\" \"libras\" "
    "\"penique\" \"peniques\" \"una\" \"un\" \"\" } ;"
    "text_norm.verbalize.es.phrase_punct { \".\" } ;"
    "text_norm.verbalize.es.date.months { \"-\" \"enero\" \"febrero\" "
    "\"marzo\" \"abril\" \"mayo\" \"junio\" \"julio\" \"agosto\" "
    "\"septiembre\" \"octubre\" \"noviembre\" \"diciembre\" } ;";

// The grammar's words in the lexicon's accent notation and the handlers'
// fixed words.
const std::vector<std::string> kEsWords = {
    "sil",         "cero",       "uno",        "una",        "un",
    "dos",         "tres",       "cuatro",     "cinco",      "seis",
    "séis",        "siete",      "ocho",       "nueve",      "diez",
    "doce",        "trece",      "diecise^is", "diecisiete", "veinte",
    "veintiuno",   "veintiuna",  "treinta",    "cincuenta",  "mil",
    "novecientos", "noventa",    "y",          "millo^n",    "millones",
    "muchi^simos", "menos",      "tercero",    "tercera",    "cuarta",
    "cuartas",     "cente^sima", "mile^simas", "punto",      "por",
    "ciento",      "mitad",      "mitades",    "tercio",     "tercios",
    "parte",       "partes",     "sobre",      "a_letter",   "b_letter",
    "c_letter",    "x_letter",   "y_letter",   "z_letter",   "cuarto",
    "media",       "a",          "p",          "m",          "de",
    "la",          "man^ana",    "tarde",      "noche",      "ma^s",
    "o",           "el",         "del",        "mayo",       "diciembre",
    "euro",        "euros",      "ce^ntimo",   "ce^ntimos",  "libra",
    "libras",      "con",        "kilo^metro", "kilo^metros"};

// One verbalizer is shared by all tests of the suite, which reach it through verbalizer() and
// fixture_.
class VerbalizeEsTest : public VerbalizerSuite<VerbalizeEs> {
 protected:
  static void SetUpTestSuite() {
    // Built from the full rule table; the init test below uses a one-line table instead.
    MakeVerbalizer(
        "VerbalizeEs", kEsParams, kEsWords,
        RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/es_rules.tsv"));
  }
};

// With only the single-digit rule, Make fails, and the one error logged names the missing cardinal
// rule.
TEST(VerbalizeEsInitTest, NeedsTheCardinalRule) {
  VerbalizerFixture es;
  ScopedLogCapture log;
  EXPECT_FALSE(es.Make("VerbalizeEs", kEsParams, kEsWords,
                       RuleTableArchive("SINGLE_DIGIT\t1\tuno\n")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("CARDINAL_NUMBER_NAME")));
}

// Calls the helpers directly, so their readings are checked without any token parse.
TEST_F(VerbalizeEsTest, NumberWords) {
  const VerbalizeEs& es = verbalizer();
  EXPECT_EQ(es.CardinalWords(16), "diecise^is");
  // A negative number reads as its magnitude after "menos". INT64_MIN still has a magnitude and
  // therefore a reading.
  EXPECT_EQ(es.CardinalWords(-12), "menos doce");
  EXPECT_EQ(es.CardinalWords(std::numeric_limits<int64_t>::min()),
            "menos muchi^simos");
  EXPECT_EQ(es.CardinalWords(99999), "a^ e^ i^ o^ u^");
  EXPECT_EQ(es.InflectedCardinalWords(21, "__FEM"), "veintiuna");
  // The gender mark selects the agreeing form of 21, and the mark itself does not appear in the
  // words.
  EXPECT_EQ(es.InflectedCardinalWords(21, "__MAS"), "veintiu^n");
  EXPECT_EQ(es.OrdinalWords(3, "a"), "tercera");
  // A two-byte suffix reads as feminine like "a", while "as" gives the masculine form.
  EXPECT_EQ(es.OrdinalWords(3, "\xC2\xAA"), "tercera");
  EXPECT_EQ(es.OrdinalWords(3, "as"), "tercero");
  // Digit names are not converted.
  EXPECT_EQ(es.DigitWords("16"), "uno séis ");
  // Reads only the last two digits, with the leading zero spoken.
  EXPECT_EQ(es.TwoDigitWords(2005), "cero cinco");
  // The capture starts here, so exactly the three failures below must appear, in this order.
  ScopedLogCapture log;
  // A failed rewrite gives an empty reading, sign included.
  EXPECT_EQ(es.CardinalWords(-14), "");
  EXPECT_EQ(es.MonthName(13), "");
  // A digit that fails still keeps its trailing space, so the result is a lone space.
  EXPECT_EQ(es.DigitWords("x"), " ");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("CARDINAL_NUMBER_NAME FST for 14"),
                          HasSubstr("Illegal month value 13"),
                          HasSubstr("SINGLE_DIGIT FST for x")));
}

// Each case gives the semiotic class, the parse in the params syntax and the expected words. An
// empty expectation means the class appends nothing.
TEST_F(VerbalizeEsTest, NumberTokens) {
  ExpectWords({
      {"digit", "digit_seq \"205\" ;", "dos cero cinco"},
      {"cardinal", "number 16 ;", "diecise^is"},
      {"decimal", "number 3 ; fraction \"05\" ;", "tres punto cero cinco"},
      {"decimal", "number 3 ;", "tres"},
      {"ordinal", "number 3 ; suffix \"a\" ;", "tercera"},
      {"ordinal", "number 3 ;", "tercero"},
      // Markup keeps a percent's number as an integer, its sign apart.
      {"percent", "number 12 ;", "doce por ciento"},
      {"percent", "number \"12\" ;", "doce por ciento"},
      {"percent", "number 12 ; fraction \"5\" ; negative true ;",
       "menos doce punto cinco por ciento"},
      {"percent", "number 12 ; fraction \"\" ;", "doce por ciento"},
      {"decimal", "number 3 ; fraction \"5\" ; negative true ;",
       "menos tres punto cinco"},
      {"fraction", "numerator 1 ; denominator 2 ;", "una mitad"},
      {"fraction", "numerator 3 ; denominator 2 ;", "tres mitades"},
      {"fraction", "numerator 1 ; denominator 3 ;", "un tercio"},
      {"fraction", "numerator 3 ; denominator 4 ;", "tres cuartas partes"},
      {"fraction", "numerator 0 ; denominator 4 ;", "cero cuarta parte"},
      {"fraction", "numerator 1 ; denominator 100 ;", "una cente^sima"},
      {"fraction", "numerator 3 ; denominator 1000 ;", "tres mile^simas"},
      {"fraction", "numerator 5 ; denominator 17 ;", "cinco sobre diecisiete"},
      {"electronic", "hostname \"x\" ;", ""},
      {"score", "score1 1 ; score2 2 ;", ""},
  });
  // Sets the features on the token itself instead of using a parse. An "lseq" token is read from
  // its name, lower-cased and spelled letter by letter.
  EXPECT_EQ(fixture_->Words([](LinguisticItem* token) {
    token->features().SetString("semiotic_class", "lseq");
    token->features().SetString("name", "AbC");
  }),
            "a_letter b_letter c_letter");
}

// The time cases trace each style's branches, including 17:44 rounded up to a quarter to six. The
// date cases cover the link words, the 1921 boundary of the short year and an illegal month.
TEST_F(VerbalizeEsTest, TimeAndDateTokens) {
  ExpectWords({
      {"time", "hours 13 ; minutes 5 ;", "trece y cinco"},
      {"time", "hours 1 ; minutes 30 ;", "una y treinta"},
      // Markup leaves out the minutes of a full hour.
      {"time", "hours 21 ;", "veintiuno"},
      {"time", "hours 13 ; minutes 0 ; style \"s2\" ;", "uno y cero p m"},
      {"time", "hours 2 ; minutes 50 ; style \"s3\" ;", "tres menos diez a m"},
      {"time", "hours 2 ; minutes 45 ; style \"s3\" ;",
       "tres menos cuarto a m"},
      {"time", "hours 17 ; minutes 44 ; style \"s4\" ;",
       "seis menos cuarto de la noche ma^s o menos"},
      {"time", "hours 8 ; minutes 0 ; style \"s4\" ;", "ocho de la man^ana"},
      {"time", "hours 8 ; style \"s5\" ;", ""},
      {"date", "day 5 ; month 5 ; year 1999 ;",
       "el cinco de mayo de mil novecientos noventa y nueve"},
      {"date", "day 5 ; month 5 ; year 2005 ; style \"\" ;",
       "el cinco de mayo del dos mil cinco"},
      {"date", "day 5 ; year 2005 ;", "el cinco de dos mil cinco"},
      {"date", "month 5 ; year 1921 ; style \"s2\" ;", "de mayo del veintiuno"},
      {"date", "month 5 ; year 1920 ; style \"s2\" ;",
       "de mayo del mil novecientos veinte"},
      {"date", "day 5 ; month 12 ; year 2005 ; style \"s3\" ;",
       "cinco doce cero cinco"},
      {"date", "day 5 ; month 12 ; style \"s4\" ;", ""},
      {"date", "day 5 ; month 13 ;", "el cinco de"},
  });
}

// The money cases cover gender agreement, the "s1" rule that names the minor unit only up to nine,
// the "y" style, whole millions and an unknown currency. The telephone cases show that part4 is
// ignored.
TEST_F(VerbalizeEsTest, MoneyMeasureAndTelephoneTokens) {
  const std::string eur = "currency \"EUR\" ; ";
  ExpectWords({
      {"money", "currency \"GBP\" ; major 1 ;", "una libra"},
      {"money", "currency \"GBP\" ; major 21 ;", "veintiuna libras"},
      {"money", eur + "major 3 ; minor.number 5 ;",
       "tres euros cinco ce^ntimos"},
      {"money", eur + "major 3 ; minor.number 50 ;", "tres euros cincuenta"},
      {"money", eur + "major 3 ; minor.number 5 ; style \"s2\" ;",
       "tres euros y cinco ce^ntimos"},
      {"money", eur + "major 0 ; minor.number 50 ;", "cincuenta ce^ntimos"},
      {"money", eur + "major 1000000 ;", "un millo^n de euros"},
      {"money", eur + "major 2000000 ;", "dos millones de euros"},
      {"money", "currency \"xyz\" ; major 2 ;",
       "dos x_letter y_letter z_letter"},
      {"measure", "number 1 ; units \"km\" ;", "un kilo^metro"},
      {"measure", "number 3 ; units \"km\" ;", "tres kilo^metros"},
      {"measure", "number 1 ; fraction \"2567\" ; units \"km\" ;",
       "un con dos cinco séis kilo^metro"},
      {"telephone", "part0 \"555\" ; part2 \"12\" ; part4 \"9\" ;",
       "cinco cinco cinco sil uno dos"},
      // Without "part0" the first part read starts the number.
      {"telephone", "part1 \"12\" ;", "uno dos"},
  });
  // An unknown unit and a two-word entry each log a warning. A missing "units" field logs an error
  // and returns before any lookup, so it adds no warning.
  ScopedLogCapture log;
  EXPECT_EQ(fixture_->Words("measure", "number 1 ; units \"lb\" ;"), "");
  EXPECT_EQ(fixture_->Words("measure", "number 1 ; units \"short\" ;"), "");
  EXPECT_EQ(fixture_->Words("measure", "number 1 ;"), "");
  EXPECT_THAT(
      log.Texts(kLogLevelWarning),
      ElementsAre(HasSubstr("measure \"lb\""), HasSubstr("measure \"short\"")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Params does not contain 'units'")));
}

// Runs markup through a normalizer end to end, where field names and nesting differ from the parse
// syntax, as in "minor { number: 5 }" and "month: MONTH5".
TEST(VerbalizeEsNormalizeTextTest, MarkupTokensOfEachClass) {
  MarkupNormalizer normalizer;
  ASSERT_TRUE(normalizer.Load(
      "VerbalizeEs", kEsParams, kEsWords,
      RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/es_rules.tsv")));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cardinal: 16", "diecise^is"},
      {"ordinal: 3", "tercero"},
      {"digit: \"205\"", "dos cero cinco"},
      {"percent { number: 12 fraction: \"5\" }",
       "doce punto cinco por ciento"},
      {"decimal { number: 3 fraction: \"5\" negative: true }",
       "menos tres punto cinco"},
      {"decimal { number: 3 fraction: \"05\" }", "tres punto cero cinco"},
      {"decimal { number: 3 fraction: \"\" }", "tres"},
      {"fraction { numerator: 1 denominator: 2 }", "una mitad"},
      {"time { hours: 21 }", "veintiuno"},
      {"time { hours: 1 minutes: 30 }", "una y treinta"},
      // Markup's empty style is a style of its own, read with "y".
      {"money { major: 3 minor { number: 5 } currency: \"EUR\" }",
       "tres euros y cinco ce^ntimos"},
      {"measure { number: 1 units: \"km\" fraction: \"2567\" }",
       "un con dos cinco séis kilo^metro"},
      {"telephone { part { number: 555 } part { number: 12 } }",
       "cinco cinco cinco sil uno dos"},
      {"date { day: 5 month: MONTH5 year: 2005 }",
       "el cinco de mayo del dos mil cinco"},
      {"letters: \"ab\"", "a_letter b_letter"},
  };
  for (const auto& c : cases) {
    // Every reading is framed by one "sil" on each side, and the case's markup goes into the
    // failure message.
    EXPECT_EQ(normalizer.Words("say { " + c.first + " }"),
              "sil " + c.second + " sil")
        << c.first;
  }
  // Keeps the module's object, and so its registration, linked in.
  std::unique_ptr<TreeMap> params(new TreeMap());
  // The params tree is declared before the object, so it is destroyed after it.
  ASSERT_TRUE(TreeMap::ParseDefinition(kEsParams, params.get(), nullptr));
  // Passes no lexicon.
  VerbalizeEs unused(params.get(), nullptr);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
