/*
 * Tests LoadLexicon against the example lexicon. The fixture compiles it to binary and compressed
 * bytes and writes both to a temporary directory. The tests check the types and the lookups after
 * loading by path, locale filtering of the text form, that each compiled format refuses the
 * other's bytes, and the errors for bad headers and a missing file. Truncation at every block is
 * also tested. BlockEnds finds the block boundaries by walking the length fields of the saved
 * bytes.
 */
#include "gen2/phonology/lexicon/load_lexicon.h"

#include <google/protobuf/text_format.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gen2/phonology/lexicon/binary_lexicon.h"
#include "gen2/phonology/lexicon/compressed_lexicon.h"
#include "gen2/phonology/lexicon/testing/test_lexicons.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Keeps the lookup order, so two results compare element by element.
std::vector<std::string> LoadedIds(const std::vector<LexicalWord>& words) {
  std::vector<std::string> ids;
  for (const LexicalWord& word : words) ids.push_back(word.id());
  return ids;
}

// Uses memcpy because the offset need not be aligned; the value is read in host byte order.
uint32_t LoadedUint32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Where each block of a compiled file ends: `key_values` key-value blocks,
// `tries` trie blocks, then an id table when `table`.
std::vector<size_t> BlockEnds(const std::string& file, int key_values,
                              int tries, bool table) {
  // The header is 28 bytes for any two-digit format.
  const size_t header = strlen("GLOSS_WAY lexicon\nFormat 0X\n");
  size_t offset = header;
  std::vector<size_t> ends;
  for (int i = 0; i < key_values; ++i) {
    // A key-value block's length field counts the whole block, including the field itself.
    offset += LoadedUint32At(file, offset);
    ends.push_back(offset);
  }
  for (int i = 0; i < tries; ++i) {
    // A trie block's field excludes its own 4 bytes, and the block is padded to a multiple of 4
    // counted from the header's end. For example, a field of 10 at offset 28 ends at 42, and
    // (42-28)%4 = 2 adds 2 bytes, giving 44.
    offset += 4 + LoadedUint32At(file, offset);
    offset += (4 - (offset - header) % 4) % 4;
    ends.push_back(offset);
  }
  if (table) {
    // The table has 20 leading bytes, whose last 4 hold the entry count, then 8 bytes per entry.
    // For example, a count of 3 gives 20+24 = 44 bytes.
    offset += 20 + 8 * LoadedUint32At(file, offset + 16);
    ends.push_back(offset);
  }
  return ends;
}

class LoadLexiconTest : public ::testing::Test {
 protected:
  // Both compiled forms come from the same source, so the source's answers serve as the expected
  // ones.
  void SetUp() override {
    ASSERT_TRUE(phonology_.Setup(TestPhonologyDefinitions()));
    ASSERT_TRUE(source_.AddEntries(ExampleLexicon()));
    ASSERT_TRUE(directory_.ok());
    BinaryLexicon binary(&phonology_);
    CompressedLexicon compressed(&phonology_);
    std::map<std::string, uint32_t> keys;
    ASSERT_TRUE(binary.Compile(source_));
    ASSERT_TRUE(compressed.Compile(source_, ExampleFixedIds(), {}, &keys));
    binary_ = SaveToBytes([&](FileResource* f) { return binary.Save(f); });
    compressed_ =
        SaveToBytes([&](FileResource* f) { return compressed.Save(f); });
    directory_.Write("binary.lex", binary_);
    directory_.Write("compressed.lex", compressed_);
  }

  std::string Path(const std::string& name) {
    return directory_.path() + "/" + name;
  }

  // Loading the bytes fails with `message` and then the loader's own.
  void ExpectRefused(const std::string& bytes, const std::string& message) {
    MemoryFileResource file(bytes);
    ScopedLogCapture log;
    EXPECT_EQ(LoadLexicon(phonology_, &file), nullptr);
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    // At least two errors are required: the failing block's own error and then the loader's.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_THAT(errors[errors.size() - 2], HasSubstr(message));
    EXPECT_THAT(errors.back(), HasSubstr("Failed to load lexicon!"));
  }

  Phonology phonology_;
  FlexibleLexicon source_;
  TempDirectory directory_{"/tmp/load_lexicon_test_XXXXXX"};
  std::string binary_;
  std::string compressed_;
};

TEST_F(LoadLexiconTest, LoadsEachKindByItsHeader) {
  ScopedLogCapture log;
  std::unique_ptr<LexiconRS2> binary =
      LoadLexicon(phonology_, Path("binary.lex"));
  std::unique_ptr<LexiconRS2> compressed =
      LoadLexicon(phonology_, Path("compressed.lex"));
  ASSERT_NE(binary, nullptr);
  ASSERT_NE(compressed, nullptr);
  // The mapping announces itself at info level.
  EXPECT_THAT(log.TextsAbove(kLogLevelInfo), IsEmpty());
  EXPECT_EQ(binary->type(), LexiconRS2::kBinary);
  EXPECT_EQ(compressed->type(), LexiconRS2::kCompressed);
  // The mapped files stay with the lexicons.
  std::vector<LexicalWord> expected, words;
  // The source's ids, in their order, are the reference for both compiled lexicons.
  source_.LookupSpelling("ab", &expected);
  ASSERT_TRUE(binary->LookupSpelling("ab", &words));
  EXPECT_THAT(LoadedIds(words), ElementsAreArray(LoadedIds(expected)));
  ASSERT_TRUE(compressed->LookupSpelling("ab", &words));
  EXPECT_THAT(LoadedIds(words), ElementsAreArray(LoadedIds(expected)));
  LexicalWord word;
  ASSERT_TRUE(compressed->LookupWordId("lead_v", &word));
  EXPECT_EQ(Describe(word), "l iy1 d #2");
}

TEST_F(LoadLexiconTest, FlexibleKeepsThePhonologysLocale) {
  LexiconProto proto = ExampleLexicon();
  // Adds an en-GB pronunciation to the first word and relabels the second word's first
  // pronunciation as en-GB, so the loaded lexicon shows what the locale filter removed.
  LexiconProto_Pronunciation* british = proto.mutable_w(0)->add_p();
  british->set_id("en-GB.0");
  british->set_v("k aa1 t");
  proto.mutable_w(1)->mutable_p(0)->set_id("en-GB.0");
  std::string text;
  ASSERT_TRUE(google::protobuf::TextFormat::PrintToString(proto, &text));
  directory_.Write("flexible.textproto", text);
  ScopedLogCapture log;
  std::unique_ptr<LexiconRS2> lexicon =
      LoadLexicon(phonology_, Path("flexible.textproto"));
  ASSERT_NE(lexicon, nullptr);
  EXPECT_EQ(lexicon->type(), LexiconRS2::kFlexible);
  LexicalWord word;
  ASSERT_TRUE(lexicon->LookupWordId("cat", &word));
  EXPECT_EQ(Describe(word), "k ae1 t #0");
  EXPECT_FALSE(lexicon->HasWordId("kat"));
}

TEST_F(LoadLexiconTest, EachFormatRefusesTheOther) {
  MemoryFileResource binary(binary_), compressed(compressed_);
  BinaryLexicon as_binary(&phonology_);
  CompressedLexicon as_compressed(&phonology_);
  ScopedLogCapture log;
  // Each compiled loader checks its own header, so each must log exactly one "Wrong type" error.
  EXPECT_FALSE(as_binary.Load(&compressed));
  EXPECT_FALSE(as_compressed.Load(&binary));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Wrong type of lexicon!"),
                          HasSubstr("Wrong type of lexicon!")));
}

TEST_F(LoadLexiconTest, RefusesEachTruncatedBlock) {
  // Lists one message per block in file order. The pronunciation coder's record trie and mapping
  // are two separate blocks, and a cut in either one reports the coder.
  const std::vector<std::string> binary_messages = {
      "Failed to load pron coder!", "Failed to load pron coder!",
      "Failed to load dict!", "Failed to load ID mappings!"};
  const std::vector<size_t> binary_ends = BlockEnds(binary_, 0, 3, true);
  // The computed ends must reach exactly the file size, so BlockEnds has accounted for every byte.
  ASSERT_EQ(binary_ends.back(), binary_.size());
  const std::vector<std::string> compressed_messages = {
      "Failed to load spelling trie!",
      "Failed to load spelling to fixed words trie!",
      "Failed to load words to pron trie!",
      "Failed to load pron coder!",
      "Failed to load pron coder!",
      "Failed to load pruned spelling dictionary!",
      "Failed to load fixed words dictionary!"};
  const std::vector<size_t> compressed_ends =
      BlockEnds(compressed_, 3, 4, false);
  ASSERT_EQ(compressed_ends.back(), compressed_.size());
  struct Case {
    const std::string* file;
    const std::vector<size_t>* ends;
    const std::vector<std::string>* messages;
  };
  for (const Case& test : {Case{&binary_, &binary_ends, &binary_messages},
                           Case{&compressed_, &compressed_ends,
                                &compressed_messages}}) {
    // The first block starts right after the 28-byte header.
    size_t start = strlen("GLOSS_WAY lexicon\nFormat 0X\n");
    for (size_t block = 0; block < test.ends->size(); ++block) {
      SCOPED_TRACE(block);
      const size_t end = (*test.ends)[block];
      // Cut inside the count, then inside the block's bytes.
      ExpectRefused(test.file->substr(0, start + 2), (*test.messages)[block]);
      ExpectRefused(test.file->substr(0, (start + end) / 2 + 1),
                    (*test.messages)[block]);
      start = end;
    }
  }
}

TEST_F(LoadLexiconTest, RefusesBadHeadersAndMissingFiles) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  for (const Case& test :
       {Case{"GLOSS_WAY lexicon\nFormat 07\n", "Unsupported format \"07\""},
        Case{"header:\"CombinedLexicon\"\n", "Bad Header in lexicon file"},
        Case{"GLOSS_WAY dictionary\n", "File is not a lexicon file"}}) {
    MemoryFileResource file(test.bytes);
    ScopedLogCapture log;
    EXPECT_EQ(LoadLexicon(phonology_, &file), nullptr);
    // A bad header gives exactly two errors: the reader's own error, then the loader's.
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(test.message),
                            HasSubstr("Failed to read lexicon type!")));
  }
  ScopedLogCapture log;
  EXPECT_EQ(LoadLexicon(phonology_, Path("missing.lex")), nullptr);
  // Only the last error is checked for a missing file.
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to open lexicon file \""));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
