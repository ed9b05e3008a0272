/*
 * Tests Stream and State log densities, weight checks and conversions, written forms and cloning.
 * Parts builds one-dimensional mixtures inside its own ModelSet so that the set's registries
 * release them. Each mixture has mean 0, variance value 0 and a gconst of -2 times the requested
 * density, so its log density at the frame value 0 is that density. Frame returns that
 * single-value observation.
 */
#include "voice_building/hmm/odran/mmi/mmi_stream.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"
#include "voice_building/hmm/odran/mmi/mmi_state.h"
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A one-dimensional mixture whose log density at the frame value 0 is
// `density`: mean 0, precision 0, gconst -2 * density.
class Parts {
 public:
  Mixture* NewMixture(double density, const std::string& name = "") {
    Mean* mean = new Mean;
    mean->values = {0};
    // Each part is added with false, the same value CloneInto passes for unnamed parts.
    set.means.Add(mean, false);
    Variance* variance = new Variance;
    variance->values = {0};
    set.variances.Add(variance, false);
    Mixture* mixture = new Mixture;
    mixture->name = name;
    mixture->mean = mean;
    mixture->variance = variance;
    mixture->gconst = -2 * density;
    set.mixtures.Add(mixture, false);
    return mixture;
  }
  Stream* NewStream(const std::vector<double>& densities,
                    const std::vector<double>& weights) {
    Stream* stream = new Stream;
    for (double d : densities) stream->mixtures.push_back(NewMixture(d));
    stream->weights = weights;
    set.streams.Add(stream, false);
    return stream;
  }
  ModelSet set;
};

ObservationProto Frame() {
  ObservationProto frame;
  frame.add_vals(0);
  return frame;
}

TEST(StreamTest, LogDensity) {
  Parts parts;
  // Two densities of -2 at weight ln 0.5 each log-add back to -2.
  Stream* halves =
      parts.NewStream({-2, -2}, {std::log(0.5), std::log(0.5)});
  EXPECT_THAT(halves->LogDensity(Frame()), DoubleNear(-2, 1e-12));
  // The weight -20 lies below ln 1e-5, so only the -3 mixture at weight 0 counts.
  Stream* skipped = parts.NewStream({-2, -3}, {-20, 0});
  EXPECT_THAT(skipped->LogDensity(Frame()), DoubleNear(-3, 1e-12));
  // With its only mixture skipped, or with no mixtures at all, the stream returns its starting
  // kLogZero.
  Stream* none = parts.NewStream({-2}, {-20});
  EXPECT_EQ(none->LogDensity(Frame()), kLogZero);
  Stream empty;
  EXPECT_EQ(empty.LogDensity(Frame()), kLogZero);
  EXPECT_EQ(LogAdd(-1e10, -3), -3);
  EXPECT_EQ(LogAdd(-1e10, -6e9), kLogZero);
  EXPECT_THAT(LogAdd(std::log(0.25), std::log(0.25)),
              DoubleNear(std::log(0.5), 1e-12));
}

TEST(StreamTest, Weights) {
  Stream stream;
  double sum;
  // A sum of 0.995 lies inside the 0.99 to 1.01 band. A sum of 0.9 falls outside, and the log
  // lists each weight with four decimals.
  stream.weights = {0.5, 0.495};
  EXPECT_TRUE(stream.CheckWeights(false, &sum));
  EXPECT_DOUBLE_EQ(sum, 0.995);
  stream.weights = {0.5, 0.4};
  {
    ScopedLogCapture log;
    EXPECT_FALSE(stream.CheckWeights(false, &sum));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(
                    "mmi: Problematic mixture weights: 0.5000 0.4000 ")));
  }
  // In the linear domain a weight of 0 is read as a log, so it becomes exp(0) = 1 and passes.
  stream.weights = {0};  // a weight of 0 can only be a logarithm
  EXPECT_TRUE(stream.CheckWeights(false, &sum));
  stream.weights = {std::log(0.5), std::log(0.5)};
  EXPECT_TRUE(stream.CheckWeights(true, &sum));

  // 0.05 is raised to 0.1, and 0.45 and 0.5 share the remaining 0.9 in their 0.95 proportion.
  stream.weights = {0.05, 0.45, 0.5};
  ASSERT_TRUE(stream.FloorWeights(0.1));
  EXPECT_THAT(stream.weights,
              ElementsAre(0.1, DoubleNear(0.45 * 0.9 / 0.95, 1e-12),
                          DoubleNear(0.5 * 0.9 / 0.95, 1e-12)));
  // No weight lies at or below 0.1, so nothing changes.
  stream.weights = {0.5, 0.5};
  ASSERT_TRUE(stream.FloorWeights(0.1));
  EXPECT_THAT(stream.weights, ElementsAre(0.5, 0.5));
  ScopedLogCapture log;
  // Floor 0.6 raises both halves to a floored sum of 1.2, which is above one; the weights stay
  // raised after the failure.
  EXPECT_FALSE(stream.FloorWeights(0.6));
  EXPECT_THAT(stream.weights, ElementsAre(0.6, 0.6));
  // 0.1 and 0.2 both rise to 0.3, a sum of 0.6, but no weight remains above the floor to rescale.
  stream.weights = {0.1, 0.2};
  EXPECT_FALSE(stream.FloorWeights(0.3));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("mmi: Invalid mixture weight floor sum "
                                    "(bigger than one)"),
                          HasSubstr("mmi: All mixture weights are below floor "
                                    "value")));

  // 1e-6 is below 1e-5 and maps to kLogZero; later, -12 is below ln 1e-5 and maps back to 0.
  stream.weights = {1e-6, 0.5};
  stream.WeightsToLog();
  EXPECT_THAT(stream.weights, ElementsAre(kLogZero, std::log(0.5)));
  stream.weights = {-12, 0};
  stream.WeightsToLinear();
  EXPECT_THAT(stream.weights, ElementsAre(0, 1));
}

TEST(StreamTest, WrittenForms) {
  Parts parts;
  GlobalOptions linear;
  // A single mixture is written by the mixture alone, with no NUMMIXES or MIXTURE line.
  Stream* one = parts.NewStream({-1}, {1});
  RecordingWriter single;
  ASSERT_TRUE(one->Write(&single, linear));
  EXPECT_EQ(single.Text(),
            "<MEAN> short 1\nfloat 0\n<VARIANCE> short 1\nfloat 1.00000002e+30\n"
            "<GCONST> float 2\n");

  // The weights 0.5, -20 and ln 0.25 are written as 0.5, 0 and 0.25. The value 0.5 is positive and
  // stays linear, while the other two are read as logs.
  Stream* three = parts.NewStream({-1, -1, -1}, {0.5, -20, std::log(0.25)});
  three->mixtures[0]->name = "a";
  three->mixtures[1]->name = "b";
  three->mixtures[2]->name = "c";
  RecordingWriter many;
  ASSERT_TRUE(three->Write(&many, linear));
  EXPECT_EQ(many.Text(),
            "<NUMMIXES> int 3\n<MIXTURE> short 1 float 0.5\n~m \"a\"\n"
            "<MIXTURE> short 2 float 0\n~m \"b\"\n"
            "<MIXTURE> short 3 float 0.25\n~m \"c\"\n");
  // With log weights on, a weight of 0 is read as a log and written as 1.
  GlobalOptions logs;
  logs.log_mixture_weights = true;
  three->weights = {0, std::log(0.5), std::log(0.5)};
  RecordingWriter log_weights;
  ASSERT_TRUE(three->Write(&log_weights, logs));
  EXPECT_THAT(log_weights.Text(), HasSubstr("<MIXTURE> short 1 float 1\n"));

  // A named stream writes only its ~p reference, and WriteHeader numbers the stream id + 1.
  three->name = "s";
  RecordingWriter reference;
  ASSERT_TRUE(three->Write(&reference, linear));
  EXPECT_EQ(reference.Text(), "~p \"s\"\n");
  three->id = 2;
  RecordingWriter header;
  ASSERT_TRUE(three->WriteHeader(&header));
  EXPECT_EQ(header.Text(), "<STREAM> short 3\n");
}

// Stream ids 4 and 2 become STREAM 5 and STREAM 3, written in vector order rather than id order.
TEST(StateTest, WrittenForms) {
  Parts parts;
  GlobalOptions options;
  Stream* a = parts.NewStream({-1}, {1});
  Stream* b = parts.NewStream({-1}, {1});
  a->name = "a";
  b->name = "b";
  a->id = 4;
  b->id = 2;
  State state;
  state.streams = {a, b};
  state.weights = {1, 1};
  RecordingWriter unweighted;
  ASSERT_TRUE(state.Write(&unweighted, options));
  EXPECT_EQ(unweighted.Text(),
            "<STREAM> short 5\n~p \"a\"\n<STREAM> short 3\n~p \"b\"\n");
  // A weight of 0.5 makes the SWEIGHTS line appear, with the stream count 2.
  state.weights = {1, 0.5};
  RecordingWriter weighted;
  ASSERT_TRUE(state.Write(&weighted, options));
  EXPECT_EQ(weighted.Text(),
            "<SWEIGHTS> short 2 float 1 float 0.5\n<STREAM> short 5\n"
            "~p \"a\"\n<STREAM> short 3\n~p \"b\"\n");
  // A lone stream writes no header and no weight, even though its weight is 2.
  State single;
  single.streams = {a};
  single.weights = {2};
  RecordingWriter alone;
  ASSERT_TRUE(single.Write(&alone, options));
  EXPECT_EQ(alone.Text(), "~p \"a\"\n");
  single.name = "st";
  RecordingWriter reference;
  ASSERT_TRUE(single.Write(&reference, options));
  EXPECT_EQ(reference.Text(), "~s \"st\"\n");
  // Each fail_after from 0 to 8 must make the weighted two-stream write return false.
  for (int fail_after = 0; fail_after < 9; ++fail_after) {
    RecordingWriter failing(fail_after);
    EXPECT_FALSE(state.Write(&failing, options)) << fail_after;
  }
}

TEST(StateTest, LogDensities) {
  Parts parts;
  State state;
  // Each stream has one mixture at log weight 0, so the stream densities are -4 and -6. With
  // weights 1 and 0.5 the state gives -4 + -3 = -7.
  state.streams = {parts.NewStream({-4}, {0}), parts.NewStream({-6}, {0})};
  state.weights = {1, 0.5};
  EXPECT_THAT(state.LogDensity(Frame()), DoubleNear(-7, 1e-12));
  // The three prefilled values show that the output is resized to the two streams.
  std::vector<double> each = {9, 9, 9};
  state.StreamLogDensities(Frame(), &each);
  EXPECT_THAT(each, ElementsAre(DoubleNear(-4, 1e-12), DoubleNear(-6, 1e-12)));
  State empty;
  // A state without streams sums nothing and returns 0, not kLogZero.
  EXPECT_EQ(empty.LogDensity(Frame()), 0);
}

TEST(StateTest, CloneIntoSharesNames) {
  Parts parts;
  State state;
  state.name = "shared";
  state.streams = {parts.NewStream({-4}, {0})};
  state.weights = {1};
  ModelSet target;
  State* existing = new State;
  existing->name = "shared";
  // The target already holds a named state, so the clone of shared is answered from its registry.
  target.states.Add(existing, true);
  EXPECT_EQ(state.CloneInto(&target), existing);
  // The streams were cloned all the same.
  EXPECT_EQ(target.streams.size(), 1u);
  EXPECT_EQ(target.mixtures.size(), 1u);
  state.name = "";
  // The unnamed clone is a new state added beside the existing one.
  State* copy = state.CloneInto(&target);
  EXPECT_NE(copy, existing);
  EXPECT_EQ(target.states.size(), 2u);
  EXPECT_EQ(copy->streams.size(), 1u);
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
