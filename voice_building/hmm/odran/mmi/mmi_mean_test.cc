/*
 * Exercises reading, writing and cloning of Mean and Variance vectors against a ModelSet's
 * registries. Each read starts from a TextReader already on its first token, and each test checks
 * both the returned pointer and the reader's position or registry contents afterwards. Failure
 * cases capture the error log and compare every logged line against regexes tied to mmi_mean.cc.
 * Written output is compared as the text a RecordingWriter builds from the calls it receives,
 * including the clamped reciprocals a Variance puts out.
 */
#include "voice_building/hmm/odran/mmi/mmi_mean.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// A text reader on its first token.
struct Source {
  // Read works on the current token, so the reader is moved onto the first token here, as the
  // callers of Read must do.
  explicit Source(const std::string& text) : file(text), reader(&file) {
    reader.ReadNextToken();
  }
  MemoryFileResource file;
  TextReader reader;
};

// The logged line number is matched as any digits, so edits to mmi_mean.cc do not break the
// expected messages.
std::string Error(const std::string& text) {
  return "\\[mmi_mean.cc:[0-9]+\\] " + text;
}

// References return the registered vector and leave its use_count at 0, while each inline read
// registers a new unnamed vector with use_count 1.
TEST(MeanTest, ReadsInlineDataAndReferences) {
  ModelSet set;
  Source defs("~u \"shared\" <MEAN> 2 1.5 -2\n<EOF>");
  // The caller reads the macro header.
  std::string name;
  ASSERT_TRUE(defs.reader.ReadString(&name, kDelimiters));
  ASSERT_TRUE(Mean::ReadMacro(&set.means, name, &defs.reader));
  Mean* shared = set.means.Find("shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_THAT(shared->values, ElementsAre(1.5, -2));
  // After ReadMacro the reader sits on the token that follows the last value.
  EXPECT_TRUE(defs.reader.CurrentToken().Is(122));

  // The four reads chain because each leaves the reader on the token after what it consumed:
  // reference, inline, inline, reference.
  Source uses("~u \"shared\" <MEAN> 1 3 <MEAN> 1 3 ~u \"shared\" <EOF>");
  Mean* a = Mean::Read(&set.means, &uses.reader);
  Mean* b = Mean::Read(&set.means, &uses.reader);
  Mean* c = Mean::Read(&set.means, &uses.reader);
  Mean* d = Mean::Read(&set.means, &uses.reader);
  EXPECT_EQ(a, shared);
  EXPECT_EQ(d, shared);
  EXPECT_EQ(shared->use_count, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, c);  // equal inline vectors stay separate
  EXPECT_EQ(b->use_count, 1);
  EXPECT_TRUE(b->name.empty());
  // The macro plus the two inline copies; the two references add no entries.
  EXPECT_EQ(set.means.size(), 3u);

  // A length of 0 is accepted and still moves the reader past the count.
  Source empty("<MEAN> 0 <EOF>");
  Mean* zero = Mean::Read(&set.means, &empty.reader);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->size(), 0u);
  EXPECT_TRUE(empty.reader.CurrentToken().Is(122));
}

TEST(MeanTest, ReadFailures) {
  const struct {
    const char* text;
    bool variance;
    std::vector<std::string> errors;
  } cases[] = {
      {"~u \"nowhere\" <EOF>", false,
       {Error("mmi: line 1 Unknown mean macro name \"nowhere\"")}},
      {"~v \"nowhere\"", true,
       {Error("mmi: line 1 Unknown variance macro name \"nowhere\"")}},
      {"~u", false, {Error("mmi: line 1 Mean macro name is missing")}},
      {"<MEAN> 2 1\n", false,
       {Error("mmi: line 2 Missing mean element"),
        Error("mmi: Invalid mean data")}},
      {"<VARIANCE> x", true,
       {Error("mmi: line 1 Variance vector length missing"),
        Error("mmi: Invalid variance data")}},
      {"<MEAN> 1 2", false,
       {Error("mmi: line 1 Failed to read next token"),
        Error("mmi: Invalid mean data")}},
      {"<VARIANCE> 1 2", false, {Error("mmi: Missing mean data")}},
      {"<GCONST>", true, {Error("mmi: Missing variance data")}},
      {"<MEAN> 65535 1 2", false,  // asks for 65535 values
       {Error("mmi: line 1 Missing mean element"),
        Error("mmi: Invalid mean data")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ModelSet set;
    Source source(c.text);
    ScopedLogCapture log;
    if (c.variance) {
      EXPECT_EQ(Variance::Read(&set.variances, &source.reader), nullptr);
    } else {
      EXPECT_EQ(Mean::Read(&set.means, &source.reader), nullptr);
    }
    std::vector<::testing::Matcher<std::string>> expected;
    for (const std::string& e : c.errors) expected.push_back(MatchesRegex(e));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAreArray(expected));
    EXPECT_EQ(set.means.size() + set.variances.size(), 0u);
  }
  ModelSet set;
  Source source("<VARIANCE> 1 1");
  ScopedLogCapture log;
  // Called directly, ReadData reports the wrong keyword as an unsupported type rather than Read's
  // missing-data message.
  EXPECT_EQ(Mean::ReadData(&set.means, &source.reader), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(MatchesRegex(Error("mmi: line 1 Unsupported mean type"))));
  Source body("");
  EXPECT_FALSE(Variance::ReadMacro(&set.variances, "v", &body.reader));
}

// The count is read as unsigned 16 bits, so 65535 yields 65535 values rather than a negative
// length.
TEST(MeanTest, LengthOf65535IsUnsigned) {
  std::string text = "<MEAN> 65535";
  for (int i = 0; i < 65535; ++i) text += " 1";
  text += " <EOF>";
  ModelSet set;
  Source source(text);
  Mean* mean = Mean::Read(&set.means, &source.reader);
  ASSERT_NE(mean, nullptr);
  EXPECT_EQ(mean->size(), 65535u);
  // Written counts are signed 16-bit: this one cannot be written.
  RecordingWriter writer;
  ScopedLogCapture log;
  // The count is over 32767, so Write fails before making any writer call, and nothing partial is
  // recorded.
  EXPECT_FALSE(mean->Write(&writer));
  EXPECT_THAT(writer.calls(), IsEmpty());
}

TEST(MeanTest, WrittenForms) {
  Mean mean;
  mean.values = {1, 2.5};
  RecordingWriter data;
  ASSERT_TRUE(mean.Write(&data));
  EXPECT_EQ(data.Text(), "<MEAN> short 2\nfloat 1 float 2.5\n");

  Mean empty;
  RecordingWriter none;
  ASSERT_TRUE(empty.Write(&none));
  EXPECT_EQ(none.Text(), "<MEAN> short 0\n");

  mean.name = "m";
  RecordingWriter reference;
  ASSERT_TRUE(mean.Write(&reference));
  EXPECT_EQ(reference.Text(), "~u \"m\"\n");

  Variance variance;
  // Each stored value is clamped into [1e-30, 1e30] before the reciprocal: 0 becomes 1e-30 and
  // gives 1e30, 4 gives 0.25, 1e31 becomes 1e30 and gives 1e-30, and -3 becomes 1e-30 and gives
  // 1e30; the float output prints 1e30 as 1.00000002e+30.
  variance.values = {0, 4, 1e31, -3};
  RecordingWriter reciprocals;
  ASSERT_TRUE(variance.Write(&reciprocals));
  EXPECT_EQ(reciprocals.Text(),
            "<VARIANCE> short 4\nfloat 1.00000002e+30 float 0.25 float 1e-30 "
            "float 1.00000002e+30\n");

  // For each of the four fail_after settings, Write must report the writer's failure as false.
  for (int fail_after = 0; fail_after < 4; ++fail_after) {
    RecordingWriter failing(fail_after);
    EXPECT_FALSE(variance.Write(&failing)) << fail_after;
  }
}

TEST(MeanTest, CloneInto) {
  ModelSet target;
  Mean* existing = new Mean;
  existing->name = "m";
  existing->values = {7};
  target.means.Add(existing, true);

  Mean named;
  named.name = "m";
  named.values = {1, 2};
  // A named vector maps to the target's vector of that name, whose values stay untouched.
  EXPECT_EQ(named.CloneInto(&target), existing);
  EXPECT_THAT(existing->values, ElementsAre(7));

  Mean inline_mean;
  inline_mean.values = {3};
  // An unnamed vector gets a fresh copy in the target, registered with use_count 1.
  Mean* copy = inline_mean.CloneInto(&target);
  ASSERT_NE(copy, &inline_mean);
  EXPECT_THAT(copy->values, ElementsAre(3));
  EXPECT_EQ(copy->use_count, 1);
  named.name = "other";
  Mean* other = named.CloneInto(&target);
  EXPECT_EQ(other, target.means.Find("other"));
  // The existing "m", the inline copy and the newly added "other".
  EXPECT_EQ(target.means.size(), 3u);
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
