/*
 * Tests CentralPhone on four label shapes and ProsodyToUtt on hand-built models over an F0 ramp of
 * 100 + t. The checks cover unit names, durations, per-state means, an existing "uf" key kept
 * intact, an empty model list, and the rejection of a 3-state model.
 */
#include "engine/hmm/synthesizer/prosody_to_utterance.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives the model these state durations and their sum as its own duration. The sum is also added
// to the list's total frames, so a test can size the F0 track from that total.
void AddModel(const std::string& name, const std::vector<uint32_t>& durations,
              ModelList* models) {
  auto model = std::make_unique<Model>(durations.size(), nullptr, nullptr);
  model->set_name(name);
  int total = 0;
  for (size_t s = 0; s < durations.size(); ++s) {
    model->state(s).duration = durations[s];
    total += durations[s];
  }
  model->set_duration(total);
  models->models().push_back(std::move(model));
  models->set_total_frames(models->total_frames() + total);
}

float Uf(const LinguisticUtterance& utterance, int item, const char* key) {
  return utterance.phoneme_stream()
      ->ItemAt(item)
      ->features()
      .Get("uf")
      ->GetFeats()
      ->Get(key)
      ->GetFloat();
}

TEST(CentralPhoneTest, Forms) {
  EXPECT_EQ(CentralPhone("x^a-b+c=y"), "b");
  // With no dash the name runs from 0 ("b+c" gives "b"). With no plus it runs to the end ("a-b"
  // gives "b").
  EXPECT_EQ(CentralPhone("b+c"), "b");
  EXPECT_EQ(CentralPhone("a-b"), "b");
  EXPECT_EQ(CentralPhone("plain"), "plain");
}

TEST(ProsodyToUttTest, UnitDurationAndStateMeans) {
  ModelList models;
  AddModel("x^sil-a+i=y", {2, 1, 3, 0, 4}, &models);
  AddModel("x^a-i+sil=y", {1, 1, 1, 1, 10}, &models);
  Track f0;
  f0.Resize(models.total_frames(), 1);
  for (int t = 0; t < f0.num_frames(); ++t) f0.value(t, 0) = 100.0f + t;
  f0.value(0, 0) = 0.0f;  // the utterance's first frame is unvoiced

  LinguisticUtterance utterance;
  for (int i = 0; i < 2; ++i) utterance.phoneme_stream()->AppendNew();
  // Copy-synthesis targets already in "uf" stay.
  utterance.phoneme_stream()->head()->features().AddFeats("uf")->SetFloat(
      "val_f0_first", 150.0f);

  ASSERT_TRUE(ProsodyToUtt(0.005f, models, f0, &utterance));
  const TreeMap& uf =
      *utterance.phoneme_stream()->head()->features().Get("uf")->GetFeats();
  EXPECT_EQ(uf.Get("unit_name")->GetString(), "a");
  EXPECT_FLOAT_EQ(uf.Get("duration")->GetFloat(), 10 * 0.005f);
  EXPECT_FLOAT_EQ(uf.Get("val_f0_first")->GetFloat(), 150.0f);
  // Model 0 spans frames 0 to 9. State 0 covers frames 0 and 1, with frame 0 zeroed. State 1
  // covers frame 2. State 2 covers frames 3 to 5, giving 104. The empty state gives 0. State 4
  // covers frames 6 to 9, giving 107.5.
  EXPECT_FLOAT_EQ(Uf(utterance, 0, "f0_first"), (0.0f + 101.0f) / 2);
  EXPECT_FLOAT_EQ(Uf(utterance, 0, "f0_leftmid"), 102.0f);
  EXPECT_FLOAT_EQ(Uf(utterance, 0, "f0_mid"), 104.0f);
  // A state of no frames stores 0 instead of 0/0.
  EXPECT_FLOAT_EQ(Uf(utterance, 0, "f0_rightmid"), 0.0f);
  EXPECT_FLOAT_EQ(Uf(utterance, 0, "f0_last"), 107.5f);
  EXPECT_EQ(utterance.phoneme_stream()
                ->ItemAt(1)
                ->features()
                .Get("uf")
                ->GetFeats()
                ->Get("unit_name")
                ->GetString(),
            "i");
  EXPECT_FLOAT_EQ(Uf(utterance, 1, "duration"), 14 * 0.005f);
  // Model 1 starts at frame 10, so its first state is frame 10 alone. Its last state covers frames
  // 14 to 23, whose mean is 118.5.
  EXPECT_FLOAT_EQ(Uf(utterance, 1, "f0_first"), 110.0f);
  EXPECT_FLOAT_EQ(Uf(utterance, 1, "f0_last"), 118.5f);
}

TEST(ProsodyToUttTest, EmptyAndWrongStateCounts) {
  LinguisticUtterance utterance;
  utterance.phoneme_stream()->AppendNew();
  Track f0;
  // An empty model list returns true before any item is touched.
  EXPECT_TRUE(ProsodyToUtt(0.005f, ModelList(), f0, &utterance));

  ModelList models;
  AddModel("a-b+c", {1, 1, 1}, &models);
  f0.Resize(3, 1);
  ScopedLogCapture log;
  EXPECT_FALSE(ProsodyToUtt(0.005f, models, f0, &utterance));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("ProsodyToUtt needs 5 states per model")));
  // The state-count check runs before the walk, so the rejected call adds no "uf".
  EXPECT_FALSE(utterance.phoneme_stream()->head()->features().Contains("uf"));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
