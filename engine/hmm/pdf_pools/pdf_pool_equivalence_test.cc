/*
 * Tests the equivalence checks. Cases cover ComparePdf's absolute, inclusive tolerance and its NaN
 * rule, and the standard pool-set check with its exact chain of error lines. They also cover
 * standard log-F0 comparison ignoring voicing, the lossless layout check including ownership, and
 * the quantized check of indices, codebook levels and voicing. Each case captures the log and
 * matches error texts by substring in order, so both the count and the order of lines matter.
 */
#include "engine/hmm/pdf_pools/pdf_pool_equivalence.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/pdf_pools/pdf_pool_set.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// `states` states of `pdfs` PDFs of `dimension` pairs, all different.
StandardPdfPool Pool(int states, int pdfs, int dimension) {
  // Worked value: state 1, PDF 2, pair 1 has mean 1 + 1 + 0.5 + 0.125 = 2.625 and variance 0.5 +
  // 0.0625 * 4 = 0.75.
  StandardPdfPool pool;
  pool.dimension = dimension;
  pool.pdfs.resize(states);
  for (int s = 0; s < states; ++s) {
    for (int p = 0; p < pdfs; ++p) {
      Gaussian gaussian;
      for (int d = 0; d < dimension; ++d) {
        gaussian.push_back({1.0f + s + 0.25f * p + 0.125f * d,
                            0.5f + 0.0625f * (s + p + d)});
      }
      pool.pdfs[s].push_back(gaussian);
    }
  }
  return pool;
}

StandardF0PdfPool F0Pool(int states, int pdfs) {
  StandardF0PdfPool pool;
  // Reuses the dimension-1 Gaussians of Pool, marks even PDFs voiced and gives every record weight
  // 1.
  const StandardPdfPool source = Pool(states, pdfs, 1);
  pool.dimension = 1;
  pool.records.resize(states);
  for (int s = 0; s < states; ++s) {
    for (int p = 0; p < pdfs; ++p) {
      pool.records[s].push_back({source.pdfs[s][p], p % 2 == 0, 1.0f});
    }
  }
  return pool;
}

// Leaves the mixed excitation pool and its dimension at their defaults. The me cases below compare
// against those zeros.
void Fill(StandardPdfPools* set) {
  set->num_states = 3;
  set->mcp_dimension = 2;
  set->num_f0_streams = 1;
  set->duration = Pool(3, 2, 1);
  set->mcp = Pool(3, 4, 2);
  set->lf0 = F0Pool(3, 4);
}

std::vector<std::string> Errors(const ScopedLogCapture& log) {
  return log.Texts(kLogLevelError);
}

template <typename Pool>
std::string Saved(const Pool& pool, uint16_t states) {
  return SaveToBytes(
      [&](FileResource* file) { return pool.Save(file, states); });
}

TEST(ComparePdfTest, ToleranceIsAbsoluteAndInclusive) {
  const struct {
    GaussianPair mine, theirs;
    float tolerance;
    std::vector<std::string> errors;
  } kCases[] = {
      {{1.0f, 2.0f}, {1.5f, 2.0f}, 0.5f, {}},
      {{1.0f, 2.0f}, {1.75f, 2.0f}, 0.5f,
       {"PDF mismatch for means: (this 1.000000) vs (other 1.750000) "
        "[tolerance: 0.500000]"}},
      // Only the mean is reported when both differ.
      {{1.0f, 2.0f}, {3.0f, 5.0f}, 0.0f,
       {"PDF mismatch for means: (this 1.000000) vs (other 3.000000)"}},
      {{1.0f, 2.0f}, {1.0f, 2.25f}, 0.0f,
       {"PDF mismatch for variances: (this 2.000000) vs (other 2.250000)"}},
      // A NaN against a number is a difference; two NaNs are alike.
      {{kNan, 2.0f}, {1.0f, 2.0f}, 100.0f, {"PDF mismatch for means"}},
      {{1.0f, 2.0f}, {1.0f, kNan}, 100.0f, {"PDF mismatch for variances"}},
      {{kNan, kNan}, {kNan, kNan}, 0.0f, {}},
  };
  for (const auto& c : kCases) {
    ScopedLogCapture log;
    // An empty error list stands for a match, so the expected return comes from the list itself.
    EXPECT_EQ(ComparePdf(c.mine, c.theirs, c.tolerance), c.errors.empty());
    const std::vector<std::string> errors = Errors(log);
    ASSERT_EQ(errors.size(), c.errors.size());
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.errors[i]));
    }
  }
}

TEST(PdfPoolsCheckEquivalentTest, IdenticalSetsLogOnlyProgress) {
  StandardPdfPools mine, theirs;
  Fill(&mine);
  Fill(&theirs);
  ScopedLogCapture log;
  // Every sub-pool is compared even when the mixed excitation pool is empty, giving four progress
  // lines in order.
  EXPECT_TRUE(mine.CheckEquivalent(theirs, 0.0f));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Comparing durations ..."),
                          HasSubstr("Comparing spectrum ..."),
                          HasSubstr("Comparing mixed excitation ..."),
                          HasSubstr("Comparing F0 ...")));
  EXPECT_THAT(Errors(log), IsEmpty());
}

TEST(PdfPoolsCheckEquivalentTest, MessageChains) {
  const struct {
    void (*change)(StandardPdfPools*);
    std::vector<std::string> errors;
  } kCases[] = {
      {[](StandardPdfPools* set) { set->num_states = 4; },
       {"Different number of states: (this 3) vs (other 4)"}},
      {[](StandardPdfPools* set) { set->mcp_dimension = 5; },
       {"Different mcp dimension: (this 2) vs (other 5)"}},
      {[](StandardPdfPools* set) { set->me_dimension = 1; },
       {"Different me dimensions: (this 0) vs (other 1)"}},
      {[](StandardPdfPools* set) { set->num_f0_streams = 3; },
       {"Different number of F0 streams: (this 1) vs (other 3)"}},
      {[](StandardPdfPools* set) { set->mcp.pdfs[2][1][0].mean += 1.0f; },
       {"PDF mismatch for means", "PDFs for dimension 2 differ",
        "Spectrum differs"}},
      {[](StandardPdfPools* set) { set->duration.dimension = 2; },
       {"Vector dimensions differ: 1 vs 2", "Durations differ"}},
      {[](StandardPdfPools* set) { set->duration.pdfs.pop_back(); },
       {"Sizes (number of PDFs) differ: 3 vs. 2", "Durations differ"}},
      {[](StandardPdfPools* set) { set->mcp.pdfs[0].pop_back(); },
       {"PDFs for dimension 0 differ", "Spectrum differs"}},
      {[](StandardPdfPools* set) { set->me = Pool(1, 1, 1); },
       {"Vector dimensions differ: 0 vs 1", "Mixed excitation differs"}},
      {[](StandardPdfPools* set) {
         // A NaN in one pool only is a difference at any tolerance, reported for state 1.
         set->lf0.records[1][3].gaussian[0].variance = kNan;
       },
       {"PDF mismatch for variances", "PDFs for dimension 1 differ",
        "F0 differs"}},
  };
  for (const auto& c : kCases) {
    StandardPdfPools mine, theirs;
    Fill(&mine);
    Fill(&theirs);
    // Only theirs is changed, so each message shows mine's value as "this".
    c.change(&theirs);
    ScopedLogCapture log;
    EXPECT_FALSE(mine.CheckEquivalent(theirs, 0.0f)) << c.errors[0];
    const std::vector<std::string> errors = Errors(log);
    // Each error chain runs from the innermost detail out to the set's line for the stream.
    ASSERT_EQ(errors.size(), c.errors.size()) << c.errors[0];
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.errors[i]));
    }
  }
}

TEST(PdfPoolsCheckEquivalentTest, StandardF0IgnoresVoicing) {
  StandardPdfPools mine, theirs;
  Fill(&mine);
  Fill(&theirs);
  // The voiced flag and voiced weight change while the Gaussians stay equal.
  theirs.lf0.records[0][0].voiced = !theirs.lf0.records[0][0].voiced;
  theirs.lf0.records[0][0].voiced_weight = 0.25f;
  EXPECT_TRUE(mine.CheckEquivalent(theirs, 0.0f));
}

TEST(LosslessCheckEquivalentTest, OwnershipCountsAndLastValue) {
  LosslessPdfPool pool;
  ASSERT_TRUE(pool.Build(Pool(3, 4, 2)));
  const std::string bytes = Saved(pool, 3);
  std::unique_ptr<FileResource> stdio = StdioResourceOver(bytes);
  LosslessPdfPool copied;
  ASSERT_TRUE(copied.Load(stdio.get(), 3));
  MemoryFileResource memory(bytes);
  LosslessPdfPool mapped;
  ASSERT_TRUE(mapped.Load(&memory, 3));
  {
    ScopedLogCapture log;
    EXPECT_TRUE(copied.CheckEquivalent(pool, 0.0f));
    // The mapped pool differs only in ownership, and the layout check stops there with a single
    // line.
    EXPECT_FALSE(mapped.CheckEquivalent(pool, 0.0f));
    EXPECT_THAT(Errors(log), ElementsAre(HasSubstr("Memory owner mismatch!")));
  }
  const struct {
    StandardPdfPool (*make)();
    std::string error;
  } kCases[] = {
      {[] { return Pool(3, 4, 1); },
       "Dimensions mismatch: (this 2) vs (other 1)"},
      {[] { return Pool(2, 4, 2); },
       "Number of states mismatch: (this 3) vs (other 2)"},
      {[] {
         StandardPdfPool other = Pool(3, 4, 2);
         other.pdfs[1].pop_back();
         return other;
       },
       "Number of PDFs for state 1 mismatch: (this 4) vs (other 3)"},
      // The last value of a state is compared too.
      {[] {
         StandardPdfPool other = Pool(3, 4, 2);
         // Changes pair 1 of PDF 3 of state 2, the last pair of the last state, so the loops reach
         // their final element.
         other.pdfs[2][3][1].variance += 0.5f;
         return other;
       },
       "PDF mismatch for variances"},
  };
  for (const auto& c : kCases) {
    LosslessPdfPool other;
    ASSERT_TRUE(other.Build(c.make()));
    ScopedLogCapture log;
    EXPECT_FALSE(pool.CheckEquivalent(other, 0.0f)) << c.error;
    // Each altered pool differs in one respect and yields exactly one error line.
    EXPECT_THAT(Errors(log), ElementsAre(HasSubstr(c.error)));
  }
}

TEST(LosslessCheckEquivalentTest, VoicingBitsOfTheF0Pool) {
  LosslessPdfPools mine, theirs;
  StandardF0PdfPool changed = F0Pool(3, 4);
  changed.records[2][1].voiced = !changed.records[2][1].voiced;
  ASSERT_TRUE(mine.lf0.Build(F0Pool(3, 4)));
  // The pairs are equal, so only the voicing bit of state 2, PDF 1 differs.
  ASSERT_TRUE(theirs.lf0.Build(changed));
  ScopedLogCapture log;
  EXPECT_FALSE(mine.CheckEquivalent(theirs, 0.0f));
  EXPECT_THAT(Errors(log), ElementsAre(HasSubstr("Voicing differs!"),
                                       HasSubstr("F0 differs")));
}

// Saved 8-bit pool of 1 state, 2 PDFs and dimension 2, with one byte
// changed at `offset` from the start (negative: from the end).
template <typename Index>
std::unique_ptr<QuantizedPdfPool<Index>> Changed(int offset, char delta) {
  QuantizedPdfPool<Index> pool;
  if (!pool.Encode(Pool(1, 2, 2))) return nullptr;
  std::string bytes = Saved(pool, 1);
  // A negative offset counts back from the end, so -61 picks byte bytes.size() - 61.
  const size_t at = offset >= 0 ? offset : bytes.size() + offset;
  bytes[at] = static_cast<char>(bytes[at] + delta);
  std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
  std::unique_ptr<QuantizedPdfPool<Index>> loaded(new QuantizedPdfPool<Index>);
  // Reloaded through stdio, both the changed and the unchanged pools own their data, so ownership
  // never causes a mismatch.
  if (!loaded->Load(file.get(), 1)) return nullptr;
  return loaded;
}

TEST(QuantizedCheckEquivalentTest, IndicesAndCodebooks) {
  ScopedLogCapture quiet;
  const auto same = Changed<uint8_t>(0, 0);
  ASSERT_NE(same, nullptr);
  // A delta of 0 yields an unchanged reload of the same encoded pool.
  EXPECT_TRUE(same->CheckEquivalent(*Changed<uint8_t>(0, 0), 0.0f));

  // Dimension 2 has 80 levels; the first variance level of dimension 0 is
  // level 64, the 16th float from the end (the high byte of its value).
  const auto level = Changed<uint8_t>(-16 * 4 + 3, 1);
  ASSERT_NE(level, nullptr);
  {
    ScopedLogCapture log;
    EXPECT_FALSE(same->CheckEquivalent(*level, 0.0f));
    EXPECT_THAT(Errors(log),
                ElementsAre(HasSubstr("Quantized PDF codebook (id 64) mismatch")));
  }
  // An index differs: no message of its own, so the set's line comes first.
  const auto index = Changed<uint8_t>(4, 1);
  ASSERT_NE(index, nullptr);
  {
    ScopedLogCapture log;
    // CheckIndices returns false without logging, so in a set check the stream's line would be the
    // only error.
    EXPECT_FALSE(same->CheckIndices(*index));
    EXPECT_THAT(Errors(log), IsEmpty());
  }
  const auto wide = Changed<uint16_t>(0, 0);
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(wide->CheckEquivalent(*Changed<uint16_t>(0, 0), 0.0f));
  // Raising the saved 16-bit pool's last byte by one makes the check fail.
  EXPECT_FALSE(wide->CheckEquivalent(*Changed<uint16_t>(-1, 1), 0.0f));
}

TEST(QuantizedCheckEquivalentTest, F0VoicingAndSetLines) {
  QuantizedPdfPools<uint8_t> mine, theirs;
  StandardF0PdfPool changed = F0Pool(3, 4);
  // Flips the voicing of state 0, PDF 3 only. The quantized set then reports the same two lines as
  // the lossless set.
  changed.records[0][3].voiced = !changed.records[0][3].voiced;
  ASSERT_TRUE(mine.lf0.Encode(F0Pool(3, 4)));
  ASSERT_TRUE(theirs.lf0.Encode(changed));
  ScopedLogCapture log;
  EXPECT_FALSE(mine.CheckEquivalent(theirs, 0.0f));
  EXPECT_THAT(Errors(log), ElementsAre(HasSubstr("Voicing differs!"),
                                       HasSubstr("F0 differs")));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
