/*
 * Tests both verbalisers against small rule tables. Suite fixtures build a Mandarin and a
 * Cantonese verbaliser once, from the same params text and each with its own word list, and the
 * cases compare the words each token yields. Further tests build verbalisers from partial tables
 * to check the rule requirements, call ApplyRule and MonthName directly, and run markup through a
 * full normaliser. Log captures check that each failure logs the expected error or warning, in
 * order.
 */
#include "engine/text_normalizer/verbalize/verbalize_zh.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/text_normalizer/verbalize/testing/markup_normalizer.h"
#include "engine/text_normalizer/verbalize/testing/rule_table.h"
#include "engine/text_normalizer/verbalize/testing/verbalizer_fixture.h"
#include "engine/text_normalizer/verbalize/verbalize_zh_hk.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Both languages read the months of "zh".
const char kMonths[] =
    "text_norm.verbalize.zh.date.months { \"-\" \"一月\" \"二月\" \"三月\" "
    "\"四月\" \"五月\" \"六月\" \"七月\" \"八月\" \"九月\" \"十月\" "
    "\"十一月\" \"十二月\" } ;";

// Both languages get the same entries under their own code. km has two words, of which only the
// first is read; kg has an empty entry; cny has four money words. The verbatim spellings and word
// IDs are parallel lists with no entry for x, so x fails lookup.
std::string Params(const std::string& language, const std::string& code) {
  const std::string root = "text_norm.verbalize." + code;
  return "language \"" + language + "\" ; language_code \"" + code + "\" ;" +
         root + ".measure.km { \"公里\" \"千米\" } ;" + root +
         ".measure.kg { } ;" + root +
         ".currency.cny { \"人民币\" \"元\" \"角\" \"分\" } ;" + root +
         ".phrase_punct { \".\" } ;" + root +
         ".verbatim_spellings { \"a\" \"b\" \"c\" \"1\" } ;" + root +
         ".verbatim_wordids { \"a_letter\" \"b_letter\" \"c_letter\" "
         "\"yi_digit\" } ;" +
         kMonths;
}

// The Mandarin word IDs the verbaliser is built with, covering the tone-marked forms ApplyRule
// produces and the letters an unknown currency is spelled with.
const std::vector<std::string> kMandarinWords = {
    "sil",      "一_yi1",   "一_yi2",   "一_yi4",   "二",       "两",
    "三",       "四",       "五",       "六_liu4",  "七",       "八",
    "九",       "十",       "百",       "千",       "万_wan4",  "亿",
    "零",       "点",       "负",       "第",       "分_fen4",  "之",
    "幺",       "至",       "时",       "分_fen1",  "秒",       "年",
    "日",       "比",       "元",       "分",       "公里",     "每",
    "a_letter", "b_letter", "c_letter", "x_letter", "y_letter", "z_letter",
    "yi_digit", "一月",     "十二月"};

// The Cantonese counterpart, with Jyutping-marked forms and no tone marks on 一.
const std::vector<std::string> kCantoneseWords = {
    "sil",      "一",       "二_ji6",  "兩_leong5", "三_saam1", "五",
    "八_baat3", "九",       "十",      "百",        "千",       "萬",
    "零_ling4", "點",       "負",      "第",        "分_fan6",  "之",
    "至",       "時",       "分_fan1", "秒",        "年",       "日_jat6",
    "比_bei2",  "元",       "分",      "公里",      "每",       "a_letter",
    "b_letter", "c_letter", "一月",    "十二月"};

// One expectation: a semiotic class, its parse fields in params syntax, and the blank-separated
// words expected.
struct Case {
  std::string semiotic_class;
  std::string parse;
  std::string words;
};

// Runs every case and keeps going after a mismatch, naming the class and parse of each failure.
void ExpectWords(VerbalizerFixture* fixture, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(fixture->Words(c.semiotic_class, c.parse), c.words)
        << c.semiotic_class << ": " << c.parse;
  }
}

// Shares one verbaliser per language across the suite's tests, built in SetUpTestSuite and freed
// in TearDownTestSuite.
class VerbalizeZhTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zh_ = new VerbalizerFixture();
    ASSERT_TRUE(zh_->Make(
        "VerbalizeZh", Params("zh", "zh"), kMandarinWords,
        RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/zh_rules.tsv")));
    hk_ = new VerbalizerFixture();
    ASSERT_TRUE(hk_->Make("VerbalizeZhHk", Params("zh-HK", "zh_hk"),
                          kCantoneseWords,
                          RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR
                                               "/testdata/zh_hk_rules.tsv")));
  }
  static void TearDownTestSuite() {
    delete zh_;
    delete hk_;
    // Nulled so no later use reaches the freed fixtures.
    zh_ = hk_ = nullptr;
  }
  // The static_cast relies on zh_ having been made as "VerbalizeZh", as SetUpTestSuite does.
  static const VerbalizeZh& mandarin() {
    return *static_cast<VerbalizeZh*>(zh_->verbalizer());
  }
  static const VerbalizeZhHk& cantonese() {
    return *static_cast<VerbalizeZhHk*>(hk_->verbalizer());
  }

  static VerbalizerFixture* zh_;
  static VerbalizerFixture* hk_;
};

VerbalizerFixture* VerbalizeZhTest::zh_ = nullptr;
VerbalizerFixture* VerbalizeZhTest::hk_ = nullptr;

TEST(VerbalizeZhInitTest, RequiresTheRulesInOrder) {
  // One tab-separated row per rule: name, input and output, in the order VerbalizeZh requires.
  const std::string all =
      "CARDINAL_2_LIANG3\t2\t两\nCARDINAL_NUMBER_NAME_ER4\t2\t二\n"
      "ORDINAL_NUMBER_NAME\t1\t第一\nDECIMAL_NUMBER\t1\t一\n"
      "GENERAL_CARDINAL_NUMBER\t1%\t百分之一\nDIGIT_STRING\t1\t一\n";
  VerbalizerFixture zh;
  ASSERT_TRUE(zh.Make("VerbalizeZh", Params("zh", "zh"), kMandarinWords,
                      RuleTableArchive(all)));
  // Cantonese needs only the last four.
  VerbalizerFixture hk;
  // Cutting at ORDINAL keeps the last four rows, which is all VerbalizeZhHk requires.
  ASSERT_TRUE(hk.Make("VerbalizeZhHk", Params("zh-HK", "zh_hk"),
                      kCantoneseWords,
                      RuleTableArchive(all.substr(all.find("ORDINAL")))));
  ScopedLogCapture log;
  // Cutting at CARDINAL_NUMBER drops only CARDINAL_2_LIANG3, so the second Make of the same
  // fixture fails and names that rule.
  EXPECT_FALSE(
      zh.Make("VerbalizeZh", Params("zh", "zh"), kMandarinWords,
              RuleTableArchive(all.substr(all.find("CARDINAL_NUMBER")))));
  // With only ORDINAL_NUMBER_NAME, the check stops at DECIMAL_NUMBER, the first missing rule. So
  // one error is logged rather than one per missing rule.
  EXPECT_FALSE(hk.Make("VerbalizeZhHk", Params("zh-HK", "zh_hk"),
                       kCantoneseWords,
                       RuleTableArchive("ORDINAL_NUMBER_NAME\t1\t第一\n")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("\"CARDINAL_2_LIANG3\" is missing"),
                          HasSubstr("\"DECIMAL_NUMBER\" is missing")));
}

// Calls ApplyRule directly, where the trailing blanks of the cut survive; the token cases below
// see the words without them.
TEST_F(VerbalizeZhTest, NumberReading) {
  const VerbalizeZh& zh = mandarin();
  // 12301 traces the 一 handling: 一万 takes tone 2 through the mark-and-restore steps and the last 一
  // takes tone 1.
  EXPECT_EQ(zh.ApplyRule("12301", "DECIMAL_NUMBER", "default"),
            "一_yi2 万_wan4 二 千 三 百 零 一_yi1 ");
  // The 一万 step also matches inside 十一万, so the 一 of eleven takes tone 2.
  EXPECT_EQ(zh.ApplyRule("110000", "DECIMAL_NUMBER", "default"),
            "十 一_yi2 万_wan4 ");
  // The blank from the 一百 step and the blank from the 百 step both remain, hence the double blank.
  EXPECT_EQ(zh.ApplyRule("110", "DECIMAL_NUMBER", "cardinal_yi2"),
            "一_yi4 百  一_yi2 十 ");
  // 一亿 leaves a double blank in the same way.
  EXPECT_EQ(zh.ApplyRule("100000000", "DECIMAL_NUMBER", "cardinal_yi2"),
            "一_yi2 亿  ");
  EXPECT_EQ(zh.ApplyRule("1", "ORDINAL_NUMBER_NAME", "default"), "第 一_yi1 ");
  // digit_yao1 turns every 一 into 幺, with no tone mark.
  EXPECT_EQ(zh.ApplyRule("11", "DIGIT_STRING", "digit_yao1"), "幺 幺 ");
  EXPECT_EQ(zh.ApplyRule("6", "DECIMAL_NUMBER", "default"), "六_liu4 ");
  // Cantonese marks no tone on 一 and attaches Jyutping to 二, 三 and 零.
  EXPECT_EQ(cantonese().ApplyRule("12301", "DECIMAL_NUMBER"),
            "一 萬 二_ji6 千 三_saam1 百 零_ling4 一 ");
  EXPECT_EQ(cantonese().ApplyRule("1", "ORDINAL_NUMBER_NAME"), "第 一 ");
  EXPECT_EQ(cantonese().ApplyRule("12.5%", "GENERAL_CARDINAL_NUMBER"),
            "百 分_fan6 之 十 二_ji6 點 五 ");
  // Captured from here on, so the failures below are checked in order.
  ScopedLogCapture log;
  // 4 has no row in the Mandarin table, so the rewrite fails and logs.
  EXPECT_EQ(zh.ApplyRule("4", "DECIMAL_NUMBER", "default"), "");
  EXPECT_EQ(zh.MonthName(0), "");
  EXPECT_EQ(zh.MonthName(12), "十二月");
  // Cantonese reads the Mandarin month list, so it fails the same range check.
  EXPECT_EQ(cantonese().MonthName(13), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failure in FST, rule DECIMAL_NUMBER for "
                                    "input 4"),
                          HasSubstr("Illegal month value 0"),
                          HasSubstr("Illegal month value 13")));
}

// Cardinal styles per language. Each language accepts only its own styles, and a style it rejects
// reads no number but keeps the range word 至.
TEST_F(VerbalizeZhTest, CardinalsAndLetters) {
  ExpectWords(
      zh_,
      {
          {"cardinal", "number 12301 ;",
           "一_yi2 万_wan4 二 千 三 百 零 一_yi1"},
          {"cardinal", "number 12301 ; style \"default\" ;",
           "一_yi2 万_wan4 二 千 三 百 零 一_yi1"},
          {"cardinal", "number 110 ; style \"cardinal_yi2\" ;",
           "一_yi4 百 一_yi2 十"},
          {"cardinal", "number 2 ; style \"cardinal_liang3\" ;", "两"},
          {"cardinal", "number 2 ;", "二"},
          {"cardinal", "number -5 ;", "负 五"},
          {"cardinal", "number 3 ; number2 5 ;", "三 至 五"},
          // An unknown style reads no number, the range word still comes.
          {"cardinal", "number 3 ; number2 5 ; style \"digit_yao1\" ;", "至"},
          {"cardinal", "number 2 ; style \"cardinal_leong5\" ;", ""},
          {"lseq", "letters \"AbC\" ;", "a_letter b_letter c_letter"},
      });
  // In Cantonese 2 reads 兩_leong5 with or without cardinal_leong5, since that style maps to the
  // default reading.
  ExpectWords(
      hk_,
      {
          {"cardinal", "number 12301 ;",
           "一 萬 二_ji6 千 三_saam1 百 零_ling4 一"},
          {"cardinal", "number 2 ; style \"cardinal_leong5\" ;", "兩_leong5"},
          {"cardinal", "number 2 ;", "兩_leong5"},
          {"cardinal", "number -5 ;", "負 五"},
          {"cardinal", "number 3 ; number2 5 ; style \"x\" ;", "至"},
          {"cardinal", "number 2 ; style \"cardinal_liang3\" ;", ""},
          {"lseq", "letters \"AbC\" ;", "a_letter b_letter c_letter"},
      });
  ScopedLogCapture log;
  // x has no verbatim entry, so it is dropped with a warning while a and 1 are read.
  EXPECT_EQ(zh_->Words("lseq", "letters \"a1x\" ;"), "a_letter yi_digit");
  // number2 alone reads nothing because VerbalizeCardinal first requires "number".
  EXPECT_EQ(zh_->Words("cardinal", "number2 5 ;"), "");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("verbatim rule for character x")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("parse field \"number\"")));
}

TEST_F(VerbalizeZhTest, DigitsDecimalsFractionsPercentsAndMeasures) {
  ExpectWords(
      zh_,
      {
          {"digit", "digit_seq \"11\" ;", "一_yi1 一_yi1"},
          {"digit", "digit_seq \"11\" ; style \"digit_yao1\" ;", "幺 幺"},
          {"digit", "digit_seq \"5\" ; style \"digit_zero_single\" ;", "零 五"},
          {"digit", "digit_seq \"11\" ; style \"s2\" ;", ""},
          {"decimal", "number 3 ; fraction \"05\" ;", "三 点 零 五"},
          // Markup may leave the fraction out and keeps the sign apart.
          {"decimal", "number 3 ;", "三"},
          {"decimal", "number 3 ; fraction \"\" ;", "三"},
          {"decimal", "number 3 ; fraction \"5\" ; negative true ;",
           "负 三 点 五"},
          {"ordinal", "number 1 ;", "第 一_yi1"},
          {"fraction", "numerator 2 ; denominator 3 ;", "三 分_fen4 之 二"},
          {"fraction", "numerator 2 ; denominator 3 ; minus \"\" ;",
           "三 分_fen4 之 二"},
          {"fraction", "numerator 2 ; denominator 3 ; minus \"-\" ;",
           "负 三 分_fen4 之 二"},
          {"percent", "number 12 ; fraction \"5\" ;",
           "百 分_fen4 之 十 二 点 五"},
          {"percent", "number 12 ; fraction \"\" ;", "百 分_fen4 之 十 二"},
          {"percent", "number 12 ; fraction \"5\" ; negative true ;",
           "负 百 分_fen4 之 十 二 点 五"},
          {"measure", "number 3 ; units \"km\" ;", "三 公里"},
          {"measure", "number 3 ; fraction \"5\" ; units \"km\" ; per \"h\" ;",
           "三 点 五 公里"},
          {"measure", "per \"h\" ;", "每"},
          {"electronic", "hostname \"x\" ;", ""},
          {"telephone", "part0 \"555\" ;", ""},
      });
  // Cantonese has no digit_yao1, so that style reads nothing.
  ExpectWords(hk_,
              {
                  {"digit", "digit_seq \"11\" ;", "一 一"},
                  {"digit", "digit_seq \"11\" ; style \"digit_yao1\" ;", ""},
                  {"digit", "digit_seq \"5\" ; style \"digit_zero_single\" ;",
                   "零_ling4 五"},
                  {"decimal", "number 3 ; fraction \"05\" ;",
                   "三_saam1 點 零_ling4 五"},
                  {"decimal", "number 3 ;", "三_saam1"},
                  {"decimal", "number 3 ; fraction \"\" ;", "三_saam1"},
                  {"decimal", "number 3 ; fraction \"05\" ; negative true ;",
                   "負 三_saam1 點 零_ling4 五"},
                  {"ordinal", "number 1 ;", "第 一"},
                  {"fraction", "numerator 2 ; denominator 3 ; minus \"-\" ;",
                   "負 三_saam1 分_fan6 之 兩_leong5"},
                  {"percent", "number 12 ; fraction \"5\" ;",
                   "百 分_fan6 之 十 二_ji6 點 五"},
              });
  ScopedLogCapture log;
  // The rule's failure leaves the other words of the token.
  EXPECT_EQ(zh_->Words("fraction", "numerator 4 ; denominator 3 ;"),
            "三 分_fen4 之");
  // mi has no measure entry and kg has an empty one; both read only the number and warn.
  EXPECT_EQ(zh_->Words("measure", "number 3 ; units \"mi\" ;"), "三");
  EXPECT_EQ(zh_->Words("measure", "number 3 ; units \"kg\" ;"), "三");
  EXPECT_EQ(zh_->Words("measure", "number 3 ; units \"km.h\" ;"), "三");
  // Units with neither a number nor per fall to the error branch.
  EXPECT_EQ(zh_->Words("measure", "units \"km\" ;"), "");
  EXPECT_THAT(
      log.Texts(kLogLevelWarning),
      ElementsAre(HasSubstr("measure \"mi\""), HasSubstr("measure \"kg\""),
                  HasSubstr("measure \"km.h\"")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("rule DECIMAL_NUMBER for input 4"),
                          HasSubstr("Need 'number'&'units' or 'per' for "
                                    "MEASURE.")));
}

// Times read minutes and seconds after a larger unit as two digits; dates read years by style.
TEST_F(VerbalizeZhTest, TimesAndDates) {
  ExpectWords(
      zh_, {
               {"time", "hours 9 ; minutes 5 ;", "九 时 零 五 分_fen1"},
               {"time", "hours 9 ; minutes 0 ;", "九 时 零 分_fen1"},
               {"time", "hours 10 ; minutes 30 ; seconds 0 ;",
                "十 时 三 十 分_fen1 零 零 秒"},
               {"time", "minutes 5 ; seconds 7 ;", "五 分_fen1 零 七 秒"},
               {"time", "seconds 7 ;", "七 秒"},
               {"date", "year 2012 ;", "二 零 一_yi1 二 年"},
               {"date", "year 2000 ; style \"date_year_number\" ;", "二 千 年"},
               {"date", "year 2008 ; style \"date_year_number\" ;",
                "二 千 零 八 年"},
               {"date", "year 2012 ; style \"date_year_number\" ;",
                "二 零 一_yi1 二 年"},
               {"date", "year 2012 ; word \"x\" ; month 12 ; day 1 ;",
                "二 零 一_yi1 二 十二月 一_yi1 日"},
               {"date", "year 2012 ; word \"\" ;", "二 零 一_yi1 二 年"},
               {"date", "month 12 ;", "十二月"},
           });
  // Cantonese uses its own hour, day and digit words around the shared month list.
  ExpectWords(
      hk_, {
               {"time", "hours 9 ; minutes 5 ;", "九 時 零_ling4 五 分_fan1"},
               {"date", "year 2012 ; month 12 ; day 8 ;",
                "二_ji6 零_ling4 一 二_ji6 年 十二月 八_baat3 日_jat6"},
           });
  ScopedLogCapture log;
  // The invalid month logs and reads nothing, yet the day still follows.
  EXPECT_EQ(zh_->Words("date", "month 13 ; day 1 ;"), "一_yi1 日");
  // A style alone has no year to read, so the date is empty and logs no error.
  EXPECT_EQ(zh_->Words("date", "style \"date_year_number\" ;"), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Illegal month value 13")));
}

TEST_F(VerbalizeZhTest, MoneyAndScores) {
  // The prefix every CNY case shares, ending in a blank so the further fields follow.
  const std::string cny = "currency \"CNY\" ; ";
  // In Mandarin an amount of exactly 2 reads 两 through CARDINAL_2_LIANG3, for the major or the
  // minor. An unknown style reads nothing once there is a minor amount, but a zero minor reads the
  // major whatever the style.
  ExpectWords(
      zh_,
      {
          {"money", cny + "major 2 ; minor.number 0 ; style \"default\" ;",
           "两 元"},
          {"money", cny + "major 12 ; minor.number 0 ; style \"x\" ;",
           "十 二 元"},
          {"money",
           cny +
               "major 3 ; minor.number 5 ; minor.zeros 1 ; style \"default\" ;",
           "三 点 零 五 元"},
          {"money",
           cny +
               "major 3 ; minor.number 5 ; minor.zeros 0 ; style \"default\" ;",
           "三 点 五 元"},
          {"money",
           cny +
               "major 3 ; minor.number 5 ; minor.zeros 2 ; style \"default\" ;",
           "三 点 五 元"},
          {"money",
           cny + "major 3 ; minor.number 5 ; minor.zeros 0 ; "
                 "style \"money_major_minor\" ;",
           "三 元 五 十 分"},
          {"money",
           cny + "major 3 ; minor.number 5 ; minor.zeros 1 ; "
                 "style \"money_major_minor\" ;",
           "三 元 五 分"},
          {"money",
           cny + "major 2 ; minor.number 2 ; minor.zeros 1 ; "
                 "style \"money_major_minor\" ;",
           "两 元 两 分"},
          {"money",
           cny + "major 3 ; minor.number 5 ; minor.zeros 0 ; style \"s2\" ;",
           ""},
          {"money",
           "currency \"XYZ\" ; major 7 ; minor.number 0 ; style \"\" ;",
           "七 x_letter y_letter z_letter"},
          {"money",
           "currency \"XYZ\" ; major 3 ; minor.number 5 ; minor.zeros 1 ; "
           "style \"money_major_minor\" ;",
           "三 x_letter y_letter z_letter 五"},
          {"score", "score1 \"3\" ; score2 \"1\" ;", "三 比 一_yi1"},
      });
  // Cantonese has no special rule for 2, so the major 2 reads 兩_leong5 through DECIMAL_NUMBER.
  ExpectWords(
      hk_,
      {
          {"money", cny + "major 2 ; minor.number 0 ; style \"default\" ;",
           "兩_leong5 元"},
          {"money",
           cny +
               "major 3 ; minor.number 5 ; minor.zeros 1 ; style \"default\" ;",
           "三_saam1 點 零_ling4 五 元"},
          {"score", "score1 \"3\" ; score2 \"1\" ;", "三_saam1 比_bei2 一"},
      });
  ScopedLogCapture log;
  // A missing score2 reads nothing.
  EXPECT_EQ(zh_->Words("score", "score1 \"3\" ;"), "");
  // A minor amount without zeros fails ParseMinorZeros under the default style, so nothing is
  // appended.
  EXPECT_EQ(zh_->Words("money", cny + "major 3 ; minor.number 5 ; "
                                      "style \"default\" ;"),
            "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("parse field \"score2\""),
                          HasSubstr("Feature 'zeros' not defined!")));
}

// Runs markup through a full normaliser, where each token is wrapped in a say block and the result
// is framed by sil.
TEST(VerbalizeZhNormalizeTextTest, MarkupTokens) {
  MarkupNormalizer normalizer;
  ASSERT_TRUE(normalizer.Load(
      "VerbalizeZh", Params("zh", "zh"), kMandarinWords,
      RuleTableFileArchive(LYRRA_TEST_SOURCE_DIR "/testdata/zh_rules.tsv")));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cardinal: 12301", "一_yi2 万_wan4 二 千 三 百 零 一_yi1"},
      {"ordinal: 1", "第 一_yi1"},
      {"decimal { number: 3 fraction: \"05\" }", "三 点 零 五"},
      {"percent { number: 12 fraction: \"5\" }", "百 分_fen4 之 十 二 点 五"},
      {"decimal { number: 3 }", "三"},
      {"decimal { number: 3 fraction: \"\" }", "三"},
      {"decimal { number: 3 fraction: \"5\" negative: true }",
       "负 三 点 五"},
      {"fraction { numerator: 2 denominator: 3 }", "三 分_fen4 之 二"},
      {"time { hours: 9 minutes: 5 }", "九 时 零 五 分_fen1"},
      {"date { day: 1 month: MONTH12 year: 2012 }",
       "二 零 一_yi1 二 年 十二月 一_yi1 日"},
      // Markup leaves out an absent major or minor and sends an empty style.
      {"money { major: 3 currency: \"CNY\" }", "三 元"},
      // Past 32 bits the amount keeps its value.
      {"money { major: 4294967297 currency: \"CNY\" }",
       "四 十 二 亿 九 千 四 百 九 十 六_liu4 万_wan4 七 千 二 百 九 十 七 元"},
      {"money { minor { number: 5 } currency: \"CNY\" }", "零 点 五 元"},
      {"money { major: 3 minor { number: 5 zeros: 1 } currency: \"CNY\" }",
       "三 点 零 五 元"},
      {"letters: \"AbC\"", "a_letter b_letter c_letter"},
  };
  // Each case fails separately, naming its markup.
  for (const auto& c : cases) {
    EXPECT_EQ(normalizer.Words("say { " + c.first + " }"),
              "sil " + c.second + " sil")
        << c.first;
  }
  // Keeps the modules' objects, and so their registrations, linked in.
  std::unique_ptr<TreeMap> params(new TreeMap());
  // The params must parse before the unused objects can be built from them.
  ASSERT_TRUE(
      TreeMap::ParseDefinition(Params("zh", "zh"), params.get(), nullptr));
  // Only constructed, never used to verbalize, so a null lexicon is passed.
  VerbalizeZh unused(params.get(), nullptr);
  VerbalizeZhHk unused_hk(params.get(), nullptr);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
