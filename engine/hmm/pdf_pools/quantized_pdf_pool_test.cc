/*
 * Tests the quantized pools. They check saved sizes and padding for both index widths, warnings
 * when PDFs are fewer than codewords, decoding of hand-built files, F0 round trips through stdio
 * and memory resources, dimension 0, and refusal of cut files. Source gives each mean and variance
 * a distinct, increasing value. Files are either built byte by byte with the pool_test_bytes
 * helpers or produced by Save.
 */
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"

#include <memory>
#include <string>
#include <vector>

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

// A pool of `dimension` with the given PDF counts; values count up.
StandardPdfPool Source(uint32_t dimension, const std::vector<int>& counts) {
  StandardPdfPool pool;
  pool.dimension = dimension;
  // Values start at 1 and each variance is its mean divided by 8. For example, Source(2, {1,2,1})
  // has means 1 to 8 and variances 1/8 to 1.
  float value = 1.0f;
  for (int count : counts) {
    pool.pdfs.emplace_back(count, Gaussian(dimension));
    for (Gaussian& gaussian : pool.pdfs.back()) {
      for (GaussianPair& pair : gaussian) {
        pair.mean = value;
        pair.variance = value++ / 8.0f;
      }
    }
  }
  return pool;
}

template <typename Pool>
std::string SavedQuantized(const Pool& pool, uint16_t states) {
  return SaveToBytes([&](FileResource* out) { return pool.Save(out, states); });
}

TEST(QuantizedPdfPoolTest, SizesOfTheExample) {
  ScopedLogCapture capture;
  QuantizedPdfPool<uint16_t> wide;
  ASSERT_TRUE(wide.Encode(Source(2, {1, 2, 1})));
  // 4120 is 8 header bytes, 16 index bytes and no padding, plus 2 x (256 + 256) x 4 = 4096
  // codebook bytes.
  EXPECT_EQ(wide.SerializedSize(), 4120u);
  EXPECT_EQ(SavedQuantized(wide, 3).size(), 4120u);
  EXPECT_THAT(capture.Texts(kLogLevelInfo),
              testing::Contains(HasSubstr("[pdf pool]\tEncoded in 4120 bytes.")));

  QuantizedPdfPool<uint8_t> narrow;
  ASSERT_TRUE(narrow.Encode(Source(2, {1, 2, 1})));
  // 336 is 8 header bytes and 8 index bytes, plus 2 x (32 + 8) x 4 = 320 codebook bytes.
  EXPECT_EQ(SavedQuantized(narrow, 3).size(), 336u);

  QuantizedPdfPool<uint8_t> padded;
  ASSERT_TRUE(padded.Encode(Source(2, {1, 2, 2})));
  const std::string bytes = SavedQuantized(padded, 3);
  // 2 + 6 + 10 = 18 bytes before padding, so the two zero bytes at offsets 18 and 19 bring the
  // index block to 20.
  EXPECT_EQ(bytes.size(), 20u + 320u);
  EXPECT_EQ(bytes.substr(18, 2), std::string(2, '\0'));
}

TEST(QuantizedPdfPoolTest, FewPdfsWarnAndStillDecode) {
  ScopedLogCapture capture;
  QuantizedPdfPool<uint16_t> pool;
  const StandardPdfPool source = Source(1, {4});
  ASSERT_TRUE(pool.Encode(source));
  EXPECT_THAT(
      capture.Texts(kLogLevelWarning),
      ElementsAre(
          HasSubstr("means: Too many clusters (256) for the dataset of size 4"),
          HasSubstr("vars: Too many clusters (256) for the dataset of size 4")));
  // The codewords start all equal to the first value; every index still
  // decodes to a value inside the data's range.
  for (int p = 0; p < 4; ++p) {
    // Source(1, {4}) has means 1 to 4 and variances 1/8 to 4/8, which are the bounds checked here.
    EXPECT_GE(pool.Mean(0, p, 0), 1.0f);
    EXPECT_LE(pool.Mean(0, p, 0), 4.0f);
    EXPECT_GE(pool.Variance(0, p, 0), 1.0f / 8);
    EXPECT_LE(pool.Variance(0, p, 0), 4.0f / 8);
  }
}

TEST(QuantizedPdfPoolTest, PackedIndicesDecode) {
  // 8 bits: 0xB5 is mean 22, variance 5; 0x2D is mean 5, variance 5.
  // 16 bits: 0x1A07 is mean 26, variance 7; 0x1203 mean 18, variance 3.
  auto codebooks = [](uint32_t km, uint32_t kv, std::string* out) {
    for (uint32_t i = 0; i < km; ++i) AppendFloats({float(i)}, out);
    for (uint32_t i = 0; i < kv; ++i) AppendFloats({100.0f + i}, out);
  };
  std::string narrow;
  AppendUint16s({1, 2}, &narrow);
  // Dimension 1 with one state of 2 PDFs: the header and two index bytes make 6 bytes, so 2 zero
  // bytes pad to 8. Mean codeword i is i and variance codeword i is 100 + i.
  narrow += std::string("\xB5\x2D\0\0", 4);
  codebooks(32, 8, &narrow);
  MemoryFileResource narrow_file(narrow);
  QuantizedPdfPool<uint8_t> small;
  ASSERT_TRUE(small.Load(&narrow_file, 1));
  EXPECT_EQ(small.Mean(0, 0, 0), 22.0f);
  EXPECT_EQ(small.Variance(0, 0, 0), 105.0f);
  EXPECT_EQ(small.Mean(0, 1, 0), 5.0f);
  EXPECT_EQ(small.Variance(0, 1, 0), 105.0f);

  std::string wide;
  // Here the header and the two uint16 indices make 8 bytes, so the codebooks follow with no
  // padding.
  AppendUint16s({1, 2, 0x1A07, 0x1203}, &wide);
  codebooks(256, 256, &wide);
  std::unique_ptr<FileResource> wide_file = StdioResourceOver(wide);
  QuantizedPdfPool<uint16_t> large;
  ASSERT_TRUE(large.Load(wide_file.get(), 1));
  EXPECT_EQ(large.Mean(0, 0, 0), 26.0f);
  EXPECT_EQ(large.Variance(0, 0, 0), 107.0f);
  EXPECT_EQ(large.Mean(0, 1, 0), 18.0f);
  EXPECT_EQ(large.Variance(0, 1, 0), 103.0f);
}

TEST(QuantizedF0PdfPoolTest, RoundTripBothKinds) {
  StandardF0PdfPool source;
  source.dimension = 3;
  source.records.resize(3);
  for (int s = 0; s < 3; ++s) {
    source.records[s].resize(s + 1);
    for (StandardF0Pdf& record : source.records[s]) {
      // Each record is Source's one-PDF Gaussian, with dimension 1's mean set to the state number.
      record.gaussian = Source(3, {1}).pdfs[0][0];
      record.gaussian[1].mean = float(s);
    }
  }
  source.records[2][1].voiced = true;
  QuantizedF0PdfPool<uint8_t> pool;
  ScopedLogCapture capture;
  ASSERT_TRUE(pool.Encode(source));
  const std::string bytes = SavedQuantized(pool, 3);
  EXPECT_EQ(bytes.size(), pool.SerializedSize());
  EXPECT_EQ(bytes.size() % 4, 0u);
  for (bool in_memory : {false, true}) {
    std::unique_ptr<FileResource> file =
        in_memory ? std::unique_ptr<FileResource>(new MemoryFileResource(bytes))
                  : StdioResourceOver(bytes);
    QuantizedF0PdfPool<uint8_t> loaded;
    ASSERT_TRUE(loaded.Load(file.get(), 3)) << in_memory;
    // A memory resource is read in place, so the loaded pool does not own its data there.
    EXPECT_EQ(loaded.owns(), !in_memory);
    EXPECT_EQ(loaded.count(2), 3);
    EXPECT_TRUE(loaded.IsVoiced(2, 1));
    EXPECT_FALSE(loaded.IsVoiced(2, 0));
    EXPECT_EQ(loaded.Mean(2, 2, 1), pool.Mean(2, 2, 1));
    EXPECT_EQ(loaded.Variance(1, 0, 2), pool.Variance(1, 0, 2));
    // Both resource kinds must consume the whole file, voicing storage included.
    EXPECT_EQ(file->Tell(), static_cast<int64_t>(bytes.size()));
  }
}

TEST(QuantizedPdfPoolTest, DimensionZeroHasNoCodebooks) {
  ScopedLogCapture capture;
  QuantizedPdfPool<uint16_t> pool;
  ASSERT_TRUE(pool.Encode(Source(0, {2, 3})));
  // 2 + 4 header bytes and no index bytes, padded by 2 to 8, with no codebooks.
  EXPECT_EQ(pool.SerializedSize(), 2u + 4u + 2u);
  MemoryFileResource file(SavedQuantized(pool, 2));
  QuantizedPdfPool<uint16_t> loaded;
  ASSERT_TRUE(loaded.Load(&file, 2));
  EXPECT_EQ(loaded.count(1), 3);
}

TEST(QuantizedPdfPoolTest, CutFilesRefused) {
  ScopedLogCapture capture;
  QuantizedPdfPool<uint16_t> pool;
  ASSERT_TRUE(pool.Encode(Source(2, {1, 2, 1})));
  const std::string bytes = SavedQuantized(pool, 3);
  // The cuts fall inside the dimension, the counts (bytes 2 to 7), the indices (8 to 23) and the
  // codebooks, and the last one removes only the final byte.
  for (size_t cut : {size_t{1}, size_t{5}, size_t{12}, size_t{30},
                     bytes.size() - 1}) {
    for (bool in_memory : {false, true}) {
      const std::string part = bytes.substr(0, cut);
      std::unique_ptr<FileResource> file =
          in_memory ? std::unique_ptr<FileResource>(new MemoryFileResource(part))
                    : StdioResourceOver(part);
      QuantizedPdfPool<uint16_t> loaded;
      EXPECT_FALSE(loaded.Load(file.get(), 3)) << cut;
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
