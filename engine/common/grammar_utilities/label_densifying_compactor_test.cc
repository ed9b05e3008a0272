/*
 * Each test works on LabelDensifyingCompactor instances directly: the type names built from field
 * widths, the packing of labels as table indices and their expansion back, the final-weight
 * element, the Compatible and Fits checks on index width and maps, and the binary compactor
 * section's size, round trip and rejection of damaged bytes. Compactors are either built from
 * label sets, which gives them maps and lets them compact, or read from a stream, which gives them
 * tables only.
 */
#include "engine/common/grammar_utilities/label_densifying_compactor.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fst {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;


// The digits give the byte widths of I, O, W and S in that order, so 2124 means two-byte input
// indices and one-byte output indices.
TEST(LabelDensifyingCompactorTest, TypeNamesGiveInputWidthFirst) {
  EXPECT_EQ(LabelDensifyingCompactor1124::Type(),
            "low_order_label_densifying_1124");
  EXPECT_EQ(LabelDensifyingCompactor1224::Type(),
            "low_order_label_densifying_1224");
  EXPECT_EQ(LabelDensifyingCompactor2124::Type(),
            "low_order_label_densifying_2124");
  EXPECT_EQ(LabelDensifyingCompactor2224::Type(),
            "low_order_label_densifying_2224");
  EXPECT_EQ(LabelDensifyingCompactor4424::Type(),
            "low_order_label_densifying_4424");
  // Type hands out one static string per instance, so repeated calls return the same address.
  EXPECT_EQ(&LabelDensifyingCompactor2124::Type(),
            &LabelDensifyingCompactor2124::Type());
}

TEST(LabelDensifyingCompactorTest, StoresLabelsAsTheirIndices) {
  // Tables ascend, so input 5 gets index 1 and output 3 gets index 0; label 70000 fits byte-wide
  // fields because only its index, 2, is stored.
  const LabelDensifyingCompactor1124 compactor({0, 5, 70000}, {3});
  EXPECT_THAT(compactor.InputLabels(), ElementsAre(0, 5, 70000));
  EXPECT_THAT(compactor.OutputLabels(), ElementsAre(3));
  const auto element = compactor.Compact(0, StdArc(5, 3, 0.5, 12));
  EXPECT_EQ(element.ilabel, 1);
  EXPECT_EQ(element.olabel, 0);
  EXPECT_EQ(element.nextstate, 12u);
  const StdArc arc = compactor.Expand(0, element);
  EXPECT_EQ(arc.ilabel, 5);
  EXPECT_EQ(arc.olabel, 3);
  EXPECT_EQ(arc.weight, 0.5);
  EXPECT_EQ(arc.nextstate, 12);

  const StdArc wide = compactor.Expand(0, compactor.Compact(0, StdArc(70000, 3, 1, 2)));
  EXPECT_EQ(wide.ilabel, 70000);
}

TEST(LabelDensifyingCompactorTest, FinalWeightNeedsNoTable) {
  const LabelDensifyingCompactor2224 compactor;
  // An empty compactor has no maps, yet a final weight still compacts because Compact skips the
  // lookup for kNoLabel; every field is all ones, and Expand tests the input field for that value
  // before it reads a table.
  const auto element =
      compactor.Compact(0, StdArc(kNoLabel, kNoLabel, 1.25, kNoStateId));
  EXPECT_EQ(element.ilabel, 0xFFFF);
  EXPECT_EQ(element.olabel, 0xFFFF);
  EXPECT_EQ(element.nextstate, 0xFFFFFFFFu);
  const StdArc arc = compactor.Expand(0, element);
  EXPECT_EQ(arc.ilabel, kNoLabel);
  EXPECT_EQ(arc.olabel, kNoLabel);
  EXPECT_EQ(arc.weight, 1.25);
  EXPECT_EQ(arc.nextstate, kNoStateId);
}

// 255 distinct labels fit byte indices (0 to 254); 256 do not.
TEST(LabelDensifyingCompactorTest, CompatibleChecksIndexWidthAndMaps) {
  std::set<int> labels;
  for (int label = 0; label < 255; ++label) labels.insert(1000 + label);
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, StdArc(1254, 3, 0, 1));
  // Labels 1000 to 1254 are 255 distinct labels, so 1254 gets index 254, the largest byte index
  // below the all-ones final marker.
  const LabelDensifyingCompactor1124 fits(labels, {3});
  EXPECT_TRUE(fits.Compatible(fst));
  EXPECT_EQ(fits.Compact(0, StdArc(1254, 3, 0, 1)).ilabel, 254);

  // Adding 999 shifts every index up by one, so 1254 becomes index 255, which no longer fits a
  // byte.
  labels.insert(999);
  const LabelDensifyingCompactor1124 too_many(labels, {3});
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(too_many.Compatible(fst));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR: Incompatible input label 1254 on arc from state 0 to "
            "state 1\n");

  // The input index is still too wide and output 3 has no index in a map built from {4}; Fits
  // rejects the arc like Compatible but logs nothing.
  const LabelDensifyingCompactor1124 unknown_output(labels, {4});
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(unknown_output.Fits(fst));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), IsEmpty());
}

TEST(LabelDensifyingCompactorTest, EmptySectionIsTwentyBytes) {
  std::ostringstream out;
  EXPECT_TRUE(LabelDensifyingCompactor1124().Write(out));
  // The section is the version 1 as four little-endian bytes, followed by two eight-byte zero
  // lengths: 4 + 8 + 8 = 20 bytes.
  EXPECT_EQ(out.str(), std::string("\x01\0\0\0" "\0\0\0\0\0\0\0\0"
                                   "\0\0\0\0\0\0\0\0", 20));
  std::istringstream in(out.str());
  std::unique_ptr<LabelDensifyingCompactor1124> read(
      LabelDensifyingCompactor1124::Read(in));
  ASSERT_NE(read, nullptr);
  EXPECT_THAT(read->InputLabels(), IsEmpty());
  EXPECT_THAT(read->OutputLabels(), IsEmpty());
}

TEST(LabelDensifyingCompactorTest, SectionRoundTripsTables) {
  std::ostringstream out;
  LabelDensifyingCompactor2124({0, 5, 70000}, {3, 9}).Write(out);
  // Twenty header bytes plus five four-byte labels (three input, two output) give 40.
  EXPECT_EQ(out.str().size(), 20u + 4 * 5);
  std::istringstream in(out.str());
  std::unique_ptr<LabelDensifyingCompactor2124> read(
      LabelDensifyingCompactor2124::Read(in));
  ASSERT_NE(read, nullptr);
  EXPECT_THAT(read->InputLabels(), ElementsAre(0, 5, 70000));
  EXPECT_THAT(read->OutputLabels(), ElementsAre(3, 9));
  // A compactor read from a stream has tables but no maps, so it can expand but not compact.
  EXPECT_FALSE(read->HasIndexMaps());
  LabelDensifyingCompactor2124::Element element{0, 2, 1, 7};
  EXPECT_TRUE(read->ElementFits(element));
  EXPECT_EQ(read->Expand(0, element).ilabel, 70000);
  // Output index 2 is past the two-entry output table.
  element.olabel = 2;
  EXPECT_FALSE(read->ElementFits(element));
}

TEST(LabelDensifyingCompactorTest, DamagedSectionsFailTheRead) {
  std::ostringstream out;
  LabelDensifyingCompactor1124({1, 2}, {3}).Write(out);
  const std::string good = out.str();
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {std::string("\0\0\0\0", 4) + good.substr(4),
       "LabelDensifyingCompactor::Read: wrong file version: 0, expecting: 1"},
      {std::string("\x02\0\0\0", 4) + good.substr(4),
       "LabelDensifyingCompactor::Read: wrong file version: 2, expecting: 1"},
      // A table length of 2^40 with a few bytes behind it.
      {good.substr(0, 4) + std::string("\0\0\0\0\0\x01\0\0", 8) +
           good.substr(12),
       "LabelDensifyingCompactor::Read: Read failed"},
      {good.substr(0, good.size() - 1),
       "LabelDensifyingCompactor::Read: Read failed"},
      {good.substr(0, 2), "LabelDensifyingCompactor::Read: Read failed"},
  };
  // Each damaged section must return null and log its message; the 2^40 length is refused by the
  // bytes-left check before any resize, and the truncated sections fail on a short read.
  for (const Case& c : cases) {
    std::istringstream in(c.bytes);
    ::testing::internal::CaptureStderr();
    std::unique_ptr<LabelDensifyingCompactor1124> read(
        LabelDensifyingCompactor1124::Read(in));
    EXPECT_EQ(read, nullptr);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("ERROR: " + c.message));
  }
}

}  // namespace
}  // namespace fst
