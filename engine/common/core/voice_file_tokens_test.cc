/*
 * Tests the voice-file helpers: token checks and their error logs, and stems for each pattern
 * kind. Text and character records are written to a real file, then read back from both a memory
 * resource and the file stream, with the exact bytes, sizes and positions checked. It also covers
 * the failures on overlong lengths and on writes to a read-only resource.
 */
#include "engine/common/core/voice_file_tokens.h"

#include <unistd.h>

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(VoiceFileTokensTest, ExpectToken) {
  MemoryFileResource resource("<MODELS> <NUM>");
  ScopedLogCapture log;
  // The whole token must match; the mismatched token is still consumed, so the next call sees
  // "<NUM>".
  EXPECT_FALSE(ExpectToken("<MODEL>", &resource));
  EXPECT_TRUE(ExpectToken("<NUM>", &resource));
  // At the end, the token read is empty.
  EXPECT_FALSE(ExpectToken("<END>", &resource));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("] Error in reading voice file. Expected "
                                    "'<MODEL>', got '<MODELS>'"),
                          HasSubstr("Expected '<END>', got ''")));
}

TEST(VoiceFileTokensTest, GetFileStem) {
  const struct {
    const char* path;
    const char* pattern;
    const char* stem;
  } cases[] = {
      {"dir/voice.16k.caf", "*", "voice.16k"},
      {"dir/voice.16k.caf", "?", "voice"},
      {"dir/voice.16k.caf", ".16k", "voice"},
      {"dir/voice.16k.caf", "", "voice.16k.caf"},
      {"dir/voice.caf", "xyz", "voice.caf"},
      {"dir/", "*", ""},
      {"noext", "*", "noext"},
      {"a.b/noext", "?", "noext"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileStem(c.path, c.pattern), c.stem)
        << c.path << " " << c.pattern;
  }
}

TEST(VoiceFileTokensTest, RecordsRoundTrip) {
  EXPECT_EQ(StringRecordSize(""), 4);
  EXPECT_EQ(StringRecordSize("abcd"), 8);
  EXPECT_EQ(StringRecordSize("abcde"), 12);
  EXPECT_EQ(CharToString('\0'), "");
  EXPECT_EQ(CharFromString("xy"), 'x');

  // The process id keeps concurrent runs from sharing a file.
  const std::string path = ::testing::TempDir() + "voice_file_records_" +
                           std::to_string(getpid());
  {
    // The block ends the writer before the file is reopened for reading.
    auto out = SimpleFileResource::OpenFile(path, true);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(WriteStringRecord(out.get(), "hello"));
    EXPECT_TRUE(WriteStringRecord(out.get(), ""));
    EXPECT_TRUE(WriteCharRecord(out.get(), 'q'));
    EXPECT_TRUE(WriteStringRecord(out.get(), "abcd"));
  }
  std::string bytes;
  auto in = SimpleFileResource::OpenFile(path, false);
  ASSERT_NE(in, nullptr);
  // 12 for "hello", 4 for the empty record, 4 for the character and 8 for "abcd".
  ASSERT_EQ(in->ReadToString(&bytes, -1), 28);
  EXPECT_EQ(bytes.substr(0, 16),
            std::string("\x05\0\0\0hello\0\0\0\0\0\0\0", 16));
  // The character record starts at 16, after both text records.
  EXPECT_EQ(bytes.substr(16, 4), std::string("q\0\0\0", 4));

  // The same records read from memory and from a stream.
  MemoryFileResource memory(bytes);
  in->Rewind();
  // Both reading paths of ReadStringRecord must give the same texts and positions.
  for (FileResource* resource : {static_cast<FileResource*>(&memory),
                                 static_cast<FileResource*>(in.get())}) {
    std::string text;
    char c = 0;
    ASSERT_TRUE(ReadStringRecord(resource, &text));
    EXPECT_EQ(text, "hello");
    // 4 length bytes, 5 text bytes and 3 of padding.
    EXPECT_EQ(resource->Tell(), 12);
    ASSERT_TRUE(ReadStringRecord(resource, &text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(ReadCharRecord(resource, &c));
    EXPECT_EQ(c, 'q');
    ASSERT_TRUE(ReadStringRecord(resource, &text));
    EXPECT_EQ(text, "abcd");
    // At the end neither record kind can be read.
    EXPECT_FALSE(ReadStringRecord(resource, &text));
    EXPECT_FALSE(ReadCharRecord(resource, &c));
  }
}

TEST(VoiceFileTokensTest, RecordLengthPastTheEndFails) {
  ScopedLogCapture log;
  // The length word claims far more than the 3 bytes that follow, so the memory path refuses it
  // before copying.
  MemoryFileResource memory(std::string("\xFF\xFF\xFF\x7F" "abc", 7));
  std::string text = "kept";
  EXPECT_FALSE(ReadStringRecord(&memory, &text));
  EXPECT_EQ(text, "kept");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("] String record of 2147483647 bytes runs "
                                    "past the end of \"memory\"")));

  // A length just 2 bytes too long fails as well.
  MemoryFileResource short_record(std::string("\x05\0\0\0" "abc", 7));
  EXPECT_FALSE(ReadStringRecord(&short_record, &text));
}

TEST(VoiceFileTokensTest, WritesRefusedOnReadOnlyResource) {
  ScopedLogCapture log;
  MemoryFileResource memory("");
  // A read-only memory resource takes no writes, so both writers report failure.
  EXPECT_FALSE(WriteStringRecord(&memory, "a"));
  EXPECT_FALSE(WriteCharRecord(&memory, 'a'));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
