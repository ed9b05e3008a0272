/*
 * Tests the French verbaliser against a small params text, a word list in the lexicon's accent
 * notation and a rule table read from testdata/fr_rules.tsv. Most tests share one verbaliser built
 * in SetUpTestSuite; ExpectWords takes a semiotic class, the parse features as text and the
 * expected words, builds the token and runs the handler. Helpers are also called directly to check
 * cleaned rule outputs. ScopedLogCapture checks that each rejected input logs exactly the expected
 * errors or warnings. Two tests build their own instances: one checks that loading fails without
 * all six rules, the other runs markup through a MarkupNormalizer.
 */
#include "engine/text_normalizer/verbalize/verbalize_fr.h"

#include <limits>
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
using ::testing::IsEmpty;

// Three measure entries, km and g plain and sq with a tag after '_' in its first word for the
// prefix test; one currency entry, eur, with an empty minor gender mark and de after millions of
// euros; and the months, entry 0 unused.
const char kFrParams[] =
    "language \"fr\" ; language_code \"fr\" ;"
    "text_norm.verbalize.fr.measure.km { \"kilome<tre\" \"kilome<tres\" "
    "\" __MAS\" } ;"
    "text_norm.verbalize.fr.measure.g { \"gramme\" \"grammes\" \" __MAS\" } ;"
    "text_norm.verbalize.fr.measure.sq { \"me<tre_sq carre>\" "
    "\"me<tres_sq carre>s\" \" __MAS\" } ;"
    "text_norm.verbalize.fr.currency.eur { \"\" \"euro\" \"euros\" "
    "\"centime\" \"centimes\" \" __MAS\" \"\" \"de \" \"\" } ;"
    "text_norm.verbalize.fr.phrase_punct { \".\" } ;"
    "text_norm.verbalize.fr.verbatim_spellings { \"a\" } ;"
    "text_norm.verbalize.fr.verbatim_wordids { \"a_letter\" } ;"
    "text_norm.verbalize.fr.date.months { \"-\" \"janvier\" \"fe>vrier\" "
    "\"mars\" \"avril\" \"mai\" \"juin\" \"juillet\" \"aou^t\" \"septembre\" "
    "\"octobre\" \"novembre\" \"de>cembre\" } ;";

// The grammar's words in the lexicon's accent notation and the handlers'
// own words.
const std::vector<std::string> kFrWords = {
    "sil", "ze>ro", "un", "une", "deux", "trois", "cinq", "sept", "neuf",
    "dix", "onze", "douze", "quinze", "dix-neuf", "vingt", "vingt-cinq",
    "trente", "trente-quatre", "cinquante", "quatre-vingt-quatre", "cent",
    "cents", "vingt-trois", "mille", "trente-neuf", "million", "beaucoup",
    "et", "premier", "premie<re", "unie<me", "huitie<mes", "moins_adverb",
    "virgule", "point", "millions", "a_letter", "b_letter", "_letter",
    "x_letter", "y_letter", "z_letter", "janvier", "mai", "heure", "heures",
    "minute", "minutes_noun", "secondes_noun", "minuit", "midi", "du",
    "matin", "soir", "de", "l'apre<s-midi", "quart", "demi", "le", "euro",
    "euros", "centime", "centimes", "kilome<tre", "kilome<tres", "carre>",
    "kilogrammes", "demis", "tiers", "quarts"};

class VerbalizeFrTest : public VerbalizerSuite<VerbalizeFr> {
 protected:
  // Runs once for the suite, so every TEST_F below shares one verbaliser.
  static void SetUpTestSuite() {
    MakeVerbalizer(
        "VerbalizeFr", kFrParams, kFrWords,
        RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/fr_rules.tsv"));
  }
};

TEST(VerbalizeFrInitTest, NeedsAllSixRulesInOrder) {
  // Five of the six rules, missing only CARDINAL_NUMBER_NAME_INFLECTED; the table lists them in
  // another order than Init checks them.
  const std::string five =
      "SINGLE_DIGIT\t1\tun\nDOUBLE_DIGIT\t12\tdouze\n"
      "TRIPLE_DIGIT\t123\tcent\nORDINAL_NUMBER_NAME\t1er\tpremier\n"
      "CARDINAL_NUMBER_NAME\t1\tun\n";
  {
    VerbalizerFixture fr;
    ScopedLogCapture log;
    EXPECT_FALSE(fr.Make("VerbalizeFr", kFrParams, kFrWords,
                         RuleTableArchive(five)));
    // Exactly one error, naming the missing rule.
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("CARDINAL_NUMBER_NAME_INFLECTED")));
  }
  {
    // Without the first rule no other one is asked for.
    VerbalizerFixture fr;
    ScopedLogCapture log;
    EXPECT_FALSE(fr.Make("VerbalizeFr", kFrParams, kFrWords,
                         RuleTableArchive(five.substr(five.find('\n') + 1))));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("\"SINGLE_DIGIT\"")));
  }
}

TEST_F(VerbalizeFrTest, RuleOutputsAreCleaned) {
  const VerbalizeFr& fr = verbalizer();
  // é and è take the lexicon's notation, other accented letters stay.
  EXPECT_EQ(fr.DoubleDigitWords("99"), "\xC3\xA0 f\xC3\xAAte e<re cle>");
  // The inflecting rule's gender mark does not survive into the words.
  EXPECT_EQ(fr.InflectedCardinalWords(1, " __FEM"), "une");
  // The lowest int64 reads moins_adverb and the cardinal of its magnitude, without overflow.
  EXPECT_EQ(fr.CardinalWords(std::numeric_limits<int64_t>::min()),
            "moins_adverb beaucoup");
  // Every digit word is followed by a blank, the last one included.
  EXPECT_EQ(fr.DigitSequenceWords("20"), "deux ze>ro ");
  ScopedLogCapture log;
  // The table has no cardinal for 14: the sign word stays with its trailing blank and the failure
  // is logged.
  EXPECT_EQ(fr.CardinalWords(-14), "moins_adverb ");
  EXPECT_EQ(fr.OrdinalWords(3, "e"), "");
  // The two failures are logged in call order, each naming the rule and the input, the ordinal's
  // with its e suffix.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failure in CARDINAL_NUMBER_NAME FST for 14"),
                          HasSubstr("Failure in ORDINAL_NUMBER_NAME FST for 3e")));
}

TEST_F(VerbalizeFrTest, NumberTokens) {
  // Fractions keep each leading zero as ze>ro and read the rest as one cardinal, punct_name
  // replaces virgule, and the telephone cases pin 01 to ze>ro un, 12345 to douze trente-quatre
  // cinq and a three-digit part to its TRIPLE_DIGIT words.
  ExpectWords({
      {"cardinal", "number -5 ;", "moins_adverb cinq"},
      {"cardinal", "number 0 ;", "ze>ro"},
      {"digit", "digit_seq \"2013\" ;", "deux ze>ro un trois"},
      {"decimal", "number 3 ; fraction \"05\" ;", "trois virgule ze>ro cinq"},
      {"decimal", "number 3 ; fraction \"50\" ;", "trois virgule cinquante"},
      {"decimal", "number 3 ; fraction \"000\" ;",
       "trois virgule ze>ro ze>ro ze>ro"},
      {"decimal", "number 3 ; fraction \"5\" ; punct_name \"point\" ;",
       "trois point cinq"},
      {"percent", "number 12 ;", "douze"},
      {"percent", "number 3 ; fraction \"5\" ; magnitude \"millions\" ;",
       "trois virgule cinq millions"},
      // Markup keeps the sign apart and may leave the fraction out.
      {"decimal", "number 3 ; fraction \"5\" ; negative true ;",
       "moins_adverb trois virgule cinq"},
      {"decimal", "number 3 ; negative false ;", "trois"},
      {"decimal", "number 3 ; fraction \"\" ;", "trois"},
      {"percent", "number 12 ; negative true ;", "moins_adverb douze"},
      {"ordinal", "number 1 ;", "premier"},
      {"ordinal", "number 21 ;", "vingt et unie<me"},
      {"ordinal", "number 1 ; suffix \"re\" ;", "premie<re"},
      {"telephone", "part0 \"01\" ; part1 \"12345\" ;",
       "ze>ro un douze trente-quatre cinq"},
      {"telephone", "part3 \"7\" ;", "sept"},
      {"telephone", "part0 \"123\" ;", "cent vingt-trois"},
      {"electronic", "hostname \"x\" ;", ""},
      {"score", "score1 1 ; score2 2 ;", ""},
  });
  // Letter sequences are set up directly on the token: capitals are lowered, and a blank between
  // letters reads as _letter.
  for (const auto& name : std::vector<std::pair<std::string, std::string>>{
           {"Ab", "a_letter b_letter"}, {"a b", "a_letter _letter b_letter"}}) {
    EXPECT_EQ(fixture_->Words([&](LinguisticItem* token) {
      token->features().SetString("semiotic_class", "lseq");
      token->features().SetString("name", name.first);
    }),
              name.second);
  }
  ScopedLogCapture log;
  // A decimal without its number gives no words and one warning.
  EXPECT_EQ(fixture_->Words("decimal", "fraction \"5\" ;"), "");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("Missing mandatory field(s) for a real.")));
}

TEST_F(VerbalizeFrTest, DateTokens) {
  // The year cases cover each YearWords branch: the 2000s rule, s4, year 0 as deux mille, the s2
  // hundreds, 2012 outside the s2 range and 1939 just below the s3 range.
  ExpectWords({
      {"date", "day 1 ; month 5 ; year 2012 ;", "premier mai deux mille douze"},
      {"date", "day 12 ; month 1 ;", "douze janvier"},
      {"date", "month 5 ;", "mai"},
      {"date", "year 5 ;", "deux mille cinq"},
      {"date", "year 5 ; style \"s4\" ;", "cinq"},
      {"date", "year 0 ;", "deux mille"},
      {"date", "year 1900 ; style \"s2\" ;", "dix-neuf cents"},
      {"date", "year 1984 ; style \"s2\" ;",
       "dix-neuf cent quatre-vingt-quatre"},
      {"date", "year 2012 ; style \"s2\" ;", "deux mille douze"},
      {"date", "year 1939 ; style \"s3\" ;", "mille neuf cent trente-neuf"},
      {"date", "year 1984 ; style \"s3\" ;", "quatre-vingt-quatre"},
  });
  ScopedLogCapture log;
  // An invalid day and month each lose their words and log an error, while the year is still read.
  EXPECT_EQ(fixture_->Words("date", "day 32 ; month 13 ; year 2012 ;"),
            "deux mille douze");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Illegal day value 32"),
                          HasSubstr("Illegal month value 13")));
}

TEST_F(VerbalizeFrTest, TimeTokens) {
  // An empty style string counts as none and gives the 24-hour reading; the s4 cases round to five
  // minutes with the hour carried, as 12:58 to une heure and 0:40 to une heure moins_adverb vingt;
  // an unknown style gives nothing.
  ExpectWords({
      {"time", "hours 0 ; minutes 0 ;", "minuit"},
      {"time", "hours 12 ; minutes 5 ;", "midi cinq"},
      {"time", "hours 1 ; minutes 1 ; style \"\" ;", "une heure une"},
      {"time", "hours 10 ; minutes 0 ; style \"s1\" ;",
       "dix heures et ze>ro minute"},
      // Seconds are read with their units whatever the style.
      {"time", "hours 10 ; minutes 30 ; seconds 15 ; style \"s3\" ;",
       "dix heures trente minutes_noun et quinze secondes_noun"},
      {"time", "hours 21 ; minutes 10 ; style \"s3\" ;",
       "neuf heures dix du soir"},
      {"time", "hours 13 ; minutes 0 ; style \"s3\" ;",
       "une heure de l'apre<s-midi"},
      {"time", "hours 10 ; minutes 7 ; style \"s4\" ;", "dix heures cinq"},
      {"time", "hours 10 ; minutes 15 ; style \"s4\" ;", "dix heures et quart"},
      {"time", "hours 10 ; minutes 33 ; style \"s4\" ;",
       "onze heures moins_adverb vingt-cinq"},
      {"time", "hours 12 ; minutes 58 ; style \"s4\" ;", "une heure"},
      {"time", "hours 0 ; minutes 40 ; style \"s4\" ;",
       "une heure moins_adverb vingt"},
      {"time", "hours 14 ; minutes 45 ; style \"s4\" ;",
       "trois heures moins_adverb le quart"},
      {"time", "hours 10 ; minutes 7 ; style \"s9\" ;", ""},
  });
}

TEST_F(VerbalizeFrTest, MoneyTokens) {
  const std::string eur = "currency \"EUR\" ; ";
  ExpectWords({
      {"money", eur + "major 0 ;", ""},
      {"money", eur + "major 1000000 ;", "un million de euros"},
      // A minor part alone is not read as tenths.
      {"money", eur + "minor.number 5 ; minor.zeros 0 ;", "cinq centimes"},
      {"money", eur + "major 1 ; minor.number 1 ; minor.zeros 1 ;",
       "un euro et un centime"},
      {"money", eur + "major 1 ; minor.number 1 ; minor.zeros 0 ;",
       "un euro et dix centimes"},
      {"money", eur + "major 2 ; minor.number 50 ; minor.zeros 0 ;",
       "deux euros cinquante"},
      {"money",
       eur + "major 2 ; minor.number 50 ; minor.zeros 0 ; style \"s2\" ;",
       "deux euros et cinquante centimes"},
      {"money", eur + "major 25 ; minor.number 50 ; minor.zeros 0 ;",
       "vingt-cinq virgule cinquante euros"},
      {"money", "currency \"xyz\" ; major 2 ;",
       "deux x_letter y_letter z_letter"},
  });
  ScopedLogCapture log;
  // Major and minor without minor.zeros: no words and one error.
  EXPECT_EQ(fixture_->Words("money", eur + "major 2 ; minor.number 5 ;"), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Feature 'zeros' not defined!")));
}

TEST_F(VerbalizeFrTest, MeasureAndFractionTokens) {
  // Zero takes the singular unit and -2 the plural; a fraction keeps the singular of 1; the
  // fraction cases cover the special denominators, the ordinal plural, glyphs and a lone
  // numerator.
  ExpectWords({
      {"measure", "number 1 ; units \"km\" ;", "un kilome<tre"},
      {"measure", "number 0 ; units \"km\" ;", "ze>ro kilome<tre"},
      {"measure", "number -2 ; units \"km\" ;", "moins_adverb deux kilome<tres"},
      {"measure", "number 1 ; fraction \"5\" ; units \"km\" ;",
       "un virgule cinq kilome<tre"},
      {"measure", "number 1 ; units \"km\" ; number2 \"30\" ;",
       "un kilome<tre trente"},
      // The prefix joins the unit word; the tag after the first word's
      // last '_' goes.
      {"measure", "number 2 ; units \"g\" ; units_prefix \"kilo\" ;",
       "deux kilogrammes"},
      {"measure", "number 1 ; units \"sq\" ; units_prefix \"kilo\" ;",
       "un kilome<tre carre>"},
      {"fraction", "numerator 1 ; denominator 2 ;", "un demi"},
      {"fraction", "numerator 3 ; denominator 2 ;", "trois demis"},
      {"fraction", "numerator 2 ; denominator 3 ;", "deux tiers"},
      {"fraction", "numerator 3 ; denominator 4 ;", "trois quarts"},
      {"fraction", "numerator 5 ; denominator 8 ;", "cinq huitie<mes"},
      {"fraction", "glyphs \"un demi\" ;", "un demi"},
      {"fraction", "numerator 1 ;", ""},
  });
  ScopedLogCapture log;
  // An unknown unit still reads its number, and a denominator the table cannot make ordinal leaves
  // only the numerator; one warning and one error are logged.
  EXPECT_EQ(fixture_->Words("measure", "number 3 ; units \"lb\" ;"), "trois");
  EXPECT_EQ(fixture_->Words("fraction", "numerator 2 ; denominator 9 ;"),
            "deux");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("definition for measure lb")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("ORDINAL_NUMBER_NAME FST for 9e")));
}

TEST(VerbalizeFrNormalizeTextTest, MarkupTokensOfEveryClassGetWords) {
  // Builds its own normalizer from the same params, words and rules, then reads markup of each
  // semiotic class end to end.
  MarkupNormalizer normalizer;
  ASSERT_TRUE(normalizer.Load(
      "VerbalizeFr", kFrParams, kFrWords,
      RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/fr_rules.tsv")));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cardinal: 5", "cinq"},
      {"ordinal: 1", "premier"},
      {"digit: \"12\"", "un deux"},
      {"percent { number: 12 }", "douze"},
      {"decimal { number: 3 fraction: \"5\" }", "trois virgule cinq"},
      {"decimal { number: 3 fraction: \"5\" negative: true }",
       "moins_adverb trois virgule cinq"},
      {"decimal { number: 3 }", "trois"},
      {"decimal { number: 3 fraction: \"\" }", "trois"},
      {"percent { number: 12 negative: true }", "moins_adverb douze"},
      {"fraction { numerator: 3 denominator: 4 }", "trois quarts"},
      {"time { hours: 12 minutes: 5 }", "midi cinq"},
      // Markup's empty style is not "s1".
      {"money { major: 2 minor { number: 50 } currency: \"EUR\" }",
       "deux euros et cinquante centimes"},
      {"measure { number: 1 units: \"km\" }", "un kilome<tre"},
      {"telephone { part { number: 1 zeros: 1 } part { number: 12 } }",
       "ze>ro un douze"},
      {"date { day: 1 month: MONTH5 year: 2012 }",
       "premier mai deux mille douze"},
      {"verbatim: \"a\"", "a_letter"},
      {"letters: \"AB\"", "a_letter b_letter"},
  };
  for (const auto& c : cases) {
    // Each case is wrapped in a say block; the markup text is printed when a case fails.
    EXPECT_EQ(normalizer.SpokenWords("say { " + c.first + " }"), c.second)
        << c.first;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
