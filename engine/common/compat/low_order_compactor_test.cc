#include "engine/common/compat/low_order_compactor.h"

#include <cstdint>
#include <limits>
#include <string>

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

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A two-state transducer with one arc from state 0 to state 1.
StdVectorFst OneArc(int ilabel, int olabel, float weight) {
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
  testing::internal::CaptureStderr();
  *compatible = Compactor1124().Compatible(fst);
  return testing::internal::GetCapturedStderr();
}

TEST(LowOrderCompactorTest, CompactsAndExpandsArcs) {
  const Compactor1124 compactor;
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

TEST(LowOrderCompactorTest, FinalWeightUsesTheLargestFieldValues) {
  const Compactor1124 compactor;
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
  for (const Case& c : cases) {
    const StdArc arc =
        compactor.Expand(0, compactor.Compact(0, StdArc(1, 1, c.weight, 0)));
    EXPECT_EQ(c.expanded, arc.weight.Value()) << c.weight;
  }
}

TEST(LowOrderCompactorTest, CompatibleRefusesLabelsThatDoNotFit) {
  bool compatible = true;
  EXPECT_EQ("ERROR: Incompatible input label 255 on arc from state 0 to "
            "state 1\n",
            CompatibleLog(OneArc(255, 1, 0), &compatible));
  EXPECT_FALSE(compatible);

  compatible = true;
  EXPECT_THAT(CompatibleLog(OneArc(1, -5, 0), &compatible),
              HasSubstr("ERROR: Incompatible output label -5 on arc from "
                        "state 0 to state 1"));
  EXPECT_FALSE(compatible);

  compatible = false;
  EXPECT_THAT(CompatibleLog(OneArc(254, 254, 0), &compatible), IsEmpty());
  EXPECT_TRUE(compatible);

  // Wider label fields take what byte labels refuse.
  EXPECT_TRUE(Compactor2224().Compatible(OneArc(255, 65534, 0)));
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
  EXPECT_TRUE(Compactor1124().Compatible(fst));
  EXPECT_TRUE(Compactor1124().Compatible(StdVectorFst()));
}

TEST(LowOrderCompactorTest, TypeNamesTheByteWidths) {
  EXPECT_EQ("low_order_1124", Compactor1124::Type());
  EXPECT_EQ("low_order_2224", Compactor2224::Type());
  EXPECT_EQ("low_order_4424",
            (LowOrderCompactor<StdArc, uint32, uint32, uint16, uint32>::Type()));
}

TEST(LowOrderCompactorDeathTest, CompactingAnArcThatDoesNotFitIsFatal) {
  EXPECT_EXIT(Compactor1124().Compact(0, StdArc(300, 1, 0, 1)),
              testing::ExitedWithCode(1),
              "Check failed: "
              "internal::Unsigned<CompactILabel>::IsInRange\\(arc.ilabel\\)");
  EXPECT_EXIT(Compactor1124().Compact(0, StdArc(kNoLabel, 3, 0, kNoStateId)),
              testing::ExitedWithCode(1),
              "Check failed: kNoLabel==arc.olabel -1==3");
}

}  // namespace
}  // namespace fst
