// The program speaks a sentence of plain text with the synthetic HMM voice
// exactly as the README's command does: the script make_hmm_test_voice
// writes, the voice files served from its directory.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

extern char** environ;

namespace lyrra_host {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SpeakSentenceTest, TheToolScriptSpeaksAudibly) {
  char pattern[] = "/tmp/lyrra_sentence_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string voices = HMM_TEST_VOICE_DIR;
  std::vector<std::string> args = {
      LYRRA_HOST_PROGRAM,
      "--script=" + voices + "/speak.txt",
      "--file_system=" + dir + "/fs",
      "--url_map=https://voices.example/=" + voices,
      "--replies=" + dir + "/replies.txt",
      "--wav=" + dir + "/sentence.wav",
      "--audio_speed=20",
  };
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (dir + "/out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                        environ),
            0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << FileText(dir + "/err.txt");
  const std::string replies = FileText(dir + "/replies.txt");
  EXPECT_THAT(replies, ::testing::HasSubstr(" end:1\n"));
  EXPECT_THAT(replies, ::testing::Not(::testing::HasSubstr("error")));
  // The voice's parameters are complete: the service log has no error line.
  const std::string log = FileText(dir + "/err.txt");
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(" E: "))) << log;

  // 44100 Hz stereo 16-bit; the left channel holds the sentence.
  const std::string wav = FileText(dir + "/sentence.wav");
  ASSERT_GT(wav.size(), 44u);
  uint16_t channels;
  uint32_t rate;
  std::memcpy(&channels, wav.data() + 22, 2);
  std::memcpy(&rate, wav.data() + 24, 4);
  ASSERT_EQ(channels, 2);
  ASSERT_EQ(rate, 44100u);
  std::vector<int16_t> left;
  for (size_t i = 44; i + 4 <= wav.size(); i += 4) {
    int16_t sample;
    std::memcpy(&sample, wav.data() + i, 2);
    left.push_back(sample);
  }
  // Over a second of speech: loud vowel frames, quiet pauses between.
  const size_t frame = 441;
  std::vector<double> rms;
  for (size_t f = 0; f + frame <= left.size(); f += frame) {
    double sum = 0;
    for (size_t i = f; i < f + frame; ++i) sum += double(left[i]) * left[i];
    rms.push_back(std::sqrt(sum / frame));
  }
  const long loud = std::count_if(rms.begin(), rms.end(),
                                  [](double r) { return r > 1000; });
  const long quiet = std::count_if(rms.begin(), rms.end(),
                                   [](double r) { return r < 5; });
  EXPECT_GT(loud, 50) << rms.size();
  EXPECT_GT(quiet, 10);
  EXPECT_LT(*std::max_element(rms.begin(), rms.end()), 20000);

  // One word event for the start, then one at the end of each token spoken
  // ("sit at a spa, sip tea, eat pita."), times rising within the audio.
  std::vector<int> offsets;
  std::vector<double> times;
  std::istringstream lines(replies);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" event:1:");
    if (at == std::string::npos) continue;
    double time = -1;
    int offset = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " event:1:%lf:%d", &time,
                          &offset),
              2)
        << line;
    times.push_back(time);
    offsets.push_back(offset);
  }
  EXPECT_THAT(offsets, ::testing::ElementsAre(0, 3, 6, 8, 12, 13, 17, 21, 22,
                                              26, 31, 32));
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times[0], 0.0);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_LT(times[i - 1], times[i]) << i;
  }
  EXPECT_LE(times.back(), left.size() / 44100.0);
}

}  // namespace
}  // namespace lyrra_host
