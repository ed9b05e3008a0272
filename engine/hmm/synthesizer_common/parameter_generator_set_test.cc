/*
 * Checks that AllocateWorkspace places each stream's slice right after the previous one and gives
 * the aperiodicity and fourth streams a slice only when their flags put them in use. It also
 * checks that the frame samples come last and that the whole buffer and the sample buffer start
 * zero-filled.
 */
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"

#include <memory>

#include "engine/hmm/core/delta_window_set.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

class ParameterGeneratorSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three windows, matching the values per frame of three times the static dimension that Stream
    // sets.
    windows_ = hmm::DeltaWindowSet::Create("1 1 \n3 -0.5 0 0.5 \n3 1 -2 1 \n");
    ASSERT_NE(windows_, nullptr);
    Stream(&set_.mcep, 25);
    Stream(&set_.lf0, 1);
    Stream(&set_.ap, 5);
    // The fourth stream's values per frame are left to AllocateWorkspace, which the test expects
    // to set them to the static dimension.
    set_.fourth.frames = kFrames;
    set_.fourth.static_dimension = 257;
  }
  void Stream(hmm::MlpgWorkspace* ws, int m) {
    ws->frames = kFrames;
    ws->static_dimension = m;
    ws->values_per_frame = 3 * m;
    ws->windows = windows_.get();
  }
  // Offset of a slice from the buffer start, in floats.
  int64_t At(const float* p) const { return p - set_.buffer.get(); }

  static constexpr int kFrames = 10;
  std::unique_ptr<hmm::DeltaWindowSet> windows_;
  ParameterGeneratorSet set_;
};

TEST_F(ParameterGeneratorSetTest, SlicesFollowTheStreamsInUse) {
  struct Case {
    bool aperiodicity;
    int excitation_type;
    bool fourth;
    bool ap_slice;
    bool fourth_slice;
  };
  // Excitation type 3 turns off the aperiodicity stream even with its flag set, while the fourth
  // stream depends only on the two flags.
  const Case cases[] = {
      {false, 0, false, false, false},
      {true, 3, false, false, false},
      {true, 0, false, true, false},
      {true, 0, true, true, true},
      // Counted streams always get their slice.
      {true, 3, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aperiodicity << c.excitation_type
                                    << c.fourth);
    ParameterGeneratorSet set;
    // The set itself cannot be copied, so each case copies the configured workspaces into a fresh
    // one.
    set.mcep = set_.mcep;
    set.lf0 = set_.lf0;
    set.ap = set_.ap;
    set.fourth = set_.fourth;
    set.AllocateWorkspace(80, c.aperiodicity, c.excitation_type, nullptr,
                          nullptr, nullptr, c.fourth);
    const float* base = set.buffer.get();
    int64_t expected = set.mcep.float_count + set.lf0.float_count;
    EXPECT_EQ(set.mcep.matrices.means, base);
    EXPECT_EQ(set.lf0.matrices.means - base, set.mcep.float_count);
    if (c.ap_slice) {
      EXPECT_EQ(set.ap.matrices.means - base, expected);
      expected += set.ap.float_count;
    }
    if (c.fourth_slice) {
      EXPECT_EQ(set.fourth.values_per_frame, 257);
      EXPECT_EQ(set.fourth.matrices.means - base, expected);
      expected += set.fourth.float_count;
    }
    EXPECT_EQ(set.frame_samples - base, expected);
    EXPECT_EQ(set.buffer_floats, expected + 80);
    // Every float of the buffer, slices and frame samples alike, must start at zero.
    for (int64_t i = 0; i < set.buffer_floats; ++i) {
      ASSERT_EQ(base[i], 0.0f) << i;
    }
    for (int i = 0; i < 80; ++i) ASSERT_EQ(set.sample_buffer[i], 0) << i;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
