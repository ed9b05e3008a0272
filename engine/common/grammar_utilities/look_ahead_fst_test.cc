#include "engine/common/grammar_utilities/look_ahead_fst.h"

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fst/compose.h>
#include <fst/equivalent.h>
#include <fst/register.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/grammar_utilities/grammar_fst_types.h"
#include "engine/common/grammar_utilities/look_ahead_dispatch.h"
#include "engine/common/grammar_utilities/testing/random_grammar.h"

namespace fst {
namespace grm_utils {
namespace {

using ::testing::HasSubstr;
using testing::CanonicalLanguage;
using testing::RandomGrammar;
using testing::RandomGrammarOptions;
using testing::StringFst;

const char* const kWidths[] = {"1124", "1224", "2124", "2224", "4424"};

std::string LookAheadName(const std::string& widths, bool input_side) {
  return "compact_low_order_label_densifying_" + widths + "_shrunk_array_" +
         (input_side ? "ilabel" : "olabel") + "_lookahead";
}

std::string Serialize(const Fst<StdArc>& fst) {
  std::ostringstream strm;
  EXPECT_TRUE(fst.Write(strm, FstWriteOptions("test")));
  return strm.str();
}

std::unique_ptr<Fst<StdArc>> ReadByName(const std::string& bytes) {
  std::istringstream strm(bytes);
  return std::unique_ptr<Fst<StdArc>>(
      Fst<StdArc>::Read(strm, FstReadOptions("test")));
}

TEST(GrammarFstTypesTest, EveryTypeIsRegisteredUnderItsName) {
  std::vector<std::string> names;
  for (const std::string widths : kWidths) {
    names.push_back("compact_low_order_label_densifying_" + widths);
    names.push_back("compact_low_order_label_densifying_" + widths +
                    "_shrunk_array");
    names.push_back(LookAheadName(widths, true));
    names.push_back(LookAheadName(widths, false));
  }
  const auto* registry = FstRegister<StdArc>::GetRegister();
  const VectorFst<StdArc> grammar = RandomGrammar({});
  for (const std::string& name : names) {
    EXPECT_NE(registry->GetReader(name), nullptr) << name;
    std::unique_ptr<Fst<StdArc>> converted(Convert(grammar, name));
    ASSERT_NE(converted, nullptr) << name;
    EXPECT_EQ(converted->Type(), name);
    EXPECT_FALSE(converted->Properties(kError, false)) << name;
  }
  EXPECT_EQ(internal::ILabelLookAheadFst2124().Type(),
            LookAheadName("2124", true));
  EXPECT_EQ(GrammarCompactFst<uint16, uint8>().Type(),
            "compact_low_order_label_densifying_2124_shrunk_array");
  EXPECT_EQ(GrammarDefaultStoreFst<uint16, uint8>().Type(),
            "compact_low_order_label_densifying_2124");
}

// Composing strings with a converted look-ahead grammar, written and read
// back by name, relabelled with its data, gives what plain composition
// with the source gives.
TEST(GrammarFstTypesTest, LookAheadCompositionMatchesPlainComposition) {
  RandomGrammarOptions options;
  options.num_states = 60;
  const VectorFst<StdArc> grammar = RandomGrammar(options);
  VectorFst<StdArc> grammar_by_olabel(grammar);
  ArcSort(&grammar_by_olabel, OLabelCompare<StdArc>());
  std::mt19937 random(7);
  for (const std::string widths : kWidths) {
    for (const bool input_side : {true, false}) {
      const std::string name = LookAheadName(widths, input_side);
      std::unique_ptr<Fst<StdArc>> converted(Convert(grammar, name));
      ASSERT_NE(converted, nullptr) << name;
      std::unique_ptr<Fst<StdArc>> loaded = ReadByName(Serialize(*converted));
      ASSERT_NE(loaded, nullptr) << name;
      ASSERT_EQ(loaded->Type(), name);
      for (int i = 0; i < 20; ++i) {
        std::vector<int> labels(1 + i % 6);
        for (int& label : labels) label = testing::RandomLabel(options, &random);
        VectorFst<StdArc> string = StringFst(labels);
        VectorFst<StdArc> expected;
        VectorFst<StdArc> actual;
        ASSERT_TRUE(RelabelForLookAhead(*loaded, &string)) << name;
        if (input_side) {
          Compose(StringFst(labels), grammar, &expected);
          Compose(string, *loaded, &actual);
        } else {
          Compose(grammar_by_olabel, StringFst(labels), &expected);
          Compose(*loaded, string, &actual);
        }
        EXPECT_TRUE(Equivalent(CanonicalLanguage(expected, input_side),
                               CanonicalLanguage(actual, input_side)))
            << name << " string " << i;
      }
    }
  }
}

TEST(GrammarFstTypesTest, PlainTypesRoundTripThroughTheirFiles) {
  const VectorFst<StdArc> grammar = RandomGrammar({});
  for (const std::string widths : kWidths) {
    for (const std::string suffix : {"", "_shrunk_array"}) {
      const std::string name =
          "compact_low_order_label_densifying_" + widths + suffix;
      std::unique_ptr<Fst<StdArc>> converted(Convert(grammar, name));
      std::unique_ptr<Fst<StdArc>> loaded = ReadByName(Serialize(*converted));
      ASSERT_NE(loaded, nullptr) << name;
      EXPECT_TRUE(Equal(grammar, *loaded)) << name;
    }
  }
}

TEST(GrammarFstTypesTest, TooManyLabelsForTheWidthGiveAnErrorTransducer) {
  // 256 distinct input labels: one more than byte indices hold.
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(1, 0);
  for (int label = 1; label <= 256; ++label) {
    fst.AddArc(0, StdArc(label * 100, 1, 0, 1));
  }
  ::testing::internal::CaptureStderr();
  std::unique_ptr<Fst<StdArc>> converted(
      Convert(fst, "compact_low_order_label_densifying_1124_shrunk_array"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(converted, nullptr);
  EXPECT_TRUE(converted->Properties(kError, false));
  EXPECT_THAT(log, HasSubstr("ERROR: Incompatible input label "));
  // Two-byte input indices hold them.
  std::unique_ptr<Fst<StdArc>> wide(
      Convert(fst, "compact_low_order_label_densifying_2124_shrunk_array"));
  EXPECT_FALSE(wide->Properties(kError, false));
  EXPECT_TRUE(Equal(fst, *wide));
}

}  // namespace
}  // namespace grm_utils
}  // namespace fst
