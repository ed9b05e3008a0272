/*
 * Tests the HMM synthesis driver through the synthesizers that use it, on small generated test
 * voices, by checking waves, F0 tracks and the prosody written back into the segments. Voices come
 * either from test projects loaded with Synthesizer::Create or from a flexible voice rendered into
 * memory and loaded by an HmmSynthesizer. The whole road runs through GenerateWaveform and the
 * buffered road through StartStreaming followed by repeated StreamNextBuffer calls, which the
 * Stream helper drives to the end. Options are set in the synthesizer's params, mostly under
 * "hmms", before each call. The diagnostics fixture sets a temporary diagnostics directory in
 * SetUp and unsets it in TearDown, so the report and LMGE files land there.
 */
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/testing/file_contents.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/hmm/synthesizer/diagnostics_files.h"
#include "engine/hmm/synthesizer/hmm_synthesizer.h"
#include "engine/hmm/synthesizer/testing/test_voices.h"
#include "engine/hmm/synthesizer_common/synthesizer_common.h"
#include "engine/synthesizer/synthesizer.h"
#include "engine/synthesizer/testing/mmap_file_factory.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_voices::SegmentedOutput;

// Samples per frame at the test voices' 16 kHz: 80 / 16000 = 5 ms, so frame 10 starts at 0.05 s
// and one second holds 200 frames.
constexpr int kPeriod = 80;

// A synthesizer made by Synthesizer::Create from one of the projects of
// make_hmm_test_voice ("flexible", "16bit", "8bit", "lossless"), in their
// folder or in a copy of it.
struct ProjectSynthesizer {
  // On failure to open or load the project file, synthesizer stays null, which every test checks
  // before use.
  explicit ProjectSynthesizer(const std::string& kind,
                              const std::string& dir = HMM_TEST_VOICE_DIR) {
    MmapFileResource file;
    if (!file.Open(dir + "/project_" + kind + ".txt", false, nullptr) ||
        !project.Load(&file)) {
      return;
    }
    // The project's files are looked up under dir, so a copied folder can stand in for the shipped
    // one.
    project.SetPrefix(dir);
    // Resources and factory are members so they live as long as the synthesizer made from them.
    synthesizer =
        Synthesizer::Create(&project, true, &resources, &factory, &factory);
  }
  SynthesizerCommon* common() const {
    // Assumes the created synthesizer is a SynthesizerCommon, which gives access to
    // GenerateWaveform and the streaming calls.
    return static_cast<SynthesizerCommon*>(synthesizer.get());
  }
  // The "hmms" map of the synthesizer's params; options set here reach the next synthesis.
  TreeMap* hmms() const { return synthesizer->params()->AddFeats("hmms"); }

  ProjectFile project;
  SynthesizerResources resources;
  MmapFileFactory factory;
  std::unique_ptr<Synthesizer> synthesizer;
};

// A synthesizer over a flexible test voice of another voice type; the
// voice uses the file's bytes in place.
struct VoiceTypeSynthesizer {
  VoiceTypeSynthesizer(int voice_type, TreeMap* params)
      : VoiceTypeSynthesizer(Options(voice_type), params) {}
  VoiceTypeSynthesizer(const hmm_test_voice::VoiceOptions& options,
                       TreeMap* params) {
    // The file must outlive the synthesizer because the voice reads its bytes in place; declared
    // before synthesizer, it is destroyed after it.
    file = std::make_unique<MemoryFileResource>(
        hmm_test_voice::FlexibleVoice(options).Render());
    synthesizer = std::make_unique<HmmSynthesizer>();
    synthesizer->set_params(params);
    // A failed load leaves synthesizer null.
    if (!synthesizer->LoadVoice(file.get())) synthesizer.reset();
  }
  static hmm_test_voice::VoiceOptions Options(int voice_type) {
    hmm_test_voice::VoiceOptions options;
    options.voice_type = voice_type;
    return options;
  }
  std::unique_ptr<MemoryFileResource> file;
  std::unique_ptr<HmmSynthesizer> synthesizer;
};

const LinguisticStream& Segments(const SynthesisOutput& output) {
  return *output.utterance->specification_stream();
}

// Five segments: the three vowels framed by silence at both ends.
const std::vector<std::string> kVowels = {"sil", "a", "i", "u", "sil"};

// Returns a copy of the output's samples.
std::vector<int16_t> Samples(const SynthesisOutput& output) {
  return output.wave->wave()->samples();
}

// Every sample of the buffered road, capacity samples a call.
std::vector<int16_t> Stream(SynthesizerCommon* synthesizer,
                            SynthesisOutput* output, int capacity,
                            int* calls_after_finish = nullptr) {
  // Streaming state for the output's utterance; a null state gives no samples.
  std::unique_ptr<SynthesisState> state = synthesizer->StartStreaming(output);
  std::vector<int16_t> all;
  if (state == nullptr) return all;
  EXPECT_EQ(state->status(), SynthesisState::kRunning);
  // Eight spare slots hold the sentinel 12345 so a write past the count would show up at
  // buffer[capacity].
  std::vector<int16_t> buffer(capacity + 8, 12345);
  // The guard bounds the loop in case the state never finishes.
  for (int guard = 0; guard < 1000000; ++guard) {
    const int n = synthesizer->StreamNextBuffer(output, buffer.data(),
                                                capacity, state.get());
    EXPECT_LE(n, capacity);
    // Nothing past the count is touched.
    EXPECT_EQ(buffer[capacity], 12345);
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    // The finishing call may return fewer than capacity samples, even zero; every earlier call
    // must fill the buffer.
    if (state->status() == SynthesisState::kFinished) break;
    EXPECT_EQ(state->status(), kProducing);
    EXPECT_EQ(n, capacity);
  }
  // One more call after the finish, whose count the caller checks.
  if (calls_after_finish != nullptr) {
    *calls_after_finish = synthesizer->StreamNextBuffer(
        output, buffer.data(), capacity, state.get());
  }
  return all;
}

double Rms(const std::vector<int16_t>& s, int first, int last) {
  double sum = 0;
  for (int i = first; i < last; ++i) sum += static_cast<double>(s[i]) * s[i];
  // The max keeps an empty range from dividing by zero and makes its RMS 0.
  return std::sqrt(sum / std::max(1, last - first));
}

// Per-frame energies of a wave.
std::vector<double> Energies(const std::vector<int16_t>& s) {
  std::vector<double> e;
  // Only whole frames count: 250 samples give 3 energies and the last 10 samples are dropped.
  for (size_t f = 0; f + kPeriod <= s.size(); f += kPeriod) {
    e.push_back(Rms(s, f, f + kPeriod));
  }
  return e;
}

// Pearson correlation of the first n elements of a and b, n being the shorter length.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= n;
  mb /= n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

// The test voices speak at speech level: some frame is clearly audible.
bool Speaks(const std::vector<int16_t>& samples) {
  // Fewer than four frames never counts as speech; otherwise the loudest frame must have RMS above
  // 500.
  if (samples.size() < 4 * kPeriod) return false;
  const std::vector<double> energies = Energies(samples);
  return *std::max_element(energies.begin(), energies.end()) > 500;
}

// Frames of each segment from the written-back durations.
std::vector<int> SegmentFrames(const LinguisticUtterance& utterance) {
  std::vector<int> frames;
  for (const LinguisticItem* item = utterance.specification_stream()->head();
       item != nullptr; item = item->next()) {
    const float d =
        item->features().Get("uf")->GetFeats()->Get("duration")->GetFloat();
    // Seconds to frames at 200 frames a second: a 0.1 s segment gives 20 frames.
    frames.push_back(static_cast<int>(std::lround(d * 16000 / kPeriod)));
  }
  return frames;
}

TEST(HmmSynthesisTest, WholeUtterance) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
  ScopedLogCapture log;
  ASSERT_TRUE(flexible.common()->GenerateWaveform(output.get()));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());

  const std::vector<int16_t> samples = Samples(*output);
  const Track& f0 = *output->parameter_track;
  const int frames = f0.num_frames();
  ASSERT_GT(frames, 10);
  EXPECT_EQ(output->wave->wave()->sample_rate(), 16000);
  // The wave holds exactly one period of samples per F0 frame.
  ASSERT_EQ(samples.size(), static_cast<size_t>(frames) * kPeriod);
  // The last two frames are silent, which is why the buffered road delivers only (N - 2) periods.
  for (size_t i = samples.size() - 2 * kPeriod; i < samples.size(); ++i) {
    ASSERT_EQ(samples[i], 0) << i;
  }
  // Frame 10 at 10 * 80 / 16000 = 0.05 s.
  EXPECT_FLOAT_EQ(f0.time(10), 0.05f);

  // Prosody went back into the segments.
  const std::vector<int> segment_frames = SegmentFrames(*output->utterance);
  ASSERT_EQ(segment_frames.size(), kVowels.size());
  int total = 0;
  for (int d : segment_frames) total += d;
  // The written-back durations add up to the frame count of the F0 track.
  EXPECT_EQ(total, frames);
  int i = 0;
  for (const LinguisticItem* item = Segments(*output).head(); item != nullptr;
       item = item->next(), ++i) {
    const TreeMap& uf = *item->features().Get("uf")->GetFeats();
    EXPECT_EQ(uf.Get("unit_name")->GetString(), kVowels[i]);
    for (const char* key : {"f0_first", "f0_leftmid", "f0_mid",
                            "f0_rightmid", "f0_last"}) {
      EXPECT_TRUE(uf.Contains(key)) << key;
    }
  }

  // Voiced frames only inside the vowels; vowels far louder than silence.
  int start = 0;
  for (size_t s = 0; s < kVowels.size(); ++s) {
    const bool vowel = kVowels[s] != "sil";
    int voiced = 0;
    // The first and last frames of the utterance are left out of the voicing count.
    for (int t = std::max(start, 1); t < start + segment_frames[s] &&
                                     t < frames - 1;
         ++t) {
      voiced += f0.voiced(t) && f0.value(t, 0) > 0;
    }
    if (vowel) {
      EXPECT_GT(voiced, 0) << s;
    } else {
      EXPECT_EQ(voiced, 0) << s;
    }
    start += segment_frames[s];
  }
  // The leading silence ends one frame early so the vowel onset does not count as silence.
  const int sil_end = (segment_frames[0] - 1) * kPeriod;
  const int vowel_end = sil_end + segment_frames[1] * kPeriod;
  // The first vowel must be ten times louder in RMS than the leading silence.
  EXPECT_GT(Rms(samples, sil_end, vowel_end), 10 * Rms(samples, 0, sil_end));
}

TEST(HmmSynthesisTest, SavedParametersAndNoVocoder) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  // The generated tracks are referenced from the utterance's features.
  flexible.hmms()->Set("save_gen_params", Val::NewBool(true));
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
  ASSERT_TRUE(flexible.common()->GenerateWaveform(output.get()));
  const TreeMap& features = output->utterance->features();
  ASSERT_TRUE(features.Contains("p_mcp"));
  ASSERT_TRUE(features.Contains("p_me"));
  ASSERT_TRUE(features.Contains("p_f0"));
  // "p_f0" points to the output's own parameter track rather than to a new one.
  EXPECT_EQ(features.Get("p_f0")->GetVoid(), output->parameter_track.get());
  // The reader owns the generated tracks.
  std::unique_ptr<Track> mcp(static_cast<Track*>(features.Get("p_mcp")->GetVoid()));
  std::unique_ptr<Track> me(static_cast<Track*>(features.Get("p_me")->GetVoid()));
  const int frames = output->parameter_track->num_frames();
  EXPECT_EQ(mcp->num_frames(), frames);
  // 25 channels in the mcp track, as the test voice is built.
  EXPECT_EQ(mcp->num_channels(), 25);
  EXPECT_EQ(me->num_frames(), frames);
  EXPECT_GT(me->num_channels(), 0);
  EXPECT_NE(mcp->value(frames / 2, 0), 0.0f);

  // save_gen_params is still set, so the second run also adds tracks, deleted by hand below.
  flexible.hmms()->Set("no_vocoder", Val::NewBool(true));
  std::unique_ptr<SynthesisOutput> silent = SegmentedOutput(kVowels);
  ASSERT_TRUE(flexible.common()->GenerateWaveform(silent.get()));
  delete static_cast<Track*>(
      silent->utterance->features().Get("p_mcp")->GetVoid());
  delete static_cast<Track*>(
      silent->utterance->features().Get("p_me")->GetVoid());
  const std::vector<int16_t> samples = Samples(*silent);
  EXPECT_EQ(samples.size(), static_cast<size_t>(frames) * kPeriod);
  // With no_vocoder every sample is zero, yet the wave keeps the full length.
  EXPECT_EQ(std::count(samples.begin(), samples.end(), 0),
            static_cast<long>(samples.size()));
  // The F0 track is filled all the same.
  EXPECT_EQ(silent->parameter_track->num_frames(), frames);
  EXPECT_GT(silent->parameter_track->value(frames / 2, 0), 0.0f);
  int calls_after = -1;
  // With no_vocoder the buffered road delivers nothing, and a call after the finish returns 0.
  EXPECT_THAT(Stream(flexible.common(), silent.get(), 4096, &calls_after),
              IsEmpty());
  EXPECT_EQ(calls_after, 0);
}

// Copy synthesis: with the output's flag set the segments' "uf" durations
// and, outside silence, F0 targets are followed; without it the voice's
// own prosody is spoken.
TEST(HmmSynthesisTest, CopycatFollowsTheImposedProsody) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  // Imposed durations in seconds per segment: 20, 60, 10, 40 and 30 frames.
  const float kSeconds[] = {0.1f, 0.3f, 0.05f, 0.2f, 0.15f};
  // Imposed F0 in Hz; zero on the silences, whose F0 is not checked.
  const float kHz[] = {0, 180, 240, 300, 0};
  auto imposed = [&](bool copycat) {
    std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
    output->copycat = copycat;
    int i = 0;
    for (LinguisticItem* item = Segments(*output).head(); item != nullptr;
         item = item->next(), ++i) {
      // Morph flags ask for the segment's F0 and duration to be taken from its "uf" values.
      TreeMap* morph = item->features().AddFeats("morph");
      morph->Set("f0", Val::NewBool(true));
      morph->Set("duration", Val::NewBool(true));
      TreeMap* uf = item->features().AddFeats("uf");
      uf->SetFloat("val_duration", kSeconds[i]);
      for (const char* key : {"val_f0_first", "val_f0_leftmid", "val_f0_mid",
                              "val_f0_rightmid", "val_f0_last"}) {
        uf->SetFloat(key, kHz[i]);
      }
    }
    return output;
  };
  // Per segment: whether the durations and the vowels' F0 are the imposed.
  auto follows = [&](const SynthesisOutput& output, bool* durations,
                     bool* f0) {
    const std::vector<int> frames = SegmentFrames(*output.utterance);
    const Track& track = *output.parameter_track;
    *durations = *f0 = true;
    int start = 0;
    for (size_t s = 0; s < kVowels.size(); ++s) {
      // Each of the five states rounds its share.
      const int wanted = static_cast<int>(std::lround(kSeconds[s] * 200));
      *durations = *durations && std::abs(frames[s] - wanted) <= 2;
      if (kHz[s] > 0) {
        // Between the first and the last target point all targets agree.
        int voiced = 0;
        // Checks frames from ceil(frames / 6) to floor(5 frames / 6) into the segment: a 60-frame
        // vowel checks frames 10 to 50.
        for (int t = start + (frames[s] + 5) / 6;
             t <= start + 5 * frames[s] / 6; ++t) {
          if (!track.voiced(t) || track.value(t, 0) == 0) continue;
          ++voiced;
          *f0 = *f0 && std::abs(track.value(t, 0) - kHz[s]) < 0.5f;
        }
        *f0 = *f0 && voiced > 0;
      }
      start += frames[s];
    }
  };

  std::unique_ptr<SynthesisOutput> copied = imposed(true);
  ScopedLogCapture log;
  ASSERT_TRUE(flexible.common()->GenerateWaveform(copied.get()));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_TRUE(Speaks(Samples(*copied)));
  bool durations = false, f0 = false;
  follows(*copied, &durations, &f0);
  EXPECT_TRUE(durations);
  EXPECT_TRUE(f0);

  std::unique_ptr<SynthesisOutput> own = imposed(false);
  ASSERT_TRUE(flexible.common()->GenerateWaveform(own.get()));
  follows(*own, &durations, &f0);
  // Without the copycat flag the voice's own durations and F0 differ from the imposed ones.
  EXPECT_FALSE(durations);
  EXPECT_FALSE(f0);
}

// Words through the synthesizer's own front end, then both roads.
TEST(HmmSynthesisTest, WordsThroughTheFrontEnd) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  auto words = [] {
    auto output = std::make_unique<SynthesisOutput>();
    output->utterance = std::make_unique<LinguisticUtterance>();
    // Words with names and variants only; Synthesize builds the phonemes and segments from them.
    for (const char* word : {"sass", "pita", "tutu"}) {
      TreeMap& features =
          output->utterance->word_stream()->AppendNew()->features();
      features.SetString("name", word);
      features.SetString("variant", "0");
    }
    return output;
  };
  std::unique_ptr<SynthesisOutput> whole = words();
  ScopedLogCapture log;
  ASSERT_TRUE(flexible.synthesizer->Synthesize(whole.get()));
  ASSERT_TRUE(flexible.synthesizer->GenerateWaveform(whole.get()));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_TRUE(Speaks(Samples(*whole)));
  // One segment per phoneme.
  EXPECT_EQ(Segments(*whole).Size(),
            whole->utterance->phoneme_stream()->Size());

  std::unique_ptr<SynthesisOutput> buffered = words();
  ASSERT_TRUE(flexible.synthesizer->Synthesize(buffered.get()));
  std::vector<int16_t> expected = Samples(*whole);
  // The buffered road stops two frames before the end of the whole road's wave.
  expected.resize(expected.size() - 2 * kPeriod);
  EXPECT_TRUE(Stream(flexible.common(), buffered.get(), 1024) == expected);
}

// The buffered road gives the whole road's first (N - 2) P samples for any
// capacity.
TEST(HmmSynthesisTest, BufferedEqualsWhole) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  std::unique_ptr<SynthesisOutput> whole = SegmentedOutput(kVowels);
  ASSERT_TRUE(flexible.common()->GenerateWaveform(whole.get()));
  std::vector<int16_t> expected = Samples(*whole);
  expected.resize(expected.size() - 2 * kPeriod);
  // Capacities below, equal to and not dividing the 80-sample period, down to one sample a call.
  for (int capacity : {4096, 160, 100, 37, 1}) {
    SCOPED_TRACE(capacity);
    std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
    int calls_after = -1;
    const std::vector<int16_t> streamed =
        Stream(flexible.common(), output.get(), capacity, &calls_after);
    // Every capacity yields the same samples, so results never depend on how the output is cut up.
    ASSERT_EQ(streamed.size(), expected.size());
    EXPECT_TRUE(streamed == expected);
    EXPECT_EQ(calls_after, 0);
    // Segment times, without "mid" for phone units; the phonemes take
    // their segments' ends.
    const LinguisticItem* a = Segments(*output).ItemAt(1);
    const float start = a->features().Get("start")->GetFloat();
    const float end = a->features().Get("end")->GetFloat();
    // Adjacent segments share their boundary: the second starts where the first ends.
    EXPECT_FLOAT_EQ(start,
                    Segments(*output).head()->features().Get("end")->GetFloat());
    EXPECT_GT(end, start);
    EXPECT_FALSE(a->features().Contains("mid"));
    EXPECT_FLOAT_EQ(output->utterance->phoneme_stream()
                        ->ItemAt(1)
                        ->features()
                        .Get("end")
                        ->GetFloat(),
                    end);
  }
}

TEST(HmmSynthesisTest, BufferedDiphoneUnitsWriteMid) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  // With diphone units the segments get a "mid" time as well.
  flexible.synthesizer->params()->SetString("unit_type", "diphone");
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
  // Times are written when streaming starts, before any buffer is asked for.
  std::unique_ptr<SynthesisState> state =
      flexible.common()->StartStreaming(output.get());
  ASSERT_NE(state, nullptr);
  for (const LinguisticItem* item = Segments(*output).head(); item != nullptr;
       item = item->next()) {
    const float start = item->features().Get("start")->GetFloat();
    const float end = item->features().Get("end")->GetFloat();
    // "mid" lies halfway between start and end.
    EXPECT_FLOAT_EQ(item->features().Get("mid")->GetFloat(),
                    start + (end - start) * 0.5f);
  }
}

// No segments: no frames to speak; the first call finishes.
TEST(HmmSynthesisTest, BufferedWithoutFramesFinishesAtOnce) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  // No segments at all; some setups may give no state, in which case the test is skipped.
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput({});
  std::unique_ptr<SynthesisState> state =
      flexible.common()->StartStreaming(output.get());
  if (state == nullptr) GTEST_SKIP() << "no state for an empty utterance";
  int16_t buffer[16];
  EXPECT_EQ(flexible.common()->StreamNextBuffer(output.get(), buffer, 16,
                                                state.get()),
            0);
  EXPECT_EQ(state->status(), SynthesisState::kFinished);
}

std::vector<int16_t> Speak(SynthesizerCommon* synthesizer,
                           const std::vector<std::string>& phones) {
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput(phones);
  if (!synthesizer->GenerateWaveform(output.get())) return {};
  return Samples(*output);
}

TEST(HmmSynthesisTest, ExcitationTypesSpeakReproducibly) {
  struct Case {
    int voice_type;
    const char* excitation;
  };
  // Each voice type paired with an excitation type it runs with.
  for (const Case& c : {Case{0, "pulses"}, Case{5, "pulses"},
                        Case{5, "ap_server"}, Case{10, "ap_embedded"}}) {
    SCOPED_TRACE(std::to_string(c.voice_type) + " " + c.excitation);
    TreeMap params;
    params.SetString("unit_type", "phone");
    params.AddFeats("hmms")->SetString("excitation_type", c.excitation);
    params.AddFeats("hmms")->Set("use_gv", Val::NewBool(true));
    VoiceTypeSynthesizer voice(c.voice_type, &params);
    HmmSynthesizer* synthesizer = voice.synthesizer.get();
    ASSERT_NE(synthesizer, nullptr);
    ScopedLogCapture log;
    const std::vector<int16_t> first = Speak(synthesizer, kVowels);
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
    EXPECT_TRUE(Speaks(first));
    // A second run of the same synthesizer gives identical samples.
    EXPECT_TRUE(first == Speak(synthesizer, kVowels));
  }
}

// With and without global variance every vowel frame sounds: the filter
// stays stable over the whole utterance.
TEST(HmmSynthesisTest, VowelsSoundWithAndWithoutGlobalVariance) {
  for (bool gv : {true, false}) {
    SCOPED_TRACE(gv);
    TreeMap params;
    params.SetString("unit_type", "phone");
    params.AddFeats("hmms")->Set("use_gv", Val::NewBool(gv));
    VoiceTypeSynthesizer voice(5, &params);
    ASSERT_NE(voice.synthesizer, nullptr);
    std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
    ASSERT_TRUE(voice.synthesizer->GenerateWaveform(output.get()));
    const std::vector<int16_t> samples = Samples(*output);
    const std::vector<int> segment_frames = SegmentFrames(*output->utterance);
    // Two frames of margin at each end of the vowel run (segments 1 to 3), so the transitions from
    // silence are not checked.
    const int first = segment_frames[0] + 2;
    const int last = first + segment_frames[1] + segment_frames[2] +
                     segment_frames[3] - 4;
    const std::vector<double> energies = Energies(samples);
    for (int f = first; f < last; ++f) EXPECT_GT(energies[f], 300) << f;
    // The leading silence, less its last two frames, is nearly silent.
    EXPECT_LT(Rms(samples, 0, (segment_frames[0] - 2) * kPeriod), 5);
  }
}

// Spectra far steeper than the test voice's drive the vocoder's filter
// unstable: the samples it cannot compute are silence.
TEST(HmmSynthesisTest, UnstableFilterGivesSilenceNotUndefinedSamples) {
  TreeMap params;
  params.SetString("unit_type", "phone");
  hmm_test_voice::VoiceOptions options;
  // Spectra four times as steep as the test voice's default.
  options.spectral_scale = 4;
  VoiceTypeSynthesizer voice(options, &params);
  ASSERT_NE(voice.synthesizer, nullptr);
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
  // The unstable filter does not fail the synthesis.
  EXPECT_TRUE(voice.synthesizer->GenerateWaveform(output.get()));
  const std::vector<int16_t> samples = Samples(*output);
  EXPECT_EQ(samples.size(),
            static_cast<size_t>(output->parameter_track->num_frames()) *
                kPeriod);
  // The filter ran away inside the vowels.
  const std::vector<double> energies = Energies(samples);
  // Frames 40 from either end lie inside the vowels; at least one of them is fully silent.
  EXPECT_EQ(0, *std::min_element(energies.begin() + 40, energies.end() - 40));
}

TEST(HmmSynthesisTest, CompressedVoicesAgreeWithFlexible) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  const std::vector<int16_t> reference = Speak(flexible.common(), kVowels);
  ASSERT_TRUE(Speaks(reference));
  ProjectSynthesizer lossless("lossless");
  ASSERT_NE(lossless.synthesizer, nullptr);
  // The lossless voice reproduces the flexible voice sample for sample.
  EXPECT_TRUE(Speak(lossless.common(), kVowels) == reference);
  for (const char* kind : {"16bit", "8bit"}) {
    SCOPED_TRACE(kind);
    ProjectSynthesizer compressed(kind);
    ASSERT_NE(compressed.synthesizer, nullptr);
    const std::vector<int16_t> samples = Speak(compressed.common(), kVowels);
    // The quantized voices keep the length and need only follow the same energy contour,
    // correlation above 0.9.
    ASSERT_EQ(samples.size(), reference.size());
    EXPECT_GT(Correlation(Energies(samples), Energies(reference)), 0.9);
  }
}

// The scale file is one of the voice's data files, read once when the voice
// loads. Parameter scaling with none of its three settings given uses their
// defaults instead of ending the process.
TEST(HmmSynthesisTest, ParameterScalingReadsTheScaleFileAtLoad) {
  TempDirectory directory("/tmp/hmm_synthesis_scale_XXXXXX");
  ASSERT_TRUE(directory.ok());
  const std::string voices = HMM_TEST_VOICE_DIR;
  for (const char* name : {"project_flexible.txt", "data.txt", "compile.txt",
                           "lexicon.txt", "voice_flexible.bin"}) {
    directory.Write(name, FileContents(voices + "/" + name));
  }
  // The copied engine file names the scale file, so the voice reads it when it loads.
  directory.Write("engine.txt",
                  FileContents(voices + "/engine.txt") +
                      "param_scale_factors_file \"scale.txt\" ;\n");
  std::string scale;
  for (const char* model : {"sil-a+i", "a-i+u", "i-u+sil"}) {
    for (int s = 0; s < 5; ++s) {
      // One line for each of the five states of each of the three vowel models.
      scale += std::string("{abcdef") + model + " -s" + std::to_string(s) +
               "}=0.01,0.01\n";
    }
  }
  directory.Write("scale.txt", scale);
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  const std::vector<int16_t> plain = Speak(flexible.common(), kVowels);
  ProjectSynthesizer scaling("flexible", directory.path());
  ASSERT_NE(scaling.synthesizer, nullptr);
  // Utterances no longer read the file.
  std::remove((directory.path() + "/scale.txt").c_str());

  ScopedLogCapture log;
  const std::vector<int16_t> scaled = Speak(scaling.common(), kVowels);
  const std::vector<int16_t> again = Speak(scaling.common(), kVowels);
  // Settings of the wrong kind count as absent.
  scaling.synthesizer->params()->SetString("mcep_do_deemphasis", "yes");
  scaling.synthesizer->params()->SetString("param_scale_over_emphasis", "x");
  const std::vector<int16_t> defaults = Speak(scaling.common(), kVowels);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  ASSERT_EQ(scaled.size(), plain.size());
  EXPECT_TRUE(Speaks(scaled));
  // The scale factors change the wave but keep its length.
  EXPECT_FALSE(scaled == plain);
  EXPECT_TRUE(again == scaled);
  EXPECT_TRUE(defaults == scaled);

  // Named only after the voice loaded, the option fails the utterance.
  log.Clear();
  // This synthesizer loaded without the scale file, so naming it now cannot take effect.
  flexible.synthesizer->params()->SetString("param_scale_factors_file",
                                            "scale.txt");
  // The failed utterance gives no samples.
  EXPECT_THAT(Speak(flexible.common(), kVowels), IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("No scale file was read when the voice "
                                 "loaded")));
}

// A fresh diagnostics directory, unset afterwards.
class HmmSynthesisDiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's with a new directory's name in place.
    char pattern[] = "/tmp/hmm_synthesis_diag_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Diagnostics files are written under this directory.
    SetDiagnosticsDirectory(dir_);
  }
  void TearDown() override {
    SetDiagnosticsDirectory("");
    for (const char* name : {"report.txt", "lmge.txt"}) {
      std::remove((dir_ + "/" + name).c_str());
    }
    // The directory can only be removed once the two files above are gone.
    rmdir(dir_.c_str());
  }
  bool Exists(const std::string& name) const {
    return access((dir_ + "/" + name).c_str(), F_OK) == 0;
  }
  std::string dir_;
};

TEST_F(HmmSynthesisDiagnosticsTest, VerboseFlexibleVoiceWritesReport) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  flexible.hmms()->Set("verbose", Val::NewBool(true));
  // The report file name, relative to the diagnostics directory.
  flexible.synthesizer->params()->SetString("hmm_diag_file", "report.txt");
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
  ASSERT_TRUE(flexible.common()->GenerateWaveform(output.get()));
  // The verbose run adds the per-state durations to the utterance's features.
  EXPECT_TRUE(output->utterance->features().Contains("hmm_state_durs"));
  std::ifstream in(dir_ + "/report.txt");
  std::stringstream report;
  report << in.rdbuf();
  // Five HMMs, one per segment of kVowels.
  EXPECT_THAT(report.str(), HasSubstr("number of HMMs        -> 5\n"));
  EXPECT_THAT(report.str(), HasSubstr("    yes\t- C-u\n"));
}

TEST_F(HmmSynthesisDiagnosticsTest, CompressedVoicesWriteNone) {
  for (const char* kind : {"16bit", "lossless"}) {
    SCOPED_TRACE(kind);
    ProjectSynthesizer compressed(kind);
    ASSERT_NE(compressed.synthesizer, nullptr);
    // Verbose and a report file are requested, yet the compressed voices add neither the state
    // durations nor a report.
    compressed.hmms()->Set("verbose", Val::NewBool(true));
    compressed.synthesizer->params()->SetString("hmm_diag_file", "report.txt");
    std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
    ASSERT_TRUE(compressed.common()->GenerateWaveform(output.get()));
    EXPECT_FALSE(output->utterance->features().Contains("hmm_state_durs"));
    EXPECT_FALSE(Exists("report.txt"));
  }
}

TEST_F(HmmSynthesisDiagnosticsTest, LmgeFile) {
  ProjectSynthesizer flexible("flexible");
  ASSERT_NE(flexible.synthesizer, nullptr);
  flexible.synthesizer->params()->SetString("lmge_diag_file", "lmge.txt");
  std::unique_ptr<SynthesisOutput> output = SegmentedOutput(kVowels);
  ASSERT_TRUE(flexible.common()->GenerateWaveform(output.get()));
  // The LMGE file is written under the diagnostics directory.
  EXPECT_TRUE(Exists("lmge.txt"));

  // An unopenable file fails the synthesis once the wave is made.
  SetDiagnosticsDirectory(dir_ + "/missing");
  std::unique_ptr<SynthesisOutput> failed = SegmentedOutput(kVowels);
  ScopedLogCapture log;
  EXPECT_FALSE(flexible.common()->GenerateWaveform(failed.get()));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("Error building LMGE diagnostics")));
  // The wave was made before the failure and stays in the output.
  EXPECT_TRUE(Speaks(Samples(*failed)));
  // Prosody is not written back into the segments after the failure.
  EXPECT_FALSE(Segments(*failed).head()->features().Contains("uf"));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
