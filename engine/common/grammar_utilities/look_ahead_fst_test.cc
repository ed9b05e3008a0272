/*
 * Tests the look-ahead grammar types end to end. It checks that every grammar type name is
 * registered and converts, that look-ahead composition of random strings matches plain
 * composition, and that the plain types round-trip. It also checks that the file reader refuses
 * bad header properties, damaged framing, missing or misplaced reachability data, and data too
 * wide for its stored width. Files are built with Convert, written with Serialize and read back by
 * type name through ReadByName. Several tests patch bytes at offsets computed from the library's
 * transducer header layout, and error messages are checked on captured stderr.
 */
#include "engine/common/grammar_utilities/look_ahead_fst.h"

#include <cstring>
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

#include "engine/common/compat/compact_fst.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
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

// Bytes before the add-on magic number are: int32 magic, int32 length and the 69-byte name, int32
// length and the 8 bytes of "standard", int32 version, int32 flags, then int64 properties, start,
// state count and arc count. That gives 4+4+69+4+8+4+4+8+8+8+8 = 129, and all ten look-ahead names
// are 69 characters long.
constexpr size_t kOuterHeaderSize = 129;

// The five width pairs; each names one default-store type, one shrunk-array type and two
// look-ahead types.
const char* const kWidths[] = {"1124", "1224", "2124", "2224", "4424"};

// For example "2124" with input_side true gives
// "compact_low_order_label_densifying_2124_shrunk_array_ilabel_lookahead".
std::string LookAheadName(const std::string& widths, bool input_side) {
  return "compact_low_order_label_densifying_" + widths + "_shrunk_array_" +
         (input_side ? "ilabel" : "olabel") + "_lookahead";
}

// Writes unaligned with source "test", which every expected error message ends with; a failed
// write is a test failure, not an abort.
std::string Serialize(const Fst<StdArc>& fst) {
  std::ostringstream strm;
  EXPECT_TRUE(fst.Write(strm, FstWriteOptions("test")));
  return strm.str();
}

// Reads through the registry, so the reader is chosen by the type name in the outer header; null
// when any reader refuses the bytes.
std::unique_ptr<Fst<StdArc>> ReadByName(const std::string& bytes) {
  std::istringstream strm(bytes);
  return std::unique_ptr<Fst<StdArc>>(
      Fst<StdArc>::Read(strm, FstReadOptions("test")));
}

TEST(GrammarFstTypesTest, EveryTypeIsRegisteredUnderItsName) {
  std::vector<std::string> names;
  // Twenty names in all, four per width pair.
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
    // Convert must build every one of them from a vector transducer without setting the error
    // property.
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
  // The plain composition with the source on the left uses this copy sorted on output labels,
  // since composition needs a matched side sorted.
  ArcSort(&grammar_by_olabel, OLabelCompare<StdArc>());
  // A fixed seed makes the random strings the same on every run.
  std::mt19937 random(7);
  int nonempty = 0;
  for (const std::string widths : kWidths) {
    for (const bool input_side : {true, false}) {
      const std::string name = LookAheadName(widths, input_side);
      std::unique_ptr<Fst<StdArc>> converted(Convert(grammar, name));
      ASSERT_NE(converted, nullptr) << name;
      // Composition uses what a written and re-read file holds, not the converted object.
      std::unique_ptr<Fst<StdArc>> loaded = ReadByName(Serialize(*converted));
      ASSERT_NE(loaded, nullptr) << name;
      ASSERT_EQ(loaded->Type(), name);
      // The empty transducer only lets LookAheadMatchType report the loaded grammar's side: an
      // ilabel grammar as right operand gives MATCH_INPUT, an olabel one as left operand gives
      // MATCH_OUTPUT.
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
        // Only the copy composed with the loaded grammar is moved into its label space; the
        // expected result composes the original labels with the source.
        ASSERT_TRUE(RelabelForLookAhead(*loaded, &string)) << name;
        // An input-side grammar is the right operand, so the string's output labels were
        // relabelled; an output-side grammar is the left operand, so the string's input labels
        // were.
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
        // 200 strings are composed (5 width pairs, 2 sides, 20 each), and more than 100 must give
        // a non-empty result so that matching results are not all empty.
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
      // Both plain types of every width pair, default-store and shrunk-array, must read back equal
      // to the source grammar.
      EXPECT_TRUE(Equal(grammar, *loaded)) << name;
    }
  }
}

// The header's properties must hold for the data: a file that claims a
// mutable transducer, an error, or arcs sorted that are not, is refused.
TEST(GrammarFstTypesTest, HeaderPropertiesMustHold) {
  VectorFst<StdArc> grammar = RandomGrammar({});
  ArcSort(&grammar, OLabelCompare<StdArc>());
  const std::string good = Serialize(*std::unique_ptr<Fst<StdArc>>(
      Convert(grammar, "compact_low_order_label_densifying_2224")));
  ASSERT_NE(ReadByName(good), nullptr);
  // Properties follow the name, "standard", version and flags.
  const size_t at = 4 + 4 + 39 + 4 + 8 + 4 + 4;
  for (const uint64_t claim : {kMutable, kError, kILabelSorted}) {
    std::string bad = good;
    uint64_t properties;
    // The properties word sits unaligned inside the string, so it is copied out and back with
    // memcpy.
    memcpy(&properties, &bad[at], sizeof(properties));
    properties |= claim;
    // Claiming sorted input labels also clears the not-sorted bit, so the header makes one
    // consistent claim that the reader must test against the arcs.
    if (claim == kILabelSorted) properties &= ~kNotILabelSorted;
    memcpy(&bad[at], &properties, sizeof(properties));
    ::testing::internal::CaptureStderr();
    // Each single false claim must make the read fail with the compact reader's properties
    // message.
    EXPECT_EQ(ReadByName(bad), nullptr) << claim;
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("Read: Corrupt compact data: properties do not "
                          "hold: test"));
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
    // Labels 100, 200, ..., 25600 give 256 distinct input labels; every output label is 1.
    fst.AddArc(0, StdArc(label * 100, 1, 0, 1));
  }
  ::testing::internal::CaptureStderr();
  std::unique_ptr<Fst<StdArc>> converted(
      Convert(fst, "compact_low_order_label_densifying_1124_shrunk_array"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(converted, nullptr);
  // Conversion does not return null: it returns a transducer carrying the error property and logs
  // the label that does not fit.
  EXPECT_TRUE(converted->Properties(kError, false));
  EXPECT_THAT(log, HasSubstr("ERROR: Incompatible input label "));
  // Two-byte input indices hold them.
  std::unique_ptr<Fst<StdArc>> wide(
      Convert(fst, "compact_low_order_label_densifying_2124_shrunk_array"));
  // With 2124 the input index is two bytes wide, so the same labels convert without error and
  // equal the source.
  EXPECT_FALSE(wide->Properties(kError, false));
  EXPECT_TRUE(Equal(fst, *wide));
}

// Reads `bytes` by name and returns what the readers logged.
std::string ReadLog(const std::string& bytes) {
  ::testing::internal::CaptureStderr();
  // ReadLog itself expects the read to fail, so callers only check the message.
  EXPECT_EQ(ReadByName(bytes), nullptr);
  return ::testing::internal::GetCapturedStderr();
}

// memcpy, because offsets into a serialized file need not be aligned for int32.
int32_t Int32At(const std::string& bytes, size_t offset) {
  int32_t value;
  memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

void SetInt32At(std::string* bytes, size_t offset, int32_t value) {
  memcpy(&(*bytes)[offset], &value, sizeof(value));
}

// The contained file's header has the same fields as the outer one with a 52-byte name:
// 4+4+52+4+8+4+4+8+8+8+8 = 112.
constexpr size_t kContainedHeaderSize = 112;
// The contained header's name, its arc type, version and flags.
constexpr size_t kContainedName = kOuterHeaderSize + 4 + 4 + 4;
// kContainedName skips the outer header, the add-on magic number, the contained file's own magic
// number and its name length; kContainedVersion then skips the 52-byte name, the arc type's length
// and the 8 bytes of "standard".
constexpr size_t kContainedVersion = kContainedName + 52 + 4 + 8;

TEST(LookAheadFileTest, HeadersHaveTheirSizes) {
  const VectorFst<StdArc> grammar = RandomGrammar({});
  for (const std::string widths : kWidths) {
    for (const bool input_side : {true, false}) {
      const std::string name = LookAheadName(widths, input_side);
      const std::string bytes = Serialize(
          *std::unique_ptr<Fst<StdArc>>(Convert(grammar, name)));
      // Outer header: magic, the name, "standard", version 1, no symbols.
      EXPECT_EQ(Int32At(bytes, 4), 69);
      EXPECT_EQ(bytes.substr(8, 69), name);
      // The outer version follows the name, the arc type's int32 length and its 8 bytes.
      EXPECT_EQ(Int32At(bytes, 8 + 69 + 4 + 8), 1);
      // The add-on magic number comes directly after the 129-byte outer header.
      EXPECT_EQ(Int32At(bytes, kOuterHeaderSize), 446681434);
      // Contained header: the plain shrunk-array type, version 2.
      EXPECT_EQ(Int32At(bytes, kContainedName - 4), 52);
      // The contained name is the look-ahead name without its 17-character side suffix.
      EXPECT_EQ(bytes.substr(kContainedName, 52), name.substr(0, 52));
      // An unaligned write gives the contained file version 2.
      EXPECT_EQ(Int32At(bytes, kContainedVersion), 2);
      // The compactor section follows the contained header.
      EXPECT_EQ(Int32At(bytes, kOuterHeaderSize + 4 + kContainedHeaderSize), 1);
      // (The map's entries are in hash order, so compare sizes.)
      speech::lyrra::MemoryFileResource resource(bytes, "test");
      std::unique_ptr<Fst<StdArc>> loaded;
      {
        speech::lyrra::ScopedLogCapture log;
        // The file must also load through the file-resource path, and writing it again must give
        // the same number of bytes.
        loaded = speech::lyrra::ReadFstFromResource(&resource);
      }
      ASSERT_NE(loaded, nullptr) << name;
      EXPECT_EQ(Serialize(*loaded).size(), bytes.size());
    }
  }
}

TEST(LookAheadFileTest, RefusesDamagedFraming) {
  const std::string good = Serialize(*std::unique_ptr<Fst<StdArc>>(
      Convert(RandomGrammar({}), LookAheadName("1124", true))));
  std::string bad_magic = good;
  // A magic number one off from the add-on's is refused.
  SetInt32At(&bad_magic, kOuterHeaderSize, 446681435);
  EXPECT_THAT(ReadLog(bad_magic),
              HasSubstr("ERROR: AddOnImpl::Read: Bad add-on header: test"));
  // Cutting the file two bytes into the add-on magic number fails the same check, because the
  // stream fails before four bytes are read.
  EXPECT_THAT(ReadLog(good.substr(0, kOuterHeaderSize + 2)),
              HasSubstr("ERROR: AddOnImpl::Read: Bad add-on header: test"));

  std::string old = good;
  // Outer version 0 fails CheckLookAheadHeader, which requires version 1 or more.
  SetInt32At(&old, 8 + 69 + 4 + 8, 0);
  EXPECT_THAT(ReadLog(old),
              HasSubstr("ERROR: FstImpl::ReadHeader: Obsolete " +
                        LookAheadName("1124", true) + " Fst version: test"));

  // A contained transducer of the default-store type.
  std::string default_store = good;
  // Removing the 13-character suffix and setting the length field to 39 leaves a well-formed
  // contained header that names the default-store type. The reader refuses it because it expects
  // the compactor's shrunk-array type.
  default_store.erase(kContainedName + 39, 13);  // "_shrunk_array"
  SetInt32At(&default_store, kContainedName - 4, 39);
  EXPECT_THAT(ReadLog(default_store),
              HasSubstr("ERROR: FstImpl::ReadHeader: Fst not of type "
                        "\"compact_low_order_label_densifying_1124_shrunk_"
                        "array\": test"));
}

TEST(LookAheadFileTest, RefusesMissingReachabilityData) {
  const std::unique_ptr<Fst<StdArc>> converted(
      Convert(RandomGrammar({}), LookAheadName("1124", true)));
  // Write the contained transducer alone, then frame it by hand.
  const auto& lookahead =
      static_cast<const internal::ILabelLookAheadFst1124&>(*converted);
  std::ostringstream contained;
  // The contained transducer serialized alone, as the look-ahead file embeds it after the outer
  // header and the add-on magic number.
  lookahead.GetFst().Write(contained, FstWriteOptions("test"));
  const std::string good = Serialize(*converted);
  const std::string prefix =
      good.substr(0, kOuterHeaderSize + 4) + contained.str();
  // Confirms that the look-ahead file starts with exactly these bytes, so prefix ends where the
  // presence bytes begin.
  ASSERT_EQ(good.substr(0, prefix.size()), prefix);
  const std::string message =
      "ERROR: LookAheadGrammarFst::Read: Missing reachability data: test";
  // Nothing follows the contained file, so the add-on presence byte cannot be read.
  EXPECT_THAT(ReadLog(prefix), HasSubstr(message));
  // Add-on byte 0 means no add-on, which the reader reports as missing data.
  EXPECT_THAT(ReadLog(prefix + std::string("\0", 1)), HasSubstr(message));
  // Add-on present but neither member present: the bytes read, then the input-side type finds no
  // first member.
  EXPECT_THAT(ReadLog(prefix + std::string("\x01\0\0", 3)),
              HasSubstr("ERROR: LookAheadGrammarFst::Read: Reachability data "
                        "does not fit the transducer: test"));
  // The whole data, but in the output side's place.
  const std::string data = good.substr(prefix.size() + 2);
  ASSERT_EQ(data.back(), '\0');
  // Add-on present, first member absent, second present, followed by the input-side data without
  // that trailing 0: the data now sits in the output side's place and is refused.
  EXPECT_THAT(
      ReadLog(prefix + std::string("\x01\0\x01", 3) +
              data.substr(0, data.size() - 1)),
      HasSubstr("does not fit the transducer"));
  // Nonzero bytes other than 1 count as present.
  std::string twos = good;
  // Presence is byte != 0, so 2 for the add-on and 7 for the first member still read as present
  // and the file loads.
  twos[prefix.size()] = 2;
  twos[prefix.size() + 1] = 7;
  EXPECT_NE(ReadByName(twos), nullptr);
}

TEST(LookAheadFileTest, AlignedFilesReadBack) {
  const std::unique_ptr<Fst<StdArc>> converted(
      Convert(RandomGrammar({}), LookAheadName("2224", false)));
  FstWriteOptions options("test");
  // Aligned writing, after which the contained header carries version 1 instead of 2; the file
  // must still read back equal.
  options.align = true;
  std::ostringstream strm;
  ASSERT_TRUE(converted->Write(strm, options));
  const std::string aligned = strm.str();
  EXPECT_EQ(Int32At(aligned, kContainedVersion), 1);
  std::unique_ptr<Fst<StdArc>> loaded = ReadByName(aligned);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(Equal(*converted, *loaded));
}

// The expanded counterpart writes a constant transducer inside, which the
// reader of the type refuses.
TEST(LookAheadFileTest, ExpandedGrammarsDoNotReadBackAsTheirType) {
  const std::unique_ptr<Fst<StdArc>> converted(
      Convert(RandomGrammar({}), LookAheadName("1124", false)));
  const std::unique_ptr<Fst<StdArc>> expanded(
      MakeLookAheadMatcherFst(*converted));
  // The expanded transducer keeps the look-ahead type name, so the registry picks the look-ahead
  // reader, which then finds a contained header that is not of the shrunk-array type.
  EXPECT_THAT(ReadLog(Serialize(*expanded)),
              HasSubstr("ERROR: FstImpl::ReadHeader: Fst not of type "));
}

TEST(LookAheadFileTest, WriteFailsWhenTheDataDoesNotFitItsWidth) {
  // 254 input labels: indices up to 254, and the final index 255 ends its
  // interval at 256, which a byte cannot hold.
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(1, 0);
  fst.SetFinal(0, 0);
  for (int label = 1; label <= 254; ++label) {
    fst.AddArc(0, StdArc(label, label, 0, 1));
  }
  const std::unique_ptr<Fst<StdArc>> converted(
      Convert(fst, LookAheadName("1124", true)));
  std::ostringstream strm;
  ::testing::internal::CaptureStderr();
  // Write checks that each present data member fits its stored width before it writes anything.
  EXPECT_FALSE(converted->Write(strm, FstWriteOptions("test")));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("ERROR: Can't fit interval set into an AlphaType."));
  // Two-byte input indices have room.
  EXPECT_NE(ReadByName(Serialize(*std::unique_ptr<Fst<StdArc>>(
                Convert(fst, LookAheadName("2124", true))))),
            nullptr);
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
  // The input side is the look-ahead side of an ilabel type, so relabelling drops its table, while
  // the output table survives writing and reading.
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
  // A small grammar keeps the file short, because every byte after the outer header is changed
  // three ways and each result is read.
  options.num_states = 6;
  options.num_labels = 4;
  const VectorFst<StdArc> grammar = RandomGrammar(options);
  for (const bool input_side : {true, false}) {
    std::unique_ptr<Fst<StdArc>> converted(
        Convert(grammar, LookAheadName("1224", input_side)));
    const std::string good = Serialize(*converted);
    ::testing::internal::CaptureStderr();
    // Every strict prefix, from zero bytes up, must fail to read.
    for (size_t size = 0; size < good.size(); ++size) {
      EXPECT_EQ(ReadByName(good.substr(0, size)), nullptr) << size;
    }
    // The outer header is left alone because the library reads it to pick the type before the
    // look-ahead reader runs.
    for (size_t i = kOuterHeaderSize; i < good.size(); ++i) {
      for (const char change : {'\x01', '\x80', '\xff'}) {
        std::string bad = good;
        // XOR with 0x01, 0x80 and 0xff flips the low bit, the high bit, or every bit of that byte.
        bad[i] ^= change;
        std::unique_ptr<Fst<StdArc>> loaded = ReadByName(bad);
        if (loaded == nullptr) continue;
        // A file that still loads is walked by copying every state and arc, then relabelled and
        // composed; the test only needs these steps to complete.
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
