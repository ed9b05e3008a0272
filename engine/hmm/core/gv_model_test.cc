/*
 * Checks the stored byte layout and round trips through the copying loader on memory and stdio
 * resources and through the mapping loader. Also checks refusal of dimensions the bytes cannot
 * back, tolerance and logging in Compare, and the error logged when a save cannot write.
 */
#include "engine/hmm/core/gv_model.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Gives coefficient i the mean 0.5 + i and the variance 0.25 / (i + 1), values distinct per index.
GvModel* Filled(GvModel* model) {
  for (int i = 0; i < model->dimension(); ++i) {
    model->set_mean(i, 0.5 + i);
    model->set_variance(i, 0.25 / (i + 1));
  }
  return model;
}

TEST(GvModelTest, StoredForm) {
  GvModel empty;
  // A default model has dimension 0, so its stored form is four zero bytes.
  EXPECT_EQ(std::string(4, '\0'),
            SaveToBytes([&](FileResource* f) { return empty.Save(f); }));
  GvModel three(3);
  Filled(&three);
  const std::string bytes =
      SaveToBytes([&](FileResource* f) { return three.Save(f); });
  EXPECT_EQ(hmm_test_voice::GvPayload(3, {0.5, 1.5, 2.5},
                                      {0.25, 0.125, 0.25 / 3}),
            bytes);
  // 4 bytes of dimension plus 3 * 16 bytes of coefficients.
  EXPECT_EQ(52u, bytes.size());
}

TEST(GvModelTest, RoundTripsThroughEveryLoader) {
  GvModel model(4);
  Filled(&model);
  const std::string bytes =
      SaveToBytes([&](FileResource* f) { return model.Save(f); }) + "tail";
  GvModel copied, stdio_copied, mapped;
  MemoryFileResource memory(bytes);
  ASSERT_TRUE(copied.Load(&memory));
  EXPECT_EQ(68, memory.Tell());
  std::unique_ptr<FileResource> stdio = StdioResourceOver(bytes);
  ASSERT_TRUE(stdio_copied.Load(stdio.get()));
  // Rewind and Seek(0, 0) return the memory resource to its start before the mapped load reads the
  // dimension again.
  memory.Rewind();
  memory.Seek(0, 0);
  ASSERT_TRUE(mapped.LoadMapped(&memory));
  EXPECT_FALSE(mapped.owns_data());
  EXPECT_EQ(68, memory.Tell());
  for (const GvModel* loaded : {&copied, &stdio_copied, &mapped}) {
    EXPECT_TRUE(GvModel::Compare(model, *loaded, 0));
  }
  GvModel zero;
  // Four zero bytes form a valid model of dimension 0, equal to a default one.
  MemoryFileResource zero_file(std::string(4, '\0'));
  ASSERT_TRUE(zero.Load(&zero_file));
  EXPECT_EQ(0, zero.dimension());
  EXPECT_TRUE(GvModel::Compare(zero, GvModel(), 0));
}

TEST(GvModelTest, RefusesSizesTheBytesDoNotHold) {
  const std::string cases[] = {
      "", "\x01\x00",
      hmm_test_voice::GvPayload(3, {1, 2, 3}, {1, 2}),
      hmm_test_voice::GvPayload(-1, {}, {}),
      hmm_test_voice::GvPayload(65536, {}, {}),
      hmm_test_voice::GvPayload(0x7FFFFFFF, {1}, {1}),
  };
  // Each case must fail both loaders: the first two are too short, one has three means but only
  // two variances, one has a negative dimension, and two exceed kMaxDimension.
  for (const std::string& bytes : cases) {
    GvModel copied, mapped;
    MemoryFileResource a(bytes), b(bytes);
    EXPECT_FALSE(copied.Load(&a));
    EXPECT_FALSE(mapped.LoadMapped(&b));
  }
}

TEST(GvModelTest, Compare) {
  GvModel a(5), b(5);
  Filled(&a);
  Filled(&b);
  b.set_mean(2, a.mean(2) + 0.5);
  // The mean differs by exactly 0.5, which the inclusive tolerance accepts.
  EXPECT_TRUE(GvModel::Compare(a, b, 0.5f));
  EXPECT_FALSE(GvModel::Compare(a, b, 0));
  // Refilling resets b's means before two new differences are made.
  Filled(&b);
  b.set_mean(1, 9);
  b.set_mean(4, 9);
  ScopedLogCapture log(kLogLevelDebug);
  EXPECT_FALSE(GvModel::Compare(a, b, 0.1f));
  // Both differing means are logged, in index order, because Compare keeps going after the first.
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              ElementsAre(HasSubstr("Mean coeff 1 differs"),
                          HasSubstr("Mean coeff 4 differs")));
  // Different dimensions fail before any coefficient is compared, whatever the tolerance.
  EXPECT_FALSE(GvModel::Compare(a, GvModel(4), 1e9));
}

TEST(GvModelTest, SaveToAMemoryResourceFails) {
  GvModel model(2);
  MemoryFileResource memory("");
  ScopedLogCapture log;
  // Writing to this memory resource fails at the first write, so the last error names the
  // dimension.
  EXPECT_FALSE(model.Save(&memory));
  const std::vector<std::string> errors = log.Texts(kLogLevelError);
  ASSERT_THAT(errors, ::testing::Not(IsEmpty()));
  EXPECT_THAT(errors.back(), HasSubstr("Failed to write dimension"));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
