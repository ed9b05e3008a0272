/*
 * Tests the header detection and the defaults shared by all lexicon kinds. DetectLexiconType is
 * checked over every header form, with the body offset it leaves and the error it logs, along with
 * its rewind flag. CheckLexiconHeader and LexiconTypeName are tested as well. Last come the
 * base-class defaults of a minimal subclass whose only data is one spelling.
 */
#include "engine/phonology/lexicon/lexicon.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct HeaderCase {
  std::string file;
  // 5 is the type that detection returns for every refused header in the table.
  int type;
  // The byte the body starts at (-1: not checked), and the error logged.
  int body_offset;
  std::string error;
};

TEST(DetectLexiconTypeTest, HeaderForms) {
  // The offsets count header bytes. "GLOSS_WAY lexicon\nFormat 05\n" is 28 bytes, or 30 with CR LF
  // line ends. The one-line form "GlosswayFile Lexicon Version 05 " is 32 bytes, including its
  // trailing space. The text form's body starts at byte 0.
  const HeaderCase cases[] = {
      {"header: \"CombinedLexicon\"\nw { }", 0, 0, ""},
      {"GLOSS_WAY lexicon\nFormat 05\nDATA", 4, 28, ""},
      {"GlosswayFile Lexicon Version 05 DATA", 4, 32, ""},
      {"GLOSS_WAY lexicon\r\nFormat 05\r\nDATA", 4, 30, ""},
      {"GLOSS_WAY lexicon\nFormat 06\nDATA", 5, -1,
       "Lexicon cannot be parsed: Unsupported format \"06\""},
      {"GLOSS_WAY dictionary\nFormat 05\n", 5, -1, "File is not a lexicon file"},
      {"", 5, -1, "Bad Header in lexicon file"},
      {"header: \"OtherMessage\"\n", 5, -1, "Bad Header in lexicon file"},
      {"GLOSS_WAY lexicon\nFormet 05\n", 5, -1,
       "Bad Header in lexicon file, expected 'Format' field"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryFileResource file(c.file);
    ScopedLogCapture log;
    // With false there is no rewind, so Tell() gives the byte where the body starts.
    EXPECT_EQ(DetectLexiconType(&file, false), c.type);
    if (c.body_offset >= 0) {
      EXPECT_EQ(file.Tell(), c.body_offset);
    }
    if (c.error.empty()) {
      EXPECT_TRUE(log.messages().empty());
    } else {
      EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    }
  }
}

TEST(DetectLexiconTypeTest, RewindFlag) {
  MemoryFileResource file("GLOSS_WAY lexicon\nFormat 05\nDATA");
  // With true, the resource is back at byte 0 after the header has been read.
  EXPECT_EQ(DetectLexiconType(&file, true), 4);
  EXPECT_EQ(file.Tell(), 0);
}

TEST(CheckLexiconHeaderTest, IgnoresFormatNumberAndNamesBadField) {
  MemoryFileResource good("GLOSS_WAY lexicon\nFormat 06\nDATA");
  // CheckLexiconHeader checks only the field names, so "Format 06", which DetectLexiconType
  // refuses above, passes here and leaves the position at the body, byte 28.
  EXPECT_TRUE(CheckLexiconHeader(&good, false));
  EXPECT_EQ(good.Tell(), 28);
  MemoryFileResource bad("GLOSS_WAY lexicon\nFormet 05\n");
  ScopedLogCapture log;
  EXPECT_FALSE(CheckLexiconHeader(&bad, false));
  // This message starts "Bad header" with a lower-case h, unlike DetectLexiconType's "Bad Header",
  // and HasSubstr is case-sensitive.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Bad header in lexicon file, expected "
                                    "'Format' field, got \"Formet\" instead")));
}

TEST(LexiconTypeNameTest, Names) {
  // Only 0 and 4 have names; every other value, including the 5 of a failed detection, gets the
  // fallback text.
  EXPECT_STREQ(LexiconTypeName(0), "combined");
  EXPECT_STREQ(LexiconTypeName(4), "compressed_spellings_marisa");
  EXPECT_STREQ(LexiconTypeName(2), "undefined or obsolete!");
  EXPECT_STREQ(LexiconTypeName(5), "undefined or obsolete!");
}

// A kind that keeps every default, answering spellings from a fixed table.
class MinimalLexicon : public Lexicon {
 public:
  void Clear() override {}
  bool ContainsWordId(const std::string&) const override { return false; }
  std::vector<std::string> GetPronunciations(
      const std::string&) const override {
    return {};
  }
  int NumVariants(const std::string&) const override { return 0; }
  std::string GetPronunciation(const std::string&, int) const override {
    return "";
  }
  std::vector<std::string> GetPhonemes(const std::string&,
                                       int) const override {
    return {};
  }
  std::vector<std::string> GetSpellings(const std::string&) const override {
    return {};
  }
  std::string ReservedText() const override { return ""; }
  std::vector<std::string> GetWordIdsForSpelling(
      const std::string& spelling) const override {
    // The only data: spelling "cat" has the word ID cat_1, and every other spelling has none.
    if (spelling == "cat") return {"cat_1"};
    return {};
  }
  std::vector<std::string> GetAllWordIds() const override { return {}; }
  std::vector<std::string> GetAllSpellings() const override { return {}; }
  int NumEntries() const override { return 0; }
  bool Load(FileResource*, bool) override { return false; }
  bool Save(FileResource*) const override { return false; }
  std::string GetEntryText(const std::string&) const override { return ""; }
};

TEST(LexiconTest, Defaults) {
  MinimalLexicon lexicon;
  // 5 is the type of a subclass that never calls set_type, the same value detection returns on
  // failure.
  EXPECT_EQ(lexicon.type(), 5);
  // The expected answers follow the table in GetWordIdsForSpelling: true for "cat", whose list is
  // non-empty, and false for "dog".
  EXPECT_TRUE(lexicon.ContainsSpelling("cat"));
  EXPECT_FALSE(lexicon.ContainsSpelling("dog"));
  // The capture starts after the ContainsSpelling calls, so only the six calls below are checked.
  ScopedLogCapture log;
  EXPECT_FALSE(lexicon.ContainsPron("cat_1", ""));
  EXPECT_EQ(lexicon.GetSyntax("cat_1"), 0);
  EXPECT_EQ(lexicon.GetComment("cat_1"), "");
  EXPECT_TRUE(lexicon.FindHomographs().empty());
  EXPECT_TRUE(lexicon.GetPronunciationMap("cat_1").empty());
  EXPECT_EQ(lexicon.GetPronunciationById("cat_1", "x"), "");
  // Exactly two errors and two warnings are expected, so GetPronunciationMap and
  // GetPronunciationById must return empty values without logging at either level.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          HasSubstr("ContainsPron() method not defined for this lexicon type"),
          HasSubstr("FindHomographs not defined for this lexicon type")));
  EXPECT_THAT(
      log.Texts(kLogLevelWarning),
      ElementsAre(
          HasSubstr("Syntax field not available for this type of lexicon"),
          HasSubstr("Comment field not available for this type of lexicon")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
