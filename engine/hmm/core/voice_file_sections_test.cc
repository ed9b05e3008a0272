/*
 * Tests the section helpers together with the names and codes from model_type.h. It checks the
 * exact padding of lines and sections, the numbers the writers print, how the readers strip and
 * join lines and saturate integers, which tags count as missing, and how far AlignResourceTo4
 * moves.
 */
#include "engine/hmm/core/voice_file_sections.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/core/model_type.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ModelTypeTest, Names) {
  EXPECT_EQ("dur", ModelTypeName(kDur));
  EXPECT_EQ("mcp", ModelTypeName(kMcp));
  EXPECT_EQ("me", ModelTypeName(kMe));
  EXPECT_EQ("lf0", ModelTypeName(kLf0));
  ScopedLogCapture log;
  // Type 4 is out of range: its name is "UNKNOWN!" and one error is logged.
  EXPECT_EQ("UNKNOWN!", ModelTypeName(static_cast<ModelType>(4)));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Unknown model type")));

  EXPECT_EQ("flexible", CompressionTypeName(0));
  EXPECT_EQ("16bit compression", CompressionTypeName(1));
  EXPECT_EQ("8bit compression", CompressionTypeName(2));
  EXPECT_EQ("lossless binary", CompressionTypeName(3));
  // Compression codes outside 1..3, here 7 and -1, fall back to "flexible".
  EXPECT_EQ("flexible", CompressionTypeName(7));
  EXPECT_EQ("flexible", CompressionTypeName(-1));

  EXPECT_EQ(10, VoiceTypeFromString("10"));
  EXPECT_EQ(1, VoiceTypeFromString("1"));
  // Only exact decimal text is accepted: "11", an empty string, a leading zero and blanks on
  // either side all give kUnknownVoiceType.
  for (const char* text : {"11", "", "01", " 1", "1 "}) {
    EXPECT_EQ(kUnknownVoiceType, VoiceTypeFromString(text)) << text;
  }
  EXPECT_TRUE(IsUnsetNodeValue(UnsetNodeValue()));
  EXPECT_EQ(65534, kFirstInvalidPdfIndex);
}

TEST(VoiceFileSectionsTest, PaddedLinesAndTextSections) {
  EXPECT_EQ("<DSP>", MakeOpeningTag("DSP"));
  EXPECT_EQ("</DSP>", MakeClosingTag("DSP"));
  // Lines of 4, 5 and 7 bytes get 3, 6 and 4 blanks, so each padded line comes to 8 or 12 bytes.
  EXPECT_EQ("   abcd\n", PaddedLine("abcd"));
  EXPECT_EQ("      abcde\n", PaddedLine("abcde"));
  EXPECT_EQ("    abcdefg\n", PaddedLine("abcdefg"));
  EXPECT_EQ("     <COMPRESSION>\n0\n</COMPRESSION>\n",
            TextSection("COMPRESSION", "0"));
  const std::string written = SaveToBytes([](FileResource* file) {
    return WritePaddedLine(file, "abcde") &&
           WriteUintSection(file, "A", 4000000000u) &&
           WriteFloatSection(file, "B", 0.4225f);
  });
  EXPECT_EQ(PaddedLine("abcde") + TextSection("A", "4000000000") +
                TextSection("B", "0.423"),
            written);
}

TEST(VoiceFileSectionsTest, ReadsSections) {
  // The sections are read in file order from one resource; the blank lines before the first tag
  // are skipped by the token read.
  MemoryFileResource file(
      "\n \n   <A>\n  first  \n\n second\n</A>\n"
      "<N>\n4000000000\n</N>\n<F> 0.25\n</F>\n<E>\nx\n</E>");
  std::string text;
  ASSERT_TRUE(ReadTextSection(&file, "A", &text));
  EXPECT_EQ("first\n\nsecond", text);
  int32_t n;
  ASSERT_TRUE(ReadIntSection(&file, "N", &n));
  // 4000000000 exceeds int32, so the result saturates to 2147483647.
  EXPECT_EQ(2147483647, n);
  float f;
  // A blank after the tag: the rest of the tag's line is the first line.
  ASSERT_TRUE(ReadFloatSection(&file, "F", &f));
  EXPECT_FLOAT_EQ(0.25f, f);
  // The closing tag as the very last line, without a line feed.
  ASSERT_TRUE(ReadTextSection(&file, "E", &text));
  EXPECT_EQ("x", text);
}

TEST(VoiceFileSectionsTest, MissingTags) {
  ScopedLogCapture log;
  std::string text;
  // "<A>x" is read as one token that does not equal "<A>".
  MemoryFileResource glued("<A>x\n</A>\n");
  EXPECT_FALSE(ReadTextSection(&glued, "A", &text));
  MemoryFileResource open_only("<B>\nx\ny\n");
  EXPECT_FALSE(ReadTextSection(&open_only, "B", &text));
  // The line that reaches the end is not kept.
  EXPECT_EQ("x", text);
  // Exactly two errors, one for each failed read.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Opening tag \"A\" not found"),
                          HasSubstr("Closing tag \"B\" not found")));
}

TEST(VoiceFileSectionsTest, AlignResourceTo4) {
  MemoryFileResource file(std::string(16, 'x'));
  // Seek with origin 0 puts the position at 5; n = 5 then skips 3 bytes, while n = 8 and n = 0
  // skip none.
  file.Seek(0, 5);
  EXPECT_TRUE(AlignResourceTo4(&file, 5));
  EXPECT_EQ(8, file.Tell());
  EXPECT_TRUE(AlignResourceTo4(&file, 8));
  EXPECT_EQ(8, file.Tell());
  EXPECT_TRUE(AlignResourceTo4(&file, 0));
  EXPECT_EQ(8, file.Tell());
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
