/*
 * Tests ReadHtsVoice against SyntheticHtsVoice. One test reads every section and checks values at
 * known places, and one reads the variant without GV. Three tests damage the bytes: by replacing
 * header text, by overwriting data at offsets from the data start, and by cutting the file every 7
 * bytes. Each damaged input must fail with a given message.
 */
#include "tools/hts_voice_convert/htsvoice_reader.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hts_voice_convert/synthetic_htsvoice.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The header ends at "[DATA]\n"; data offsets count from behind it.
size_t DataStart(const std::string& bytes) {
  // 7 is the length of "[DATA]\n", the same point ReadHeader takes as the data start.
  return bytes.find("[DATA]\n") + 7;
}

std::string Replaced(std::string bytes, const std::string& from,
                     const std::string& to) {
  // Only the first occurrence is replaced. A missing pattern fails the test instead of silently
  // leaving the bytes unchanged.
  const size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

TEST(HtsVoiceReaderTest, ReadsEverySection) {
  HtsVoice voice;
  std::string error;
  ASSERT_TRUE(ReadHtsVoice(SyntheticHtsVoice(), &voice, &error)) << error;
  EXPECT_EQ(voice.sample_rate, 32000);
  EXPECT_EQ(voice.frame_period, 160);
  EXPECT_EQ(voice.num_states, 5);
  EXPECT_EQ(voice.gv_off_context, "\"*-pau+*\"");
  // Duration PDF 2: state means 4 to 8, then the variances.
  ASSERT_EQ(voice.duration_pdfs.size(), 2u);
  EXPECT_THAT(voice.duration_pdfs[1],
              ElementsAre(4, 5, 6, 7, 8, 1.5, 1.5, 1.5, 1.5, 1.5));
  EXPECT_THAT(voice.duration_tree_text, HasSubstr("\"dur_s2_1\""));

  ASSERT_EQ(voice.streams.size(), 2u);
  const HtsStream& mcp = voice.streams[0];
  EXPECT_EQ(mcp.name, "MCP");
  EXPECT_FALSE(mcp.msd);
  EXPECT_TRUE(mcp.use_gv);
  double alpha = 0;
  ASSERT_TRUE(OptionAlpha(mcp.option, &alpha));
  EXPECT_DOUBLE_EQ(alpha, 0.42);
  ASSERT_EQ(mcp.windows.size(), 3u);
  EXPECT_THAT(mcp.windows[1], ElementsAre(-0.5, 0.0, 0.5));
  // State 2, PDF 2: means 111.. of 9 values, then 9 variances.
  ASSERT_EQ(mcp.states.size(), 5u);
  ASSERT_EQ(mcp.states[1].size(), 2u);
  // 18 values: 3 coefficients times 3 windows of means, then the same number of variances.
  ASSERT_EQ(mcp.states[1][1].size(), 18u);
  EXPECT_EQ(mcp.states[1][1][0], 111.0f);
  EXPECT_EQ(mcp.states[1][1][8], 119.0f);
  EXPECT_EQ(mcp.states[1][1][9], 0.5f);
  ASSERT_EQ(mcp.gv_pdfs.size(), 2u);
  EXPECT_THAT(mcp.gv_pdfs[1].means, ElementsAre(1.0, 1.25, 1.5));
  EXPECT_THAT(mcp.gv_pdfs[1].variances, ElementsAre(2.0, 3.0, 4.0));
  EXPECT_THAT(mcp.gv_tree_text, HasSubstr("gv_mgc_s2_1"));

  const HtsStream& lf0 = *FindStream(voice, "LF0");
  EXPECT_TRUE(lf0.msd);
  // 3 means, 3 variances, the voiced weight.
  ASSERT_EQ(lf0.states[0][1].size(), 7u);
  EXPECT_EQ(lf0.states[0][1][0], 15.0f);
  EXPECT_EQ(lf0.states[0][1][6], 0.2f);
  EXPECT_EQ(FindStream(voice, "BAP"), nullptr);
}

TEST(HtsVoiceReaderTest, WithoutGvNeedsNoGvSections) {
  HtsVoice voice;
  std::string error;
  ASSERT_TRUE(ReadHtsVoice(SyntheticHtsVoice(false), &voice, &error))
      << error;
  EXPECT_FALSE(voice.streams[0].use_gv);
  EXPECT_TRUE(voice.streams[0].gv_pdfs.empty());
}

// Each damage fails with one error naming it, and leaves the voice empty.
TEST(HtsVoiceReaderTest, RefusesDamagedHeaders) {
  const std::string good = SyntheticHtsVoice();
  struct Case {
    std::string from, to, error;
  };
  // The 20-digit NUM_STATES exceeds ParseInt's length cap. A longer VECTOR_LENGTH makes the PDFs
  // no longer fill their section. "0-1,0-" gives two ranges where one is required. The digits
  // prefixed to the GV_PDF start push it past the data's end.
  const Case cases[] = {
      {"[DATA]\n", "[DAT]\n", "Malformed header line"},
      {"HTS_VOICE_VERSION:1.0", "HTS_VOICE_VERSION:2.0", "Unknown version"},
      {"FRAME_PERIOD:160\n", "", "Missing header key GLOBAL/FRAME_PERIOD"},
      {"NUM_STATES:5", "NUM_STATES:-2", "Bad value of GLOBAL/NUM_STATES"},
      {"NUM_STATES:5", "NUM_STATES:99999999999999999999",
       "Bad value of GLOBAL/NUM_STATES"},
      {"NUM_STREAMS:2", "NUM_STREAMS:3", "does not name NUM_STREAMS"},
      {"STREAM_TYPE:MCP,LF0", "STREAM_TYPE:MCP,MCP", "Bad stream name"},
      {"IS_MSD[LF0]:1", "IS_MSD[LF0]:2", "Bad value of STREAM/IS_MSD[LF0]"},
      {"NUM_WINDOWS[MCP]:3", "NUM_WINDOWS[MCP]:2",
       "does not give NUM_WINDOWS"},
      {"VECTOR_LENGTH[MCP]:3", "VECTOR_LENGTH[MCP]:4",
       "Bad STREAM_PDF[MCP]"},
      {"COMMENT:\n", "COMMENT\n", "Malformed header line"},
      {"COMMENT:\n", "COMMENT:\nCOMMENT:\n", "Repeated header key"},
      {"DURATION_PDF:0-", "DURATION_PDF:9-", "Bad DURATION_PDF"},
      {"DURATION_PDF:0-", "DURATION_PDF:0-1,0-", "Expected one position"},
      {"DURATION_PDF:0-", "DURATION_PDF:x-", "Bad position of DURATION_PDF"},
      {"GV_PDF[LF0]:", "GV_PDF[LF0]:99999999", "Bad position of GV_PDF"},
  };
  for (const Case& c : cases) {
    HtsVoice voice;
    std::string error;
    EXPECT_FALSE(ReadHtsVoice(Replaced(good, c.from, c.to), &voice, &error))
        << c.to;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.to;
    EXPECT_TRUE(voice.streams.empty());
  }
}

// Damaged data at a named place: a count, a float, a window, a tree.
TEST(HtsVoiceReaderTest, RefusesDamagedData) {
  const std::string good = SyntheticHtsVoice();
  const size_t data = DataStart(good);
  auto poke = [&](size_t offset, const std::string& bytes) {
    std::string damaged = good;
    damaged.replace(data + offset, bytes.size(), bytes);
    return damaged;
  };
  // 16 is the length of "STREAM_PDF[MCP]:", and stoul stops at the '-', so this is the range's
  // start offset, where the MCP PDF count sits.
  const size_t mcp = good.find("STREAM_PDF[MCP]:") + 16;
  const size_t mcp_offset = std::stoul(good.substr(mcp));
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      // A PDF count of zero and one far too large.
      {poke(0, std::string("\0\0\0\0", 4)), "Bad DURATION_PDF"},
      {poke(0, "\xff\xff\xff\x7f"), "Bad DURATION_PDF"},
      {poke(mcp_offset, "\xff\xff\xff\xff"), "Bad STREAM_PDF[MCP]"},
      // A NaN mean, a variance of zero.
      {poke(4, std::string("\0\0\xc0\x7f", 4)), "Bad DURATION_PDF"},
      {poke(24, std::string("\0\0\0\0", 4)), "Bad DURATION_PDF"},
      {Replaced(good, "3 -0.5 0.0 0.5\n", "3 -0.5 0.0 x.5\n"),
       "Bad window of MCP"},
      {Replaced(good, "3 -0.5 0.0 0.5\n", "4 -0.5 0.0 0.5\n"),
       "Bad window of MCP"},
      {Replaced(good, "{*}[2]", std::string("{*}\0[2", 6)),
       "Bad DURATION_TREE"},
  };
  for (const Case& c : cases) {
    HtsVoice voice;
    std::string error;
    EXPECT_FALSE(ReadHtsVoice(c.bytes, &voice, &error)) << c.error;
    // An exact match, unlike the substring match of the header cases, because data damage reaches
    // one fixed message.
    EXPECT_EQ(error, c.error);
  }
}

TEST(HtsVoiceReaderTest, RefusesEveryTruncation) {
  const std::string good = SyntheticHtsVoice();
  // Prefixes of length 0, 7, 14 and so on, all shorter than the full file; each must fail and
  // leave a message.
  for (size_t size = 0; size < good.size(); size += 7) {
    HtsVoice voice;
    std::string error;
    EXPECT_FALSE(ReadHtsVoice(good.substr(0, size), &voice, &error)) << size;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
