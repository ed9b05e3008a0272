/*
 * Tests JoinStats lookups with their fallback to "all", the text and binary round trips, and the
 * reading of the tool-written test-voice sections. It also checks refusals: a misspelt map tag, a
 * section cut short, and a count the bytes cannot hold. LoadJoinText reads the section the way the
 * voice data does: it consumes the first-line tag, then turns the next token into the count.
 * LoadJoinBinary gives all the bytes to the binary reader, which reads the tag and count itself.
 * ScopedLogCapture lets each refusal check that exactly one error was logged.
 */
#include "engine/unit_selection/core/join_stats.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/voice_file_tokens.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/join_statistics.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

std::string JoinStatsFile(const char* name) {
  // The file is read whole in binary mode so that the binary section's count and float bytes reach
  // the readers unchanged.
  std::ifstream in(std::string(US_TEST_VOICE_DIR) + "/" + name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads a text section as the voice data does: the first line, then the
// maps.
bool LoadJoinText(const std::string& bytes, JoinStats* stats) {
  MemoryFileResource file(bytes);
  // ExpectToken consumes "<JOIN_STATS>"; the next token is the entry count, parsed with
  // StringToInt and handed to LoadJoinStats, which starts at "<DF0_PDF_MAP>".
  if (!ExpectToken("<JOIN_STATS>", &file)) return false;
  return LoadJoinStats(stats, &file, StringToInt(ReadToken(&file)));
}

bool LoadJoinBinary(const std::string& bytes, JoinStats* stats) {
  MemoryFileResource file(bytes);
  return LoadJoinStatsBinary(stats, &file);
}

// "a-t_t-a" carries values that the text form rounds: 1.234 prints as 1.23, 0.004 as 0.00, and the
// negative variance -2.0 is kept. "all" supplies the values the fallback lookups return.
JoinStats TwoJoinPairs() {
  JoinStats stats;
  stats.SetDf0Pdf("a-t_t-a", {1.234f, -2.0f});
  stats.SetDmfcPdf("a-t_t-a", {3.0f, 0.004f});
  stats.SetDf0Pdf("all", {0.5f, 6.25f});
  stats.SetDmfcPdf("all", {7.5f, 8.0f});
  return stats;
}

TEST(JoinStatsTest, LookupsFallBackToAll) {
  JoinStats stats = TwoJoinPairs();
  EXPECT_FLOAT_EQ(stats.GetDf0Pdf("a-t_t-a")->mean, 1.234f);
  // "t-a_a-t" is not stored, so both maps answer with their "all" entry.
  EXPECT_FLOAT_EQ(stats.GetDf0Pdf("t-a_a-t")->mean, 0.5f);
  EXPECT_FLOAT_EQ(stats.GetDmfcPdf("t-a_a-t")->variance, 8.0f);

  JoinStats without_all;
  without_all.SetDf0Pdf("a-t_t-a", {1.0f, 1.0f});
  EXPECT_EQ(without_all.GetDf0Pdf("t-a_a-t"), nullptr);
  // The two maps are looked up separately: a key stored only in the DF0 map, with no DMFC "all",
  // gives null from GetDmfcPdf.
  EXPECT_EQ(without_all.GetDmfcPdf("a-t_t-a"), nullptr);
}

TEST(JoinStatsTest, TextKeepsTwoDecimals) {
  const std::string text = SaveToBytes([](FileResource* file) {
    SaveJoinStats(TwoJoinPairs(), file);
    return true;
  });
  // The count on the first line is the number of keys, here 2.
  EXPECT_THAT(text, HasSubstr("<JOIN_STATS> 2\n<DF0_PDF_MAP>\n"));
  // "%5.2f" pads 1.23 to " 1.23", which after the key's separating blank gives two spaces.
  EXPECT_THAT(text, HasSubstr("a-t_t-a  1.23 -2.00\n"));
  ScopedLogCapture log;
  JoinStats stats;
  ASSERT_TRUE(LoadJoinText(text, &stats));
  EXPECT_THAT(log.messages(), IsEmpty());
  EXPECT_FLOAT_EQ(stats.GetDf0Pdf("a-t_t-a")->mean, 1.23f);
  EXPECT_FLOAT_EQ(stats.GetDf0Pdf("a-t_t-a")->variance, -2.0f);
  // An exact comparison holds because 0.004 was written as "0.00" and reads back as 0.
  EXPECT_EQ(stats.GetDmfcPdf("a-t_t-a")->variance, 0.0f);
  EXPECT_FLOAT_EQ(stats.GetDmfcPdf("all")->mean, 7.5f);
}

// The binary form stores the four raw float bytes, so the values come back identical and EXPECT_EQ
// is used rather than EXPECT_FLOAT_EQ.
TEST(JoinStatsTest, BinaryKeepsEveryBit) {
  const std::string bytes = SaveToBytes([](FileResource* file) {
    SaveJoinStatsBinary(TwoJoinPairs(), file);
    return true;
  });
  JoinStats stats;
  ASSERT_TRUE(LoadJoinBinary(bytes, &stats));
  EXPECT_EQ(stats.GetDf0Pdf("a-t_t-a")->mean, 1.234f);
  EXPECT_EQ(stats.GetDmfcPdf("a-t_t-a")->variance, 0.004f);
  EXPECT_THAT(stats.df0_pdf_map(), SizeIs(2));
  EXPECT_THAT(stats.dmfc_pdf_map(), SizeIs(2));
}

// The DF0 map reads completely before the misspelt "<DMFC_PDF_MPA>" stops the load; its entry
// stays and the DMFC map stays empty.
TEST(JoinStatsTest, MisspeltSecondTagFailsAfterTheDf0Entries) {
  const std::string text =
      "<JOIN_STATS> 1\n<DF0_PDF_MAP>\nall 1.00 2.00\n<END_DF0_PDF_MAP>\n"
      "<DMFC_PDF_MPA>\nall 3.00 4.00\n<END_DMFC_PDF_MAP>\n";
  ScopedLogCapture log;
  JoinStats stats;
  EXPECT_FALSE(LoadJoinText(text, &stats));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Expected '<DMFC_PDF_MAP>', got "
                                    "'<DMFC_PDF_MPA>'")));
  ASSERT_NE(stats.GetDf0Pdf("all"), nullptr);
  EXPECT_FLOAT_EQ(stats.GetDf0Pdf("all")->variance, 2.0f);
  EXPECT_THAT(stats.dmfc_pdf_map(), IsEmpty());
}

TEST(JoinStatsTest, ReadsTheToolsSections) {
  const std::vector<us_test_voice::JoinStatistic> expected =
      us_test_voice::MakeJoinStatistics();
  ScopedLogCapture log;
  JoinStats text, binary;
  // Both tool-written files must load without any log message.
  ASSERT_TRUE(LoadJoinText(JoinStatsFile(us_test_voice::kJoinStatsTextFileName),
                       &text));
  ASSERT_TRUE(LoadJoinBinary(
      JoinStatsFile(us_test_voice::kJoinStatsBinaryFileName), &binary));
  EXPECT_THAT(log.messages(), IsEmpty());
  EXPECT_THAT(binary.df0_pdf_map(), SizeIs(expected.size()));
  EXPECT_THAT(text.dmfc_pdf_map(), SizeIs(expected.size()));
  for (const us_test_voice::JoinStatistic& s : expected) {
    SCOPED_TRACE(s.key);
    const JoinPdf* df0 = binary.GetDf0Pdf(s.key);
    const JoinPdf* dmfc = binary.GetDmfcPdf(s.key);
    EXPECT_EQ(df0->mean, s.df0_mean);
    EXPECT_EQ(df0->variance, s.df0_variance);
    EXPECT_EQ(dmfc->mean, s.dmfc_mean);
    EXPECT_EQ(dmfc->variance, s.dmfc_variance);
    // The text values may differ by up to 0.005, half a unit in the second printed decimal; the
    // tolerance 0.0051 leaves a little room for float rounding.
    EXPECT_NEAR(text.GetDf0Pdf(s.key)->mean, s.df0_mean, 0.0051);
    EXPECT_NEAR(text.GetDf0Pdf(s.key)->variance, s.df0_variance, 0.0051);
    EXPECT_NEAR(text.GetDmfcPdf(s.key)->mean, s.dmfc_mean, 0.0051);
    EXPECT_NEAR(text.GetDmfcPdf(s.key)->variance, s.dmfc_variance, 0.0051);
  }
}

TEST(JoinStatsTest, CutSectionsFailWithOneError) {
  const std::string text =
      JoinStatsFile(us_test_voice::kJoinStatsTextFileName);
  const std::string binary =
      JoinStatsFile(us_test_voice::kJoinStatsBinaryFileName);
  // The offset of the DMFC tag splits each file into its DF0 half and its DMFC half, and the cut
  // points below come from it.
  const size_t text_dmfc = text.find("<DMFC_PDF_MAP>");
  const size_t binary_dmfc = binary.find("<DMFC_PDF_MAP>");
  ASSERT_NE(text_dmfc, std::string::npos);
  ASSERT_NE(binary_dmfc, std::string::npos);
  // Inside the DF0 map, and inside the DMFC map.
  for (size_t cut :
       {text_dmfc / 2, text_dmfc + (text.size() - text_dmfc) / 2}) {
    SCOPED_TRACE(cut);
    ScopedLogCapture log;
    JoinStats stats;
    EXPECT_FALSE(LoadJoinText(text.substr(0, cut), &stats));
    EXPECT_THAT(log.Texts(kLogLevelError), SizeIs(1));
  }
  for (size_t cut :
       {binary_dmfc / 2, binary_dmfc + (binary.size() - binary_dmfc) / 2,
        binary.size() - 40, size_t{14}}) {
    SCOPED_TRACE(cut);
    ScopedLogCapture log;
    JoinStats stats;
    std::unique_ptr<FileResource> file =
        StdioResourceOver(binary.substr(0, cut));
    EXPECT_FALSE(LoadJoinStatsBinary(&stats, file.get()));
    EXPECT_THAT(log.Texts(kLogLevelError), SizeIs(1));
  }
}

TEST(JoinStatsTest, CountsTheBytesCannotHoldAreRefused) {
  std::string binary = JoinStatsFile(us_test_voice::kJoinStatsBinaryFileName);
  const uint32_t billion = 1000000000;
  // Offset 13 is the first byte after "<JOIN_STATS>\n". The four bytes of a billion, in the host's
  // byte order, overwrite the count.
  binary.replace(13, 4, reinterpret_cast<const char*>(&billion), 4);
  std::string text = JoinStatsFile(us_test_voice::kJoinStatsTextFileName);
  text.replace(0, text.find('\n'), "<JOIN_STATS> 1000000000");
  for (int kind = 0; kind < 2; ++kind) {
    ScopedLogCapture log;
    JoinStats stats;
    EXPECT_FALSE(kind == 0 ? LoadJoinText(text, &stats)
                           : LoadJoinBinary(binary, &stats));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Join statistics of 1000000000 entries "
                                      "do not fit")));
    // The count is refused before any entry is read, so the DF0 map stays empty.
    EXPECT_THAT(stats.df0_pdf_map(), IsEmpty());
  }
  ScopedLogCapture log;
  JoinStats stats;
  MemoryFileResource file("<DF0_PDF_MAP>\n");
  // A negative count is refused with a single error even though the map tag is right.
  EXPECT_FALSE(LoadJoinStats(&stats, &file, -1));
  EXPECT_THAT(log.Texts(kLogLevelError), SizeIs(1));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
