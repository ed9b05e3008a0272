/*
 * Tests GlosswayTtsEngine against a fake synthesizer that is registered under each synthesis
 * method name a project can give, so that no real synthesis runs. Every test builds its voice as
 * in-memory files under a fresh prefix, and g_voice, which SetUp resets, steers what the fake
 * answers. The fixture's Init and Speak capture stdout and stderr, so the tests can check the
 * service log's info, W and E lines. The log tests run in death-test child processes, because
 * engine messages are forwarded only once the process has synthesised.
 */
#include "client/synthesis_service/glossway/glossway_tts_engine.h"

#include <cmath>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "client/synthesis_service/tts_request.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/synthesizer/synthesizer_registry.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "plugin/memory_file/capsa_memory_file_resource.h"
#include "speech/lyrra/public/lyrra.pb.h"

namespace speech_client_synthesis_service {
namespace {

using speech::lyrra::SynthesisOutput;
using speech::lyrra::SynthesisState;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;

// What the test synthesizer does; reset by every test.
struct TestVoice {
  // Samples in each utterance; with Speak's 300-sample buffer they arrive as chunks of 300, 300,
  // 300 and 100.
  int samples = 1000;
  // Chunk (0 up) whose StreamNextBuffer fails; -1 for none.
  int fail_chunk = -1;
  // False makes Synthesize fail, which the engine logs as the main synthesis step failing.
  bool synthesize = true;
  // False makes StartStreaming answer null, so no audio is streamed and Done is never called.
  bool start_streaming = true;
  // Answer of GenerateOutputInfo; false leaves the timepoints at the one the engine sends on its
  // own.
  bool output_info = true;
  // Makes LoadVoice log an engine warning during Init, which comes before any synthesis and so
  // must not be forwarded.
  bool warn_on_load = false;
  // Copied out by every GenerateOutputInfo call; the timepoints are built from its tokens and
  // words.
  speech::lyrra::output_info::Utterance info;
};
// A global, because the registry makes synthesizers through an argument-less factory, which leaves
// no other way to hand it settings.
TestVoice g_voice;

// Sample i of every utterance.
int16_t Signal(int i) { return static_cast<int16_t>(i % 2 ? 1000 : -20000); }

// Position of one stream: the next sample to give and how many StreamNextBuffer calls came before.
class TestState : public SynthesisState {
 public:
  int next = 0;
  int chunk = 0;
};

// Speaks Signal in chunks.
class TestSynthesizer : public speech::lyrra::Synthesizer {
 public:
  bool Synthesize(SynthesisOutput*) override { return g_voice.synthesize; }
  bool GenerateWaveform(SynthesisOutput*) override { return true; }
  // The engine reports a null state as "Failed to initialize streaming synthesis".
  std::unique_ptr<SynthesisState> StartStreaming(SynthesisOutput*) override {
    if (!g_voice.start_streaming) return nullptr;
    return std::make_unique<TestState>();
  }
  int StreamNextBuffer(SynthesisOutput*, int16_t* buffer, int capacity,
                       SynthesisState* base) override {
    TestState* state = static_cast<TestState*>(base);
    // The count rises before the comparison, so fail_chunk 2 fails the third call, after 600
    // samples were given.
    if (state->chunk++ == g_voice.fail_chunk) {
      state->set_status(SynthesisState::kFailed);
      return 0;
    }
    int n = 0;
    // Fills no more than the capacity; with 1000 samples and capacity 300 the calls give 300, 300,
    // 300, then 100.
    while (n < capacity && state->next < g_voice.samples) {
      buffer[n++] = Signal(state->next++);
    }
    // Finished is set on the call that gives the last sample, so the stream needs no empty call at
    // its end.
    if (state->next == g_voice.samples) {
      state->set_status(SynthesisState::kFinished);
    }
    return n;
  }
  bool GenerateOutputInfo(
      const SynthesisOutput&,
      speech::lyrra::output_info::Utterance* info) override {
    *info = g_voice.info;
    return g_voice.output_info;
  }
  bool ConvertToUnits(SynthesisOutput*, int,
                      const speech::lyrra::LinguisticUtterance*,
                      const speech::lyrra::LinguisticUtterance*) override {
    return true;
  }
  int SampleRate() const override { return 16000; }
  bool LoadVoice(speech::lyrra::FileResource*) override {
    // Logged through the engine logger while Init loads the voice.
    if (g_voice.warn_on_load) LYRRA_LOG_WARNING("test voice loading");
    return true;
  }
};

// Every registered method makes this same fake, so whatever differs between methods in the voice
// record comes from the engine's reading of the method name alone.
speech::lyrra::Synthesizer* NewTestSynthesizer() { return new TestSynthesizer; }
// The real synthesizers are not linked into this test.
speech::lyrra::SynthesizerRegistration hmm("hmm", NewTestSynthesizer);
speech::lyrra::SynthesizerRegistration unit_selection("unit_selection",
                                                      NewTestSynthesizer);
// Registered so that Init still succeeds with "formant", which the engine cannot parse: it warns
// and gives quality 0.
speech::lyrra::SynthesizerRegistration other("formant", NewTestSynthesizer);

// A path that cannot be opened gives an empty string, which RegisterVoice checks for.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Registers a memory file; its bytes live as long as the process.
void Register(const std::string& name, const std::string& bytes) {
  // A deque, because push_back never moves the strings already held, so the pointers registered
  // earlier stay valid; it is never freed, so it outlives the static destructors.
  static std::deque<std::string>* kept = new std::deque<std::string>;
  kept->push_back(bytes);
  speech::lyrra::RegisterMemoryFile(name, kept->back().data(),
                                    static_cast<int64_t>(kept->back().size()));
}

// The defaults make a valid voice named "anna" (en-US, 16000 Hz, method hmm); each test overrides
// only what it checks.
struct Voice {
  // Project definitions besides the data files.
  std::string project = "ServerVoiceName \"anna\" ;";
  // Speaker parameters.
  std::string speaker =
      "language_code \"en-US\" ; accent \"RP\" ; engine_sample_rate 16000 ; "
      "gender \"female\" ;";
  std::string method = "hmm";
};

// Registers a voice's files under a prefix of its own (the registry keeps
// the first file of a name) and answers the project file's name.
std::string RegisterVoice(const Voice& voice, std::string* prefix) {
  // The first call gives prefix "voice1", the second "voice2", so every Init in the process reads
  // its own files.
  static int count = 0;
  *prefix = "voice" + std::to_string(++count);
  // Read once for the process and shared by every voice.
  static const std::string* phones = new std::string(
      ReadFile(LYRRA_TEST_SOURCE_DIR
               "/../../../engine/ling_arch/tests/data/voice_params.txt"));
  EXPECT_FALSE(phones->empty());
  // A lexicon with the two words of Speak's text, built and turned into bytes once.
  static const std::string* lexicon = [] {
    const std::unique_ptr<speech::lyrra::CombinedLexicon> made =
        speech::lyrra::MakeCombinedLexicon(
            {{"hello", {"h e1 l o"}}, {"world", {"w o1 r l d"}}});
    return new std::string(speech::lyrra::SaveToBytes(
        [&made](speech::lyrra::FileResource* file) {
          return made->Save(file);
        }));
  }();
  const std::string& p = *prefix;
  // Its synthesis_method picks which registration makes the synthesizer.
  Register(p + "/engine.txt", "synthesis_method \"" + voice.method +
                                  "\" ; unit_type \"phone\" ;");
  Register(p + "/data.txt", *phones + "language \"en-US\" ;");
  Register(p + "/compile.txt", "compiled true ;");
  Register(p + "/speaker.txt", voice.speaker);
  // Only one normaliser module is listed, which is why the lyrra2 markup case below fails
  // normalisation.
  Register(p + "/norm.txt",
           "text_norm.encoding \"C.UTF-8\" ; text_norm.modules { "
           "\"BrutalTokensToWords\" } ;");
  Register(p + "/lexicon.bin", *lexicon);
  Register(p + "/voice.bin", "voice");
  // The project names its data files without the prefix, since the engine puts path_prefix before
  // each name.
  Register(p + "/voice.gwp",
           voice.project +
               " ActiveLexicon \"lexicon.bin\" ; CompileParamsFile "
               "\"compile.txt\" ; DataParamsFile \"data.txt\" ; "
               "EngineParamsFile \"engine.txt\" ; SpeakerParamsFile "
               "\"speaker.txt\" ; TextNormParamsFile \"norm.txt\" ; "
               "RunVoiceFile \"voice.bin\" ;");
  return p + "/voice.gwp";
}

// Records the audio and when timepoints came; answers as told.
class Receiver : public TtsGenericDataReceiver<short>,
                 public TtsTimepointListener {
 public:
  // Answer of Receive for the chunk of that index; 1 for the others.
  int stop_chunk = -1;
  // kReceiveStop, kReceiveError or kReceiveContinue, chosen per case by the streaming test.
  int stop_answer = kReceiveStop;
  // Returned from Done; the streaming test makes it 1 to check that a refusing Done makes the
  // synthesis fail.
  int done_answer = 0;

  std::vector<int16_t> samples;
  int chunks = 0;
  int rate = 0;
  // Counts Done calls; failures before the end of streaming leave it at 0.
  int dones = 0;
  // (text position, samples received before it).
  std::vector<std::pair<int, size_t>> timepoints;
  std::vector<float> times;

  int Receive(int sample_rate, int num_channels, const short data[],
              int num_samples) override {
    EXPECT_EQ(num_channels, 1);
    rate = sample_rate;
    samples.insert(samples.end(), data, data + num_samples);
    // chunks rises on every call, so stop_chunk 0 answers on the first 300 samples.
    return chunks++ == stop_chunk ? stop_answer : kReceiveContinue;
  }
  int Done() override {
    ++dones;
    return done_answer;
  }
  void OnTimepoint(float seconds, int text_position) override {
    // Records how many samples had arrived, so 0 proves the timepoint came before any audio.
    timepoints.emplace_back(text_position, samples.size());
    times.push_back(seconds);
  }
};

class GlosswayTtsEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps one test's fake settings from carrying into the next.
    g_voice = TestVoice();
  }

  // Init of a new engine over `voice`, with the service log captured.
  int Init(const Voice& voice) {
    std::string prefix;
    const std::string project = RegisterVoice(voice, &prefix);
    // A new engine per call; the old one is destroyed with its objects.
    engine_ = std::make_unique<GlosswayTtsEngine>(project, prefix);
    // Info lines land in out_ and W and E lines in err_, as the tests check.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = engine_->Init();
    out_ = testing::internal::GetCapturedStdout();
    err_ = testing::internal::GetCapturedStderr();
    return result;
  }

  // Speaks "hello world" with `volume` (not set when negative).
  int Speak(Receiver* receiver, float volume = -1.0f, bool listen = true) {
    TtsRequest request;
    // Index 0 is the only voice the engine offers.
    request.SetVoice(*engine_, 0);
    request.SetText("hello world");
    if (volume >= 0.0f) request.SetVolume(volume);
    if (listen) request.SetTimepointListener(*receiver);
    // 300 samples split the fake's 1000-sample utterance into four chunks.
    int16_t buffer[300];
    testing::internal::CaptureStderr();
    const int result =
        engine_->SynthesizeText(request, *receiver, buffer, 300, &samples_out_);
    err_ = testing::internal::GetCapturedStderr();
    return result;
  }

  std::unique_ptr<GlosswayTtsEngine> engine_;
  std::string out_;
  std::string err_;
  // -1 shows whether SynthesizeText wrote the count at all.
  int samples_out_ = -1;
};

// Whether engine messages are forwarded depends on whether the process has
// synthesised yet, so these cases run in processes of their own.
class GlosswayTtsEngineLogTest : public GlosswayTtsEngineTest {
 protected:
  void SetUp() override {
    GlosswayTtsEngineTest::SetUp();
    // A new process for each death test, not a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  // The service log's lines while `levels_and_texts` are logged.
  static std::string Forwarded(
      const std::vector<std::pair<int, std::string>>& levels_and_texts) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const auto& [level, text] : levels_and_texts) {
      // Written straight to the engine logger, just as the engine writes its own messages.
      speech::lyrra::Logger::GetInstance().Write(level, text.c_str());
    }
    return testing::internal::GetCapturedStdout() +
           testing::internal::GetCapturedStderr();
  }

  // Ends the process of a death test with whether its checks held.
  [[noreturn]] static void ExitWithTheResult() {
    // Turns nonfatal failures inside the child into its exit code, which EXPECT_EXIT checks as 0.
    std::exit(testing::Test::HasFailure() ? 1 : 0);
  }

  // Takes the process past its first synthesis, after which forwarding is on.
  void InitAndSpeak() {
    ASSERT_EQ(Init(Voice()), 0);
    Receiver receiver;
    ASSERT_EQ(Speak(&receiver), 0);
  }

  void ForwardsFromTheFirstSynthesis() {
    g_voice.warn_on_load = true;
    ASSERT_EQ(Init(Voice()), 0);
    EXPECT_THAT(err_, Not(HasSubstr("test voice loading")));
    // Also written after Init, before any synthesis, so it too must not appear.
    EXPECT_EQ(Forwarded({{speech::lyrra::kLogLevelWarning, "before"}}), "");

    Receiver receiver;
    ASSERT_EQ(Speak(&receiver), 0);
    const std::string log = Forwarded(
        {{2, "level2"}, {3, "level3"}, {4, "level4"}, {6, "level6"}});
    EXPECT_THAT(log, HasSubstr(" W: speech/client/synthesis_service/"
                               "glossway/glossway_tts_engine.cc:"));
    EXPECT_THAT(log, HasSubstr(": lyrralevel3\n"));
    EXPECT_THAT(log, HasSubstr(" E: speech/client/synthesis_service/"
                               "glossway/glossway_tts_engine.cc:"));
    EXPECT_THAT(log, HasSubstr(": lyrralevel4\n"));
    EXPECT_THAT(log, Not(HasSubstr("level2")));
    EXPECT_THAT(log, Not(HasSubstr("level6")));
  }

  void ShowsQuotedTextAtDebugLevelOnly() {
    InitAndSpeak();
    struct Case {
      std::string text;
      std::string line;
    };
    // Lengths are in code points, not bytes: "hello" is 5 and "en" is 2; "Bob's w\xc3\xb6rld" is
    // 11, since the two-byte UTF-8 ö counts once; an unclosed quote runs to the end ("quote to the
    // end", 16) and is shown closed.
    const Case kCases[] = {
        {"[a.cc:1] no wordid \"hello\" variant \"en\" in lexicon",
         ": lyrra[a.cc:1] no wordid \"(5 code points)\" variant "
         "\"(2 code points)\" in lexicon\n"},
        // Apostrophes inside words open nothing; one inside a quote does
        // not close it.
        {"Didn't convert 'Bob's w\xc3\xb6rld' at all",
         ": lyrraDidn't convert '(11 code points)' at all\n"},
        {"'' and an open \"quote to the end",
         ": lyrra'(0 code points)' and an open \"(16 code points)\"\n"},
        {"nothing quoted", ": lyrranothing quoted\n"},
    };
    for (const Case& c : kCases) {
      EXPECT_THAT(Forwarded({{speech::lyrra::kLogLevelError, c.text}}),
                  HasSubstr(c.line))
          << c.text;
    }
    // Changes the level only in this child process, so the later tests keep the default.
    speech::lyrra::Logger::GetInstance().SetLevel(
        speech::lyrra::kLogLevelDebug);
    EXPECT_THAT(Forwarded({{speech::lyrra::kLogLevelWarning, kCases[0].text}}),
                HasSubstr(": lyrra" + kCases[0].text + "\n"));
  }
};

TEST_F(GlosswayTtsEngineLogTest,
       EngineMessagesAreForwardedFromTheFirstSynthesis) {
  // The empty pattern accepts any output; only the exit code matters.
  EXPECT_EXIT((ForwardsFromTheFirstSynthesis(), ExitWithTheResult()),
              ::testing::ExitedWithCode(0), "");
  // A fatal-level message is forwarded as an E line before the process dies.
  EXPECT_DEATH((InitAndSpeak(), speech::lyrra::Logger::GetInstance().Write(
                                    speech::lyrra::kLogLevelFatal, "level5")),
               " E: [^\n]*: lyrralevel5\n");
}

// Engine messages quote the tokens and words of the request they work on;
// the service log shows how long each quoted stretch is, and the stretch
// itself only while the engine logs at debug level.
TEST_F(GlosswayTtsEngineLogTest, QuotedEngineTextShowsOnlyAtDebugLevel) {
  EXPECT_EXIT((ShowsQuotedTextAtDebugLevelOnly(), ExitWithTheResult()),
              ::testing::ExitedWithCode(0), "");
}

// The name comes from ServerVoiceName, else ServerName, else VoiceDescription with a warning; with
// none of them Init fails and no voice is offered.
TEST_F(GlosswayTtsEngineTest, VoiceNameComesFromTheProject) {
  struct Case {
    std::string project;
    int result;
    std::string name;
    bool warning;
  };
  for (const Case& c : std::vector<Case>{
           {"ServerVoiceName \"svn\" ; ServerName \"sn\" ;", 0, "svn", false},
           {"ServerName \"sn\" ; VoiceDescription \"desc\" ;", 0, "sn", false},
           {"VoiceDescription \"desc\" ;", 0, "desc", true},
           // A definition that is no text counts as missing.
           {"ServerVoiceName 7 ; VoiceDescription \"desc\" ;", 0, "desc",
            true},
           {"", -1, "", true}}) {
    SCOPED_TRACE(c.project);
    Voice voice;
    voice.project = c.project;
    EXPECT_EQ(Init(voice), c.result);
    EXPECT_EQ(err_.find(" W: speech/client/synthesis_service/glossway/"
                        "glossway_tts_engine.cc:") != std::string::npos,
              c.warning);
    EXPECT_EQ(err_.find("ServerName and ServerVoiceName not found in project, "
                        "using VoiceDescription") != std::string::npos,
              c.warning);
    if (c.result != 0) {
      EXPECT_THAT(err_, HasSubstr(": Neither ServerVoiceName, ServerName, or "
                                  "VoiceDescription found in project\n"));
      EXPECT_EQ(engine_->GetVoiceCount(), 0);
      continue;
    }
    EXPECT_EQ(engine_->GetVoiceCount(), 1);
    EXPECT_EQ(engine_->GetVoice(0)->name, c.name);
    // The Description line is logged only when the project has a VoiceDescription.
    EXPECT_THAT(out_, HasSubstr(": Initializing with path '"));
    EXPECT_THAT(out_, HasSubstr(": GlosswayTtsEngine::Init succeeded for "
                                "Name: " + c.name + "\n"));
    EXPECT_EQ(out_.find("Init succeeded for Description: desc\n") !=
                  std::string::npos,
              c.project.find("VoiceDescription") != std::string::npos);
  }
}

// Gender maps female to 2, male to 1 and anything else to 0 with a warning (the match is
// case-sensitive, as "Male" shows); quality is 3 for hmm, 4 for unit_selection and 0 with a
// warning for a method the engine does not know.
TEST_F(GlosswayTtsEngineTest, VoiceRecordFromTheParameters) {
  struct Case {
    std::string speaker;
    std::string method;
    std::string region;
    int gender;
    int quality;
    std::string warning;
  };
  const std::string kBase =
      "language_code \"en-GB\" ; engine_sample_rate 22050 ; ";
  for (const Case& c : std::vector<Case>{
           {"accent \"RP\" ; gender \"female\" ;", "hmm", "GB", 2, 3, ""},
           {"accent \"US\" ; gender \"male\" ;", "unit_selection", "US", 1, 4,
            ""},
           {"accent \"US\" ; gender \"Male\" ;", "hmm", "US", 0, 3,
            "Couldn't parse 'gender' field of config file: got 'Male'"},
           {"accent \"US\" ;", "formant", "US", 0, 0,
            "Couldn't parse 'synthesis_method' field of config file; got "
            "'formant'"}}) {
    SCOPED_TRACE(c.speaker + c.method);
    Voice voice;
    voice.speaker = kBase + c.speaker;
    voice.method = c.method;
    ASSERT_EQ(Init(voice), 0) << err_;
    const TtsVoice& record = *engine_->GetVoice(0);
    EXPECT_EQ(record.engine, "Gloss Way");
    EXPECT_EQ(record.language, "en-GB");
    EXPECT_EQ(record.region, c.region);
    EXPECT_EQ(record.sample_rate, 22050);
    // The voice index is ignored: 3 still gives the voice's rate.
    EXPECT_EQ(engine_->GetSampleRate(3), 22050);
    EXPECT_EQ(record.gender, c.gender);
    EXPECT_EQ(record.quality, c.quality);
    if (c.warning.empty()) {
      EXPECT_THAT(err_, Not(HasSubstr("Couldn't parse")));
    } else {
      EXPECT_THAT(err_, HasSubstr(" W: "));
      EXPECT_THAT(err_, HasSubstr(c.warning + "\n"));
    }
  }
  EXPECT_EQ(engine_->GetVoice(1), nullptr);
  EXPECT_EQ(engine_->VoiceExtension(0, nullptr, nullptr), kTtsVoiceExtension);
}

// language_code, accent and a positive engine_sample_rate are each required; a missing one fails
// Init with an E line and no voice.
TEST_F(GlosswayTtsEngineTest, MissingParametersFailInit) {
  struct Case {
    std::string speaker;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"accent \"RP\" ; engine_sample_rate 16000 ;",
            "Failed to find language_code in the configuration data"},
           {"language_code \"en-US\" ; engine_sample_rate 16000 ;",
            "Failed to find accent in the configuration data"},
           {"language_code \"en-US\" ; accent \"RP\" ;",
            "Failed to find engine_sample_rate in the configuration data"},
           {"language_code \"en-US\" ; accent \"RP\" ; engine_sample_rate 0 ;",
            "engine_sample_rate 0 in the configuration data is not positive"},
       }) {
    SCOPED_TRACE(c.message);
    Voice voice;
    voice.speaker = c.speaker;
    EXPECT_EQ(Init(voice), -1);
    EXPECT_THAT(err_, HasSubstr(" E: "));
    EXPECT_THAT(err_, HasSubstr(": " + c.message + "\n"));
    EXPECT_EQ(engine_->GetVoiceCount(), 0);
  }
}

TEST_F(GlosswayTtsEngineTest, SecondInitReplacesTheObjects) {
  ASSERT_EQ(Init(Voice()), 0);
  Voice other;
  other.project = "ServerVoiceName \"bert\" ;";
  std::string prefix;
  // The fixture's engine, kept as a reference so Speak below still uses it after both engines are
  // initialised twice.
  GlosswayTtsEngine& engine = *engine_;
  const std::string project = RegisterVoice(other, &prefix);
  // Same engine object, a project of its own.
  GlosswayTtsEngine again(project, prefix);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine.Init(), 0);
  EXPECT_EQ(engine.Init(), 0);
  EXPECT_EQ(again.Init(), 0);
  EXPECT_EQ(again.Init(), 0);
  // Ends the captures; their text is not checked.
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine.GetVoice(0)->name, "anna");
  EXPECT_EQ(again.GetVoice(0)->name, "bert");
  Receiver receiver;
  ASSERT_EQ(Speak(&receiver), 0);
  EXPECT_EQ(receiver.samples.size(), 1000u);
  // Shutting down one engine leaves the other's voice in place.
  EXPECT_EQ(engine.Shutdown(), 0);
  EXPECT_EQ(engine.GetVoiceCount(), 0);
  EXPECT_EQ(again.GetVoiceCount(), 1);
  Receiver after;
  // Speak uses the shut-down engine, which fails before streaming, so Done is never called.
  EXPECT_EQ(Speak(&after), -1);
  EXPECT_THAT(err_, HasSubstr(": No voice is loaded for synthesis\n"));
  EXPECT_EQ(after.dones, 0);
}

TEST_F(GlosswayTtsEngineTest, VolumeScalesTheSamples) {
  ASSERT_EQ(Init(Voice()), 0);
  // (0.5 - 1) x 5 / 2 = -1.25, a gain of about 0.0562.
  const float kGain = static_cast<float>(std::pow(10.0, -1.25));
  EXPECT_FLOAT_EQ(GlosswayTtsEngine::VolumeToGain(0.5f, 5.0f), kGain);
  EXPECT_FLOAT_EQ(GlosswayTtsEngine::VolumeToGain(1.0f, 5.0f), 1.0f);
  EXPECT_EQ(GlosswayTtsEngine::VolumeToGain(0.0f, 5.0f), 0.0f);
  EXPECT_EQ(GlosswayTtsEngine::VolumeToGain(-1.0f, 5.0f), 0.0f);
  for (float volume : {-1.0f, 1.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(volume);
    Receiver receiver;
    ASSERT_EQ(Speak(&receiver, volume, false), 0);
    ASSERT_EQ(receiver.samples.size(), 1000u);
    EXPECT_EQ(receiver.rate, 16000);
    EXPECT_EQ(samples_out_, 1000);
    EXPECT_EQ(receiver.dones, 1);
    // -1 leaves the volume unset, gain 1; volumes 1 and 0 give gains 1 and 0, as the checks above
    // show.
    const float gain = volume < 0.0f ? 1.0f : volume == 0.5f ? kGain : volume;
    for (int i = 0; i < 4; ++i) {
      // Truncated toward zero: -20000 x 0.0562 is -1124.6, 1000 x it 56.2.
      EXPECT_EQ(receiver.samples[i], static_cast<int16_t>(Signal(i) * gain));
    }
  }
  Receiver half;
  ASSERT_EQ(Speak(&half, 0.5f, false), 0);
  EXPECT_EQ(half.samples[0], -1124);
  EXPECT_EQ(half.samples[1], 56);
}

// Token ends 5, 3, 9 and one with no end; words point at tokens 0, 1, 2, 7, -1 and 3. Only tokens
// 0 and 2 give timepoints (5 at 0.1 s and 9 at 0.3 s), after the one at position 0 and time 0;
// token 1's end 3, the out-of-range indices and the endless token give none.
TEST_F(GlosswayTtsEngineTest, TimepointsComeOncePerPositionBeforeTheAudio) {
  ASSERT_EQ(Init(Voice()), 0);
  speech::lyrra::output_info::Utterance& info = g_voice.info;
  for (int end : {5, 3, 9}) {
    info.add_token()->mutable_end()->set_unicode_index(end);
  }
  info.add_token();  // no end
  // Words of tokens 0, 1, 2, a token outside the list, and the endless one.
  for (int token : {0, 1, 2, 7, -1, 3}) {
    speech::lyrra::output_info::Word* word = info.add_word();
    word->set_token_index(token);
    speech::lyrra::output_info::Syllable* syllable = word->add_syllable();
    syllable->add_phoneme()->set_end_time_sec(0.1f * (token + 1));
    syllable->add_phoneme();  // the last phoneme has no time
    word->add_syllable();
  }
  Receiver receiver;
  ASSERT_EQ(Speak(&receiver), 0);
  EXPECT_THAT(receiver.timepoints,
              ElementsAre(Pair(0, 0u), Pair(5, 0u), Pair(9, 0u)));
  EXPECT_THAT(receiver.times, ElementsAre(0.0f, 0.1f, 0.3f));
  EXPECT_EQ(receiver.samples.size(), 1000u);

  // With no output info only the opening timepoint is sent, two errors are logged, and the audio
  // still streams with result 0.
  g_voice.output_info = false;
  Receiver failed;
  ASSERT_EQ(Speak(&failed), 0);
  EXPECT_THAT(err_, HasSubstr(": Error generating timepoint info: "
                              "GenerateOutputInfo failed\n"));
  EXPECT_THAT(err_, HasSubstr(": Failed to send timepoint info\n"));
  EXPECT_THAT(failed.timepoints, ElementsAre(Pair(0, 0u)));
  EXPECT_EQ(failed.samples.size(), 1000u);
}

TEST_F(GlosswayTtsEngineTest, StreamingEndsOnFailureAndOnTheReceiversAnswer) {
  ASSERT_EQ(Init(Voice()), 0);
  // Two chunks of 300 arrive before the third call fails: 600 samples, -1 and no Done.
  g_voice.fail_chunk = 2;
  Receiver failing;
  EXPECT_EQ(Speak(&failing), -1);
  EXPECT_EQ(failing.dones, 0);
  EXPECT_EQ(samples_out_, 600);
  EXPECT_THAT(err_, HasSubstr(": Failed to generate waveform for input (11 "
                              "code points)\n"));
  // The log gives the input's length, 11 code points for "hello world", never the text itself.
  EXPECT_THAT(err_, Not(HasSubstr("hello")));
  g_voice.fail_chunk = -1;

  struct Case {
    int stop_answer;
    int done_answer;
    int result;
    size_t samples;
  };
  // Stopping after the first chunk gives 300 samples and 0; an error answer gives 300 and -1; a
  // Done that answers 1 gives all 1000 and -1. Done is called once in each case.
  for (const Case& c : std::vector<Case>{{kReceiveStop, 0, 0, 300},
                                         {kReceiveError, 0, -1, 300},
                                         {kReceiveContinue, 1, -1, 1000}}) {
    SCOPED_TRACE(c.stop_answer);
    Receiver receiver;
    receiver.stop_chunk = 0;
    receiver.stop_answer = c.stop_answer;
    receiver.done_answer = c.done_answer;
    EXPECT_EQ(Speak(&receiver), c.result);
    EXPECT_EQ(receiver.samples.size(), c.samples);
    EXPECT_EQ(samples_out_, static_cast<int>(c.samples));
    EXPECT_EQ(receiver.dones, 1);
  }
}

TEST_F(GlosswayTtsEngineTest, FailedStepsAreLoggedWithoutTheText) {
  ASSERT_EQ(Init(Voice()), 0);
  g_voice.synthesize = false;
  Receiver receiver;
  EXPECT_EQ(Speak(&receiver), -1);
  EXPECT_THAT(err_, HasSubstr(": Failed to convert wordids to units (main "
                              "synthesis step) for input (11 code points)\n"));
  g_voice.synthesize = true;
  g_voice.start_streaming = false;
  // The same receiver is reused, so its empty samples show that neither failed run sent audio.
  EXPECT_EQ(Speak(&receiver), -1);
  EXPECT_THAT(err_, HasSubstr(": Failed to initialize streaming synthesis\n"));
  EXPECT_THAT(err_, HasSubstr(": Failed to generate waveform for input"));
  EXPECT_EQ(receiver.dones, 0);
  EXPECT_TRUE(receiver.samples.empty());

  // A second-generation sentence needs the bridge module, which this voice
  // lacks.
  speech::SynthesisEngineSpecificRequest markup;
  markup.MutableExtension(speech::lyrra::lyrra_request)
      ->mutable_lyrra2_sentence()
      ->add_say();
  TtsRequest request;
  request.SetText("hello");
  request.SetEngineSpecificRequest(markup);
  // A nullptr samples_out is accepted here.
  int16_t buffer[16];
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine_->SynthesizeText(request, receiver, buffer, 16, nullptr),
            -1);
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("lyrra2 markup is not supported in Brisk!\n"));
  EXPECT_THAT(err,
              HasSubstr(": Failed to perform text normalization for input ("));

  // The request's own refusal is returned as it is.
  request.AddKeyValue("k", "v");
  EXPECT_EQ(engine_->SynthesizeText(request, receiver, buffer, 16, nullptr),
            kTtsNotOffered);
}

}  // namespace
}  // namespace speech_client_synthesis_service
