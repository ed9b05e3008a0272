/*
 * Tests the embedded setup and streaming over tool voices rendered into memory. It covers each
 * setup failure's error messages, initial F0 counts per excitation, neighbour questions in the
 * trees, an empty utterance, segment times and the speech of every excitation. Speaker builds
 * either synthesizer over the rendered bytes, and Speak drains one utterance buffer by buffer.
 * Segments, Rms, FrameEnergies and Correlation turn the results into numbers the tests compare,
 * often against the whole-utterance "hmm" road.
 */
#include "engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesizer.h"
#include "engine/hmm/synthesizer/hmm_synthesizer.h"
#include "engine/synthesizer/synthesizer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_speak/phone_utterance.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using hmm_test_voice::VoiceOfType;
using hmm_test_voice::VoiceOptions;

// Three vowels between silences; tests take segments 1 and 3 as the first and last vowel.
const std::vector<std::string> kVowels = {"sil", "a", "i", "u", "sil"};

// A synthesizer of either road over a tool voice (compression 0 flexible,
// 3 lossless) whose bytes it uses in place.
struct Speaker {
  // Members are built before this body in declaration order, so params exists when its address
  // goes to the synthesizer.
  Speaker(const VoiceOptions& options, int compression, bool embedded) {
    file = std::make_unique<MemoryFileResource>(
        VoiceOfType(options, compression).Render());
    if (embedded) {
      synthesizer = std::make_unique<EmbeddedHmmSynthesizer>(&params);
    } else {
      auto hmm = std::make_unique<HmmSynthesizer>();
      hmm->set_params(&params);
      synthesizer = std::move(hmm);
    }
    // A failed load leaves synthesizer null, which every test asserts against before use.
    if (!synthesizer->LoadVoice(file.get())) synthesizer.reset();
  }
  // Settings added here land in the same params the synthesizer was given, so they apply to later
  // StartStreaming calls.
  TreeMap* hmms() { return params.AddFeats("hmms"); }

  TreeMap params;
  std::unique_ptr<MemoryFileResource> file;
  // Declared last, so it is destroyed first, before the bytes and params it refers to.
  std::unique_ptr<SynthesizerCommon> synthesizer;
};

VoiceOptions WithVoiceType(int voice_type) {
  VoiceOptions options;
  options.voice_type = voice_type;
  return options;
}

struct Speech {
  std::unique_ptr<SynthesisOutput> output;
  std::vector<int16_t> samples;
  uint32_t frames = 0;  // of the embedded state; 0 for "hmm"
  bool finished = false;
};

// Every sample of the utterance, `capacity` a call.
Speech Speak(Synthesizer* synthesizer, const std::vector<std::string>& phones,
             int capacity = 300) {
  Speech speech;
  speech.output = std::make_unique<SynthesisOutput>();
  speech.output->utterance = hmm_speak::PhoneUtterance(phones);
  std::unique_ptr<SynthesisState> state =
      synthesizer->StartStreaming(speech.output.get());
  if (state == nullptr) return speech;
  // Only the embedded state exposes its streams. spectrum_pdfs holds one entry per utterance
  // frame, so its size is the frame count.
  if (auto* embedded = dynamic_cast<EmbeddedHmmSynthesisState*>(state.get())) {
    speech.frames =
        static_cast<uint32_t>(embedded->streams()->spectrum_pdfs.size());
  }
  std::vector<int16_t> buffer(capacity);
  // Caps the loop at 100000 calls, so a stream that never ends stops the test instead of hanging;
  // finished then stays false.
  for (int guard = 0; guard < 100000; ++guard) {
    const int n = synthesizer->StreamNextBuffer(
        speech.output.get(), buffer.data(), capacity, state.get());
    // Only the first n samples of the buffer are new this call.
    speech.samples.insert(speech.samples.end(), buffer.begin(),
                          buffer.begin() + n);
    if (state->status() == SynthesisState::kFinished ||
        state->status() == SynthesisState::kFailed) {
      break;
    }
  }
  speech.finished = state->status() == SynthesisState::kFinished;
  return speech;
}

std::vector<const LinguisticItem*> Segments(const Speech& speech) {
  std::vector<const LinguisticItem*> items;
  for (const LinguisticItem* item =
           speech.output->utterance->specification_stream()->head();
       item != nullptr; item = item->next()) {
    items.push_back(item);
  }
  return items;
}

float Time(const LinguisticItem* item, const char* key) {
  return item->features().Get(key)->GetFloat();
}

// Root mean square over [first, last), with last clamped to the sample count; an empty range gives
// 0. E.g. samples 3 and -4 give sqrt(25 / 2) ≈ 3.54.
double Rms(const std::vector<int16_t>& s, size_t first, size_t last) {
  last = std::min(last, s.size());
  double sum = 0;
  for (size_t i = first; i < last; ++i) sum += static_cast<double>(s[i]) * s[i];
  return last > first ? std::sqrt(sum / (last - first)) : 0.0;
}

// The level of each whole frame in dB: the pitch pulses a frame catches
// make linear energies of voiced frames scatter.
std::vector<double> FrameEnergies(const std::vector<int16_t>& s, int period) {
  std::vector<double> e;
  // Only whole frames count; a trailing partial frame is dropped.
  for (size_t i = 0; i + period <= s.size(); i += period) {
    // The +1 keeps log10 finite on silence: an RMS of 0 gives 0 dB, and 99 gives 40 dB.
    e.push_back(20 * std::log10(Rms(s, i, i + period) + 1));
  }
  return e;
}

// Pearson correlation over the shorter vector's length: 1 when the two rise and fall together, -1
// when opposite.
double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
  const size_t n = std::min(x.size(), y.size());
  double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= n;
  my /= n;
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

TEST(EmbeddedSetupTest, FailuresGiveTheirMessageThenTheSetupOne) {
  const struct {
    int voice_type;
    const char* key;
    float value;
    bool drop_label;
    std::vector<const char*> messages;
  } kCases[] = {
      {0, nullptr, 0, false,
       {"Failed to initialize synthesis state", "Failed to setup models"}},
      {5, "sils_duration", 10001, false,
       {"invalid silence duration",
        "Failed to update and check synthesis parameters",
        "Failed to setup models"}},
      {5, "num_rls_delay_frame", 41, false,
       {"at most 40", "Failed to update and check synthesis parameters",
        "Failed to setup models"}},
      {5, nullptr, 0, true,
       {"HTS model names not present in the utterance",
        "Failed to setup models"}},
  };
  // Each case's messages must be the last error lines, in order: the failing step's own, any
  // wrapping message, then the shared setup one.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.messages.front());
    Speaker speaker(WithVoiceType(c.voice_type), 0, true);
    ASSERT_NE(speaker.synthesizer, nullptr);
    // Voice type 0 has no mixed excitation to give.
    if (c.voice_type == 0) {
      speaker.hmms()->SetString("excitation_type", "ap_server");
    }
    if (c.key != nullptr) speaker.hmms()->SetFloat(c.key, c.value);
    SynthesisOutput output;
    output.utterance = hmm_speak::PhoneUtterance(kVowels);
    // The appended item lacks the labels the phone items carry, which makes model setup fail.
    if (c.drop_label) output.utterance->specification_stream()->AppendNew();
    ScopedLogCapture log;
    EXPECT_EQ(speaker.synthesizer->StartStreaming(&output), nullptr);
    std::vector<std::string> errors = log.Texts(kLogLevelError);
    ASSERT_GE(errors.size(), c.messages.size());
    // Keeps only the last messages.size() errors, so earlier log lines do not matter.
    errors.erase(errors.begin(), errors.end() - c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.messages[i]));
    }
  }
}

// The embedded mixed excitation starts from k + 3 = 5 F0s at 16000 Hz
// and 80 samples a frame, the others from one.
TEST(EmbeddedSetupTest, InitialF0Counts) {
  const struct {
    const char* excitation;
    size_t count;
  } kCases[] = {{"ap_embedded", 5}, {"ap_server", 1}, {"pulses", 1}};
  for (const auto& c : kCases) {
    Speaker speaker(WithVoiceType(5), 0, true);
    ASSERT_NE(speaker.synthesizer, nullptr);
    speaker.hmms()->SetString("excitation_type", c.excitation);
    SynthesisOutput output;
    output.utterance = hmm_speak::PhoneUtterance(kVowels);
    std::unique_ptr<SynthesisState> state =
        speaker.synthesizer->StartStreaming(&output);
    auto* embedded = dynamic_cast<EmbeddedHmmSynthesisState*>(state.get());
    ASSERT_NE(embedded, nullptr);
    std::vector<float> f0s;
    EXPECT_TRUE(embedded->vocoder_data()->GenerateInitialF0s(embedded, &f0s));
    EXPECT_EQ(f0s.size(), c.count) << c.excitation;
  }
}

// "a" after "sil" takes the durations of "i" (PDF 2), before "u" the
// spectra of "u" (PDF 3); elsewhere its own (PDF 1).
TEST(EmbeddedSetupTest, NeighbourQuestionsPickTheirLeaves) {
  VoiceOptions options = WithVoiceType(5);
  options.neighbour_questions = true;
  const struct {
    std::vector<std::string> phones;
    int duration_pdf, mcp_pdf;
  } kCases[] = {{{"sil", "a", "i", "sil"}, 2, 1},
                {{"sil", "i", "a", "u", "sil"}, 1, 3},
                {{"sil", "i", "a", "i", "sil"}, 1, 1}};
  for (const int compression : {0, 3}) {
    SCOPED_TRACE(compression);
    Speaker speaker(options, compression, true);
    ASSERT_NE(speaker.synthesizer, nullptr);
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.phones.size());
      SynthesisOutput output;
      output.utterance = hmm_speak::PhoneUtterance(c.phones);
      std::unique_ptr<SynthesisState> state =
          speaker.synthesizer->StartStreaming(&output);
      auto* embedded = dynamic_cast<EmbeddedHmmSynthesisState*>(state.get());
      ASSERT_NE(embedded, nullptr);
      // The test takes the model at the position of the first "a".
      const size_t a = std::find(c.phones.begin(), c.phones.end(), "a") -
                       c.phones.begin();
      const Model& model = *embedded->models()->models()[a];
      for (const MultiSpaceState& s : model.states()) {
        EXPECT_EQ(s.duration_pdf, c.duration_pdf);
        EXPECT_EQ(s.mcp_pdf, c.mcp_pdf);
        // No case moves the F0 leaf.
        EXPECT_EQ(s.lf0_pdf, 1);
      }
    }
  }
}

TEST(EmbeddedSetupTest, EmptyUtteranceEndsAtOnce) {
  Speaker speaker(WithVoiceType(5), 0, true);
  ASSERT_NE(speaker.synthesizer, nullptr);
  // An empty phone list must still reach kFinished, with no samples, rather than fail.
  const Speech speech = Speak(speaker.synthesizer.get(), {});
  EXPECT_TRUE(speech.finished);
  EXPECT_TRUE(speech.samples.empty());
}

// The phone unit copies the segments' end times up and writes no "mid";
// "diphone" writes it halfway. The times are the "hmm" road's.
TEST(EmbeddedSetupTest, SegmentTimes) {
  Speaker hmm(WithVoiceType(5), 0, false);
  Speaker embedded(WithVoiceType(5), 0, true);
  ASSERT_NE(hmm.synthesizer, nullptr);
  ASSERT_NE(embedded.synthesizer, nullptr);
  // The "hmm" road's times are the reference for the embedded ones.
  const Speech reference = Speak(hmm.synthesizer.get(), kVowels);
  const Speech phones = Speak(embedded.synthesizer.get(), kVowels);
  const std::vector<const LinguisticItem*> expected = Segments(reference);
  const std::vector<const LinguisticItem*> got = Segments(phones);
  ASSERT_EQ(got.size(), 5u);
  ASSERT_EQ(expected.size(), 5u);
  // 200 ms silences at both ends.
  EXPECT_FLOAT_EQ(Time(got[0], "end"), 0.2f);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(Time(got[i], "start"), Time(expected[i], "start"));
    EXPECT_EQ(Time(got[i], "end"), Time(expected[i], "end"));
    EXPECT_FALSE(got[i]->features().Contains("mid"));
    EXPECT_EQ(Time(got[i]->parent(), "end"), Time(got[i], "end"));
  }

  // unit_type is set on the top-level params, not under "hmms".
  embedded.params.SetString("unit_type", "diphone");
  const Speech diphones = Speak(embedded.synthesizer.get(), kVowels);
  for (const LinguisticItem* item : Segments(diphones)) {
    EXPECT_FLOAT_EQ(Time(item, "mid"),
                    (Time(item, "start") + Time(item, "end")) / 2);
  }
}

struct SpeechCase {
  int voice_type;
  const char* excitation;
  int sample_rate;
};

// Every excitation on the voice types that carry band aperiodicities, and
// the pulse excitation without them.
const SpeechCase kSpeechCases[] = {
    {5, "pulses", 16000},     {5, "ap_server", 16000},
    {5, "ap_embedded", 16000}, {8, "pulses", 16000},
    {8, "ap_server", 16000},  {8, "ap_embedded", 16000},
    {10, "pulses", 16000},    {10, "ap_server", 16000},
    {10, "ap_embedded", 16000}, {0, "pulses", 16000},
    {5, "pulses", 22050},     {5, "ap_server", 22050},
    {10, "ap_embedded", 22050},
};

TEST(EmbeddedSpeechTest, ExcitationsSpeakTheVowels) {
  for (const SpeechCase& c : kSpeechCases) {
    SCOPED_TRACE(std::to_string(c.voice_type) + " " + c.excitation + " " +
                 std::to_string(c.sample_rate));
    VoiceOptions options = WithVoiceType(c.voice_type);
    options.sample_rate = c.sample_rate;
    Speaker flexible(options, 0, true);
    Speaker lossless(options, 3, true);
    ASSERT_NE(flexible.synthesizer, nullptr);
    ASSERT_NE(lossless.synthesizer, nullptr);
    flexible.hmms()->SetString("excitation_type", c.excitation);
    lossless.hmms()->SetString("excitation_type", c.excitation);
    const Speech speech = Speak(flexible.synthesizer.get(), kVowels);
    ASSERT_TRUE(speech.finished);
    // One frame is 80 samples at 16000 Hz and 110 at 22050 Hz, about 5 ms each.
    const int period = c.sample_rate == 22050 ? 110 : 80;
    // Two fewer frames come out than the utterance has, e.g. 100 frames give 98 × 80 = 7840
    // samples.
    ASSERT_EQ(speech.samples.size(), size_t{speech.frames - 2} * period);
    // Output frame j is utterance frame j + 1.
    const std::vector<const LinguisticItem*> segments = Segments(speech);
    // Converts seconds to an output sample index, less one period for the frame that is not
    // output. E.g. 0.15 s at 16000 Hz gives 2400 - 80 = 2320.
    const auto sample = [&](float seconds) {
      return static_cast<size_t>(seconds * c.sample_rate) - period;
    };
    // The first 0.15 s lie inside the 0.2 s leading silence.
    const double silence = Rms(speech.samples, 0, sample(0.15f));
    // From the first vowel's start to the last vowel's end.
    const double vowel =
        Rms(speech.samples, sample(Time(segments[1], "start")),
            sample(Time(segments[3], "end")));
    // The vowels must be audible, and at least ten times the silence's RMS.
    EXPECT_GT(vowel, 100.0);
    EXPECT_GT(vowel, 10 * silence);
    // A second run, of the lossless voice where it speaks alike: a flexible
    // GTD voice keeps no voiced weights, so it speaks unvoiced.
    Speaker* again = c.voice_type != 8 ? &lossless : &flexible;
    // A second synthesis must give identical samples, not merely similar ones.
    EXPECT_EQ(Speak(again->synthesizer.get(), kVowels).samples,
              speech.samples);
  }
}

// The streaming generation follows the whole-utterance one closely.
TEST(EmbeddedSpeechTest, FrameEnergiesFollowTheHmmRoad) {
  for (const char* excitation : {"pulses", "ap_server", "ap_embedded"}) {
    SCOPED_TRACE(excitation);
    Speaker hmm(WithVoiceType(5), 0, false);
    Speaker embedded(WithVoiceType(5), 0, true);
    ASSERT_NE(hmm.synthesizer, nullptr);
    ASSERT_NE(embedded.synthesizer, nullptr);
    hmm.hmms()->SetString("excitation_type", excitation);
    embedded.hmms()->SetString("excitation_type", excitation);
    const Speech reference = Speak(hmm.synthesizer.get(), kVowels);
    const Speech speech = Speak(embedded.synthesizer.get(), kVowels);
    // Both roads must produce exactly the same number of samples before their energies are
    // compared.
    ASSERT_EQ(speech.samples.size(), reference.samples.size());
    // Compares per-frame levels rather than samples, since the two generations differ in detail.
    // Above 0.9 means the levels rise and fall together.
    EXPECT_GT(Correlation(FrameEnergies(speech.samples, 80),
                          FrameEnergies(reference.samples, 80)),
              0.9);
  }
}

}  // namespace
}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
