/*
 * Tests ReadLexiconHeader on both sides. An accepted header must set the type, leave the resource
 * at the first payload byte and log nothing. A refused header must return false and log exactly
 * one error naming what was wrong.
 */
#include "gen2/phonology/lexicon/lexicon_header.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gen2/phonology/lexicon/lexicon_rs2.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(ReadLexiconHeaderTest, TellsTheKindAndFindsThePayload) {
  struct Case {
    std::string file;
    int type;
    int64_t payload;  // where the resource stands afterwards
  };
  // The expected offsets are byte counts. "GLOSS_WAY lexicon\n" (18) plus "Format 05\n" (10) gives
  // 28. One blank line after a Format 06 header is also consumed, giving 29. A single space after
  // "05" is consumed too, so "P" stands at 28. With no newline the payload is the end of the file
  // (27). The text form leaves the resource at 0.
  const std::vector<Case> cases = {
      {"header: \"CombinedLexicon\"\nw {}", LexiconRS2::kFlexible, 0},
      {"GLOSS_WAY lexicon\nFormat 05\nP", LexiconRS2::kCompressed, 28},
      {"GLOSS_WAY lexicon\nFormat 06\n\nP", LexiconRS2::kBinary, 29},
      {"GlosswayFile Lexicon\nVersion 06\n", LexiconRS2::kBinary, 32},
      {"GLOSS_WAY lexicon\nFormat 05 P", LexiconRS2::kCompressed, 28},
      {"GLOSS_WAY lexicon\nFormat 05", LexiconRS2::kCompressed, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScopedLogCapture log;
    MemoryFileResource file(c.file);
    file.Seek(0, 5);
    int type = -1;
    ASSERT_TRUE(ReadLexiconHeader(&file, &type));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(file.Tell(), c.payload);
    // Acceptance may not log anything, not even a warning.
    EXPECT_THAT(log.messages(), IsEmpty());
  }
}

TEST(ReadLexiconHeaderTest, RefusesOtherHeaders) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"header:\"CombinedLexicon\"", "Bad Header in lexicon file"},
      {"LEXICON lexicon\nFormat 05\n", "Bad Header in lexicon file"},
      {"", "Bad Header in lexicon file"},
      {"GLOSS_WAY dictionary\nFormat 05\n", "File is not a lexicon file"},
      {"GLOSS_WAY lexicon\nFormats 05\n",
       "Bad Header in lexicon file, expected 'Format' field"},
      {"GLOSS_WAY lexicon\nFormat 07\n",
       "Lexicon cannot be parsed: Unsupported format \"07\""},
  };
  // Each header is refused with a single error containing the listed text. A missing space after
  // "header:", an unknown first word and an empty file all get the generic bad-header message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ScopedLogCapture log;
    MemoryFileResource file(c.first);
    int type = -1;
    EXPECT_FALSE(ReadLexiconHeader(&file, &type));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.second)));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
