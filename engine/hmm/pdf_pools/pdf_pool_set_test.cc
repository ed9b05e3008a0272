/*
 * Tests PdfPools on hand-built MODELS bodies. A standard body must load and save back byte for
 * byte. Each compressed kind must survive CompressFrom, Save and Load through both a stdio-backed
 * and an in-memory resource. Log lines from saving and compressing are checked by level and text,
 * and separate cases cover a save to an empty memory target and a GTD voice whose F0 pool counts
 * as one stream.
 */
#include "engine/hmm/pdf_pools/pdf_pool_set.h"

#include <algorithm>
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

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A MODELS body of S = 3 states: durations (K = 2), cepstra of dimension
// 2, mixed excitation of dimension 1, log F0 of dimension 1 per dimension.
std::string StandardBody(bool with_me) {
  std::string bytes;
  // S leads the body, since Load reads it first.
  AppendUint32s({3}, &bytes);
  AppendUint32s({2}, &bytes);
  AppendFloats({1, 2, 3, 0.1f, 0.2f, 0.3f, 4, 5, 6, 0.4f, 0.5f, 0.6f},
               &bytes);
  AppendUint32s({2, 1, 2, 1}, &bytes);
  AppendFloats({1, 2, 0.1f, 0.2f, 3, 4, 0.3f, 0.4f, 5, 6, 0.5f, 0.6f, 7, 8,
                0.7f, 0.8f},
               &bytes);
  // The mixed-excitation block sits between cepstra and log F0, the order Load and Save use, so
  // one helper builds bodies with and without it.
  if (with_me) {
    AppendUint32s({1, 1, 1, 1}, &bytes);
    AppendFloats({0.5f, 0.01f, 0.6f, 0.02f, 0.7f, 0.03f}, &bytes);
  }
  AppendUint32s({1, 1, 2, 1}, &bytes);
  AppendFloats({4.5f, 0.1f, 1, 0, 4.6f, 0.2f, 0, 1, 4.7f, 0.3f, 1, 0, 4.8f,
                0.4f, 0, 1},
               &bytes);
  return bytes;
}

TEST(PdfPoolsTest, StandardBodyLoadsAndSavesTheSameBytes) {
  for (bool with_me : {false, true}) {
    const std::string bytes = StandardBody(with_me);
    std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
    StandardPdfPools pools;
    // The mixed-excitation flag passed to Load must match the body, since nothing in the bytes
    // marks that block.
    ASSERT_TRUE(pools.Load(file.get(), with_me, false));
    EXPECT_EQ(pools.num_states, 3u);
    EXPECT_EQ(pools.mcp_dimension, 2u);
    EXPECT_EQ(pools.me_dimension, with_me ? 1u : 0u);
    EXPECT_EQ(pools.num_f0_streams, 1u);
    EXPECT_TRUE(pools.lf0.records[1][1].voiced);
    ScopedLogCapture capture;
    // Save must reproduce the input exactly, which also checks that Load consumed every byte in
    // the right order.
    EXPECT_EQ(SaveToBytes([&](FileResource* out) {
                return pools.Save(out, with_me);
              }),
              bytes);
    // Save logs one info line per pool written (durations, cepstra, F0s, plus mixed excitation
    // when present), giving 3 or 4.
    EXPECT_EQ(capture.Texts(kLogLevelInfo).size(), with_me ? 4u : 3u);
  }
}

template <typename Pools>
void ExpectRoundTrip(const StandardPdfPools& source) {
  ScopedLogCapture capture;
  Pools pools;
  // CompressFrom runs with the mixed-excitation flag, so all four pools are encoded and later
  // compared.
  ASSERT_TRUE(CompressFrom(source, true, &pools));
  const std::string bytes =
      SaveToBytes([&](FileResource* out) { return pools.Save(out, true); });
  // The saved body must be a multiple of 4 bytes, which rests on the lossless padding.
  EXPECT_EQ(bytes.size() % 4, 0u);
  // Both resource kinds are tried, since the padding skip in Load goes through Seek on each.
  for (bool in_memory : {false, true}) {
    std::unique_ptr<FileResource> file =
        in_memory ? std::unique_ptr<FileResource>(new MemoryFileResource(bytes))
                  : StdioResourceOver(bytes);
    Pools loaded;
    ASSERT_TRUE(loaded.Load(file.get(), true, false)) << in_memory;
    // Tell must reach the end, so Load has to consume trailing padding too.
    EXPECT_EQ(file->Tell(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(loaded.num_states, 3u);
    EXPECT_EQ(loaded.mcp_dimension, 2u);
    EXPECT_EQ(loaded.me_dimension, 1u);
    EXPECT_EQ(loaded.num_f0_streams, 1u);
    EXPECT_EQ(loaded.lf0.IsVoiced(1, 1), true);
    EXPECT_EQ(loaded.lf0.IsVoiced(1, 0), false);
    // Values are compared against the compressed set in memory, not the standard source, since
    // quantized kinds may change them.
    EXPECT_EQ(loaded.mcp.Mean(2, 0, 1), pools.mcp.Mean(2, 0, 1));
    EXPECT_EQ(loaded.duration.Variance(1, 1, 0),
              pools.duration.Variance(1, 1, 0));
    EXPECT_EQ(loaded.me.Mean(2, 0, 0), pools.me.Mean(2, 0, 0));
  }
  // A file cut inside the cepstral indices fails, and the half-filled set
  // is destroyed cleanly.
  std::unique_ptr<FileResource> cut = StdioResourceOver(bytes.substr(0, 80));
  Pools partial;
  EXPECT_FALSE(partial.Load(cut.get(), true, false));
}

TEST(PdfPoolsTest, CompressedKindsRoundTrip) {
  MemoryFileResource file(StandardBody(true));
  StandardPdfPools source;
  ASSERT_TRUE(source.Load(&file, true, false));
  ExpectRoundTrip<LosslessPdfPools>(source);
  ExpectRoundTrip<QuantizedPdfPools<uint16_t>>(source);
  ExpectRoundTrip<QuantizedPdfPools<uint8_t>>(source);

  // Lossless flattening keeps every value exactly.
  LosslessPdfPools lossless;
  // A fresh lossless set is built so its values can be compared one by one with the standard
  // source.
  ASSERT_TRUE(CompressFrom(source, true, &lossless));
  for (uint16_t s = 0; s < 3; ++s) {
    for (uint32_t p = 0; p < source.mcp.pdfs[s].size(); ++p) {
      for (uint32_t d = 0; d < 2; ++d) {
        EXPECT_EQ(lossless.mcp.Mean(s, p, d), source.mcp.pdfs[s][p][d].mean);
        EXPECT_EQ(lossless.mcp.Variance(s, p, d),
                  source.mcp.pdfs[s][p][d].variance);
      }
    }
  }
}

// Each pool and the codebook sizes are announced in plain lines; the
// encoder's other progress lines carry the source prefix.
TEST(PdfPoolsTest, CompressionProgressLines) {
  MemoryFileResource file(StandardBody(true));
  StandardPdfPools source;
  ASSERT_TRUE(source.Load(&file, true, false));
  // Capture starts at debug level so the per-pool debug lines of CompressFrom are recorded.
  ScopedLogCapture capture(kLogLevelDebug);
  QuantizedPdfPools<uint8_t> pools;
  ASSERT_TRUE(CompressFrom(source, true, &pools));
  // Exactly four debug lines are expected, in the order CompressFrom encodes the pools.
  EXPECT_THAT(capture.Texts(kLogLevelDebug),
              ElementsAre("[quantization]>>> Compressing duration ...",
                          "[quantization]>>> Compressing cepstra ...",
                          "[quantization]>>> Compressing mixed excitation ...",
                          "[quantization]>>> Compressing F0 ..."));
  const std::vector<std::string> info = capture.Texts(kLogLevelInfo);
  // The 8-bit encoder is expected to log four codebook-size lines for this body, as many as the
  // pools encoded.
  EXPECT_EQ(std::count(info.begin(), info.end(),
                       "\t codebook sizes: mean: 32, var: 8"),
            4);
  EXPECT_THAT(info, Contains(AllOf(StartsWith("[quantized_pdf_pool.cc:"),
                                   EndsWith("] [quantization]>>> preparing "
                                            "PDFs ..."))));
}

TEST(PdfPoolsTest, SavingToMemoryFailsAtTheDurations) {
  MemoryFileResource file(StandardBody(false));
  StandardPdfPools pools;
  ASSERT_TRUE(pools.Load(&file, false, false));
  // An empty memory target is expected to refuse writes.
  MemoryFileResource target("");
  ScopedLogCapture capture;
  EXPECT_FALSE(pools.Save(&target, false));
  // Only the first info line appears: the unchecked S write does not stop Save, and the duration
  // step is the first to fail.
  EXPECT_THAT(capture.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("[pdf pool] Saving durations ...")));
}

TEST(PdfPoolsTest, GtdSetHasOneF0Stream) {
  std::string bytes;
  AppendUint32s({1}, &bytes);         // S
  AppendUint32s({0}, &bytes);         // durations: K = 0
  AppendUint32s({0, 0}, &bytes);      // cepstra: D = 0, no PDFs
  AppendUint32s({3, 1}, &bytes);      // GTD F0: D = 3, one PDF
  AppendFloats({1, 2, 3, 0.1f, 0.2f, 0.3f, 0.5f, 0.5f}, &bytes);
  MemoryFileResource file(bytes);
  StandardPdfPools pools;
  // gtd is true, so num_f0_streams is 1 although the F0 pool has dimension 3.
  ASSERT_TRUE(pools.Load(&file, false, true));
  EXPECT_EQ(pools.num_f0_streams, 1u);
  EXPECT_TRUE(pools.lf0.records[0][0].voiced);
  // Save takes no gtd flag, yet it must write back a body of the same length.
  EXPECT_EQ(SaveToBytes([&](FileResource* out) {
              return pools.Save(out, false);
            }).size(),
            bytes.size());
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
