/*
 * Tests how phone-position texts are parsed, printed, stored in a feature and compared.
 * ParsePhonPos fills the four byte fields of a PhonPos, and PhonPosToString prints them back in
 * one settled form. GetPhonPos and SetPhonPosFeatures move a pair through the kPhonPosFeature
 * string, which joins the two halves with '-'. ComparePhonPos and ComparePhonPosPair log the first
 * field that differs. Each case captures the log so it can check which errors, if any, were
 * reported.
 */
#include "engine/unit_selection/core/phon_pos.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Lets the case tables use small int literals; each value is cut to uint8_t.
PhonPos Pos(int before, int type, int number, int after) {
  return PhonPos{static_cast<uint8_t>(before), static_cast<uint8_t>(type),
                 static_cast<uint8_t>(number), static_cast<uint8_t>(after)};
}

// Matches a PhonPos only when all four fields equal the given values.
MATCHER_P4(IsPos, before, type, number, after, "") {
  return arg.phone_boundary_before == before && arg.phone_type == type &&
         arg.phone_pos_number == number && arg.phone_boundary_after == after;
}

// Printing settles on one form. "sil", "*sil" and "~sil~" all give boundaries 1 and 1 and print
// "#sil#". A vowel drops its digits, so "v23" prints "v". Tildes are dropped, so "~i23~" gets
// boundaries 0. "#c44*" reads as before 1, type 4, number 10, after 2.
TEST(PhonPosTest, ParsesAndPrintsValidTexts) {
  const struct {
    const char* text;
    PhonPos parsed;
    const char* printed;
  } kCases[] = {
      {"#sil#", Pos(1, 0, 0, 1), "#sil#"}, {"sil", Pos(1, 0, 0, 1), "#sil#"},
      {"*sil", Pos(1, 0, 0, 1), "#sil#"},  {"~sil~", Pos(1, 0, 0, 1), "#sil#"},
      {"v23", Pos(0, 1, 0, 0), "v"},       {"*v#", Pos(2, 1, 0, 1), "*v#"},
      {"i**", Pos(0, 2, 0, 0), "i**"},     {"#c44*", Pos(1, 4, 10, 2), "#c44*"},
      {"f11", Pos(0, 3, 1, 0), "f11"},     {"~i23~", Pos(0, 2, 5, 0), "i23"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ScopedLogCapture log;
    // Starts from 9s so the check proves the parse overwrote every field.
    PhonPos position = Pos(9, 9, 9, 9);
    EXPECT_TRUE(ParsePhonPos(&position, c.text));
    EXPECT_THAT(position, IsPos(c.parsed.phone_boundary_before,
                                c.parsed.phone_type, c.parsed.phone_pos_number,
                                c.parsed.phone_boundary_after));
    EXPECT_EQ(PhonPosToString(position), c.printed);
    // A valid text must log nothing at all.
    EXPECT_THAT(log.messages(), IsEmpty());
  }
}

// Each refusal logs the digit part it tried to read. Texts with no digits, including the empty
// text and bare boundary marks, log ''. The pairs "57" and "21" are refused.
TEST(PhonPosTest, RefusesNumbersThatAreNoDigitPair) {
  const struct {
    const char* text;
    const char* logged;
  } kCases[] = {{"i", "Invalid phone pos data ''"},
                {"", "Invalid phone pos data ''"},
                {"#", "Invalid phone pos data ''"},
                {"*~", "Invalid phone pos data ''"},
                {"f57", "Invalid phone pos data '57'"},
                {"#c21*", "Invalid phone pos data '21'"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ScopedLogCapture log;
    PhonPos position = {};
    EXPECT_FALSE(ParsePhonPos(&position, c.text));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.logged)));
  }
}

// Type 3 with number 11 prints "**", as does type 2 with number 0; type 1 prints no number at all,
// even for 7.
TEST(PhonPosTest, PrintsNumbersOutsideTheTableAsStars) {
  EXPECT_EQ(PhonPosToString(Pos(0, 3, 11, 0)), "f**");
  EXPECT_EQ(PhonPosToString(Pos(2, 2, 0, 1)), "*i**#");
  EXPECT_EQ(PhonPosToString(Pos(0, 1, 7, 0)), "v");  // vowels have none
}

// With the joint flag the feature holds left '-' right, and reading it back gives an equal pair.
// Without the flag only the left text is written, replacing the earlier value.
TEST(PhonPosTest, FeatureRoundTripsAsJointOrLeftText) {
  const PhonPosPair pair = {Pos(1, 2, 5, 0), Pos(0, 4, 10, 2)};
  TreeMap features;
  SetPhonPosFeatures(pair, true, &features);
  EXPECT_EQ(features.Get(kPhonPosFeature)->GetString(), "#i23-c44*");
  PhonPosPair read = {};
  EXPECT_TRUE(GetPhonPos(&read, true, features));
  EXPECT_TRUE(ComparePhonPosPair(read, pair));

  SetPhonPosFeatures(pair, false, &features);
  EXPECT_EQ(features.Get(kPhonPosFeature)->GetString(), "#i23");
}

// "i12" reads as type 2 with number 2; the dash ends the left text.
TEST(PhonPosTest, GetPhonPosSplitsAtTheDash) {
  TreeMap features;
  features.Set(kPhonPosFeature, Val::NewString("i12-v"));
  PhonPosPair pair = {};
  EXPECT_TRUE(GetPhonPos(&pair, true, features));
  EXPECT_THAT(pair.left, IsPos(0, 2, 2, 0));
  EXPECT_THAT(pair.right, IsPos(0, 1, 0, 0));

  // Without a dash the right text is empty: its parse fails, logged.
  features.Set(kPhonPosFeature, Val::NewString("v"));
  ScopedLogCapture log;
  // The call still returns true although the right half failed, and the left half is set.
  EXPECT_TRUE(GetPhonPos(&pair, true, features));
  EXPECT_THAT(pair.left, IsPos(0, 1, 0, 0));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid phone pos data ''")));
}

// Without kPhonPosFeature the call returns false and both positions keep their values.
TEST(PhonPosTest, GetPhonPosWithoutTheFeatureLeavesThePair) {
  TreeMap features;
  features.Set("name", Val::NewString("i12-v"));
  PhonPosPair pair = {Pos(2, 3, 4, 1), Pos(1, 4, 3, 2)};
  EXPECT_FALSE(GetPhonPos(&pair, true, features));
  EXPECT_TRUE(ComparePhonPosPair(pair, {Pos(2, 3, 4, 1), Pos(1, 4, 3, 2)}));
}

// Fields are checked in the order before, type, number, after. Each case differs from base in its
// named field and in every later one, yet only the first mismatch is logged.
TEST(PhonPosTest, ComparisonsNameTheFirstDifference) {
  const PhonPos base = Pos(1, 2, 3, 1);
  const struct {
    PhonPos other;
    const char* logged;
  } kCases[] = {{Pos(0, 3, 4, 0), "Different phone_boundary_before"},
                {Pos(1, 3, 4, 0), "Different phone_type"},
                {Pos(1, 2, 4, 0), "Different phone_pos_number"},
                {Pos(1, 2, 3, 2), "Different phone_boundary_after"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.logged);
    ScopedLogCapture log;
    EXPECT_FALSE(ComparePhonPos(base, c.other));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.logged)));
  }
  ScopedLogCapture log;
  EXPECT_TRUE(ComparePhonPos(base, base));
  // A pair comparison logs the differing field first, then which side differs, here the right.
  EXPECT_FALSE(ComparePhonPosPair({base, base}, {base, Pos(1, 2, 3, 0)}));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Different phone_boundary_after"),
                          HasSubstr("Different right phone pos")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
