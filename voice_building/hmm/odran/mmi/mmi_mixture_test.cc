/*
 * Tests reading, scoring, writing and cloning of mixtures on small model sets built from text.
 * Inline reads, macro definitions and references are checked for the pointers they return and the
 * registry entries they leave; failure cases compare each logged error against a regex and require
 * that no mixture is registered. LogDensity is traced with unit precisions and a zero gconst,
 * including zero-dimension mixtures for multi-space streams. Discrete reading covers repeats in
 * text and binary form, and DiscreteLogProb covers its zero mark and out-of-range symbols.
 */
#include "voice_building/hmm/odran/mmi/mmi_mixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Same constant as the one in mmi_mixture.cc, used here to build the expected gconst.
constexpr double kLog2Pi = 1.83787706640935;

// The reader is put on the first token, as Mixture::Read requires.
struct MixtureSource {
  explicit MixtureSource(const std::string& text) : file(text), reader(&file) {
    reader.ReadNextToken();
  }
  MemoryFileResource file;
  TextReader reader;
};

// The source is local, but the returned mixture is owned by set->mixtures and outlives it.
Mixture* ReadMixture(ModelSet* set, const std::string& text) {
  MixtureSource source(text);
  return Mixture::Read(&set->mixtures, &source.reader, &set->means,
                       &set->variances);
}

ObservationProto Frame(std::vector<double> values) {
  ObservationProto frame;
  for (double v : values) frame.add_vals(v);
  return frame;
}

TEST(MixtureTest, ReadsGaussians) {
  ModelSet set;
  Mixture* computed =
      ReadMixture(&set, "<MEAN> 2 1 2 <VARIANCE> 2 4 1 <EOF>");
  ASSERT_NE(computed, nullptr);
  EXPECT_DOUBLE_EQ(computed->gconst, 2 * kLog2Pi + std::log(4.0));
  EXPECT_EQ(computed->use_count, 1);

  // The regression class 5 is skipped, and the given GCONST 3.5 is kept rather than computed.
  Mixture* given = ReadMixture(
      &set, "<RCLASS> 5 <MEAN> 1 0 <VARIANCE> 1 0 <GCONST> 3.5 <EOF>");
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->gconst, 3.5);
  EXPECT_EQ(given->ComputeGconst(), kLog2Pi - 1e10);  // a zero variance
  // ComputeGconsts replaces the 3.5 that was read with the value from the zero variance.
  ComputeGconsts(&set.mixtures);
  EXPECT_EQ(given->gconst, kLog2Pi - 1e10);
  // Both inline mixtures were registered.
  EXPECT_EQ(set.mixtures.size(), 2u);
}

TEST(MixtureTest, MacroDefinitionsAndReferences) {
  ModelSet set;
  // Defines mean "m", then mixture "x" whose mean is a reference to "m" and whose variance is
  // inline.
  MixtureSource defs("~u \"m\" <MEAN> 1 2 ~m \"x\" ~u \"m\" <VARIANCE> 1 1 <EOF>");
  std::string name;
  ASSERT_TRUE(defs.reader.ReadString(&name, kDelimiters));
  ASSERT_TRUE(Mean::ReadMacro(&set.means, name, &defs.reader));
  // Mean::ReadMacro left the reader on the '~m' of the next definition.
  ASSERT_TRUE(defs.reader.CurrentToken().IsMacro());
  ASSERT_TRUE(defs.reader.ReadString(&name, kDelimiters));
  // A definition may start with a mean reference.
  ASSERT_TRUE(Mixture::ReadMacro(&set.mixtures, name, &defs.reader,
                                 &set.means, &set.variances));
  Mixture* shared = set.mixtures.Find("x");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->mean, set.means.Find("m"));
  // A later reference returns the same registered object, not a copy.
  EXPECT_EQ(ReadMixture(&set, "~m \"x\" <EOF>"), shared);
}

// "~u" is not a start Read accepts, so it reports missing mixture data; the GCONST 2 case fails
// only because no token follows the value. In the last case the variance error comes from
// mmi_mean.cc alone, with no further message at mixture level.
TEST(MixtureTest, ReadFailures) {
  const struct {
    const char* text;
    std::vector<std::string> errors;
  } cases[] = {
      {"~m", {"\\[mmi_mixture.cc:[0-9]+\\] mmi: Missing macro name"}},
      {"~m \"y\" <EOF>",
       {"\\[mmi_mixture.cc:[0-9]+\\] mmi: line 1 Unknown mixture macro name "
        "\"y\""}},
      {"~u \"m\"", {".* mmi: Missing mixture data"}},
      {"<RCLASS> 5", {".* mmi: line 1 Failed to read regression class token"}},
      {"<MEAN> 3 1 2 3 <VARIANCE> 2 1 1 <EOF>",
       {".* mmi: Mean vector and covariance matrix dimension mismatch"}},
      {"<MEAN> 1 1 <VARIANCE> 1 1 <GCONST> x",
       {".* mmi: line 1 No value for GCONST"}},
      {"<MEAN> 1 1 <VARIANCE> 1 1 <GCONST> 2",
       {".* mmi: line 1 Failed to read next token"}},
      {"<MEAN> 1 1 ~v \"none\"",
       {"\\[mmi_mean.cc:[0-9]+\\] mmi: line 1 Unknown variance macro name "
        "\"none\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ModelSet set;
    ScopedLogCapture log;
    EXPECT_EQ(ReadMixture(&set, c.text), nullptr);
    std::vector<::testing::Matcher<std::string>> expected;
    for (const std::string& e : c.errors) expected.push_back(MatchesRegex(e));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAreArray(expected));
    EXPECT_EQ(set.mixtures.size(), 0u);
  }
}

TEST(MixtureTest, LogDensity) {
  Mean mean;
  mean.values = {0, 0};
  Variance precision;
  precision.values = {1, 1};
  Mixture mixture;
  mixture.mean = &mean;
  mixture.variance = &precision;
  mixture.gconst = 0;
  // -0.5 * (1 + 1) = -1; at offset 1 the leading 9 is skipped and the same slice is scored.
  EXPECT_EQ(mixture.LogDensity(Frame({1, 1}), 0), -1);
  EXPECT_EQ(mixture.LogDensity(Frame({9, 1, 1}), 1), -1);
  // Missing values and frames too short for the slice.
  EXPECT_EQ(mixture.LogDensity(Frame({1, -1e10}), 0), -1e10);
  // Offset 1 of a two-value frame needs index 2, so the frame is too short for the slice.
  EXPECT_EQ(mixture.LogDensity(Frame({1, 1}), 1), -1e10);
  EXPECT_EQ(mixture.LogDensity(Frame({}), 0), -1e10);

  // Multi-space streams: dimension 1 against dimension 0.
  Mean one_mean;
  one_mean.values = {0};
  Variance one_precision;
  one_precision.values = {1};
  Mixture voiced;
  voiced.mean = &one_mean;
  voiced.variance = &one_precision;
  voiced.gconst = 0;
  Mean no_mean;
  Variance no_variance;
  Mixture unvoiced;
  unvoiced.mean = &no_mean;
  unvoiced.variance = &no_variance;
  EXPECT_EQ(voiced.LogDensity(Frame({-1e10}), 0), -1e10);
  EXPECT_EQ(unvoiced.LogDensity(Frame({-1e10}), 0), 0);
  EXPECT_EQ(unvoiced.LogDensity(Frame({2}), 0), -1e10);
  EXPECT_EQ(unvoiced.LogDensity(Frame({}), 0), -1e10);
}

TEST(MixtureTest, DiscreteValues) {
  const struct {
    std::string text;
    int count;
    bool binary;
    std::vector<int16_t> values;
    int next_kind;
  } cases[] = {
      {"<DPROB> 5*3 7 <EOF>", 4, false, {5, 5, 5, 7}, 122},
      {"<DPROB> 5*3 <MEAN>", 2, false, {5, 5}, kMean},
      {"<DPROB> 2 0 <EOF>", 2, false, {2, 0}, 122},
      {std::string("<DPROB>\x05\x80\x03\x07\x00 <EOF>", 18), 4, true,
       {5, 5, 5, 7}, 122},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ModelSet set;
    MemoryFileResource file(c.text);
    TextReader reader(&file);
    ASSERT_TRUE(reader.ReadNextToken());
    // The DPROB keyword has already been read as text; only the values that follow are binary.
    reader.SetBinary(c.binary);
    Mixture* mixture = Mixture::ReadDiscrete(&set.mixtures, &reader, c.count);
    ASSERT_NE(mixture, nullptr);
    EXPECT_EQ(mixture->discrete_values, c.values);
    EXPECT_EQ(reader.CurrentToken().kind, c.next_kind);
    EXPECT_EQ(set.mixtures.size(), 1u);
  }
  ModelSet set;
  ScopedLogCapture log;
  // In order: asterisks alone give no pieces, a MEAN keyword is not DPROB, and one value with no
  // following token fails at ReadNext.
  for (const char* bad : {"<DPROB> ***", "<MEAN>", "<DPROB> 1"}) {
    MixtureSource source(bad);
    EXPECT_EQ(Mixture::ReadDiscrete(&set.mixtures, &source.reader, 1),
              nullptr);
  }
  MemoryFileResource binary("<DPROB>\x05\x80");
  TextReader reader(&binary);
  reader.ReadNextToken();
  reader.SetBinary(true);
  // The truncated binary source fails while reading the repeat character, giving the fourth
  // expected message.
  EXPECT_EQ(Mixture::ReadDiscrete(&set.mixtures, &reader, 1), nullptr);
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          MatchesRegex(".* mmi: line 1 Failed to read discrete scaled "
                       "probability"),
          MatchesRegex(".* mmi: line 1 Expected discrete probability vector "
                       "\\(DPROB\\)"),
          MatchesRegex(".* mmi: line 1 Failed to read next token"),
          MatchesRegex(".* mmi: line 1 Failed to read character")));
  // No failed read registered a mixture.
  EXPECT_EQ(set.mixtures.size(), 0u);

  Mixture mixture;
  EXPECT_EQ(mixture.DiscreteLogProb(0), -1e10);
  // 0 gives 0, 32767 is the zero mark, and 2371 / -2371.8 is about -0.99966; symbol 3 and symbol
  // -1 fall outside the values.
  mixture.discrete_values = {0, 32767, 2371};
  EXPECT_EQ(mixture.DiscreteLogProb(0), 0);
  EXPECT_EQ(mixture.DiscreteLogProb(1), -1e10);
  EXPECT_THAT(mixture.DiscreteLogProb(2), DoubleNear(-0.99966, 1e-5));
  EXPECT_EQ(mixture.DiscreteLogProb(3), -1e10);
  EXPECT_EQ(mixture.DiscreteLogProb(-1), -1e10);

  // CopyFrom copies the discrete values, so clearing the source leaves the copy intact.
  Mixture copy;
  copy.CopyFrom(mixture, false);
  mixture.discrete_values.clear();
  EXPECT_THAT(copy.discrete_values, ElementsAre(0, 32767, 2371));
}

TEST(MixtureTest, WrittenForms) {
  Mean mean;
  mean.values = {1};
  Variance variance;
  variance.values = {4};
  Mixture mixture;
  mixture.mean = &mean;
  mixture.variance = &variance;
  // gconst keeps its default kLogZero, so no GCONST line is written, and variance 4 is written as
  // its reciprocal 0.25.
  RecordingWriter without_gconst;
  ASSERT_TRUE(mixture.Write(&without_gconst));
  EXPECT_EQ(without_gconst.Text(),
            "<MEAN> short 1\nfloat 1\n<VARIANCE> short 1\nfloat 0.25\n");
  mixture.gconst = 2;
  RecordingWriter with_gconst;
  ASSERT_TRUE(mixture.Write(&with_gconst));
  EXPECT_THAT(with_gconst.Text(), ::testing::EndsWith("<GCONST> float 2\n"));
  mixture.name = "x";
  RecordingWriter reference;
  ASSERT_TRUE(mixture.Write(&reference));
  EXPECT_EQ(reference.Text(), "~m \"x\"\n");
}

TEST(MixtureTest, CloneInto) {
  ModelSet source;
  Mixture* original = ReadMixture(&source, "<MEAN> 1 3 <VARIANCE> 1 2 <EOF>");
  ASSERT_NE(original, nullptr);
  ModelSet target;
  // The unnamed mean is copied into the target's registry, so the pointers differ while the values
  // and gconst match.
  Mixture* copy = original->CloneInto(&target);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->mean, original->mean);
  EXPECT_THAT(copy->mean->values, ElementsAre(3));
  EXPECT_EQ(copy->gconst, original->gconst);
  EXPECT_EQ(target.mixtures.size(), 1u);

  original->name = "shared";
  Mixture* existing = new Mixture;
  existing->name = "shared";
  target.mixtures.Add(existing, true);
  // Once named, the clone resolves to the target's existing mixture of that name, and no entry is
  // added.
  EXPECT_EQ(original->CloneInto(&target), existing);
  EXPECT_EQ(target.mixtures.size(), 2u);
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
