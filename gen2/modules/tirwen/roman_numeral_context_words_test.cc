/*
 * Checks which SemioticClass numbers let a RomanNumeralContextWords file load through
 * ParseWholeMessage. It also checks what an undeclared number turns into, and the fields' defaults
 * and declaration order.
 */
#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "gen2/arch/whole_message.h"
#include "speech/lyrra2/modules/tirwen/roman_numeral_context_words.pb.h"

namespace speech {
namespace lyrra {
namespace {

// A file with one context word for "king" of the given class number.
std::string FileWithClass(int semclass) {
  // Outer field 1 is the context entry. Inside it, field 1 is the spelling and field 2 the class
  // as a varint.
  return WireBytes()
      .Delimited(1, WireBytes().Delimited(1, "king").Varint(2, semclass).str())
      .str();
}

TEST(RomanNumeralContextWordsTest, OnlyDeclaredClassesLoad) {
  for (int number = 0; number <= 9; ++number) {
    // Valid numbers are 1 to 8 except 7. The expected value must agree with both the generated
    // IsValid and the parse result.
    const bool valid = number >= 1 && number <= 8 && number != 7;
    EXPECT_EQ(RomanNumeralContextWord_SemioticClass_IsValid(number), valid) << number;
    RomanNumeralContextWords words;
    // An undeclared number (0, 7 or 9) leaves semclass unset, and the file then fails to load.
    EXPECT_EQ(ParseWholeMessage(FileWithClass(number), &words), valid) << number;
  }
  RomanNumeralContextWords words;
  ASSERT_TRUE(ParseWholeMessage(FileWithClass(8), &words));
  EXPECT_EQ(words.context(0).semclass(), RomanNumeralContextWord::CARDINAL_FEM);

  // An undeclared number is kept as an unknown varint of field 2.
  RomanNumeralContextWords partial;
  ASSERT_TRUE(partial.ParsePartialFromString(FileWithClass(7)));
  EXPECT_FALSE(partial.context(0).has_semclass());
  // The unknown varint is written back unchanged, so the partial message round-trips to the same
  // bytes.
  EXPECT_EQ(partial.SerializePartialAsString(), FileWithClass(7));
}

TEST(RomanNumeralContextWordsTest, DefaultsAndEnumOrder) {
  RomanNumeralContextWord word;
  // semclass declares no default, so its accessor gives the first declared value.
  EXPECT_EQ(word.semclass(), RomanNumeralContextWord::CARDINAL);
  EXPECT_FALSE(word.all_proper());
  const auto* d = RomanNumeralContextWord::descriptor();
  for (const char* name : {"min_distance_before", "max_distance_before",
                           "min_distance_after", "max_distance_after", "all_proper"}) {
    EXPECT_TRUE(d->FindFieldByName(name)->has_default_value()) << name;
  }
  for (const char* name : {"semclass", "morphosyntactic_features"}) {
    EXPECT_FALSE(d->FindFieldByName(name)->has_default_value()) << name;
  }
  EXPECT_EQ(d->field(2)->name(), "morphosyntactic_features");
  const auto* e = RomanNumeralContextWord_SemioticClass_descriptor();
  EXPECT_EQ(e->value(2)->name(), "YEAR");
  EXPECT_EQ(e->value(3)->name(), "DEFINITE_ORDINAL");
  // The range is 1 to 8, so 7 is a gap inside the range, not a value outside it.
  EXPECT_EQ(RomanNumeralContextWord_SemioticClass_SemioticClass_MIN, 1);
  EXPECT_EQ(RomanNumeralContextWord_SemioticClass_SemioticClass_MAX, 8);

  RomanNumeralContextWords empty;
  EXPECT_TRUE(ParseWholeMessage("", &empty));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
