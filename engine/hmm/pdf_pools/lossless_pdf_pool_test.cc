/*
 * Tests a lossless log-F0 pool built from a standard pool, saved, then loaded back two ways:
 * copied through a stdio-backed resource and in place from a memory resource. They check values,
 * voicing, padding and sizes. Further cases cover a body of only counts at dimension zero, pairs
 * read in place from an odd byte offset, counts that claim more bytes than the file holds, and a
 * source whose states have no PDFs.
 */
#include "engine/hmm/pdf_pools/lossless_pdf_pool.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/pdf_pools/pool_test_bytes.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// A standard log-F0 pool of dimension `dimension` with the given counts;
// values count up from 1, every other PDF voiced.
StandardF0PdfPool F0Source(uint32_t dimension,
                           const std::vector<int>& counts) {
  StandardF0PdfPool pool;
  pool.dimension = dimension;
  float value = 1.0f;
  int index = 0;
  // The voiced flag alternates on a running index shared across states. With counts {2, 1}, state
  // 0 gets PDFs 0 (voiced) and 1 (unvoiced), and state 1's only PDF is voiced again.
  for (int count : counts) {
    pool.records.emplace_back(count);
    for (StandardF0Pdf& record : pool.records.back()) {
      record.gaussian.resize(dimension);
      for (GaussianPair& pair : record.gaussian) {
        pair.mean = value++;
        // The first PDF of dimension 3 gets means 1, 3, 5 and variances 0.02, 0.04, 0.06, since
        // each variance divides the next counter value by 100.
        pair.variance = value++ / 100.0f;
      }
      record.voiced = index++ % 2 == 0;
    }
  }
  return pool;
}

TEST(LosslessF0PdfPoolTest, BuildSaveLoadBothKinds) {
  for (const std::vector<int>& counts :
       std::vector<std::vector<int>>{{2, 1}, {2, 1, 3}}) {
    const uint16_t states = static_cast<uint16_t>(counts.size());
    const StandardF0PdfPool source = F0Source(3, counts);
    LosslessF0PdfPool pool;
    ASSERT_TRUE(pool.Build(source));
    EXPECT_TRUE(pool.owns());
    EXPECT_EQ(pool.state_count(), states);
    // Pair 2 of PDF 0 of state 1 is float 2 * (0 * 3 + 2) = 4 of that state's run, the mean of the
    // fourth value pair.
    EXPECT_EQ(pool.Mean(1, 0, 2), source.records[1][0].gaussian[2].mean);
    EXPECT_EQ(pool.Variance(0, 1, 0),
              source.records[0][1].gaussian[0].variance);
    EXPECT_TRUE(pool.IsVoiced(0, 0));
    EXPECT_FALSE(pool.IsVoiced(0, 1));

    const std::string saved =
        SaveToBytes([&](FileResource* out) { return pool.Save(out, states); });
    EXPECT_EQ(saved.size(), pool.SerializedSize());
    // Even S: 2 bytes of padding after the pairs; odd S: none.
    const size_t body = pool.BodySize();
    // BodySize is 2 + 2 S + 8 D (total PDFs), and the last term is a multiple of 4. For counts {2,
    // 1} this gives 2 + 4 + 8 * 3 * 3 = 78, which leaves 2 mod 4. For {2, 1, 3} it gives 2 + 6 + 8
    // * 3 * 6 = 152, which leaves 0.
    EXPECT_EQ(body % 4, states % 2 == 0 ? 2u : 0u);
    if (states % 2 == 0) {
      EXPECT_EQ(saved.substr(body, 2), std::string(2, '\0'));
    }

    // A stdio resource is read by copying, so the loaded pool owns its pairs and counts.
    std::unique_ptr<FileResource> stream = StdioResourceOver(saved);
    LosslessF0PdfPool copied;
    ASSERT_TRUE(copied.Load(stream.get(), states));
    EXPECT_TRUE(copied.owns());
    EXPECT_TRUE(copied.IsEquivalent(pool, 0.0f));

    MemoryFileResource memory(saved);
    {
      const char* start = memory.Data();
      LosslessF0PdfPool mapped;
      ASSERT_TRUE(mapped.Load(&memory, states));
      EXPECT_FALSE(mapped.owns());
      // Loaded in place, the counts sit right after the 2-byte dimension at the start of the
      // resource's bytes.
      EXPECT_EQ(reinterpret_cast<const char*>(mapped.counts()), start + 2);
      EXPECT_EQ(mapped.Mean(1, 0, 2), pool.Mean(1, 0, 2));
      EXPECT_EQ(mapped.IsVoiced(1, 0), pool.IsVoiced(1, 0));
      // Load consumes the padding and the voicing storage too, leaving the position at the end of
      // what Save wrote.
      EXPECT_EQ(memory.Tell(), static_cast<int64_t>(saved.size()));
      // Mapped and owned pools are never equivalent.
      ScopedLogCapture capture;
      // CheckPoolLayout compares owns() before anything else, so this fails on ownership alone.
      // The capture keeps the resulting error out of the test log.
      EXPECT_FALSE(mapped.IsEquivalent(pool, 0.0f));
    }
    // The mapped pool freed only its table: the bytes are intact.
    EXPECT_EQ(memory.Size(), static_cast<int64_t>(saved.size()));
  }
}

TEST(LosslessPdfPoolTest, DimensionZeroHasOnlyTheCounts) {
  std::string bytes;
  // Dimension 0 with counts 4, 5, 6 for three states. The 15 PDFs have no pairs, so the body is 2
  // + 6 = 8 bytes, exactly these bytes.
  AppendUint16s({0, 4, 5, 6}, &bytes);
  MemoryFileResource file(bytes);
  LosslessPdfPool pool;
  ASSERT_TRUE(pool.Load(&file, 3));
  EXPECT_EQ(pool.dimension(), 0);
  EXPECT_EQ(pool.count(2), 6);
  EXPECT_EQ(pool.BodySize(), bytes.size());
  EXPECT_EQ(SaveToBytes([&](FileResource* out) { return pool.Save(out, 3); }),
            bytes);
}

TEST(LosslessPdfPoolTest, UnalignedPairsInPlace) {
  // One state: the pairs start 4 bytes in, after dimension and count; an
  // extra leading byte of the resource puts them on an odd boundary.
  std::string bytes = "x";
  AppendUint16s({1, 1}, &bytes);
  AppendFloats({2.5f, 0.125f}, &bytes);
  MemoryFileResource file(bytes);
  // Moves past the leading byte so the load starts at the dimension. The pairs then begin at byte
  // 5 of the resource, which is not 4-aligned, so Value must go through memcpy.
  file.Seek(0, 1);
  LosslessPdfPool pool;
  ASSERT_TRUE(pool.Load(&file, 1));
  EXPECT_EQ(pool.Mean(0, 0, 0), 2.5f);
  EXPECT_EQ(pool.Variance(0, 0, 0), 0.125f);
}

TEST(LosslessPdfPoolTest, CountsBeyondTheFileRefused) {
  std::string bytes;
  // Dimension 40 and two counts of 0xFFFF would need 8 * 40 * 131070 bytes of pairs, while only 8
  // bytes follow the counts.
  AppendUint16s({40, 0xFFFF, 0xFFFF}, &bytes);
  AppendFloats({1, 2}, &bytes);
  for (bool in_memory : {false, true}) {
    ScopedLogCapture capture;
    std::unique_ptr<FileResource> file =
        in_memory ? std::unique_ptr<FileResource>(new MemoryFileResource(bytes))
                  : StdioResourceOver(bytes);
    LosslessPdfPool pool;
    EXPECT_FALSE(pool.Load(file.get(), 2));
    LosslessPdfPool many_states;
    // The first failed load moved the position, so the second load must start again from the
    // dimension.
    file->Rewind();
    // With 0xFFFF states, the counts alone need 131070 bytes, far more than the 14 in the file.
    EXPECT_FALSE(many_states.Load(file.get(), 0xFFFF));
    // Each of the two refusals logs exactly one error, whether the resource is read by copying or
    // in place.
    EXPECT_EQ(capture.Texts(kLogLevelError).size(), 2u);
  }
}

TEST(LosslessF0PdfPoolTest, EmptySource) {
  LosslessF0PdfPool pool;
  ASSERT_TRUE(pool.Build(F0Source(2, {0, 0})));
  EXPECT_EQ(pool.state_count(), 2);
  EXPECT_EQ(pool.count(0), 0);
  EXPECT_EQ(pool.TotalPdfs(), 0u);
  EXPECT_EQ(pool.voicing().bits().size(), 0u);
  // The voicing bits keep one storage word even when no PDF exists.
  EXPECT_EQ(pool.voicing().bits().word_count(), 1u);
  // 6 body bytes, 2 of padding, 12 of voicing.
  EXPECT_EQ(pool.SerializedSize(), 20u);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
