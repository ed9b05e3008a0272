/*
 * Tests LowOrderCompactor with two instantiations over standard arcs, byte labels (1124) and
 * 16-bit labels (2224). It covers round trips of arcs and final weights through Compact and
 * Expand, and checks ExpandColumns against Expand bit for bit. It also covers weight truncation,
 * the results and messages of Compatible (captured from standard error), the Type name, and the
 * fatal checks in Compact.
 */
#include "engine/common/compat/low_order_compactor.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <fst/vector-fst.h>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace fst {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Compactor1124 = LowOrderCompactor<StdArc, uint8, uint8, uint16, uint32>;
using Compactor2224 =
    LowOrderCompactor<StdArc, uint16, uint16, uint16, uint32>;
using Element = Compactor1124::Element;

// Infinite weights stay infinite through Compact, and weights above the half range become
// infinite, so several cases compare against this value.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A two-state transducer with one arc from state 0 to state 1.
StdVectorFst OneArc(int ilabel, int olabel, float weight) {
  // Both states exist before the arc is added, so its next state 1 fits. The checks look only at
  // arcs, so the final weight of state 1 cannot make a case fail.
  StdVectorFst fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(1, 0);
  fst.AddArc(0, StdArc(ilabel, olabel, weight, 1));
  return fst;
}

// What Compatible writes to standard error, and its result.
std::string CompatibleLog(const StdVectorFst& fst, bool* compatible) {
  // The capture must start before Compatible runs and be read back after it, because the messages
  // go to standard error as they are logged.
  testing::internal::CaptureStderr();
  *compatible = Compactor1124().Compatible(fst);
  return testing::internal::GetCapturedStderr();
}

TEST(LowOrderCompactorTest, CompactsAndExpandsArcs) {
  const Compactor1124 compactor;
  // 0.5 is a power of two inside the half range, so it is stored exactly as 0x3800 and expands
  // back to 0.5 with nothing truncated.
  const Element e = compactor.Compact(0, StdArc(3, 7, 0.5, 12));
  EXPECT_EQ(0x3800, e.weight);
  EXPECT_EQ(3, e.ilabel);
  EXPECT_EQ(7, e.olabel);
  EXPECT_EQ(12u, e.nextstate);
  const StdArc arc = compactor.Expand(0, e);
  EXPECT_EQ(3, arc.ilabel);
  EXPECT_EQ(7, arc.olabel);
  EXPECT_EQ(0.5, arc.weight.Value());
  EXPECT_EQ(12, arc.nextstate);
}

// Elements given as columns expand to Expand's arcs bit for bit: every
// weight, NaNs included, and final-weight markers with any other fields,
// at every run length and offset the vector path meets.
template <class Compactor>
void ExpandsColumnsLikeElements() {
  using E = typename Compactor::Element;
  using I = typename Compactor::CompactILabel;
  const Compactor compactor;
  // With 65543 elements, the weights (i cast to uint16) cover every one of the 65536 bit patterns,
  // NaNs and infinities among them, with a few left over.
  const size_t kCount = 0x10000 + 7;
  std::vector<I> ilabels(kCount);
  std::vector<typename Compactor::CompactOLabel> olabels(kCount);
  std::vector<uint16_t> weights(kCount);
  std::vector<uint32_t> nextstates(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    // Every fifth a final weight, with other fields of any value.
    ilabels[i] = i % 5 == 0 ? std::numeric_limits<I>::max() : i % 251;
    // Output labels reach 255, the largest byte value, on ordinary arcs too. Expand passes it
    // through, since only the input label marks a final weight.
    olabels[i] = (i * 7) % 256;
    weights[i] = static_cast<uint16_t>(i);
    nextstates[i] = static_cast<uint32_t>(i * 2654435761u);
  }
  // Weights compare by their bits, because a NaN weight never equals itself and would fail an
  // ordinary comparison.
  auto bits = [](const StdArc& arc) {
    uint32_t weight;
    memcpy(&weight, &arc.weight, sizeof(weight));
    return std::make_tuple(arc.ilabel, arc.olabel, weight, arc.nextstate);
  };
  // Offsets 1 and 3 start the column pointers off their natural alignment. The counts include an
  // empty run and runs just below, at and above 4 and 64.
  for (size_t begin : {0, 1, 3}) {
    for (size_t count : {0, 1, 3, 4, 5, 63, 64, 65, 200}) {
      std::vector<StdArc> arcs(count);
      compactor.ExpandColumns(count, &ilabels[begin], &olabels[begin],
                              &weights[begin], &nextstates[begin],
                              arcs.data());
      for (size_t k = 0; k < count; ++k) {
        const size_t i = begin + k;
        const E element = {weights[i], ilabels[i], olabels[i], nextstates[i]};
        ASSERT_EQ(bits(compactor.Expand(0, element)), bits(arcs[k]))
            << begin << " " << count << " " << k;
      }
    }
  }
  // Then all 65543 elements at once. That count leaves a tail of 3 past groups of 4 and 7 past
  // groups of 64.
  std::vector<StdArc> arcs(kCount);
  compactor.ExpandColumns(kCount, ilabels.data(), olabels.data(),
                          weights.data(), nextstates.data(), arcs.data());
  for (size_t i = 0; i < kCount; ++i) {
    const E element = {weights[i], ilabels[i], olabels[i], nextstates[i]};
    ASSERT_EQ(bits(compactor.Expand(0, element)), bits(arcs[i])) << i;
  }
}

TEST(LowOrderCompactorTest, ExpandsColumnsLikeElements) {
  ExpandsColumnsLikeElements<Compactor1124>();
  ExpandsColumnsLikeElements<Compactor2224>();
}

TEST(LowOrderCompactorTest, FinalWeightUsesTheLargestFieldValues) {
  const Compactor1124 compactor;
  // 1.25 is exact in half precision (0x3d00), so the final weight survives unchanged. Each field
  // takes its type's largest value: 255, 255 and 2^32 - 1.
  const Element e =
      compactor.Compact(0, StdArc(kNoLabel, kNoLabel, 1.25, kNoStateId));
  EXPECT_EQ(0x3d00, e.weight);
  EXPECT_EQ(255, e.ilabel);
  EXPECT_EQ(255, e.olabel);
  EXPECT_EQ(4294967295u, e.nextstate);
  const StdArc arc = compactor.Expand(0, e);
  EXPECT_EQ(kNoLabel, arc.ilabel);
  EXPECT_EQ(kNoLabel, arc.olabel);
  EXPECT_EQ(1.25, arc.weight.Value());
  EXPECT_EQ(kNoStateId, arc.nextstate);
}

TEST(LowOrderCompactorTest, WeightsAreTruncatedToHalfPrecision) {
  const Compactor1124 compactor;
  struct Case {
    float weight;
    float expanded;
  } cases[] = {
      {0.1f, 0.0999755859375f}, {65520, 65504}, {1e6, kInfinity},
      {1e-12f, 0},              {kInfinity, kInfinity},
  };
  // Each weight goes through Compact, then Expand. 0.1 truncates to the nearest half below it;
  // 65520 becomes 65504, the largest finite half; 1e6 overflows to infinity; 1e-12 falls below the
  // smallest denormal and becomes 0; infinity passes through.
  for (const Case& c : cases) {
    const StdArc arc =
        compactor.Expand(0, compactor.Compact(0, StdArc(1, 1, c.weight, 0)));
    EXPECT_EQ(c.expanded, arc.weight.Value()) << c.weight;
  }
}

TEST(LowOrderCompactorTest, CompatibleRefusesLabelsThatDoNotFit) {
  bool compatible = true;
  // 255 fits a byte but is the largest uint8, kept back as the marker, so it is refused. The exact
  // expected text shows that the input label is reported and nothing else is logged.
  EXPECT_EQ("ERROR: Incompatible input label 255 on arc from state 0 to "
            "state 1\n",
            CompatibleLog(OneArc(255, 1, 0), &compatible));
  EXPECT_FALSE(compatible);

  compatible = true;
  // A negative label fails the x >= 0 test of IsInRange.
  EXPECT_THAT(CompatibleLog(OneArc(1, -5, 0), &compatible),
              HasSubstr("ERROR: Incompatible output label -5 on arc from "
                        "state 0 to state 1"));
  EXPECT_FALSE(compatible);

  compatible = false;
  // 254, the largest usable byte label, fits both fields, and Compatible writes nothing at all.
  EXPECT_THAT(CompatibleLog(OneArc(254, 254, 0), &compatible), IsEmpty());
  EXPECT_TRUE(compatible);

  // Wider label fields take what byte labels refuse.
  EXPECT_TRUE(Compactor2224().Compatible(OneArc(255, 65534, 0)));
  // 65535 is the marker for 16-bit labels and is refused, as 255 is for bytes.
  EXPECT_FALSE(Compactor2224().Compatible(OneArc(65535, 1, 0)));
}

TEST(LowOrderCompactorTest, CompatibleWarnsAboutWeightsOutOfHalfRange) {
  struct Case {
    float weight;
    const char* log;
  } cases[] = {
      {1e6, "WARNING: Problematic weight 1e+06 on arc from state 0 to state "
            "1\n"},
      {1e-12f, "WARNING: Problematic weight 1e-12 on arc from state 0 to "
               "state 1\n"},
      {-70000, "WARNING: Problematic weight -70000 on arc from state 0 to "
               "state 1\n"},
      {0, ""},
      {kInfinity, ""},
      {65504, ""},
  };
  // Out-of-range weights only warn, so Compatible stays true in every case. 0 and infinity are
  // skipped by the w != 0 and isfinite tests, and 65504 is the largest finite half, not above the
  // limit.
  for (const Case& c : cases) {
    bool compatible = false;
    EXPECT_EQ(c.log, CompatibleLog(OneArc(1, 2, c.weight), &compatible))
        << c.weight;
    EXPECT_TRUE(compatible);
  }
}

TEST(LowOrderCompactorTest, TransducerWithoutArcsIsCompatible) {
  StdVectorFst fst;
  fst.AddState();
  fst.SetStart(0);
  // Without arcs the loop over arcs never finds one that does not fit, whether there is one state
  // or none.
  EXPECT_TRUE(Compactor1124().Compatible(fst));
  EXPECT_TRUE(Compactor1124().Compatible(StdVectorFst()));
}

TEST(LowOrderCompactorTest, TypeNamesTheByteWidths) {
  // The digits are sizeof I, O, W and S in that order, so uint32 labels give 4424.
  EXPECT_EQ("low_order_1124", Compactor1124::Type());
  EXPECT_EQ("low_order_2224", Compactor2224::Type());
  EXPECT_EQ("low_order_4424",
            (LowOrderCompactor<StdArc, uint32, uint32, uint16, uint32>::Type()));
}

TEST(LowOrderCompactorDeathTest, CompactingAnArcThatDoesNotFitIsFatal) {
  // 300 does not fit uint8, and the CHECK in Compact ends the process with the failed condition's
  // text. The parentheses are escaped because the pattern is a regular expression.
  EXPECT_EXIT(Compactor1124().Compact(0, StdArc(300, 1, 0, 1)),
              testing::ExitedWithCode(1),
              "Check failed: "
              "internal::Unsigned<CompactILabel>::IsInRange\\(arc.ilabel\\)");
  // A final-weight arc also needs kNoLabel as its output label. The CHECK_EQ message shows both
  // values, -1 and 3.
  EXPECT_EXIT(Compactor1124().Compact(0, StdArc(kNoLabel, 3, 0, kNoStateId)),
              testing::ExitedWithCode(1),
              "Check failed: kNoLabel==arc.olabel -1==3");
}

}  // namespace
}  // namespace fst
