/*
 * Tests ProjectFile against a project loaded in SetUp from an in-memory file, with prefix
 * "voices/x". It covers path resolution with prefixes and '@', and the logging of missing, dotted
 * and non-text keys. GetResource is checked through RecordingResource, which records Open's
 * arguments instead of opening anything. Other tests check that Load replaces earlier definitions.
 */
#include "engine/common/core/project_file.h"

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
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Remembers how it was opened.
class RecordingResource : public MemoryFileResource {
 public:
  // opens_ decides what Open returns. for_writing_ starts true so a test can see that GetResource
  // passed false.
  explicit RecordingResource(bool opens)
      : MemoryFileResource(""), opens_(opens) {}

  bool Open(const std::string& name, bool writable, void* extra) override {
    ++opened_;
    path_ = name;
    for_writing_ = writable;
    extra_ = extra;
    return opens_;
  }

  const bool opens_;
  int opened_ = 0;
  std::string path_;
  bool for_writing_ = true;
  void* extra_ = nullptr;
};

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryFileResource file(
        "# voice project\n"
        "Lexicon \"lex.bin\" ;\n"
        "Absolute \"@/abs/lex.bin\" ;\n"
        "AtOnly \"@\" ;\n"
        "Empty \"\" ;\n"
        "Rate 16000 ;\n");
    file.Seek(0, 10);  // Load reads from the start whatever the position
    ASSERT_TRUE(project_.Load(&file));
    project_.SetPrefix("voices/x");
  }

  ProjectFile project_;
};

TEST_F(ProjectFileTest, ResolvesPathsWithPrefixAndAt) {
  EXPECT_EQ(project_.prefix(), "voices/x/");
  EXPECT_EQ(project_.GetPath("Lexicon"), "voices/x/lex.bin");
  EXPECT_EQ(project_.GetPath("Absolute"), "/abs/lex.bin");
  // "@" alone resolves to an empty path, and an empty text gives just the prefix.
  EXPECT_EQ(project_.GetPath("AtOnly"), "");
  EXPECT_EQ(project_.GetPath("Empty"), "voices/x/");
  EXPECT_STREQ(project_.GetCString("Lexicon"), "lex.bin");

  project_.SetPrefix("dir/");
  // No trailing-slash check is made, so a prefix of "dir/" doubles the slash.
  EXPECT_EQ(project_.GetPath("Lexicon"), "dir//lex.bin");
  project_.SetPrefix("");
  EXPECT_EQ(project_.GetPath("Lexicon"), "lex.bin");
}

TEST_F(ProjectFileTest, MissingKeysAreLogged) {
  ScopedLogCapture log;
  EXPECT_TRUE(project_.HasKey("Rate"));
  EXPECT_FALSE(project_.HasKey("Missing"));
  EXPECT_THAT(log.messages(), IsEmpty());

  EXPECT_FALSE(project_.Contains("Missing"));
  EXPECT_EQ(project_.GetCString("Missing"), nullptr);
  EXPECT_EQ(project_.GetPath("Missing"), "");
  const std::string kMissing =
      "Project file does not contain a definition for \"Missing\"";
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith(kMissing), EndsWith(kMissing),
                          EndsWith(kMissing)));

  log.Clear();
  // Each dotted lookup logs the TreeMap's dot error and then ProjectFile's missing-definition
  // error. GetPath goes through Contains too, so the pair appears twice.
  EXPECT_FALSE(project_.Contains("a.b"));
  EXPECT_EQ(project_.GetPath("a.b"), "");
  const std::string kDots = "Dots are not supported in contains ('a.b')!";
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith(kDots), EndsWith("for \"a.b\""),
                          EndsWith(kDots), EndsWith("for \"a.b\"")));

  // A definition that is not a text counts as missing.
  log.Clear();
  // Rate holds a number. Each lookup logs one not-a-text error, giving two in all.
  EXPECT_EQ(project_.GetCString("Rate"), nullptr);
  EXPECT_EQ(project_.GetPath("Rate"), "");
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 2u);
}

TEST_F(ProjectFileTest, GetResourceOpensTheResolvedPathForReading) {
  int extra = 0;
  RecordingResource resource(true);
  EXPECT_TRUE(project_.GetResource(&resource, "Lexicon", &extra));
  EXPECT_EQ(resource.path_, "voices/x/lex.bin");
  EXPECT_FALSE(resource.for_writing_);
  EXPECT_EQ(resource.extra_, &extra);

  RecordingResource failing(false);
  EXPECT_FALSE(project_.GetResource(&failing, "Absolute", nullptr));
  EXPECT_EQ(failing.path_, "/abs/lex.bin");

  ScopedLogCapture log;
  RecordingResource untouched(true);
  // A missing key logs only a warning and no error, and Open is never called, so opened_ stays 0.
  EXPECT_FALSE(project_.GetResource(&untouched, "Missing", nullptr));
  EXPECT_EQ(untouched.opened_, 0);
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(EndsWith("Project file could not find the resource "
                                   "named \"Missing\"")));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
}

TEST_F(ProjectFileTest, SetStringAndDelete) {
  project_.SetString("Lexicon", "other.bin");
  EXPECT_EQ(project_.GetPath("Lexicon"), "voices/x/other.bin");
  project_.SetString("modules", "a b");
  EXPECT_STREQ(project_.GetCString("modules"), "a b");

  project_.Delete("Lexicon");
  EXPECT_FALSE(project_.HasKey("Lexicon"));
  ScopedLogCapture log;
  const size_t size = project_.definitions().features().size();
  // Deleting again leaves the definition count unchanged and logs one error.
  project_.Delete("Lexicon");
  EXPECT_EQ(project_.definitions().features().size(), size);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Can't delete nonexistent key Lexicon from "
                                   "ProjectFile.")));
}

TEST_F(ProjectFileTest, LoadReplacesEveryDefinition) {
  MemoryFileResource second("Other \"o\" ;\n");
  ASSERT_TRUE(project_.Load(&second));
  EXPECT_FALSE(project_.HasKey("Lexicon"));
  EXPECT_TRUE(project_.HasKey("Other"));

  // A null file succeeds and leaves no definitions.
  EXPECT_TRUE(project_.Load(nullptr));
  EXPECT_TRUE(project_.definitions().features().empty());

  ScopedLogCapture log;
  MemoryFileResource bad("Broken 1\n");
  // Malformed text makes Load return false; the capture keeps its log out of the test output.
  EXPECT_FALSE(project_.Load(&bad));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
