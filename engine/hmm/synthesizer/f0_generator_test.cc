/*
 * Tests the F0 generator on small utterances built in a fixture. Each added segment gets a model
 * with a chosen duration and morph kind. Log-F0 rows come from Hz values by natural log, which
 * matches a Box-Cox lambda of 0. The cases cover the morph-kind flags, target positions and their
 * extension, the shared voiced-row counter, emphasis spans, the plain conversion, and the copycat
 * mix with its margins and alpha checks.
 */
#include "engine/hmm/synthesizer/f0_generator.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_stream.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(GetMorphKindTest, Flags) {
  // A string "true" (code 2) is not a boolean, so it sets no bit. Kind 1 is the F0 bit, 2 the
  // duration bit and 3 both; "sil" loses the F0 bit, so 1,1 gives 2 and 1,0 gives 0.
  const struct {
    const char* name;
    int f0;  // -1 absent, 0 false, 1 true, 2 the string "true"
    int duration;
    int kind;
  } cases[] = {
      {"a", 1, 1, 3},  {"a", 1, -1, 1},  {"a", 0, 1, 2},  {"a", -1, -1, 0},
      {"sil", 1, 1, 2}, {"sil", 1, 0, 0}, {"sil", -1, 1, 2}, {"a", 2, 2, 0},
  };
  for (const auto& c : cases) {
    TreeMap segment;
    segment.SetString("name", c.name);
    TreeMap* morph = segment.AddFeats("morph");
    auto set = [&](const char* key, int v) {
      if (v == 2) morph->SetString(key, "true");
      if (v == 0 || v == 1) morph->Set(key, Val::NewBool(v == 1));
    };
    set("f0", c.f0);
    set("duration", c.duration);
    EXPECT_EQ(GetMorphKind(segment), c.kind)
        << c.name << " " << c.f0 << " " << c.duration;
  }
  // A segment with no "morph" map at all gives 0.
  TreeMap plain;
  EXPECT_EQ(GetMorphKind(plain), 0);
}

// An utterance of segments with their models; log-F0 rows per frame.
class F0Test : public ::testing::Test {
 protected:
  // Adds a segment of d frames; returns its features.
  TreeMap* Segment(int d, int kind, const char* name = "a") {
    // The segment and its model are appended together, which keeps segment i paired with model i
    // as the generator expects; frames_ totals the durations.
    LinguisticItem* item = utterance_.phoneme_stream()->AppendNew();
    item->features().SetString("name", name);
    auto model = std::make_unique<hmm::Model>(5, nullptr, nullptr);
    model->set_duration(d);
    model->set_kind(kind);
    models_.models().push_back(std::move(model));
    frames_ += d;
    return &item->features();
  }
  // Frame-aligned rows of log F0 for the given Hz (0 unvoiced).
  void Frames(const std::vector<float>& hz) {
    rows_.clear();
    // Shrinking to zero first leaves every bit false before the voiced frames are set, whatever an
    // earlier call left behind.
    voicing_.Resize(0, false);
    voicing_.Resize(static_cast<uint32_t>(hz.size()), false);
    for (size_t f = 0; f < hz.size(); ++f) {
      // Unvoiced frames still get a row, because these rows are frame-aligned.
      rows_.push_back(hz[f] > 0 ? std::log(hz[f]) : 0.0f);
      if (hz[f] > 0) voicing_.Set(static_cast<uint32_t>(f));
    }
    lf0_.data = rows_.data();
    lf0_.rows = static_cast<int>(rows_.size());
  }
  // The contour is sized to the total frames, and lambda 0 matches the natural-log rows.
  std::vector<float> Target(bool frame_aligned = true) {
    std::vector<float> contour(frames_, 0.0f);
    BuildTargetF0Contour(control_, utterance_, models_, lf0_, voicing_,
                         frame_aligned, 0, &contour);
    return contour;
  }
  static void Targets(TreeMap* segment, const std::vector<float>& hz) {
    static const char* const kNames[5] = {"val_f0_first", "val_f0_leftmid",
                                          "val_f0_mid", "val_f0_rightmid",
                                          "val_f0_last"};
    TreeMap* uf = segment->AddFeats("uf");
    for (size_t k = 0; k < hz.size(); ++k) uf->SetFloat(kNames[k], hz[k]);
  }

  SynthesisControlParams control_;
  LinguisticUtterance utterance_;
  hmm::ModelList models_;
  std::vector<float> rows_;
  BitVector voicing_;
  LogF0Rows lf0_;
  int frames_ = 0;
};

TEST_F(F0Test, MorphTargetsLieAtFixedShares) {
  // One F0-morph segment of 12 frames, with target positions 2, 3.1667, 6, 8 and 10.
  TreeMap* segment = Segment(12, hmm::Model::kF0);
  Targets(segment, {100, 49.9f, 160, 180, 200});
  // An integer target counts as Hz too.
  segment->GetPath("uf")->GetFeats()->SetInt("val_f0_rightmid", 180);
  Frames(std::vector<float>(12, 0.0f));
  std::vector<float> contour = Target();
  // Points (2, 100), (6, 160), (8, 180), (10, 200); 49.9 Hz makes none.
  EXPECT_FLOAT_EQ(contour[2], 100);
  // Frame 4 lies halfway between (2, 100) and (6, 160).
  EXPECT_FLOAT_EQ(contour[4], 130);
  EXPECT_FLOAT_EQ(contour[6], 160);
  EXPECT_FLOAT_EQ(contour[8], 180);
  EXPECT_FLOAT_EQ(contour[10], 200);
  // The slope of 15 per frame from the first two points runs back two frames to 100 - 30. Frame 11
  // follows the last slope of 10 to 200 + 10.
  EXPECT_FLOAT_EQ(contour[0], 70);   // extended, not clamped
  EXPECT_FLOAT_EQ(contour[11], 210);

  // With the 49.9 Hz target raised, a point at 3.1667.
  Targets(segment, {100, 107, 160, 180, 200});
  contour = Target();
  // Frame 3 is 1 / (1 + 1/6) of the way from (2, 100) to (3.1667, 107).
  EXPECT_NEAR(contour[3], 100 + 7 * (1 / (1 + 1.0f / 6)), 1e-3);
}

TEST_F(F0Test, VoicedRowsOnlyShareOneCounter) {
  // The skip passes voiced frames 0 and 2, so frame 4 later reads row 2, which is 130 Hz, not row
  // 0.
  Segment(4, hmm::Model::kF0);  // no targets
  Segment(4, hmm::Model::kNone);
  // Frames 0, 2, 4, 5, 6 voiced: rows 0 .. 4 in order.
  const float hz[8] = {110, 0, 120, 0, 130, 140, 150, 0};
  voicing_.Resize(8, false);
  for (int f = 0; f < 8; ++f) {
    if (hz[f] > 0) {
      voicing_.Set(f);
      rows_.push_back(std::log(hz[f]));
    }
  }
  lf0_.data = rows_.data();
  lf0_.rows = static_cast<int>(rows_.size());
  // Voiced-rows form: one counter serves both the skip over the morph span and the conversion
  // after it. Frame 7 is unvoiced and adds no point.
  std::vector<float> contour = Target(false);
  EXPECT_NEAR(contour[4], 130, 1e-3);
  EXPECT_NEAR(contour[5], 140, 1e-3);
  EXPECT_NEAR(contour[6], 150, 1e-3);
  EXPECT_NEAR(contour[7], 160, 1e-3);  // the last two points extended
}

TEST_F(F0Test, NoPointsGiveConstantFiftyAndMissingTargetsAreAbsent) {
  Segment(3, hmm::Model::kF0);  // no "uf" at all
  Targets(Segment(3, hmm::Model::kF0), {});
  Segment(3, hmm::Model::kNone);
  Frames(std::vector<float>(9, 0.0f));
  // No point arises at all. The first segment has no "uf", the second's targets are missing and
  // read as 0, and the third converts only unvoiced frames.
  EXPECT_THAT(Target(), ::testing::Each(50.0f));
}

TEST_F(F0Test, EmphasisRaisesOnlyInsideTheSpan) {
  // Seven segments of 10 frames each, with middles at 5, 15, ..., 65; the curve ends at (69, 1).
  Segment(10, 0);
  TreeMap* open = Segment(10, 0);
  open->AddFeats("uf")->AddFeats("f0emph")->SetFloat("factor", 1.0f);
  open->GetPath("uf")->GetFeats()->AddFeats("f0emph")->SetInt("start_word",
                                                              1);
  TreeMap* raised = Segment(10, 0);
  raised->AddFeats("uf")->AddFeats("f0emph")->SetFloat("factor", 1.5f);
  Segment(10, 0);  // inside the span: no point of its own
  TreeMap* close = Segment(10, 0);
  close->AddFeats("uf")->AddFeats("f0emph")->SetFloat("factor", 1.0f);
  close->GetPath("uf")->GetFeats()->AddFeats("f0emph")->SetInt("end_word", 1);
  TreeMap* lowered = Segment(10, 0);
  lowered->AddFeats("uf")->AddFeats("f0emph")->SetFloat("factor", 0.8f);
  TreeMap* unfactored = Segment(10, 0);  // a missing factor: no point
  unfactored->AddFeats("uf")->AddFeats("f0emph");
  std::vector<float> contour(frames_, 100.0f);
  ApplyF0Emphasis(utterance_, models_, &contour);
  EXPECT_FLOAT_EQ(contour[15], 100);  // the opening word's middle
  // Between (15, 1.0) and (25, 1.5) the factor at frame 20 is 1.25. The unmarked segment inside
  // the span adds no point, so frame 35 lies halfway between 1.5 and the closing 1.0 at 45.
  EXPECT_FLOAT_EQ(contour[20], 125);
  EXPECT_FLOAT_EQ(contour[25], 150);  // the raised segment's middle
  EXPECT_FLOAT_EQ(contour[35], 125);
  EXPECT_FLOAT_EQ(contour[45], 100);
  // After the close, the 0.8 point would lower the contour, but factors under 1 are treated as 1.
  for (int f = 46; f < frames_; ++f) EXPECT_FLOAT_EQ(contour[f], 100) << f;
}

TEST_F(F0Test, PlainFormConvertsWithoutThreshold) {
  Segment(4, 0);
  // Frame 0 at 40 Hz gives 2 * 40 + 1 = 81, so the plain form keeps values below 50 Hz.
  Frames({40, 0, 200, 300});
  control_.multiply_f0 = 2;
  control_.add_f0 = 1;
  std::vector<float> f0;
  ASSERT_TRUE(GenerateF0(control_, utterance_, models_, lf0_, voicing_, 4,
                         nullptr, true, 0, &f0));
  EXPECT_NEAR(f0[0], 81, 1e-3);
  EXPECT_EQ(f0[1], 0);
  EXPECT_NEAR(f0[2], 401, 1e-2);
  TreeMap options;
  // A boolean false "copycat" behaves the same as no options.
  options.Set("copycat", Val::NewBool(false));
  std::vector<float> same;
  ASSERT_TRUE(GenerateF0(control_, utterance_, models_, lf0_, voicing_, 4,
                         &options, true, 0, &same));
  EXPECT_EQ(same, f0);
}

TEST_F(F0Test, BoxCoxResultsThatAreNoF0AreUnvoiced) {
  Segment(3, 0);
  // lambda -1: F0 = 1 / (1 - x); x = 2 gives -1, x = 1 infinity.
  rows_ = {0.99f, 2.0f, 1.0f};
  voicing_.Resize(3, true);
  lf0_.data = rows_.data();
  lf0_.rows = 3;
  std::vector<float> f0;
  // Results that are not a usable F0 come back as 0, even though all three frames are voiced.
  ASSERT_TRUE(GenerateF0(control_, utterance_, models_, lf0_, voicing_, 3,
                         nullptr, true, -1, &f0));
  EXPECT_NEAR(f0[0], 100, 1e-2);
  EXPECT_EQ(f0[1], 0);
  EXPECT_EQ(f0[2], 0);
}

TEST_F(F0Test, MarginsAndAlphas) {
  // 100 voiced frames of 100 Hz predicted; the target is the prediction
  // (one point per frame), with 120 Hz where frames 40 .. 59 say so.
  Segment(40, 0);
  // Frames 40..59 take targets at 43.33, 45.17, 50, 53.33 and 56.67. The ramps toward the
  // neighbouring 100 Hz points leave frames 44..56 at exactly 120.
  TreeMap* morph = Segment(20, hmm::Model::kF0);
  Targets(morph, {120, 120, 120, 120, 120});
  Segment(40, 0);
  Frames(std::vector<float>(100, 100.0f));
  TreeMap options;
  options.Set("copycat", Val::NewBool(true));
  std::vector<float> f0;
  ASSERT_TRUE(GenerateF0(control_, utterance_, models_, lf0_, voicing_, 100,
                         &options, true, 0, &f0));
  // Alphas 1: the target, 0 within 7 frames of the start and 6 of the end.
  for (int f = 0; f < 100; ++f) {
    // The test control's margin is 7 frames. Frames 0..6 fall below it and frames above 100 - 7 =
    // 93 are zeroed, so frame 93 keeps its 100 Hz.
    const bool margin = f <= 6 || f >= 94;
    const float expected = margin ? 0.0f : (f >= 44 && f <= 56 ? 120.0f
                                                               : -1.0f);
    if (expected >= 0) {
      EXPECT_NEAR(f0[f], expected, 1e-2) << f;
    }
    if (!margin) {
      EXPECT_GE(f0[f], 99.9f) << f;
    }
  }
  EXPECT_NEAR(f0[93], 100, 1e-2);

  // alpha_e 0, alpha_m 1: the prediction moved by the mean difference.
  double mean_t = 0;
  {
    std::vector<float> target(100, 0.0f);
    BuildTargetF0Contour(control_, utterance_, models_, lf0_, voicing_, true,
                         0, &target);
    for (int f = 0; f < 100; ++f) mean_t += (f <= 6 || f >= 94) ? 0 : target[f];
    mean_t /= 100;
  }
  options.SetFloat("f0_alpha_e", 0);
  ASSERT_TRUE(GenerateF0(control_, utterance_, models_, lf0_, voicing_, 100,
                         &options, true, 0, &f0));
  for (int f = 0; f < 100; ++f) {
    // The prediction is 100 everywhere, so shifting it by mean_t - 100 gives mean_t on every
    // frame.
    ASSERT_NEAR(f0[f], mean_t, 1e-2) << f;
  }
  // Both 0: the prediction; below 50 Hz it is 0.
  options.SetInt("f0_alpha_m", 0);
  Frames(std::vector<float>(100, 45.0f));
  ASSERT_TRUE(GenerateF0(control_, utterance_, models_, lf0_, voicing_, 100,
                         &options, true, 0, &f0));
  // With both alphas 0 the output is the 45 Hz prediction, and values below 50 Hz become 0.
  EXPECT_THAT(f0, ::testing::Each(0.0f));

  // Out of range: the message, false, the output as it was.
  options.SetFloat("f0_alpha_m", 1.2f);
  // The range check returns before the resize, so these three values survive.
  std::vector<float> kept = {1, 2, 3};
  ScopedLogCapture log;
  EXPECT_FALSE(GenerateF0(control_, utterance_, models_, lf0_, voicing_, 100,
                          &options, true, 0, &kept));
  EXPECT_THAT(kept, ElementsAre(1, 2, 3));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "HMM f0 generator: Incorrect values of '0 <= alpha <= 1'")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
