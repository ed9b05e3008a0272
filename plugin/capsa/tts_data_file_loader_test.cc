#include "plugin/capsa/tts_data_file_loader.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "plugin/cm/host_config.h"
#include "plugin/cm/main_loop.h"
#include "portable/compat/md5.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Reads the whole file; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts completions and failures and keeps every reported percent. The failure line goes to
// standard error, where the death test's pattern expects it after the loader's message.
class RecordingListener final : public TtsDataFileListener {
 public:
  void OnFilesLoaded() override { ++loaded; }
  void OnProgress(int percent) override { percents.push_back(percent); }
  void OnLoadFailed() override {
    ++failed;
    std::fprintf(stderr, "listener: failed\n");
  }

  int loaded = 0;
  int failed = 0;
  std::vector<int> percents;
};

class TtsDataFileLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Completions are delivered on this thread's main loop.
    cm::MainLoop::Get().BindToCurrentThread();
    char pattern[] = "/tmp/loader_XXXXXX";
    root_ = mkdtemp(pattern);
    mkdir((root_ + "/fs").c_str(), 0755);
    mkdir((root_ + "/site").c_str(), 0755);
    // Starts from a default config, so no fault or mapping from an earlier test carries over.
    cm::GetHostConfig() = cm::HostConfig();
    cm::GetHostConfig().file_system_root = root_ + "/fs";
    cm::GetHostConfig().url_prefixes = {{"https://data.example/", root_ + "/site"}};
    big_ = std::string(200000, 'b');
    // Every seventh byte is set to the low byte of its index, so big_ holds zero and other
    // non-printable bytes, starting with big_[0], and is not a plain run of 'b'.
    for (size_t i = 0; i < big_.size(); i += 7) big_[i] = static_cast<char>(i);
    Serve("big.voice", big_);
    Serve("small.cfg", "engine settings\n");
    Serve("empty", "");
    std::string other = big_;
    // Same size as big_ but a different digest. The first 10 bytes become seven non-printable
    // bytes followed by "bbb", which the dump shows as ".......bbb".
    other.replace(0, 10, "\x01\x02\n\x7F\xFF\xC3\xA9" "bbb");
    Serve("other.voice", other);
  }
  void TearDown() override {
    cm::GetHostConfig() = cm::HostConfig();
    cm::MainLoop::Get().Clear();
    ASSERT_EQ(system(("rm -rf '" + root_ + "'").c_str()), 0);
  }

  // Kept in served_ so that tests can derive each file's size and MD5.
  void Serve(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/site/" + name) << bytes;
    served_[name] = bytes;
  }

  // Adds the served file `name` as a data file cached under /v/<name>.
  void AddData(TtsDataFileLoader* loader, const std::string& name) {
    ASSERT_TRUE(loader->AddDataFile("https://data.example/" + name, "/v/" + name,
                                    MD5HexHash(served_[name]),
                                    served_[name].size()));
  }

  // Callers assert the result is true, meaning OnFilesLoaded arrived before the ten-second
  // deadline.
  bool Run(TtsDataFileLoader* loader, RecordingListener* listener) {
    loader->Start();
    return cm::MainLoop::Get().RunUntil(
        [&] { return listener->loaded > 0; },
        cm::MainLoop::Clock::now() + std::chrono::seconds(10));
  }

  std::string root_;
  std::string big_;
  std::map<std::string, std::string> served_;
};

TEST_F(TtsDataFileLoaderTest, DownloadsCachesAndReloadsFromTheCache) {
  {
    RecordingListener listener;
    TtsDataFileLoader loader(1, &listener);
    AddData(&loader, "big.voice");
    AddData(&loader, "small.cfg");
    AddData(&loader, "empty");
    // The memory file reuses small.cfg's URL under a name that is never written to the file
    // system, as the access check below confirms.
    ASSERT_TRUE(loader.AddMemoryFile("https://data.example/small.cfg", "mem.cfg",
                                     MD5HexHash(served_["small.cfg"]),
                                     served_["small.cfg"].size()));
    ASSERT_TRUE(Run(&loader, &listener));
    EXPECT_EQ(listener.loaded, 1);
    ASSERT_FALSE(listener.percents.empty());
    EXPECT_EQ(listener.percents.back(), 100);
    // Progress must rise strictly: the percents are sorted and no two neighbours are equal.
    EXPECT_TRUE(std::is_sorted(listener.percents.begin(), listener.percents.end()));
    EXPECT_EQ(std::adjacent_find(listener.percents.begin(), listener.percents.end()),
              listener.percents.end());
    // Four files: the three data files, then the memory file, in order of addition.
    ASSERT_EQ(loader.FileCount(), 4);
    EXPECT_EQ(*loader.FileData(0), big_);
    EXPECT_EQ(loader.FileName(3), "mem.cfg");
    EXPECT_EQ(ReadFile(root_ + "/fs/v/big.voice"), big_);
    EXPECT_EQ(ReadFile(root_ + "/fs/v/empty"), "");
    EXPECT_NE(access((root_ + "/fs/mem.cfg").c_str(), F_OK), 0);
    // A second start does nothing.
    loader.Start();
    cm::MainLoop::Get().RunUntilIdle();
    EXPECT_EQ(listener.loaded, 1);
  }
  // The next run reads the cache: only the memory file is downloaded again.
  unlink((root_ + "/site/big.voice").c_str());
  RecordingListener listener;
  TtsDataFileLoader loader(1, &listener);
  AddData(&loader, "big.voice");
  AddData(&loader, "empty");
  ASSERT_TRUE(Run(&loader, &listener));
  EXPECT_EQ(*loader.FileData(0), big_);
  EXPECT_THAT(listener.percents, IsEmpty());
}

TEST_F(TtsDataFileLoaderTest, RemovalsAndEmptyPassesComplete) {
  std::ofstream(root_ + "/fs/old") << "x";
  RecordingListener listener;
  TtsDataFileLoader loader(1, &listener);
  // One cached file exists and one does not; both removals still complete.
  ASSERT_TRUE(loader.RemoveDataFile("/old"));
  ASSERT_TRUE(loader.RemoveDataFile("/never-there"));
  ASSERT_TRUE(Run(&loader, &listener));
  EXPECT_NE(access((root_ + "/fs/old").c_str(), F_OK), 0);
  // Removals are not files, so nothing is counted and index 0 is invalid.
  EXPECT_EQ(loader.FileCount(), 0);
  EXPECT_EQ(loader.FileData(0), nullptr);

  RecordingListener empty_listener;
  TtsDataFileLoader empty(1, &empty_listener);
  // A loader without records completes as soon as the file system opens, with no progress
  // reported.
  ASSERT_TRUE(Run(&empty, &empty_listener));
  EXPECT_THAT(empty_listener.percents, IsEmpty());
}

// Adds a file at its first progress report, while its pass runs.
class AddingListener final : public TtsDataFileListener {
 public:
  void OnFilesLoaded() override { ++loaded; }
  // Adds the file only once, at the first report.
  void OnProgress(int percent) override {
    percents.push_back(percent);
    if (add) {
      add();
      add = nullptr;
    }
  }
  void OnLoadFailed() override {}

  std::function<void()> add;
  int loaded = 0;
  std::vector<int> percents;
};

TEST_F(TtsDataFileLoaderTest, FilesAddedDuringAPassLoadInTheNextThenNoMore) {
  // With the short_read fault set, the expected first report is 1, meaning between 2000 and 3999
  // of big.voice's 200000 bytes had arrived. other.voice is therefore added while the first pass
  // still runs.
  cm::GetHostConfig().faults = {{"short_read", ""}};
  AddingListener listener;
  TtsDataFileLoader loader(1, &listener);
  AddData(&loader, "big.voice");
  listener.add = [&] { AddData(&loader, "other.voice"); };
  loader.Start();
  ASSERT_TRUE(cm::MainLoop::Get().RunUntil(
      [&] { return listener.loaded > 0; },
      cm::MainLoop::Clock::now() + std::chrono::seconds(10)));
  EXPECT_EQ(listener.loaded, 1);
  ASSERT_EQ(loader.FileCount(), 2);
  // Compared as a truth: a failure would print the whole file.
  EXPECT_TRUE(*loader.FileData(0) == big_);
  EXPECT_TRUE(*loader.FileData(1) == served_["other.voice"]);
  // Each pass reports its own rise to 100.
  EXPECT_EQ(std::count(listener.percents.begin(), listener.percents.end(), 100),
            2);
  EXPECT_EQ(listener.percents.front(), 1);

  testing::internal::CaptureStdout();
  // Once loading has finished, all three add calls are refused and nothing more runs.
  EXPECT_FALSE(loader.AddDataFile("https://data.example/small.cfg", "/v/late",
                                  MD5HexHash(served_["small.cfg"]), 16));
  EXPECT_FALSE(loader.AddMemoryFile("u", "mem", "m", 0));
  EXPECT_FALSE(loader.RemoveDataFile("/v/big.voice"));
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr(
                  "Refusing data file /v/late: loading has finished\n"));
  cm::MainLoop::Get().RunUntilIdle();
  EXPECT_EQ(listener.loaded, 1);
  EXPECT_EQ(loader.FileCount(), 2);
  // The first pass's cached copy is still intact after the second pass.
  EXPECT_EQ(ReadFile(root_ + "/fs/v/big.voice"), big_);
}

TEST_F(TtsDataFileLoaderTest, RefusesNamesOutsideTheFileSystemAndBadSizes) {
  RecordingListener listener;
  TtsDataFileLoader loader(1, &listener);
  testing::internal::CaptureStdout();
  // "/../escape", "relative" and "/a/../../b" fail the confinement check; the sizes -1 and
  // kMaxFileSize + 1 fail the range check.
  EXPECT_FALSE(loader.AddDataFile("u", "/../escape", "m", 1));
  EXPECT_FALSE(loader.AddDataFile("u", "relative", "m", 1));
  EXPECT_FALSE(loader.RemoveDataFile("/a/../../b"));
  EXPECT_FALSE(loader.AddDataFile("u", "/ok", "m", -1));
  EXPECT_FALSE(loader.AddMemoryFile("u", "mem", "m", TtsDataFileLoader::kMaxFileSize + 1));
  // A memory file's name is not checked, so "any name" is accepted; it is the only file loaded.
  EXPECT_TRUE(loader.AddMemoryFile("https://data.example/empty", "any name",
                                   MD5HexHash(""), 0));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, testing::HasSubstr(
                       "Refusing data file name outside the file system: /../escape\n"));
  EXPECT_THAT(out, testing::HasSubstr("Refusing data file /ok: size -1 out of range\n"));
  ASSERT_TRUE(Run(&loader, &listener));
  EXPECT_EQ(loader.FileCount(), 1);
}

TEST_F(TtsDataFileLoaderTest, CorruptCachedCopyIsDownloadedAgain) {
  {
    RecordingListener listener;
    TtsDataFileLoader loader(1, &listener);
    AddData(&loader, "small.cfg");
    ASSERT_TRUE(Run(&loader, &listener));
  }
  // The copy is overwritten with text of the same size, so the size query passes and only the
  // digest catches the change; the dump shows the newline as '.'.
  std::ofstream(root_ + "/fs/v/small.cfg") << "ENGINE settings\n";  // same size
  RecordingListener listener;
  TtsDataFileLoader loader(1, &listener);
  AddData(&loader, "small.cfg");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Run(&loader, &listener));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, testing::HasSubstr("MD5 sums do not match for: /v/small.cfg\n"));
  EXPECT_THAT(out, testing::HasSubstr("First few bytes of file: <<<ENGINE settings.>>>\n"));
  EXPECT_EQ(*loader.FileData(0), served_["small.cfg"]);
  EXPECT_EQ(ReadFile(root_ + "/fs/v/small.cfg"), served_["small.cfg"]);
}

// Each fault ends the process with status 1 after its message and after
// the listener heard of the failure.
TEST_F(TtsDataFileLoaderTest, FailuresTellTheListenerAndExitNonZero) {
  // Each case gives the faults to parse, the URL to load under /v/big.voice with big_'s digest and
  // size, and a regex that the child's output must match.
  struct Case {
    std::string faults;
    std::string url;
    std::string message;
  };
  // The missing URL is never served, so it gets a 404. other.voice has big_'s size but not its
  // digest, so the MD5 check fails and the dump starts with seven dots. The "truncated" and
  // "overlong" faults yield 100000 and 200001 bytes.
  const Case kCases[] = {
      {"fs_open", "https://data.example/big.voice",
       "ERROR: Opening local persistent file system failed."},
      {"url_open", "https://data.example/big.voice",
       "Could not fetch from url https://data.example/big.voice\n"},
      {"http_500", "https://data.example/big.voice",
       "Could not fetch from url https://data.example/big.voice: HTTP status 500"},
      {"", "https://data.example/missing",
       "Could not fetch from url https://data.example/missing: HTTP status 404"},
      {"read_error", "https://data.example/big.voice", "Read error"},
      {"truncated", "https://data.example/big.voice",
       "Incorrect file size for: /v/big.voice\nExpected 200000, got 100000 bytes."},
      {"overlong", "https://data.example/big.voice",
       "Incorrect file size for: /v/big.voice\nExpected 200000, got 200001 bytes."},
      {"write_error", "https://data.example/big.voice",
       "Error writing to file 0 after writing 0 bytes"},
      {"", "https://data.example/other.voice",
       "MD5 sums do not match for: /v/big.voice\nActual: [0-9a-f]{32}\nExpected: "
       "[0-9a-f]{32}\nFirst few bytes of file: <<<\\.\\.\\.\\.\\.\\.\\.bbb"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.faults + " " + c.url);
    cm::GetHostConfig().faults.clear();
    std::string error;
    ASSERT_TRUE(cm::ParseFaults(c.faults, &cm::GetHostConfig().faults, &error));
    // In the child, standard output is duplicated onto standard error so the loader's printed
    // messages reach the matcher. The exit(0) after Run makes a case that does not fail end with
    // code 0, which fails the expectation.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          RecordingListener listener;
          TtsDataFileLoader loader(1, &listener);
          loader.AddDataFile(c.url, "/v/big.voice", MD5HexHash(big_),
                             big_.size());
          Run(&loader, &listener);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.message + ".*listener: failed\n");
  }
}

TEST_F(TtsDataFileLoaderTest, ShortReadsStillLoad) {
  cm::GetHostConfig().faults = {{"short_read", ""}};
  // The second run reads the copy written by the first, so both the download and the cache read
  // run with the fault set.
  for (int run = 0; run < 2; ++run) {  // download, then cache
    RecordingListener listener;
    TtsDataFileLoader loader(1, &listener);
    AddData(&loader, "big.voice");
    ASSERT_TRUE(Run(&loader, &listener));
    EXPECT_EQ(*loader.FileData(0), big_);
  }
}

TEST_F(TtsDataFileLoaderTest, AnAbandonedLoaderNeverCallsItsListener) {
  RecordingListener abandoned_listener;
  TtsDataFileLoader abandoned(1, &abandoned_listener);
  AddData(&abandoned, "big.voice");
  // Abandoned right after Start, while the file system open is still pending.
  abandoned.Start();
  abandoned.Abandon();
  // A loader of the same file started later: once it has finished, the
  // abandoned loader's completions have come due too.
  RecordingListener listener;
  TtsDataFileLoader loader(1, &listener);
  AddData(&loader, "big.voice");
  ASSERT_TRUE(Run(&loader, &listener));
  // This second Start does nothing, because Abandon set started_.
  abandoned.Start();
  cm::MainLoop::Get().RunUntilIdle();
  EXPECT_EQ(abandoned_listener.loaded, 0);
  EXPECT_THAT(abandoned_listener.percents, IsEmpty());
  EXPECT_EQ(abandoned_listener.failed, 0);
}

}  // namespace
