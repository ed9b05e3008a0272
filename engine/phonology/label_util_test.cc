/*
 * Tests both LabelUtil implementations and the syllable arithmetic under the Hangul one, checking
 * results and, through Log, exactly what each failing call writes to standard error. The symbol
 * tests cover delimiters, unknown symbols, labels outside int and a missing table. The Hangul
 * tests cover decomposition, round trips and composition by plain arithmetic.
 */
#include <string>
#include <vector>

#include <fst/symbol-table.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/phonology/hangeul_jamo_label_util.h"
#include "engine/phonology/hangul_syllable.h"
#include "engine/phonology/symbol_label_util.h"

namespace speech {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a conversion logs, and its result.
template <class Convert>
std::string Log(Convert convert, bool* ok) {
  ::testing::internal::CaptureStderr();
  *ok = convert();
  // Captures standard error around one call, so a test can require that a failure logs exactly one
  // line, or nothing.
  return ::testing::internal::GetCapturedStderr();
}

// Besides three ordinary symbols, holds the labels 2^31 and -2^31-1, each just outside int, to
// exercise the range check on conversion to int labels.
fst::SymbolTable Symbols() {
  fst::SymbolTable symbols("test");
  symbols.AddSymbol("<eps>", 0);
  symbols.AddSymbol("a", 1);
  symbols.AddSymbol("bb", 2);
  symbols.AddSymbol("c", 3);
  symbols.AddSymbol("huge", int64_t{1} << 31);
  symbols.AddSymbol("negative", -(int64_t{1} << 31) - 1);
  return symbols;
}

// Any single character of the delimiter string splits, and runs of them give no empty tokens.
// Joining puts the whole string between tokens. *labels and *text are replaced, not appended to.
TEST(SymbolLabelUtilTest, SplitsAtAnyDelimiterAndJoinsWithAll) {
  const fst::SymbolTable symbols = Symbols();
  SymbolLabelUtil blank(&symbols, " ");
  std::vector<int> labels = {9};
  EXPECT_TRUE(blank.StringToLabels("a  bb ", &labels));
  EXPECT_THAT(labels, ElementsAre(1, 2));
  for (const std::string text : {"", "   "}) {
    EXPECT_TRUE(blank.StringToLabels(text, &labels));
    EXPECT_THAT(labels, IsEmpty());
  }
  std::string text = "old";
  EXPECT_TRUE(blank.LabelsToString({2, 1, 3}, &text));
  EXPECT_EQ(text, "bb a c");

  SymbolLabelUtil comma_blank(&symbols, ", ");
  EXPECT_TRUE(comma_blank.StringToLabels("a,bb c", &labels));
  EXPECT_THAT(labels, ElementsAre(1, 2, 3));
  EXPECT_TRUE(comma_blank.LabelsToString(labels, &text));
  EXPECT_EQ(text, "a, bb, c");
}

// A failure leaves what was already converted: "a d" fails at d with labels[0] already 1, and {1,
// 7} fails at 7 with text "a ".
TEST(SymbolLabelUtilTest, RefusesWhatTheTableCannotConvert) {
  const fst::SymbolTable symbols = Symbols();
  SymbolLabelUtil util(&symbols, " ");
  std::vector<int> labels;
  std::string text;
  bool ok = true;
  EXPECT_EQ(Log([&] { return util.StringToLabels("a d", &labels); }, &ok),
            "ERROR: Unknown symbol: d\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(labels[0], 1);
  EXPECT_EQ(Log([&] { return util.StringToLabels("huge", &labels); }, &ok),
            "ERROR: Magnitude of symbol label too large: 2147483648\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Log([&] { return util.StringToLabels("negative", &labels); }, &ok),
            "ERROR: Magnitude of symbol label too large: -2147483649\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(Log([&] { return util.LabelsToString({1, 7}, &text); }, &ok),
            "ERROR: Unknown symbol label: 7\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(text, "a ");

  SymbolLabelUtil without_table(nullptr, " ");
  EXPECT_EQ(Log([&] { return without_table.StringToLabels("a", &labels); },
                &ok),
            "ERROR: SymbolLabelUtil: no symbol table\n");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(without_table.LabelsToString({1}, &text));
}

// 0xD55C has index 10588 = 18 * 588 + 4, giving 0x1112, 0x1161 and 0x11A7 + 4 = 0x11AB. 0xAC00 has
// trailing index 0, so it gives two jamo, and 'x' passes through.
TEST(HangulSyllableTest, DecomposesSyllablesOnly) {
  std::vector<int> jamo;
  DecomposeHangulSyllable(0xD55C, &jamo);
  DecomposeHangulSyllable(0xAC00, &jamo);
  DecomposeHangulSyllable('x', &jamo);
  DecomposeHangulSyllable(0xD7A3, &jamo);
  EXPECT_THAT(jamo, ElementsAre(0x1112, 0x1161, 0x11AB, 0x1100, 0x1161, 'x',
                                0x1112, 0x1175, 0x11C2));
}

TEST(HangeulJamoLabelUtilTest, SyllablesBecomeJamoLabelsAndBack) {
  HangeulJamoLabelUtil util;
  std::vector<int> labels;
  EXPECT_TRUE(util.StringToLabels("\xED\x95\x9C\xEA\xB0\x80", &labels));  // 한가
  // Labels are the jamo code points less 0x10FF: 0x1112 is 19, 0x1161 is 98 and 0x11AB is 172.
  EXPECT_THAT(labels, ElementsAre(19, 98, 172, 1, 98));
  std::string text;
  EXPECT_TRUE(util.LabelsToString(labels, &text));
  EXPECT_EQ(text, "\xED\x95\x9C\xEA\xB0\x80");
  // A lone jamo is its label; an empty text has none.
  EXPECT_TRUE(util.StringToLabels("\xE1\x84\x80", &labels));  // U+1100
  EXPECT_THAT(labels, ElementsAre(1));
  EXPECT_TRUE(util.StringToLabels("", &labels));
  EXPECT_THAT(labels, IsEmpty());
  EXPECT_TRUE(util.LabelsToString({}, &text));
  EXPECT_EQ(text, "");

  // 'x' decomposes to itself, which lies outside the jamo block, so the call fails without
  // logging.
  bool ok = true;
  EXPECT_EQ(Log([&] { return util.StringToLabels("\xED\x95\x9Cx", &labels); },
                &ok),
            "");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(util.StringToLabels("\xFF", &labels));
}

// Composition only adds: the order and number of vowels and trailing
// consonants are not checked, and only a value outside the syllables fails.
TEST(HangeulJamoLabelUtilTest, ComposesBySyllableArithmetic) {
  // Vowels add 28 per index and trailing labels add label - 168 to the pending syllable. So {1,
  // 99, 99} is 0xAC00 + 28 + 28 = 0xAC38, and {1, 169} is 0xAC01 with no vowel.
  HangeulJamoLabelUtil util;
  struct Case {
    std::vector<int> labels;
    std::string text;
  } composed[] = {
      {{1}, "\xEA\xB0\x80"},                // U+AC00
      {{98}, ""},                           // vowel index 0 adds nothing
      {{1, 99, 99}, "\xEA\xB0\xB8"},        // U+AC38: index 1 twice
      {{1, 169}, "\xEA\xB0\x81"},           // U+AC01, no vowel
      {{1, 98, 169, 170}, "\xEA\xB0\x83"},  // U+AC03
      {{1, 2, 98}, "\xEA\xB0\x80\xEA\xB9\x8C"},  // U+AC00 U+AE4C
      {{1, 99, 19, 118, 195}, "\xEA\xB0\x9C\xED\x9E\xA3"},  // U+AC1C U+D7A3
  };
  for (const Case& c : composed) {
    std::string text = "old";
    bool ok = false;
    EXPECT_EQ(Log([&] { return util.LabelsToString(c.labels, &text); }, &ok),
              "")
        << ::testing::PrintToString(c.labels);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.labels);
  }

  // Fails when a flushed value leaves U+AC00..U+D7A3 ({99, 1} flushes 28) or when a label is in no
  // jamo range. The log shows label + 0x10FF in lowercase hex, so 20 shows as 1113.
  struct Failure {
    std::vector<int> labels;
    std::string log;
  } failures[] = {
      {{99, 1}, "ERROR: Invalid jamo sequence\n"},  // vowel first
      {{99}, "ERROR: Invalid jamo sequence\n"},     // flushed at the end
      {{169, 1, 98}, "ERROR: Invalid jamo sequence\n"},
      {{19, 118, 195, 118}, "ERROR: Invalid jamo sequence\n"},  // past U+D7A3
      {{20}, "ERROR: Cannot compose jamo: 1113\n"},
      {{1, 98, 0}, "ERROR: Cannot compose jamo: 10ff\n"},
  };
  for (const Failure& c : failures) {
    std::string text;
    bool ok = true;
    EXPECT_EQ(Log([&] { return util.LabelsToString(c.labels, &text); }, &ok),
              c.log)
        << ::testing::PrintToString(c.labels);
    EXPECT_FALSE(ok);
  }
}

}  // namespace
}  // namespace speech
