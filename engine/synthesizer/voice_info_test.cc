/*
 * Tests header reading against a table of byte strings. Each case checks the returned and stored
 * kind and whether exactly one error was logged. Further tests check the error text, the file
 * position after a good header, the written bytes, and the name and character conversions.
 */
#include "engine/synthesizer/voice_info.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

TEST(VoiceInfoTest, ReadsHeaderLines) {
  struct Case {
    std::string bytes;
    int kind;
    bool logged;
  };
  const Case cases[] = {
      {"GLOSS-WAY2\r\nrest", 2, false},
      {"GLOSS-WAY2   \r\n", 2, false},
      {"GLOSS-WAY2\n", 2, false},
      {"GLOSS-WAY0\r\n", 0, false},
      {"GLOSS-WAY3", 3, false},
      {"GLOSS-WAY7\r\n", 4, false},
      {"GLOSS-WAY22\r\n", 4, true},
      {"GLOSS-WA2\r\n", 4, true},
      {"", 4, false},
      {"\nmore data", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    MemoryFileResource file(c.bytes, "voice.bin");
    // Starting from kind 2 shows that a failed read overwrites the earlier kind with kUnknown.
    VoiceInfo info(2);
    ScopedLogCapture log;
    EXPECT_EQ(info.ReadHeader(&file), c.kind);
    EXPECT_EQ(info.kind(), c.kind);
    EXPECT_EQ(log.Texts(kLogLevelError).size(), c.logged ? 1u : 0u);
  }
}

TEST(VoiceInfoTest, InvalidHeaderMessageAndPosition) {
  MemoryFileResource file("GLOSS-WAY22\r\nbody", "voice.bin");
  VoiceInfo info;
  ScopedLogCapture log;
  info.ReadHeader(&file);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Invalid voice header \"GLOSS-WAY22\" in file "
                                   "\"voice.bin\"")));
  // The same VoiceInfo reads correctly after a logged failure.
  MemoryFileResource good("GLOSS-WAY3\r\nbody", "voice.bin");
  EXPECT_EQ(info.ReadHeader(&good), VoiceInfo::kCompressedHmm);
  // The position 12 equals the 9-character prefix plus the digit and CR LF, so the body starts
  // right after the header.
  EXPECT_EQ(good.Tell(), 12);
}

TEST(VoiceInfoTest, WritesPrefixDigitCrLf) {
  EXPECT_EQ(SaveToBytes([](FileResource* file) {
              VoiceInfo(3).WriteHeader(file);
              return true;
            }),
            "GLOSS-WAY3\r\n");
}

TEST(VoiceInfoTest, KindNamesAndCharacters) {
  EXPECT_STREQ(VoiceInfo::KindName(0), "ASCII");
  EXPECT_STREQ(VoiceInfo::KindName(1), "Memory mapped");
  EXPECT_STREQ(VoiceInfo::KindName(2), "HMM");
  EXPECT_STREQ(VoiceInfo::KindName(3), "Compressed HMM");
  EXPECT_STREQ(VoiceInfo::KindName(4), "Unknown");
  EXPECT_EQ(VoiceInfo::KindFromChar('1'), 1);
  EXPECT_EQ(VoiceInfo::KindFromChar('4'), 4);
  EXPECT_EQ(VoiceInfo::KindFromChar('a'), 4);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
