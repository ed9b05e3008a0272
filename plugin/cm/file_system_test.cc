/*
 * Tests the confined-path check, the host-backed file system, and how the URL loader maps URLs to
 * local files under fault switches. Each fixture test binds the main loop to the test thread and
 * roots the file system at the fs subdirectory of a fresh temporary directory. Every asynchronous
 * call goes through Waiter, which supplies the callback and then pumps the main loop until it has
 * run. Results are therefore checked in call order.
 */
#include "plugin/cm/file_system.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "plugin/cm/host_config.h"
#include "plugin/cm/main_loop.h"
#include "plugin/cm/result_codes.h"
#include "plugin/cm/url_loader.h"

namespace cm {
namespace {

TEST(IsConfinedPathTest, AcceptsOnlyAbsolutePathsThatStayInside) {
  struct Case {
    std::string path;
    bool confined;
  };
  // The NUL case needs an explicit length, since a plain literal would end at the NUL.
  const Case kCases[] = {
      {"/a", true},
      {"/dir/file.voice", true},
      {"/", true},
      {"/a..b/..c", true},
      {"", false},
      {"relative", false},
      {"/..", false},
      {"/a/../../etc/passwd", false},
      {"/a/./b", false},
      {"/a/..", false},
      {std::string("/a\0b", 4), false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsConfinedPath(c.path), c.confined) << c.path;
  }
}

// Runs the main loop until `callback`'s completion arrived; returns its
// result.
class Waiter {
 public:
  CompletionCallback callback() {
    // Resetting done_ matters because one Waiter is reused. In Wait(io.Open(..., callback())), the
    // argument, and so callback(), is evaluated before Wait runs.
    done_ = false;
    // The lambda keeps a raw this, so the Waiter must outlive every pending completion; TearDown
    // clears the loop for that reason.
    return CompletionCallback([this](int32_t result) {
      result_ = result;
      done_ = true;
    });
  }
  int32_t Wait(int32_t returned) {
    EXPECT_EQ(returned, kOkCompletionPending);
    // Stops after five seconds instead of hanging; a missed completion fails here and returns the
    // previous result_.
    EXPECT_TRUE(MainLoop::Get().RunUntil(
        [this] { return done_; },
        MainLoop::Clock::now() + std::chrono::seconds(5)));
    return result_;
  }

 private:
  bool done_ = false;
  int32_t result_ = 0;
};

class HostFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::Get().BindToCurrentThread();
    char pattern[] = "/tmp/cm_fs_XXXXXX";
    // mkdtemp rewrites pattern in place, and root_ copies it before pattern goes out of scope.
    root_ = mkdtemp(pattern);
    // Resetting the process-wide config keeps one test's faults and prefixes out of the next.
    GetHostConfig() = HostConfig();
    // Only the fs subdirectory is the root, so files placed directly under root_ lie outside the
    // file system.
    GetHostConfig().file_system_root = root_ + "/fs";
    mkdir(GetHostConfig().file_system_root.c_str(), 0755);
  }
  void TearDown() override {
    GetHostConfig() = HostConfig();
    // Pending tasks hold callbacks into this fixture's Waiter, so they are dropped before the
    // directory goes.
    MainLoop::Get().Clear();
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  FileSystem OpenFileSystem() {
    FileSystem file_system(1, FileSystem::kTypeLocalPersistent);
    // Open ignores the expected size 1000; the returned copy shares the opened State.
    EXPECT_EQ(waiter_.Wait(file_system.Open(1000, waiter_.callback())), kOk);
    return file_system;
  }

  std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Waiter waiter_;
  std::string root_;
};

TEST_F(HostFileSystemTest, WritesReadsQueriesAndDeletesUnderTheRoot) {
  FileSystem file_system = OpenFileSystem();
  FileRef ref(file_system, "/voices/en/data.bin");
  EXPECT_EQ(ref.GetParent().GetPath().AsString(), "/voices/en");
  EXPECT_EQ(FileRef(file_system, "/x").GetParent().GetPath().AsString(), "/");

  FileIO io(1);
  // The parent directories do not exist yet, so open fails with ENOENT, which maps to
  // kErrorFileNotFound.
  EXPECT_EQ(waiter_.Wait(io.Open(ref, FileIO::kRead, waiter_.callback())),
            kErrorFileNotFound);
  EXPECT_EQ(waiter_.Wait(ref.GetParent().MakeDirectory(
                FileRef::kMakeAncestors, waiter_.callback())),
            kOk);
  // 14 is kWrite|kCreate|kTruncate.
  EXPECT_EQ(waiter_.Wait(io.Open(ref, 14, waiter_.callback())), kOk);
  EXPECT_EQ(waiter_.Wait(io.Write(0, "hello", 5, waiter_.callback())), 5);
  EXPECT_EQ(waiter_.Wait(io.Write(5, " world", 6, waiter_.callback())), 6);
  EXPECT_EQ(ReadHostFile(root_ + "/fs/voices/en/data.bin"), "hello world");

  FileIO reader(1);
  EXPECT_EQ(waiter_.Wait(reader.Open(ref, FileIO::kRead, waiter_.callback())),
            kOk);
  FileInfo info;
  EXPECT_EQ(waiter_.Wait(reader.Query(&info, waiter_.callback())), kOk);
  EXPECT_EQ(info.size, 11);
  char buffer[8] = {};
  // Offset 6 of the 11-byte "hello world" leaves 5 bytes, fewer than the 8 asked for; at offset 11
  // the read returns 0 for end of file.
  EXPECT_EQ(waiter_.Wait(reader.Read(6, buffer, 8, waiter_.callback())), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(waiter_.Wait(reader.Read(11, buffer, 8, waiter_.callback())), 0);

  EXPECT_EQ(waiter_.Wait(ref.Delete(waiter_.callback())), kOk);
  // Nothing is left, so unlink and rmdir both fail with ENOENT.
  EXPECT_EQ(waiter_.Wait(ref.Delete(waiter_.callback())), kErrorFileNotFound);
}

TEST_F(HostFileSystemTest, PathsThatLeaveTheRootAreRefused) {
  // This file sits one level above the file-system root, so any escape would show as a change to
  // it.
  std::ofstream(root_ + "/outside") << "secret";
  FileSystem file_system = OpenFileSystem();
  for (const std::string& path :
       {std::string("/../outside"), std::string("../outside"),
        std::string("/a/../../outside"), std::string("outside"),
        std::string("/x\0/../../outside", 17)}) {
    FileRef ref(file_system, path);
    FileIO io(1);
    EXPECT_EQ(waiter_.Wait(io.Open(ref, FileIO::kRead, waiter_.callback())),
              kErrorBadArgument)
        << path;
    // A writing open with create and truncate must be refused too, or an escaping path could
    // overwrite the file.
    EXPECT_EQ(waiter_.Wait(io.Open(ref, 14, waiter_.callback())),
              kErrorBadArgument);
    EXPECT_EQ(waiter_.Wait(ref.Delete(waiter_.callback())), kErrorBadArgument);
    EXPECT_EQ(waiter_.Wait(ref.MakeDirectory(FileRef::kMakeAncestors,
                                             waiter_.callback())),
              kErrorBadArgument);
  }
  EXPECT_EQ(ReadHostFile(root_ + "/outside"), "secret");
  // A symbolic link inside is not followed out.
  ASSERT_EQ(symlink((root_ + "/outside").c_str(),
                    (root_ + "/fs/link").c_str()),
            0);
  FileIO io(1);
  // The link lies inside the root, but O_NOFOLLOW makes open fail with ELOOP, seen as
  // kErrorNoAccess.
  EXPECT_EQ(waiter_.Wait(io.Open(FileRef(file_system, "/link"), FileIO::kRead,
                                 waiter_.callback())),
            kErrorNoAccess);
}

TEST_F(HostFileSystemTest, FaultSwitchesShapeFileOperations) {
  std::vector<Fault> faults;
  std::string error;
  // short_read has no pattern and applies everywhere. corrupt_cache and write_error apply only to
  // paths containing "/c" and "/w".
  ASSERT_TRUE(ParseFaults("corrupt_cache:/c,short_read,write_error:/w",
                          &faults, &error));
  // The unknown item is the first one, so nothing is appended and faults keeps the three from the
  // first call.
  EXPECT_FALSE(ParseFaults("no_such_fault", &faults, &error));
  EXPECT_EQ(error, "unknown fault: no_such_fault");
  GetHostConfig().faults = faults;
  FileSystem file_system = OpenFileSystem();
  std::ofstream(root_ + "/fs/c") << std::string(3000, 'a');

  FileIO io(1);
  EXPECT_EQ(waiter_.Wait(io.Open(FileRef(file_system, "/c"), FileIO::kRead,
                                 waiter_.callback())),
            kOk);
  std::string buffer(3000, '\0');
  // short_read caps the 3000-byte request at 1000, and since the read starts at offset 0,
  // corrupt_cache flips only the first byte.
  EXPECT_EQ(waiter_.Wait(io.Read(0, &buffer[0], 3000, waiter_.callback())),
            1000);
  EXPECT_EQ(buffer[0], static_cast<char>('a' ^ 0xFF));
  EXPECT_EQ(buffer[1], 'a');

  FileIO writer(1);
  EXPECT_EQ(waiter_.Wait(writer.Open(FileRef(file_system, "/w"), 14,
                                     waiter_.callback())),
            kOk);
  // The file opened normally; write_error refuses only the write.
  EXPECT_EQ(waiter_.Wait(writer.Write(0, "x", 1, waiter_.callback())),
            kErrorFailed);

  // An empty pattern matches the empty subject that FileSystem::Open passes.
  GetHostConfig().faults = {{"fs_open", ""}};
  FileSystem broken(1, FileSystem::kTypeLocalPersistent);
  EXPECT_EQ(waiter_.Wait(broken.Open(1000, waiter_.callback())), kErrorFailed);
}

// Reads the whole body, whether each piece comes at once or later.
int32_t ReadBody(URLLoader* loader, Waiter* waiter, std::string* body,
                 size_t limit) {
  char buffer[4096];
  while (body->size() < limit) {
    // Never asks for more than the 4096-byte buffer or for bytes beyond limit.
    const int32_t wanted = std::min(sizeof(buffer), limit - body->size());
    int32_t n = loader->ReadResponseBody(buffer, wanted, waiter->callback());
    // A read that finishes at once returns its count directly; only a pending one is waited on.
    if (n == kOkCompletionPending) n = waiter->Wait(n);
    // 0 ends the body and a negative value is an error; both are returned unchanged.
    if (n <= 0) return n;
    body->append(buffer, n);
  }
  // 1 reports that limit was reached before the body ended, as the overlong case expects.
  return 1;
}

TEST_F(HostFileSystemTest, UrlsMapToLocalFilesOnly) {
  mkdir((root_ + "/site").c_str(), 0755);
  std::ofstream(root_ + "/site/voice.bin") << std::string(10000, 'v');
  GetHostConfig().url_prefixes = {{"https://data.example/", root_ + "/site"}};
  EXPECT_EQ(MapUrlToLocalPath("https://data.example/voice.bin"),
            root_ + "/site/voice.bin");
  EXPECT_EQ(MapUrlToLocalPath("file:///etc/hosts"), "/etc/hosts");
  EXPECT_EQ(MapUrlToLocalPath("https://data.example/../fs/x"), "");
  EXPECT_EQ(MapUrlToLocalPath("https://elsewhere.example/voice.bin"), "");

  struct Case {
    std::string url;
    std::string faults;
    int32_t open_result;
    int32_t status;
    int32_t end_result;
    size_t body_size;
  };
  // truncated gives half of 10000. read_error gets one full 4096-byte piece, then kErrorFailed.
  // overlong is cut at ReadBody's 20480 limit. The 404 and 500 cases still open with kOk and carry
  // short error bodies.
  const Case kCases[] = {
      {"https://data.example/voice.bin", "", kOk, 200, 0, 10000},
      {"https://data.example/voice.bin", "short_read", kOk, 200, 0, 10000},
      {"https://data.example/voice.bin", "truncated", kOk, 200, 0, 5000},
      {"https://data.example/voice.bin", "read_error", kOk, 200, kErrorFailed,
       4096},
      {"https://data.example/voice.bin", "overlong", kOk, 200, 1, 20480},
      {"https://data.example/missing", "", kOk, 404, 0, 40},
      {"https://data.example/voice.bin", "http_500", kOk, 500, 0, 52},
      {"https://data.example/voice.bin", "url_open", kErrorFailed, 0, 0, 0},
      {"https://elsewhere.example/voice.bin", "", kErrorFailed, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.url + " " + c.faults);
    GetHostConfig().faults.clear();
    std::string error;
    ASSERT_TRUE(ParseFaults(c.faults, &GetHostConfig().faults, &error));
    URLRequestInfo request(1);
    ASSERT_TRUE(request.SetProperty(URLRequestInfo::kPropertyUrl, Var(c.url)));
    ASSERT_TRUE(request.SetProperty(URLRequestInfo::kPropertyMethod, Var("GET")));
    URLLoader loader(1);
    ASSERT_EQ(waiter_.Wait(loader.Open(request, waiter_.callback())),
              c.open_result);
    EXPECT_EQ(loader.GetResponseInfo().status_code(), c.status);
    // A failed open has no body to read; only its status of 0 is checked.
    if (c.open_result != kOk) continue;
    std::string body;
    EXPECT_EQ(ReadBody(&loader, &waiter_, &body, 20480), c.end_result);
    EXPECT_EQ(body.size(), c.body_size);
  }
}

}  // namespace
}  // namespace cm
