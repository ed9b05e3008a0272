#include "engine/common/grammar_utilities/look_ahead_fst.h"

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fst/compose.h>
#include <fst/equivalent.h>
#include <fst/lookahead-filter.h>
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

constexpr size_t kOuterHeaderSize = 129;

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
  EXPECT_EQ((GrammarCompactFst<uint16, uint8>().Type()),
            "compact_low_order_label_densifying_2124_shrunk_array");
  EXPECT_EQ((GrammarDefaultStoreFst<uint16, uint8>().Type()),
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
  int nonempty = 0;
  for (const std::string widths : kWidths) {
    for (const bool input_side : {true, false}) {
      const std::string name = LookAheadName(widths, input_side);
      std::unique_ptr<Fst<StdArc>> converted(Convert(grammar, name));
      ASSERT_NE(converted, nullptr) << name;
      std::unique_ptr<Fst<StdArc>> loaded = ReadByName(Serialize(*converted));
      ASSERT_NE(loaded, nullptr) << name;
      ASSERT_EQ(loaded->Type(), name);
      const StdVectorFst empty;
      const Fst<StdArc>& plain = empty;
      const Fst<StdArc>& left = input_side ? plain : *loaded;
      const Fst<StdArc>& right = input_side ? *loaded : plain;
      EXPECT_EQ(LookAheadMatchType(left, right),
                input_side ? MATCH_INPUT : MATCH_OUTPUT);
      for (int i = 0; i < 20; ++i) {
        const std::vector<int> labels =
            testing::RandomString(grammar, options, input_side, &random);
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
        if (expected.NumStates() > 0) ++nonempty;
      }
    }
  }
  // The strings do not all miss the grammar.
  EXPECT_GT(nonempty, 100);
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

// The look-ahead side's symbol table goes with the relabelling; the other
// side's is stored in the contained transducer and read back.
TEST(GrammarFstTypesTest, KeepsTheOtherSidesSymbolTable) {
  VectorFst<StdArc> grammar = RandomGrammar({});
  SymbolTable symbols("words");
  symbols.AddSymbol("<eps>", 0);
  symbols.AddSymbol("word", 1000);
  grammar.SetInputSymbols(&symbols);
  grammar.SetOutputSymbols(&symbols);
  std::unique_ptr<Fst<StdArc>> loaded = ReadByName(Serialize(
      *std::unique_ptr<Fst<StdArc>>(Convert(grammar, LookAheadName("2224", true)))));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->InputSymbols(), nullptr);
  ASSERT_NE(loaded->OutputSymbols(), nullptr);
  EXPECT_EQ(loaded->OutputSymbols()->Find(1000), "word");
}

// Every truncation of a look-ahead file fails to read; a file with any one
// byte after the outer header (which the library reads before it picks
// the type) changed either fails or reads into a transducer that can be
// walked and composed with.
TEST(GrammarFstTypesTest, DamagedLookAheadFilesFailCleanly) {
  RandomGrammarOptions options;
  options.num_states = 6;
  options.num_labels = 4;
  const VectorFst<StdArc> grammar = RandomGrammar(options);
  for (const bool input_side : {true, false}) {
    std::unique_ptr<Fst<StdArc>> converted(
        Convert(grammar, LookAheadName("1224", input_side)));
    const std::string good = Serialize(*converted);
    ::testing::internal::CaptureStderr();
    for (size_t size = 0; size < good.size(); ++size) {
      EXPECT_EQ(ReadByName(good.substr(0, size)), nullptr) << size;
    }
    for (size_t i = kOuterHeaderSize; i < good.size(); ++i) {
      for (const char change : {'\x01', '\x80', '\xff'}) {
        std::string bad = good;
        bad[i] ^= change;
        std::unique_ptr<Fst<StdArc>> loaded = ReadByName(bad);
        if (loaded == nullptr) continue;
        VectorFst<StdArc> copy(*loaded);
        VectorFst<StdArc> string = StringFst({1000, 1037});
        RelabelForLookAhead(*loaded, &string);
        VectorFst<StdArc> composed;
        if (input_side) {
          Compose(string, *loaded, &composed);
        } else {
          Compose(*loaded, string, &composed);
        }
      }
    }
    ::testing::internal::GetCapturedStderr();
  }
}

}  // namespace
}  // namespace grm_utils
}  // namespace fst
