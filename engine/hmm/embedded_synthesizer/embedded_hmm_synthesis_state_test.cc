/*
 * Tests the embedded synthesis state over a small synthetic voice rendered in memory. MakeState
 * builds an initialised state and fills its spectrum, log-F0 and voicing streams with constant
 * PDFs. Drain then pulls samples until the state finishes or fails. The cases cover buffer-size
 * independence, empty or vocoder-less utterances, excitations refused at Init or on the first
 * call, periodic voiced output, unvoiced frames and the pulse excitation's single initial F0.
 */
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/compressed_voice.h"
#include "tools/hmm_test_voice/synthetic_parameters.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The expected sample counts assume the tool voice's frame period is this many samples.
constexpr int kFramePeriod = 80;

// The tool's voice of type 5 (mel-cepstra of order 24, three windows per
// stream) loaded as an embedded lossless voice.
std::unique_ptr<hmm::HmmVoice> LoadToolVoice(MemoryFileResource* file) {
  VoiceInfo info;
  // A file whose header type is unknown is rejected before the factory sees it; a failed load also
  // gives null, which SetUp asserts against.
  if (info.ReadHeader(file) == VoiceInfo::kUnknown) return nullptr;
  std::unique_ptr<hmm::HmmVoice> voice =
      hmm::embedded::EmbeddedVoiceFactory::CreateVoice(file);
  if (voice == nullptr || !voice->Load(file, nullptr)) return nullptr;
  return voice;
}

// One stream of `values` (mean, precision) pairs per frame, the static
// block `statics` and the deltas 0.
hmm::RlsPdf ConstantPdf(const std::vector<double>& statics, int windows) {
  hmm::RlsPdf pdf;
  for (int w = 0; w < windows; ++w) {
    for (double mean : statics) {
      // Only the first window's block carries means, and every pair has precision 100. Two statics
      // over three windows give six pairs: the two means, then four zeros.
      pdf.push_back({w == 0 ? static_cast<float>(mean) : 0.0f, 100.0f});
    }
  }
  return pdf;
}

void SetUpStream(const hmm::HmmVoice& voice, hmm::ModelType type,
                 int statics, int delay, hmm::RlsMlParameterStream* stream) {
  // The stream's dimension is statics times the voice's window count for the type, so one log-F0
  // static over three windows gives 3.
  stream->windows = voice.window_sets().at(type).get();
  const int windows = stream->windows->count();
  ASSERT_TRUE(stream->Initialize(statics * windows, statics, delay, nullptr));
}

// A synthesis state over the tool's voice whose streams hold `frames`
// frames of one vowel spectrum, voiced at `f0` Hz where `voiced` says so
// (every frame when it is empty), as PDF-to-speech conversion leaves them.
class EmbeddedStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hmm_test_voice::VoiceOptions options;
    options.states = 2;
    file_ = std::make_unique<MemoryFileResource>(
        hmm_test_voice::VoiceOfType(options, 3).Render());
    voice_ = LoadToolVoice(file_.get());
    ASSERT_NE(voice_, nullptr);
  }

  std::unique_ptr<EmbeddedHmmSynthesisState> MakeState(
      int frames, float f0 = 160, std::vector<bool> voiced = {},
      int excitation = kPulses) {
    auto state = std::make_unique<EmbeddedHmmSynthesisState>(*voice_, params_,
                                                             &utterance_);
    // Set before Init, which sets up the vocoder data from the control parameters.
    state->control().excitation_type = excitation;
    // Null only when Init fails.
    if (!state->Init()) return nullptr;
    EmbeddedParameterStreams& s = *state->streams();
    const int delay = state->control().num_rls_delay_frame;
    const std::vector<double> spectrum = hmm_test_voice::StaticMeans("mcp", 1);
    SetUpStream(*voice_, hmm::kMcp, static_cast<int>(spectrum.size()), delay,
                &s.spectrum);
    SetUpStream(*voice_, hmm::kLf0, 1, delay, &s.lf0);
    if (voiced.empty()) voiced.assign(frames, true);
    s.voicing.Resize(frames, false);
    for (int t = 0; t < frames; ++t) {
      s.spectrum_pdfs.push_back(
          ConstantPdf(spectrum, s.spectrum.windows->count()));
      if (!voiced[t]) continue;
      s.voicing.Set(t);
      // Unvoiced frames get no log-F0 PDF, so lf0_pdfs holds one entry per voiced frame while
      // spectrum and voicing cover every frame.
      s.lf0_pdfs.push_back(
          ConstantPdf({std::log(f0)}, s.lf0.windows->count()));
    }
    s.AllocateFrameBuffers(state->control().frame_period);
    return state;
  }

  // Every sample of the utterance in buffers of `capacity`; `calls` gets
  // the count returned by each call up to the one that finishes.
  static std::vector<int16_t> Drain(EmbeddedHmmSynthesisState* state,
                                    int capacity, std::vector<int>* calls) {
    std::vector<int16_t> all;
    std::vector<int16_t> buffer(capacity);
    while (state->status() != SynthesisState::kFinished &&
           state->status() != SynthesisState::kFailed) {
      const int n = state->SynthesizeNextBuffer(buffer.data(), capacity);
      calls->push_back(n);
      // The cap stops a state that never finishes; the caller's status assertion then fails.
      if (calls->size() > 100000) break;
      all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
  }

  std::unique_ptr<MemoryFileResource> file_;
  std::unique_ptr<hmm::HmmVoice> voice_;
  TreeMap params_;
  LinguisticUtterance utterance_;
};

// Frames 1 .. N - 2 come out whatever the buffer size; the status is 3
// only after the call that delivers the last sample, and later calls
// write nothing.
TEST_F(EmbeddedStateTest, EveryCapacityDeliversTheSameSamples) {
  constexpr int kFrames = 12;
  std::vector<int16_t> reference;
  // Capacities above, at, below and not dividing the 80-sample period exercise the leftover path.
  // With 37, a call can finish one frame's remainder and start the next, so every call but the
  // last still returns the full capacity.
  for (const int capacity : {4096, 160, 80, 37, 1}) {
    SCOPED_TRACE(capacity);
    std::unique_ptr<EmbeddedHmmSynthesisState> state = MakeState(kFrames);
    ASSERT_NE(state, nullptr);
    std::vector<int> calls;
    const std::vector<int16_t> samples = Drain(state.get(), capacity, &calls);
    ASSERT_EQ(state->status(), SynthesisState::kFinished);
    // 12 frames give frames 1 to 10, 800 samples.
    EXPECT_EQ(samples.size(), size_t{(kFrames - 2) * kFramePeriod});
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
      ASSERT_EQ(calls[i], capacity) << i;
    }
    if (reference.empty()) reference = samples;
    EXPECT_EQ(samples, reference);

    // A finished state must neither write nor change status.
    std::vector<int16_t> untouched(capacity, 1234);
    EXPECT_EQ(state->SynthesizeNextBuffer(untouched.data(), capacity), 0);
    EXPECT_EQ(untouched, std::vector<int16_t>(capacity, 1234));
    EXPECT_EQ(state->status(), SynthesisState::kFinished);
  }
}

// Nothing to synthesise ends the utterance at once.
TEST_F(EmbeddedStateTest, NoVocoderOrTooFewFramesFinishAtOnce) {
  // 0 and 1 frames end before Start runs; 2 frames run Start, then find no frame between 1 and
  // last and finish on the same call.
  for (const int frames : {0, 1, 2, 12}) {
    SCOPED_TRACE(frames);
    std::unique_ptr<EmbeddedHmmSynthesisState> state = MakeState(frames);
    ASSERT_NE(state, nullptr);
    // no_vocoder is read on each call, so setting it after Init still takes effect.
    if (frames == 12) state->control().no_vocoder = true;
    std::vector<int16_t> buffer(256, 1234);
    EXPECT_EQ(state->SynthesizeNextBuffer(buffer.data(), 256), 0);
    EXPECT_EQ(state->status(), SynthesisState::kFinished);
    EXPECT_EQ(buffer, std::vector<int16_t>(256, 1234));
  }
}

TEST_F(EmbeddedStateTest, RefusedExcitationFailsTheFirstCall) {
  // This type passes Init but fails inside Start, so the error comes with the first call and the
  // state stays failed after it.
  std::unique_ptr<EmbeddedHmmSynthesisState> state =
      MakeState(12, 160, {}, kApEmbeddedPulses);
  ASSERT_NE(state, nullptr);
  std::vector<int16_t> buffer(256, 1234);
  ScopedLogCapture log;
  EXPECT_EQ(state->SynthesizeNextBuffer(buffer.data(), 256), 0);
  EXPECT_EQ(state->status(), SynthesisState::kFailed);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Unsupported excitation in embedded "
                                    "mode!")));
  EXPECT_EQ(state->SynthesizeNextBuffer(buffer.data(), 256), 0);
  EXPECT_EQ(buffer, std::vector<int16_t>(256, 1234));
}

TEST_F(EmbeddedStateTest, SonellExcitationsFailInit) {
  for (const int excitation : {kSonellMcep, kSonellMlspBandAp}) {
    ScopedLogCapture log;
    // Init itself refuses these types, so MakeState returns null after one logged error.
    EXPECT_EQ(MakeState(12, 160, {}, excitation), nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Unsupported excitation in embedded "
                                      "mode!")));
  }
}

// The pulse train through the MLSA filter of order 24: a periodic signal
// at the voice's F0.
TEST_F(EmbeddedStateTest, VoicedSpeechRepeatsAtThePitchPeriod) {
  // 40 frames give 38 frames of samples. The autocorrelation peak over lags 40 to 200 should sit
  // at 16000 / 160 = 100 samples, one pitch period.
  std::unique_ptr<EmbeddedHmmSynthesisState> state = MakeState(40, 160);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->vocoder_data()->order(), 24);
  std::vector<int> calls;
  const std::vector<int16_t> samples = Drain(state.get(), 256, &calls);
  ASSERT_EQ(state->status(), SynthesisState::kFinished);
  ASSERT_EQ(samples.size(), size_t{38 * kFramePeriod});
  double energy = 0;
  for (int16_t s : samples) energy += static_cast<double>(s) * s;
  // A mean square above 100 shows the output is not near silence.
  EXPECT_GT(energy / samples.size(), 100.0);
  // Skip the first frames, where the filter settles.
  const size_t from = 4 * kFramePeriod;
  int best_lag = 0;
  double best = -1e300;
  for (int lag = 40; lag <= 200; ++lag) {
    double sum = 0;
    for (size_t i = from; i + lag < samples.size(); ++i) {
      sum += static_cast<double>(samples[i]) * samples[i + lag];
    }
    if (sum > best) {
      best = sum;
      best_lag = lag;
    }
  }
  EXPECT_NEAR(best_lag, 16000 / 160, 1);
}

TEST_F(EmbeddedStateTest, UnvoicedFramesLeaveTheF0StreamAlone) {
  // Frames 0 and 1 are unvoiced, so the first log-F0 PDF belongs to frame 2. An unvoiced frame
  // gives 0 Hz without counting an F0 frame, and each voiced frame asked adds one.
  std::unique_ptr<EmbeddedHmmSynthesisState> state =
      MakeState(10, 160,
                {false, false, true, true, false, true, true, true, true,
                 true});
  ASSERT_NE(state, nullptr);
  EmbeddedVocoderData& vocoder = *state->vocoder_data();
  float f0 = -1;
  ASSERT_TRUE(vocoder.GenerateF0(state.get(), 1, &f0));
  EXPECT_EQ(f0, 0);
  EXPECT_EQ(vocoder.num_f0_frames(), 0u);
  ASSERT_TRUE(vocoder.GenerateF0(state.get(), 2, &f0));
  EXPECT_NEAR(f0, 160, 1);
  ASSERT_TRUE(vocoder.GenerateF0(state.get(), 4, &f0));
  EXPECT_EQ(f0, 0);
  EXPECT_EQ(vocoder.num_f0_frames(), 1u);
  ASSERT_TRUE(vocoder.GenerateF0(state.get(), 5, &f0));
  EXPECT_NEAR(f0, 160, 1);
  EXPECT_EQ(vocoder.num_f0_frames(), 2u);
}

TEST_F(EmbeddedStateTest, PulseExcitationStartsFromOneF0) {
  // The pulse excitation takes exactly one initial F0. Two are refused with one error, and
  // GenerateInitialF0s produces one.
  std::unique_ptr<EmbeddedHmmSynthesisState> state = MakeState(6);
  ASSERT_NE(state, nullptr);
  std::vector<float> frame(kFramePeriod);
  ScopedLogCapture log;
  EXPECT_FALSE(state->vocoder_data()->GenerateFirstFrames(
      state.get(), {100.0f, 100.0f}, frame.data()));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Wrong size of initial F0 container for "
                                    "embeded excitation")));
  std::vector<float> f0s;
  ASSERT_TRUE(state->vocoder_data()->GenerateInitialF0s(state.get(), &f0s));
  EXPECT_EQ(f0s.size(), 1u);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
