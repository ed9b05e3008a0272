/*
 * Tests how a LinguisticUtterance is written out as text and how its text is read from MLF files
 * and from label text. The dump tests build small utterances with the test helpers and compare
 * ToString output exactly. The MLF tests index a fixed buffer with IndexMlf and then look up
 * utterances by label through ReadMlfText and ReadFromMlf. The Lines helper shows each line item
 * read, so the order and any empty lines can be checked in one string.
 */
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Each line item's "line" feature is wrapped in brackets, so an empty line shows as "[]" and keeps
// its place.
std::string Lines(const LinguisticUtterance& utt) {
  std::string text;
  for (const LinguisticItem* item = utt.line_stream()->head(); item != nullptr;
       item = item->next()) {
    text += "[" + item->features().Get("line")->GetString() + "]";
  }
  return text;
}

TEST(UtteranceDumpTest, OneLinePerPhoneme) {
  auto utt = MakeTestUtterance("w=a-b");
  ASSERT_NE(utt, nullptr);
  // Clearing the last phoneme's daughters drops its SPECIFICATION from the dump, while the first
  // phoneme keeps its own.
  utt->phoneme_stream()->tail()->ClearDaughters();
  EXPECT_EQ(utt->ToString(),
            " / PHRASE name \"phrase\" ;   / TOKEN name \"w\" ;   / WORDID "
            "name \"w\" ;   / SYLLABLE stress \"0\" ;  ;  / PHONEME name \"a\" "
            ";   / SPECIFICATION name \"a\" ;  ; \n"
            " / PHONEME name \"b\" ;   \n.");
}

TEST(UtteranceDumpTest, LevelsWithoutDaughters) {
  LinguisticUtterance utt;
  // An utterance with no items dumps as just ".".
  EXPECT_EQ(utt.ToString(), ".");
  ASSERT_TRUE(BuildTestUtterance("x", false, &utt));
  // The dump stops at the word, since nothing below it was built.
  EXPECT_EQ(utt.ToString(),
            " / PHRASE name \"phrase\" ;   / TOKEN name \"x\" ;   / WORDID "
            "name \"x\" ;  .");
}

// Headers are quoted labels. "quoted label and "single have no closing quote, and after "" comes
// trailing text.
const char kMlf[] =
    "#!MLF!#\n"
    "\"u1\"\n"
    "0 100 a\n"
    "\n"
    "  100 200 b  \n"
    "\"quoted label\n"
    "200 300 c\n"
    ".\n"
    "\"\" trailing\n"
    "x\n"
    ".\n"
    "\"single\n"
    "\"u2\"\n"
    ".\n";

TEST(MlfTest, IndexAndTexts) {
  MemoryFileResource file(kMlf);
  MlfIndex index;
  IndexMlf(&file, &index);
  // Each offset points just past its header line: for "u1", the 8 bytes of the MLF header line
  // plus the 5 of its quoted label give 13. Lines without a closing quote are not indexed, and the
  // text after "" still yields the empty label at 74.
  EXPECT_THAT(index, UnorderedElementsAre(Pair("u1", 13), Pair("", 74),
                                          Pair("u2", 91)));
  LinguisticUtterance utt;
  std::string text = "stale";
  // The output string is overwritten, not appended to ("stale" is gone), and the spaces around a
  // line are trimmed.
  ASSERT_TRUE(utt.ReadMlfText(&file, index, "u1", &text));
  EXPECT_EQ(text, "\"u1\"\n0 100 a\n100 200 b\n\n200 300 c\n");

  ScopedLogCapture log;
  // For an unknown label the text is cleared, false is returned and an error is logged.
  // ReadFromMlf then leaves the utterance empty with an error of its own.
  EXPECT_FALSE(utt.ReadMlfText(&file, index, "u3", &text));
  EXPECT_EQ(text, "");
  utt.ReadFromMlf(&file, index, "u3");
  EXPECT_TRUE(utt.empty());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] Couldn't find data for utterance 'u3' in "
                                   "MTL file"),
                          EndsWith("] Couldn't find data for utterance 'u3' in "
                                   "MLF file")));
}

TEST(MlfTest, ReadBlocksIntoLineItems) {
  MemoryFileResource file(kMlf);
  MlfIndex index;
  IndexMlf(&file, &index);
  LinguisticUtterance utt;
  utt.ReadFromMlf(&file, index, "u1");
  EXPECT_EQ(utt.name(), "u1");
  EXPECT_FALSE(utt.empty());
  EXPECT_EQ(Lines(utt), "[0 100 a][][100 200 b][200 300 c]");
  // A second read adds its lines after the existing items rather than replacing them.
  utt.ReadFromMlf(&file, index, "");  // appends
  EXPECT_EQ(Lines(utt), "[0 100 a][][100 200 b][200 300 c][x]");

  LinguisticUtterance empty;
  // "u2" is followed directly by its full stop, so no items are made.
  empty.ReadFromMlf(&file, index, "u2");
  EXPECT_TRUE(empty.empty());
}

TEST(MlfTest, LongLinesAndStdioFiles) {
  // A header is recognised from the start of a line; the rest of a long
  // line is skipped whole.
  const std::string long_label(3000, 'x');
  // A 3000-byte label and a 2500-byte unclosed header make lines longer than a short read, so the
  // test checks that "u" is still found where its line begins.
  const std::string text = "\"" + long_label + "\"\n\"" +
                           std::string(2500, 'y') + "\nl1\n\"u\"\nl2\n";
  // A stdio-backed file resource, so the same reads are tested outside the in-memory resource.
  std::unique_ptr<FileResource> file = StdioResourceOver(text);
  ASSERT_NE(file, nullptr);
  MlfIndex index;
  IndexMlf(file.get(), &index);
  ASSERT_EQ(index.count("u"), 1u);
  EXPECT_EQ(index.size(), 1u);
  // The three bytes "l2\n" follow the "u" header, so its offset is the text size minus three.
  EXPECT_EQ(index["u"], static_cast<int64_t>(text.size() - 3));
  LinguisticUtterance utt;
  utt.ReadFromMlf(file.get(), index, "u");
  EXPECT_EQ(Lines(utt), "[l2]");  // no empty item at the end of the file
}

TEST(LabelTextTest, ReadsLinesUpToTheFullStop) {
  LinguisticUtterance utt;
  // Spaces and the "\r" are trimmed, the line opening with a quote does not appear as text, and
  // reading stops at the full-stop line, so "after" is never read.
  EXPECT_TRUE(utt.ReadFromLabelText(" a \n\"skip\n\nb\r\n.\nafter\n", "n"));
  EXPECT_EQ(utt.name(), "n");
  EXPECT_EQ(Lines(utt), "[a][][b]");
  EXPECT_FALSE(utt.empty());

  LinguisticUtterance none;
  // Only a full stop still reads successfully but leaves the utterance empty.
  EXPECT_TRUE(none.ReadFromLabelText(".\n", "m"));
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
