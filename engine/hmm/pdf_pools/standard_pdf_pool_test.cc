/*
 * Checks the standard pools against hand-built little-endian bytes. The regular and duration forms
 * are loaded, read back by state and position, and saved to identical bytes. Size checks must
 * refuse oversized counts, dimensions and state counts with exactly one logged error. For F0
 * pools, the tests cover the per-dimension weight rules, the exact 1/0 weights saved, and the GTD
 * voicing threshold with its own round trip.
 */
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/pdf_pools/pool_test_bytes.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(StandardPdfPoolTest, RegularFormLoadsAndRoundTrips) {
  // Two states: one PDF of dimension 2, then none.
  std::string bytes;
  // Dimension 2 and counts {1, 0}; the floats are the single PDF's two means, then its two
  // variances.
  AppendUint32s({2, 1, 0}, &bytes);
  AppendFloats({1.0f, 2.0f, 0.5f, 0.25f}, &bytes);
  MemoryFileResource file(bytes);
  StandardPdfPool pool;
  ASSERT_TRUE(pool.Load(&file, 2, false));
  EXPECT_EQ(pool.dimension, 2u);
  ASSERT_EQ(pool.pdfs.size(), 2u);
  EXPECT_TRUE(pool.pdfs[1].empty());
  ASSERT_EQ(pool.pdfs[0].size(), 1u);
  // The second mean and the second variance come from the means block and the variances block in
  // turn.
  EXPECT_EQ(pool.pdfs[0][0][1].mean, 2.0f);
  EXPECT_EQ(pool.pdfs[0][0][1].variance, 0.25f);
  EXPECT_EQ(SaveToBytes([&](FileResource* out) {
              return pool.Save(out, 2, false);
            }),
            bytes);
}

TEST(StandardPdfPoolTest, NoStatesIsTheDimensionAlone) {
  std::string bytes;
  AppendUint32s({7}, &bytes);
  MemoryFileResource file(bytes);
  StandardPdfPool pool;
  // With no states, no counts follow, so the dimension is the whole pool.
  ASSERT_TRUE(pool.Load(&file, 0, false));
  EXPECT_EQ(pool.dimension, 7u);
  EXPECT_TRUE(pool.pdfs.empty());
  StandardF0PdfPool f0;
  file.Rewind();
  // The per-dimension F0 form begins the same way, so the same bytes load.
  ASSERT_TRUE(f0.Load(&file, 0, false));
  EXPECT_EQ(f0.dimension, 7u);
  // The duration form's PDF count covers no bytes then, however large.
  std::string huge_k;
  AppendUint32s({0xFFFFFFFF}, &huge_k);
  MemoryFileResource durations(huge_k);
  // With 0 states, the size check covers 0 bytes and the loader returns before sizing any PDF.
  ASSERT_TRUE(pool.Load(&durations, 0, true));
  EXPECT_TRUE(pool.pdfs.empty());
}

TEST(StandardPdfPoolTest, CepstralPoolSize) {
  StandardPdfPool pool;
  pool.dimension = 40;
  pool.pdfs.assign(5, std::vector<Gaussian>(1000, Gaussian(40)));
  const std::string bytes =
      SaveToBytes([&](FileResource* out) { return pool.Save(out, 5, false); });
  // 4 bytes of dimension, 5 * 4 bytes of counts, and 2 * 40 floats = 320 bytes per PDF.
  EXPECT_EQ(bytes.size(), 4u + 20u + 5u * 1000u * 320u);
  std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
  StandardPdfPool loaded;
  ASSERT_TRUE(loaded.Load(file.get(), 5, false));
  EXPECT_EQ(loaded.pdfs[4].size(), 1000u);
}

TEST(StandardPdfPoolTest, DurationFormByPdfThenState) {
  // K = 2 PDFs over 3 states: PDF 0's means, its variances, then PDF 1's.
  std::string bytes;
  AppendUint32s({2}, &bytes);
  // For each PDF: the three states' means, then their variances.
  AppendFloats({1, 2, 3, 0.1f, 0.2f, 0.3f, 4, 5, 6, 0.4f, 0.5f, 0.6f},
               &bytes);
  std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
  StandardPdfPool pool;
  ASSERT_TRUE(pool.Load(file.get(), 3, true));
  EXPECT_EQ(pool.dimension, 1u);
  // Leaf index 1 is position 0 of every state.
  EXPECT_EQ(pool.pdfs[0][0][0].mean, 1.0f);
  EXPECT_EQ(pool.pdfs[2][0][0].mean, 3.0f);
  EXPECT_EQ(pool.pdfs[1][0][0].variance, 0.2f);
  EXPECT_EQ(pool.pdfs[1][1][0].mean, 5.0f);
  EXPECT_EQ(pool.pdfs[2][1][0].variance, 0.6f);
  EXPECT_EQ(SaveToBytes([&](FileResource* out) {
              return pool.Save(out, 3, true);
            }),
            bytes);
}

TEST(StandardPdfPoolTest, CountsBeyondTheFileFailBeforeAllocating) {
  ScopedLogCapture capture;
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t states;
    bool duration;
  };
  std::string huge_count;
  // 40 dimensions times 2^30 PDFs is far beyond the 0 bytes left after the count.
  AppendUint32s({40, 0x40000000}, &huge_count);
  std::string huge_dimension;
  // Dimension 2^32 - 1 makes even one PDF's record larger than the file.
  AppendUint32s({0xFFFFFFFF, 1}, &huge_dimension);
  std::string huge_k;
  AppendUint32s({0x40000000}, &huge_k);
  const Case cases[] = {
      {"count", huge_count, 1, false},
      {"dimension", huge_dimension, 1, false},
      {"states", huge_dimension, 0x7FFFFFFF, false},
      {"duration K", huge_k, 5, true},
      {"duration states", std::string(4, '\0'), 0x7FFFFFFF, true},
  };
  for (const Case& c : cases) {
    capture.Clear();
    MemoryFileResource file(c.bytes);
    StandardPdfPool pool;
    EXPECT_FALSE(pool.Load(&file, c.states, c.duration)) << c.name;
    EXPECT_EQ(capture.Texts(kLogLevelError).size(), 1u) << c.name;
  }
}

TEST(StandardPdfPoolTest, ShortReadFails) {
  // The counts announce one PDF of dimension 2, but the file stops inside
  // its variances: the size check fails it up front, with one error.
  std::string bytes;
  // Dimension 2 and one PDF announce 16 bytes of floats; only 12 follow.
  AppendUint32s({2, 1}, &bytes);
  AppendFloats({1, 2, 3}, &bytes);
  ScopedLogCapture capture;
  std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
  StandardPdfPool pool;
  EXPECT_FALSE(pool.Load(file.get(), 1, false));
  EXPECT_EQ(capture.Texts(kLogLevelError).size(), 1u);
  // Cut inside the dimension: a plain short read, nothing logged.
  capture.Clear();
  // Three bytes stop ReadU32 before any size check, so nothing is logged.
  std::unique_ptr<FileResource> cut = StdioResourceOver(bytes.substr(0, 3));
  EXPECT_FALSE(pool.Load(cut.get(), 1, false));
  EXPECT_TRUE(capture.Texts(kLogLevelError).empty());
}

std::string PerDimensionPool(float voiced_weight, float unvoiced_weight) {
  std::string bytes;
  AppendUint32s({1, 1}, &bytes);
  AppendFloats({4.5f, 0.1f, voiced_weight, unvoiced_weight}, &bytes);
  return bytes;
}

TEST(StandardF0PdfPoolTest, PerDimensionWeights) {
  struct Case {
    float voiced_weight;
    float unvoiced_weight;
    bool loads;
    bool voiced;
  };
  const Case cases[] = {
      {0.6f, 0.395f, true, true},  {0.6f, 0.38f, false, false},
      {0.5f, 0.5f, true, false},   {1.0f, 0.0f, true, true},
      {-0.1f, 1.1f, false, false}, {0.0f, 1.0f, true, false},
  };
  for (const Case& c : cases) {
    MemoryFileResource file(PerDimensionPool(c.voiced_weight,
                                             c.unvoiced_weight));
    StandardF0PdfPool pool;
    ASSERT_EQ(pool.Load(&file, 1, false), c.loads) << c.voiced_weight;
    if (!c.loads) continue;
    EXPECT_EQ(pool.records[0][0].voiced, c.voiced) << c.voiced_weight;
    EXPECT_EQ(pool.records[0][0].voiced_weight, c.voiced_weight);
  }
}

TEST(StandardF0PdfPoolTest, PerDimensionSavesExactWeights) {
  MemoryFileResource file(PerDimensionPool(0.6f, 0.395f));
  StandardF0PdfPool pool;
  ASSERT_TRUE(pool.Load(&file, 1, false));
  // Any voiced record is saved with weights exactly 1 and 0.
  EXPECT_EQ(SaveToBytes([&](FileResource* out) { return pool.Save(out, 1); }),
            PerDimensionPool(1.0f, 0.0f));
}

TEST(StandardF0PdfPoolTest, DimensionZeroIsUnvoiced) {
  std::string bytes;
  // Dimension 0 gives a record size of 0. The two PDFs stay within the empty-PDF limit, and with
  // no dimension to read, `voiced` keeps its default.
  AppendUint32s({0, 2}, &bytes);
  MemoryFileResource file(bytes);
  StandardF0PdfPool pool;
  ASSERT_TRUE(pool.Load(&file, 1, false));
  ASSERT_EQ(pool.records[0].size(), 2u);
  EXPECT_FALSE(pool.records[0][1].voiced);
  EXPECT_EQ(pool.records[0][1].voiced_weight, 0.0f);
}

std::string GtdPool(uint32_t dimension, float weight_b) {
  std::string bytes;
  AppendUint32s({dimension, 1}, &bytes);
  // Three means, three variances, weight A, then weight B.
  AppendFloats({1, 2, 3, 0.1f, 0.2f, 0.3f, 0.25f, weight_b}, &bytes);
  return bytes;
}

TEST(StandardF0PdfPoolTest, GtdVoicingAndRoundTrip) {
  // Weight B 0.5 is voiced (<= 0.5); 0.51 is not.
  for (float weight_b : {0.5f, 0.51f, 0.0f, 1.0f}) {
    MemoryFileResource file(GtdPool(3, weight_b));
    StandardF0PdfPool pool;
    ASSERT_TRUE(pool.Load(&file, 1, true));
    const bool voiced = weight_b <= 0.5f;
    EXPECT_EQ(pool.records[0][0].voiced, voiced) << weight_b;
    EXPECT_EQ(pool.records[0][0].voiced_weight, 0.0f);
    EXPECT_EQ(pool.records[0][0].gaussian[2].variance, 0.3f);
    // Saved in the GTD form, which the GTD reader takes back.
    const std::string saved =
        SaveToBytes([&](FileResource* out) { return pool.Save(out, 1); });
    std::string expected = GtdPool(3, voiced ? 0.0f : 1.0f);
    // Save writes weight A = voiced and weight B = 1 - voiced. The expected bytes therefore take
    // weight B from the first pool and splice into offset 32 (weight A) the last 4 bytes of a pool
    // whose weight B is `voiced`.
    expected.replace(8 + 24, 4, GtdPool(3, voiced ? 1.0f : 0.0f).substr(36));
    EXPECT_EQ(saved, expected);
    MemoryFileResource again(saved);
    StandardF0PdfPool reloaded;
    ASSERT_TRUE(reloaded.Load(&again, 1, true));
    // Weight B 1 - voiced is at most 0.5 exactly when the record was voiced, so voicing survives
    // the reload.
    EXPECT_EQ(reloaded.records[0][0].voiced, voiced);
  }
}

TEST(StandardF0PdfPoolTest, GtdOfDimensionTwoRefused) {
  ScopedLogCapture capture;
  MemoryFileResource file(GtdPool(2, 0.0f));
  StandardF0PdfPool pool;
  // The dimension check runs before the counts are read, so its message is the only error.
  EXPECT_FALSE(pool.Load(&file, 1, true));
  EXPECT_THAT(capture.Texts(kLogLevelError),
              ElementsAre(HasSubstr("hmm: Expecting GTD F0 distribution")));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
