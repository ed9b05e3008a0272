/*
 * Tests the parse readers on tokens built in one utterance owned by the fixture. The cases cover
 * clock times with and without minutes, 32-bit truncation of wide values, and ParseMinorZeros. A
 * log capture counts the error messages, which tells silent failures from logged ones.
 */
#include "engine/text_normalizer/verbalize/parse_readings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/val.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Tokens of one utterance, each with a "parse" map.
class ParseReadingsTest : public ::testing::Test {
 protected:
  // A token whose parse holds the definitions `parse` (params text form).
  LinguisticItem* Token(const std::string& parse) {
    // The parse text is written into the token's "parse" map and the result of parsing is ignored.
    // Malformed text therefore gives a token with a partial or empty map.
    return Token([&](TreeMap* map) {
      TreeMap::ParseDefinition(parse, map, nullptr);
    });
  }
  // A token whose parse `fill` fills in.
  LinguisticItem* Token(const std::function<void(TreeMap*)>& fill) {
    // Each call appends a new token to the fixture's utterance, which owns it until the fixture is
    // destroyed.
    LinguisticItem* token = utterance_.token_stream()->AppendNew();
    fill(token->features().AddFeats("parse"));
    return token;
  }

 private:
  LinguisticUtterance utterance_;
};

TEST_F(ParseReadingsTest, ClockTimesHaveHoursAndOptionalMinutes) {
  struct Case {
    std::string parse;
    bool read;
    int64_t hours;
    int64_t minutes;
    bool has_minutes;
    size_t errors;
  };
  // A string "minutes" still reads the time with one error, because the mistyped field is logged
  // and counted as absent. A missing or string "hours" fails the read with one error.
  const std::vector<Case> cases = {
      {"hours 14 ; minutes 5 ;", true, 14, 5, true, 0},
      // Markup leaves out the minutes of a full hour.
      {"hours 9 ;", true, 9, 0, false, 0},
      {"hours 9 ; minutes \"5\" ;", true, 9, 0, false, 1},
      {"hours \"9\" ; minutes 5 ;", false, 0, 0, false, 1},
      {"minutes 5 ;", false, 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so each case's error count covers only its own read.
    ScopedLogCapture log;
    ClockTime time;
    ASSERT_EQ(ParseClockTime(Token(c.parse), &time), c.read) << c.parse;
    EXPECT_EQ(log.Texts(kLogLevelError).size(), c.errors) << c.parse;
    if (!c.read) continue;
    EXPECT_EQ(time.hours, c.hours) << c.parse;
    EXPECT_EQ(time.minutes, c.minutes) << c.parse;
    EXPECT_EQ(time.has_minutes, c.has_minutes) << c.parse;
  }
}

TEST_F(ParseReadingsTest, ClockAndCalendarFieldsAreThirtyTwoBit) {
  // wide is 4294967301. Its low 32 bits are 5, so every field below should read back as 5 or -5.
  const int64_t wide = (int64_t{1} << 32) + 5;
  LinguisticItem* token = Token([&](TreeMap* map) {
    map->Set("hours", Val::NewInt(wide));
    map->Set("minutes", Val::NewInt(-wide));
    map->Set("day", Val::NewInt(wide));
  });
  ClockTime time;
  ASSERT_TRUE(ParseClockTime(token, &time));
  EXPECT_EQ(time.hours, 5);
  EXPECT_EQ(time.minutes, -5);
  int64_t day = 0;
  ASSERT_TRUE(OptionalParseInt32(token, "day", &day));
  EXPECT_EQ(day, 5);
  // A missing "month" returns false without logging and leaves day at the 5 from the earlier read.
  EXPECT_FALSE(OptionalParseInt32(token, "month", &day));
  EXPECT_EQ(day, 5);
}

TEST_F(ParseReadingsTest, MinorZerosNeedTheFieldButNotTheMap) {
  int64_t zeros = -1;
  EXPECT_TRUE(ParseMinorZeros(Token("minor.number 5 ; minor.zeros 2 ;"),
                              &zeros));
  EXPECT_EQ(zeros, 2);

  // Errors are counted from here. A token with no "minor" map logs nothing, while each map lacking
  // an INT "zeros" logs one error, which gives the two expected messages.
  ScopedLogCapture log;
  EXPECT_FALSE(ParseMinorZeros(Token("major 3 ;"), &zeros));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_FALSE(ParseMinorZeros(Token("minor.number 5 ;"), &zeros));
  EXPECT_FALSE(ParseMinorZeros(Token("minor.zeros \"2\" ;"), &zeros));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Feature 'zeros' not defined!"),
                          HasSubstr("Feature 'zeros' not defined!")));
  // The failed reads leave zeros at the 2 from the first, successful read.
  EXPECT_EQ(zeros, 2);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
