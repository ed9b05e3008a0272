// Runs the host program on scripts against the fake engine, and once
// against the engine adapter over the synthetic HMM voice.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "client/synthesis_service/glossway/glossway_tts_engine.h"
#include "client/synthesis_service/tts_request.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/utf8_case_converter.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "plugin/memory_file/capsa_memory_file_resource.h"
#include "plugin/testing/project_file_fake_engine.h"
#include "portable/compat/md5.h"

// Passed to posix_spawn, so the host program inherits this test's environment.
extern char** environ;

namespace lyrra_host {
namespace {

using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// 2205 samples is 0.05 s at 44100 Hz, the step between the event times these tests expect.
constexpr int kSamplesPerWord = 2205;

// A file that does not exist reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One parsed reply line: "<sequence> <frames> <text>".
struct Reply {
  int sequence;
  long frames;
  std::string text;
};

struct Result {
  int status = -1;
  std::vector<Reply> replies;
  std::string out;  // the module's standard output
  std::string err;  // its standard error
  // Samples of each WAV channel, empty when the WAV has no full header.
  std::vector<int16_t> left, right;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Reply& r : replies) texts.push_back(r.text);
    return texts;
  }
  std::vector<int> Percents() const {
    std::vector<int> percents;
    for (const Reply& r : replies) {
      // Prefix check with rfind at 0; stoi reads the digits after "percent:".
      if (r.text.rfind("percent:", 0) == 0) percents.push_back(std::stoi(r.text.substr(8)));
    }
    return percents;
  }
};

class LyrraHostTest : public ::testing::Test {
 protected:
  // Each test gets its own directory; "site" backs the URL map in Run. The voice is 300000 bytes
  // from a fixed seed, so it and its MD5 are the same on every run.
  void SetUp() override {
    char pattern[] = "/tmp/lyrra_host_XXXXXX";
    dir_ = mkdtemp(pattern);
    mkdir((dir_ + "/site").c_str(), 0755);
    std::mt19937 random(7);
    voice_.resize(300000);
    for (char& c : voice_) c = static_cast<char>(random());
  }
  void TearDown() override {
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

  // Serves `bytes` as https://data.example/NAME and answers the page
  // message that adds it (as a data file cached under /lyrra/NAME, or as a
  // memory file).
  std::string Serve(const std::string& name, const std::string& bytes,
                    const std::string& command = "addDataFile") {
    std::ofstream(dir_ + "/site/" + name, std::ios::binary) << bytes;
    return command + ":https\\://data.example/" + name + ":/lyrra/" + name + ":" +
           MD5HexHash(bytes) + ":" + std::to_string(bytes.size());
  }

  // Adds the project file and a voice file, then starts and waits for the
  // reply `wait`. A start before any file is added would load none.
  std::string LoadScript(const std::string& project = "sample_rate 44100\n",
                         const std::string& start = "startService",
                         const std::string& wait = "idle") {
    // Both files are added and the project is set before the start line, since a start before any
    // file is added would load none.
    return Serve("project.gwp", project) + "\n" + Serve("voice.dat", voice_) +
           "\nsetProjectFileAndPrefix:/lyrra/project.gwp:/lyrra\n" + start +
           "\n#wait " + wait + "\n";
  }

  // Each run reuses the test's directory: "fs" keeps the download cache between runs, and the
  // reply, output, error and WAV files are written over. Extra `flags` go after the fixed ones.
  Result Run(const std::string& script, std::vector<std::string> flags = {}) {
    const std::string script_path = dir_ + "/script.txt";
    std::ofstream(script_path, std::ios::binary) << script;
    std::vector<std::string> args = {
        LYRRA_HOST_PROGRAM,
        "--script=" + script_path,
        "--file_system=" + dir_ + "/fs",
        "--url_map=https://data.example/=" + dir_ + "/site",
        "--replies=" + dir_ + "/replies.txt",
        "--wav=" + dir_ + "/out.wav",
        "--fake_engine",
        "--audio_speed=40",
        "--timeout_ms=10000",
    };
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    // The pointers refer into `args`, which lives until the spawn returns.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to files, read after it exits.
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    Result result;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    // A child killed by a signal gets status -1.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    std::istringstream replies(ReadAll(dir_ + "/replies.txt"));
    std::string line;
    while (std::getline(replies, line)) {
      Reply reply;
      std::istringstream fields(line);
      // Sequence and frames are read as numbers; the rest of the line, spaces included, is the
      // text once its leading space is erased.
      fields >> reply.sequence >> reply.frames;
      std::getline(fields, reply.text);
      reply.text.erase(0, 1);
      result.replies.push_back(reply);
    }
    result.out = ReadAll(dir_ + "/out.txt");
    result.err = ReadAll(dir_ + "/err.txt");
    const std::string wav = ReadAll(dir_ + "/out.wav");
    // The data size is the 32-bit field at offset 40 of the 44-byte header; memcpy reads it in
    // host byte order.
    if (wav.size() >= 44) {
      uint32_t data_bytes;
      std::memcpy(&data_bytes, wav.data() + 40, 4);
      EXPECT_LE(44 + data_bytes, wav.size());
      // Each frame is 4 bytes: a left and a right 16-bit sample.
      for (size_t at = 44; at + 4 <= 44 + data_bytes; at += 4) {
        int16_t frame[2];
        std::memcpy(frame, wav.data() + at, 4);
        result.left.push_back(frame[0]);
        result.right.push_back(frame[1]);
      }
    }
    return result;
  }

  std::string dir_;
  std::string voice_;
};

// The audio of one utterance of `words` words, as the fake engine makes it.
std::vector<int16_t> EngineAudio(int words) {
  // `words` * 2205 samples of the fake engine's signal, indexed from the utterance's start.
  std::vector<int16_t> samples(words * kSamplesPerWord);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = speech_lyrra_vitrel_capsa::ProjectFileFakeEngine::SampleAt(i);
  }
  return samples;
}

// The samples without the zero ones. The tests play faster than real time,
// so a stall on a loaded machine can let the player fill a buffer with
// silence mid-utterance; signals are compared without it.
std::vector<int16_t> Sound(const std::vector<int16_t>& samples) {
  // Only sample values are kept, so timing gaps drop out and the waveform's own zero samples are
  // dropped too.
  std::vector<int16_t> kept;
  std::copy_if(samples.begin(), samples.end(), std::back_inserter(kept),
               [](int16_t sample) { return sample != 0; });
  return kept;
}

// Whether `needle` plays within `haystack`, in order and whole.
bool Holds(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle) {
  // The needle must appear as one contiguous run once zeros are dropped from both; an empty needle
  // always matches.
  const std::vector<int16_t> played = Sound(haystack);
  const std::vector<int16_t> wanted = Sound(needle);
  return std::search(played.begin(), played.end(), wanted.begin(),
                     wanted.end()) != played.end();
}

// The second run shares "fs" with the first, so its voice comes from the cache the first one
// filled.
TEST_F(LyrraHostTest, LoadsThenSpeaksThenLoadsFromTheCache) {
  Result first = Run(LoadScript() +
                     "speak:1:1:1:7:Hello big world:hello big world\n#wait end:7\n"
                     "#drain 5000\n");
  EXPECT_EQ(first.status, 0) << first.err;
  const std::vector<int> percents = first.Percents();
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  std::vector<std::string> texts = first.Texts();
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return t.rfind("percent:", 0) == 0; }),
              texts.end());
  // One event per word: 5, 9 and 15 are where "Hello", "big" and "world" end, at times 0.05 s
  // apart.
  EXPECT_THAT(texts, ElementsAre("loading", "idle", "busy", "event:7:0.050000:5",
                                 "event:7:0.100000:9", "event:7:0.150000:15", "end:7"));
  for (size_t i = 0; i < first.replies.size(); ++i) {
    // Sequence numbers start at 1 with no gaps, so none are lost between the threads.
    EXPECT_EQ(first.replies[i].sequence, static_cast<int>(i + 1));
  }
  // The audio position of "end" is at least one buffer in: its last buffer
  // is being played when it is reported.
  EXPECT_GE(first.replies.back().frames, 4096);
  EXPECT_TRUE(Holds(first.left, EngineAudio(3)));
  // Equal channels: the same samples are played on left and right.
  EXPECT_EQ(first.left, first.right);
  EXPECT_THAT(first.out, HasSubstr("CapsaTtsPlugin: Finished all files, loading engine\n"));

  Result second = Run(LoadScript() + "speak:1:1:1:8:again:again\n#wait end:8\n");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_THAT(second.Texts(), ElementsAre("loading", "idle", "busy",
                                          "event:8:0.050000:5", "end:8"));
  // "again" is one word, so one event and one word of audio.
  EXPECT_TRUE(Holds(second.left, EngineAudio(1)));
}

TEST_F(LyrraHostTest, CommandParsingThroughThePage) {
  // A speak before loading fails, and "" and "::bogus" have no method. Chunk sizes 32 and 70000
  // are refused without a "Setting chunk size" line.
  Result result = Run(
      "speak:1:1:1:1:t:t\n"
      "\n"
      "::bogus\n" +
      LoadScript() + "startService:32\nstartService:70000\n" +
      // Escaped colons and backslashes reach the text: "a:b\c" is 5 code points.
      "speak:1:1:1:3:a\\:b\\\\c:a\\:b\\\\c\n#wait end:3\n"
      // Five arguments, and four numbers with a text ending in a backslash.
      "speak:1:1:1:4:x\nspeak:1:1:1:5:x\\\n"
      // Seven arguments: a final colon adds an empty one.
      "speak:1:1:1:6:x:x:\n"
      "::status:extra\n");
  EXPECT_EQ(result.status, 1);  // the module answered "error"
  EXPECT_THAT(result.Texts(),
              AllOf(Contains("event:3:0.050000:5"), Contains("end:3")));
  std::vector<std::string> errors;
  for (const Reply& r : result.replies) {
    if (r.text == "error") errors.push_back(r.text);
  }
  // Counts replies that are exactly "error".
  EXPECT_EQ(errors.size(), 4u);  // one early speak, three bad speaks
  // "::status:extra" is "status"; "busy" until the service thread has seen
  // the end of its synthesis.
  EXPECT_THAT(result.Texts().back(), AnyOf("idle", "busy"));
  EXPECT_THAT(result.out, Not(HasSubstr("Setting chunk size")));
  size_t no_method = 0;
  // Each match moves `at` one past its start, so every occurrence is counted once.
  for (size_t at = 0; (at = result.out.find("CapsaTtsInstance::HandleMessage no method\n", at)) !=
                      std::string::npos;
       ++at) {
    ++no_method;
  }
  EXPECT_EQ(no_method, 2u);  // the empty message and "bogus"
  EXPECT_THAT(result.out, HasSubstr("Can't speak, because not initialized.\n"));
}

TEST_F(LyrraHostTest, ChunkSizeBoundsAndAOneTimeLoad) {
  // Starts with chunk sizes 64 and 65535 are both accepted; the stopService before the last speak
  // makes that speak answer "error".
  Result result = Run(
      LoadScript("sample_rate 44100\n", "startService:64") +
      "startService:65535\nstopService\nstartService\n#wait idle\n"
      "speak:1:1:1:9:one:one\n#wait end:9\nstopService\nspeak:1:1:1:10:two:two\n");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_THAT(result.out, HasSubstr("Setting chunk size to 64.\n"));
  EXPECT_THAT(result.out, HasSubstr("Setting chunk size to 65535.\n"));
  // One load, whatever the number of starts.
  EXPECT_EQ(result.out.find("Finished all files"),
            result.out.rfind("Finished all files"));
  std::vector<std::string> texts = result.Texts();
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return t.rfind("percent:", 0) == 0; }),
              texts.end());
  EXPECT_THAT(texts, ElementsAre("loading", "idle", "idle", "idle", "busy",
                                 "event:9:0.050000:3", "end:9", "error"));
  // 64-frame buffers: every reply's audio position is a whole number of them.
  for (const Reply& r : result.replies) EXPECT_EQ(r.frames % 64, 0) << r.text;
}

TEST_F(LyrraHostTest, PathsOutsideTheFileSystemAndBadSizesAreRefused) {
  // Six faulty adds and removes: paths that climb out with "..", a relative name, a negative size,
  // an oversized memory file, and too few fields. Each answers "error".
  Result result = Run(
      "addDataFile:https\\://data.example/x:/../outside:0123:4\n"
      "addDataFile:https\\://data.example/x:/a/../../outside:0123:4\n"
      "removeDataFile:relative/name\n"
      "addDataFile:https\\://data.example/x:/ok:0123:-4\n"
      "addMemoryFile:https\\://data.example/x:mem:0123:2000000000\n"
      "addDataFile:too:few\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.Texts(), ElementsAre("error", "error", "error", "error",
                                          "error", "error"));
  EXPECT_THAT(result.out, HasSubstr("Refusing data file name outside the file "
                                    "system: /a/../../outside\n"));
  EXPECT_THAT(result.out, HasSubstr("Wrong number of arguments to AddDataFile\n"));
  // Nothing was written beside the file system, in the test's directory.
  EXPECT_NE(access((dir_ + "/outside").c_str(), F_OK), 0);
}

// A file added while the voice loads is loaded by a second pass before the
// engine starts; one added once the files are final is refused.
TEST_F(LyrraHostTest, FilesAddedDuringLoadingLoadAndLaterOnesAreRefused) {
  // 1000-byte pieces: the voice's pass reports every percent from 1.
  Result result = Run(Serve("voice.dat", voice_) + "\nstartService\n" +
                          "#wait percent\n" +
                          Serve("project.gwp", "sample_rate 44100\n") +
                          "\nsetProjectFileAndPrefix:/lyrra/project.gwp:/lyrra"
                          "\n#wait idle\n" +
                          Serve("late.cfg", "late") +
                          "\nspeak:1:1:1:3:after:after\n#wait end:3\n",
                      {"--faults=short_read"});
  // The voice's 300000 bytes in 1000-byte pieces give 300 reads, enough for each percent from 1 to
  // 100 to show.
  EXPECT_EQ(result.status, 1) << result.err;  // the refusal's "error"
  std::vector<std::string> expected = {"loading"};
  for (int p = 1; p <= 100; ++p) {
    expected.push_back("percent:" + std::to_string(p));
  }
  expected.push_back("percent:100");  // the project's own pass
  for (const char* reply :
       {"idle", "error", "busy", "event:3:0.050000:5", "end:3"}) {
    expected.push_back(reply);
  }
  EXPECT_EQ(result.Texts(), expected);
  EXPECT_THAT(result.out, HasSubstr("Refusing data file /lyrra/late.cfg: "
                                    "loading has finished\n"));
  EXPECT_EQ(result.out.find("Finished all files"),
            result.out.rfind("Finished all files"));
  // The refused file never reached the cache.
  EXPECT_NE(access((dir_ + "/fs/lyrra/late.cfg").c_str(), F_OK), 0);
}

TEST_F(LyrraHostTest, FaultSwitchesEndTheLoadWithTheirMessages) {
  struct Case {
    std::string faults;
    std::string message;
  };
  const Case kCases[] = {
      {"fs_open", "ERROR: Opening local persistent file system failed.\n"},
      {"url_open:voice.dat", "Could not fetch from url https://data.example/voice.dat\n"},
      {"http_500:voice.dat",
       "Could not fetch from url https://data.example/voice.dat: HTTP status 500\n"
       "Incorrect"},
      {"read_error:voice.dat", "Read error\n"},
      {"truncated:voice.dat", "Incorrect file size for: /lyrra/voice.dat\n"
                              "Expected 300000, got 150000 bytes.\n"},
      {"overlong:voice.dat", "Expected 300000, got 300001 bytes.\n"},
      {"write_error:voice.dat", "Error writing to file 1 after writing 0 bytes\n"},
  };
  // Each fault is a separate run. Only the text before "Incorrect" is matched; a message without
  // it is matched whole, as substr(0, npos) keeps all of it.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.faults);
    Result result = Run(LoadScript() + "speak:1:1:1:1:never:never\n",
                        {"--faults=" + c.faults});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr(c.message.substr(0, c.message.find("Incorrect"))));
    ASSERT_FALSE(result.replies.empty());
    EXPECT_EQ(result.replies.back().text, "error");
    EXPECT_THAT(result.Texts(), Not(Contains("busy")));
    // The fault must end the load without a sanitizer report.
    EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
  }
}

TEST_F(LyrraHostTest, ShortReadsAndACorruptCacheStillLoad) {
  // The first run fills the cache through short reads; the second finds its voice corrupted,
  // downloads it again, and leaves a cache equal to the served bytes.
  Result first = Run(LoadScript(), {"--faults=short_read"});
  EXPECT_EQ(first.status, 0) << first.out;
  Result corrupt = Run(LoadScript() + "speak:1:1:1:2:ok:ok\n#wait end:2\n",
                       {"--faults=corrupt_cache:voice.dat"});
  EXPECT_EQ(corrupt.status, 0) << corrupt.out;
  EXPECT_THAT(corrupt.out, HasSubstr("MD5 sums do not match for: /lyrra/voice.dat\n"));
  EXPECT_THAT(corrupt.out, HasSubstr("Deleting the cached copy of /lyrra/voice.dat "
                                     "and downloading it again.\n"));
  EXPECT_THAT(corrupt.Texts(), Contains("end:2"));
  EXPECT_EQ(ReadAll(dir_ + "/fs/lyrra/voice.dat"), voice_);
}

TEST_F(LyrraHostTest, EmptyFilesAndMoreThanTwentyFourFilesLoad) {
  // An empty file, 30 memory files and the two load files make 32 added files.
  std::string script = Serve("empty.cfg", "") + "\n";
  for (int i = 0; i < 30; ++i) {
    script += Serve("m" + std::to_string(i), std::to_string(i), "addMemoryFile") + "\n";
  }
  Result result = Run(script + LoadScript() + "speak:1:1:1:4:x:x\n#wait end:4\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_THAT(result.Texts(), Contains("end:4"));
}

TEST_F(LyrraHostTest, QueuedUtterancesReportTheirOwnIds) {
  // Two speaks queued back to back: "first text" ends its words at 5 and 10, "second" at 6.
  Result result = Run(LoadScript() +
                      "speak:1:1:1:1:first text:first text\n"
                      "speak:1:1:1:2:second:second\n#wait end:1\n#wait end:2\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // Each utterance's replies in order, with its own id; how the two
  // interleave depends on the threads.
  std::vector<std::string> first, second;
  for (const std::string& text : result.Texts()) {
    // Selected by id, leaving out percents; ":1" also matches ":10" inside the first utterance's
    // own events, which belong to it anyway.
    if (text.find(":1") != std::string::npos && text.rfind("percent", 0) != 0) {
      first.push_back(text);
    }
    if (text.find(":2") != std::string::npos && text.rfind("percent", 0) != 0) {
      second.push_back(text);
    }
  }
  EXPECT_THAT(first, ElementsAre("event:1:0.050000:5", "event:1:0.100000:10", "end:1"));
  EXPECT_THAT(second, ElementsAre("event:2:0.050000:6", "end:2"));
  EXPECT_TRUE(Holds(result.left, EngineAudio(2)));
  // The second utterance starts the signal again.
  const std::vector<int16_t> played = Sound(result.left);
  const std::vector<int16_t> word = Sound(EngineAudio(1));
  const auto second_start =
      std::search(played.begin(), played.end(), word.begin(), word.end());
  ASSERT_NE(second_start, played.end());
  // The one-word signal must show a second time after the first match: the second utterance
  // restarts the signal from its first sample.
  EXPECT_NE(std::search(second_start + word.size(), played.end(), word.begin(),
                        word.end()),
            played.end());
}

TEST_F(LyrraHostTest, OddAudioBufferIsFatal) {
  // The sleep gives the audio thread time to deliver the faulty buffer; the process then ends with
  // status 1.
  Result result = Run(LoadScript() + "#sleep 200\n", {"--faults=odd_buffer"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Fatal: got odd buffer size: 16386\n"));
  EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
  // The WAV is still a valid, empty file.
  EXPECT_THAT(result.left, IsEmpty());
}

TEST_F(LyrraHostTest, WaitTimeoutsAndBadScriptsFail) {
  // The first "status" comes before any load and answers "error", but the timeout's status 2 wins,
  // and the steps after it are not run.
  Result timeout = Run("status\n#wait never 50\nstatus\n");
  EXPECT_EQ(timeout.status, 2);
  EXPECT_THAT(timeout.err, HasSubstr("#wait never timed out"));
  EXPECT_THAT(timeout.Texts(), ElementsAre("error"));
  // An unknown directive fails the parse before the module is created: usage status 3.
  Result bad = Run("#frobnicate\n");
  EXPECT_EQ(bad.status, 3);
  EXPECT_THAT(bad.err, HasSubstr("bad directive"));
}

TEST_F(LyrraHostTest, AnEngineThatFailsToStartAnswersError) {
  // The project makes the engine fail to start, so the load waits for "error" instead of "idle";
  // that answer, another start, a speak and a status give the last four errors.
  Result result = Run(LoadScript("fail_init 1\n", "startService", "error") +
                      "startService\nspeak:1:1:1:1:x:x\nstatus\n");
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> texts = result.Texts();
  EXPECT_EQ(texts.front(), "loading");
  EXPECT_THAT(std::vector<std::string>(texts.end() - 4, texts.end()),
              ElementsAre("error", "error", "error", "error"));
}

TEST_F(LyrraHostTest, TheEngineAdapterRefusesABrokenProject) {
  struct Case {
    std::string project;
    std::string message;
  };
  // The first project has no voice fields for the adapter to load; the second names a voice with
  // none of its data files.
  for (const Case& c : std::vector<Case>{
           {"sample_rate 44100\n", "Failed to load gwp file"},
           {"ServerName \"anna\" ;\n",
            "Fatal error in loading synthesizer data"}}) {
    SCOPED_TRACE(c.project);
    Result result = Run(LoadScript(c.project, "startService", "error") +
                            "speak:1:1:1:1:x:x\n",
                        {"--fake_engine=false"});
    EXPECT_EQ(result.status, 1);
    // The message is looked for in both streams together.
    EXPECT_THAT(result.out + result.err, HasSubstr(c.message));
    EXPECT_THAT(result.out, HasSubstr("Initializing with path '/lyrra/project.gwp'"));
    EXPECT_EQ(result.Texts().back(), "error");
  }
}

// Counts what the engine streams, and its energy.
class CountingReceiver
    : public speech_client_synthesis_service::TtsGenericDataReceiver<short> {
 public:
  // Adds the samples and the sum of their squares, the same energy Energy computes on the WAV.
  int Receive(int, int, const short data[], int num_samples) override {
    samples += num_samples;
    for (int i = 0; i < num_samples; ++i) {
      energy += static_cast<double>(data[i]) * data[i];
    }
    return speech_client_synthesis_service::kReceiveContinue;
  }
  int Done() override { return 0; }
  long samples = 0;
  double energy = 0;
};

// The energy of frames `from` to `to` of a channel.
double Energy(const std::vector<int16_t>& channel, long from, long to) {
  // Frames past the end of the channel are ignored, so `to` may exceed its size.
  double sum = 0;
  for (long i = from; i < to && i < static_cast<long>(channel.size()); ++i) {
    sum += static_cast<double>(channel[i]) * channel[i];
  }
  return sum;
}

// Speaks through the real adapter and the synthetic "hmm" voice.
TEST_F(LyrraHostTest, SpeaksThroughTheEngineAdapter) {
  // The same files are served to the host and registered here as memory files, so this process can
  // synthesize the text itself and give the counts the host run is checked against.
  const std::string voices = HMM_TEST_VOICE_DIR;
  const std::unique_ptr<speech::lyrra::CombinedLexicon> lexicon =
      speech::lyrra::MakeCombinedLexicon(
          {{"sil", {"sil"}},
           {"hello", {"s a1 . t u0"}, {"hello"}},
           {"world", {"p i1 s"}, {"world"}}});
  const std::vector<std::pair<std::string, std::string>> files = {
      {"project.gwp",
       "ServerVoiceName \"synthetic\" ; EngineParamsFile \"engine.txt\" ; "
       "DataParamsFile \"data.txt\" ; CompileParamsFile \"compile.txt\" ; "
       "SpeakerParamsFile \"speaker.txt\" ; TextNormParamsFile \"norm.txt\" ; "
       "TextNormNumberGrammar \"grammar.far\" ; "
       "ActiveLexicon \"lexicon.bin\" ; RunVoiceFile \"voice.bin\" ;\n"},
      {"engine.txt", ReadAll(voices + "/engine.txt")},
      {"data.txt", ReadAll(voices + "/data.txt")},
      {"compile.txt", ReadAll(voices + "/compile.txt")},
      {"speaker.txt",
       "language_code \"en-US\" ; accent \"RP\" ; engine_sample_rate 16000 ; "
       "synthesis_method \"hmm\" ; gender \"female\" ;\n"},
      // The token classifier ties each word to its token, so that every
      // word gets its event.
      {"norm.txt", ReadAll(voices + "/norm.txt")},
      {"grammar.far", ReadAll(voices + "/grammar.far")},
      {"lexicon.bin", speech::lyrra::SaveToBytes(
                          [&lexicon](speech::lyrra::FileResource* file) {
                            return lexicon->Save(file);
                          })},
      {"voice.bin", ReadAll(voices + "/voice_flexible.bin")},
  };
  std::string script;
  for (const auto& file : files) {
    ASSERT_FALSE(file.second.empty()) << file.first;
    script += Serve(file.first, file.second) + "\n";
  }
  script +=
      "setProjectFileAndPrefix:/lyrra/project.gwp:/lyrra\nstartService\n"
      "#wait idle\nspeak:1:1:1:7:Hello world:hello world\n#wait end:7\n"
      "#drain\nspeak:1:1:0.5:8:Hello world:hello world\n#wait end:8\n"
      "#drain\n";
  Result result = Run(script, {"--fake_engine=false"});
  ASSERT_EQ(result.status, 0) << result.err;

  // The engine's own sample count for the text, in this process.
  for (const auto& file : files) {
    // A deque keeps earlier strings in place as more are pushed, and it is not freed, so the
    // registered pointers stay valid.
    static std::deque<std::string>* kept = new std::deque<std::string>;
    kept->push_back(file.second);
    speech::lyrra::RegisterMemoryFile("/own/" + file.first, kept->back().data(),
                                      kept->back().size());
  }
  speech_client_synthesis_service::GlosswayTtsEngine engine("/own/project.gwp",
                                                            "/own");
  ASSERT_EQ(engine.Init(), 0);
  speech_client_synthesis_service::TtsRequest request;
  request.SetText("Hello world");
  // As "speak" does: the classifier finds words in lower case.
  speech::lyrra::SetLowercaseTable("Hello world", "hello world");
  CountingReceiver counter;
  int16_t buffer[1024];
  ASSERT_EQ(engine.SynthesizeText(request, counter, buffer, 1024, nullptr), 0);
  ASSERT_GT(counter.samples, 0);

  std::vector<std::string> texts = result.Texts();
  EXPECT_EQ(texts.front(), "loading");
  const auto idle = std::find(texts.begin(), texts.end(), "idle");
  ASSERT_NE(idle, texts.end());
  const std::vector<int> percents = result.Percents();
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
  // Per utterance: busy, the start event, one event at the end of each
  // word ("Hello" ends at 5, "world" at 11) with times rising within the
  // audio, then the end.
  const double seconds = counter.samples / 16000.0;
  // Times are checked against the engine's own length in seconds at its 16000 Hz rate, plus 1 ms
  // of slack.
  auto at = idle + 1;
  for (const std::string id : {"7", "8"}) {
    SCOPED_TRACE(id);
    ASSERT_NE(at, texts.end());
    EXPECT_EQ(*at++, "busy");
    std::vector<int> positions;
    double time = -1;
    for (; at != texts.end() && at->rfind("event:" + id + ":", 0) == 0; ++at) {
      // Skips "event:", the id and its colon (6 + size + 1 characters): "event:7:0.050000:5"
      // leaves "0.050000:5"; stod reads the time, and the position follows the colon.
      const std::string fields = at->substr(id.size() + 7);
      const double t = std::stod(fields);
      positions.push_back(std::stoi(fields.substr(fields.find(':') + 1)));
      EXPECT_LT(time, t);
      EXPECT_LE(t, seconds + 1e-3);
      time = t;
    }
    // 0 is the start event; 5 and 11 are where the two words end.
    EXPECT_THAT(positions, ElementsAre(0, 5, 11));
    ASSERT_NE(at, texts.end());
    EXPECT_EQ(*at++, "end:" + id);
  }
  // Nothing may follow the second utterance's end.
  EXPECT_EQ(at, texts.end());

  // The WAV: 44100 Hz, two equal channels, 16-bit.
  const std::string wav = ReadAll(dir_ + "/out.wav");
  ASSERT_GE(wav.size(), 44u);
  uint32_t rate;
  uint16_t channels, bits;
  // Standard WAV header: channels at byte 22, sample rate at 24, bits per sample at 34.
  std::memcpy(&channels, wav.data() + 22, 2);
  std::memcpy(&rate, wav.data() + 24, 4);
  std::memcpy(&bits, wav.data() + 34, 2);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(result.left, result.right);
  long end7 = 0, end8 = 0;
  for (const Reply& reply : result.replies) {
    if (reply.text == "end:7") end7 = reply.frames;
    if (reply.text == "end:8") end8 = reply.frames;
  }
  // The utterance's pauses are as silent as the waits of the audio
  // callback, so the whole utterance shows in its energy rather than in its
  // length: the upsampled audio holds 44100 / 16000 times the engine's.
  const double first = Energy(result.left, 0, end7);
  // The energy between the two "end" replies is the second utterance's. The square root of the
  // energy ratio is the amplitude ratio, checked against 10^-1.25, about 0.056, within 10%.
  const double second = Energy(result.left, end7, end8);
  ASSERT_GT(counter.energy, 0);
  // The host upsamples from 16000 to 44100 Hz, which multiplies the energy by 44100 / 16000 =
  // 2.75625.
  EXPECT_NEAR(first / (counter.energy * 44100.0 / 16000.0), 1.0, 0.1);
  // Volume 0.5: 10^-1.25 of the amplitude.
  EXPECT_NEAR(std::sqrt(second / first), std::pow(10.0, -1.25),
              0.1 * std::pow(10.0, -1.25));
}

}  // namespace
}  // namespace lyrra_host
