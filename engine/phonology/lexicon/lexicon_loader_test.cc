/*
 * Tests LexiconLoader::Load on both lexicon kinds. A Marisa lexicon compiled from a five-entry
 * text lexicon is loaded from a memory-mapped file and compared with its source, and the byte
 * layout of that compiled form is checked. The saved text form is loaded too. Refusals are tested
 * for bad headers, bad bodies, truncation and resources that are not memory-backed, each checked
 * through the errors it logs.
 */
#include "engine/phonology/lexicon/lexicon_loader.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/file_util.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::unique_ptr<CombinedLexicon> Source() {
  // read has two word IDs, which makes it a homograph, and zwei also has the spelling "2".
  return MakeCombinedLexicon({
      {"sil", {"sil"}},
      {"cat", {"k a1 t"}, {"cat"}},
      {"read_now", {"r i1 d"}, {"read"}},
      {"read_past", {"r e1 d", "r a1 d"}, {"read"}},
      {"zwei", {"t s v a1 i"}, {"zwei", "2"}},
  });
}

// The compiled form of Source().
std::string CompiledSource() {
  TreeMap params;
  // The params give the phone set and list zwei as an explicit text-norm word ID.
  MemoryFileResource config(
      "phone_defs.all_with_stress { \"k\" \"a1\" \"t\" \"r\" \"i1\" \"d\" "
      "\"e1\" \"s\" \"v\" \"i\" \"sil\" } ;\n"
      "text_norm.numbers { \"zwei\" } ;\n"
      "text_norm.all_explicit_wordids { \"text_norm.numbers\" } ;\n");
  EXPECT_TRUE(params.Load(&config));
  std::unique_ptr<CombinedLexicon> source = Source();
  MarisaLexicon compiled;
  std::map<std::string, uint32_t> keys;
  // {"gone"} is passed as the pruned spellings; the loaded lexicon still reports "gone" as a
  // spelling.
  EXPECT_TRUE(compiled.Build(params, *source, {"gone"}, &keys, false));
  return SaveToBytes([&](FileResource* file) { return compiled.Save(file); });
}

// Copies four bytes in host byte order, which is how the layout test reads the saved counts.
uint32_t ReadU32(const std::string& bytes, size_t offset) {
  uint32_t value;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

TEST(LexiconLoaderTest, CompiledLexiconFromMappedFileEqualsItsSource) {
  const std::string bytes = CompiledSource();
  const std::string path = ::testing::TempDir() + "/lexicon_loader_test.lex";
  ASSERT_TRUE(WriteStringToFile(bytes, path));
  std::unique_ptr<MmapFileResource> file = MmapFileResource::OpenFile(path, false);
  ASSERT_NE(file, nullptr);
  // A resource read part-way still loads: the loader rewinds it.
  file->Seek(0, 10);
  ScopedLogCapture log;
  std::unique_ptr<Lexicon> lexicon = LexiconLoader::Load(file.get());
  ASSERT_NE(lexicon, nullptr);
  EXPECT_TRUE(log.messages().empty());
  // 4 is the Marisa kind, named "compressed_spellings_marisa" by LexiconTypeName.
  EXPECT_EQ(lexicon->type(), 4);
  std::unique_ptr<CombinedLexicon> source = Source();
  EXPECT_TRUE(lexicon->Compare(*source));
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("read"),
              ElementsAre("read_now", "read_past"));
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("2"), ElementsAre("zwei"));
  EXPECT_TRUE(lexicon->ContainsSpelling("gone"));
  // The lexicon is released before the file is removed, because its tries are mapped over the
  // file's bytes.
  lexicon.reset();
  remove(path.c_str());
}

TEST(LexiconLoaderTest, BlockLayout) {
  const std::string bytes = CompiledSource();
  // The 28 bytes are the two header lines: "GLOSS_WAY lexicon\n" (18 bytes) and "Format 05\n" (10
  // bytes).
  ASSERT_EQ(bytes.substr(0, 28), "GLOSS_WAY lexicon\nFormat 05\n");
  size_t offset = 28;
  // Three key-value records: T, then a trie record, key, count, words.
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    const uint32_t total = ReadU32(bytes, offset);
    EXPECT_EQ(total % 4, 0u);
    const uint32_t n = ReadU32(bytes, offset + 4);
    // Pads the trie image to a multiple of four: n = 13 gives 3 zero bytes, and n = 16 gives none.
    const uint32_t padding = (4 - n % 4) % 4;
    for (uint32_t i = 0; i < padding; ++i) {
      EXPECT_EQ(bytes[offset + 8 + n + i], '\0');
    }
    const size_t trie_record = 4 + n + padding;
    const uint32_t words = ReadU32(bytes, offset + 4 + trie_record + 16);
    // A record is its 4-byte total, then the trie record, then 20 more bytes ending with the word
    // count, then 8 bytes per word. With n = 13, trie_record is 20, and 3 words give a total of 24
    // + 20 + 24 = 68.
    EXPECT_EQ(total, 24 + trie_record + 8 * words);
    offset += total;
  }
  // Four trie records.
  for (int block = 3; block < 7; ++block) {
    SCOPED_TRACE(block);
    const uint32_t n = ReadU32(bytes, offset);
    EXPECT_GT(n, 0u);
    // These records hold only a size and a padded image, and a size of zero fails the check above.
    offset += 4 + n + (4 - n % 4) % 4;
  }
  // Ending exactly at the end of the bytes shows that the seven blocks cover the whole file with
  // nothing after them.
  EXPECT_EQ(offset, bytes.size());
}

TEST(LexiconLoaderTest, CombinedTextLexicon) {
  std::unique_ptr<CombinedLexicon> source = Source();
  MemoryFileResource file(
      SaveToBytes([&](FileResource* f) { return source->Save(f); }));
  std::unique_ptr<Lexicon> lexicon = LexiconLoader::Load(&file);
  ASSERT_NE(lexicon, nullptr);
  // 0 is the combined kind, and NumEntries counts the five entries of Source().
  EXPECT_EQ(lexicon->type(), 0);
  EXPECT_TRUE(lexicon->Compare(*source));
  EXPECT_EQ(lexicon->NumEntries(), 5);
}

TEST(LexiconLoaderTest, Refusals) {
  const std::string compiled = CompiledSource();
  std::string format06 = compiled;
  // Byte 26 is the second digit of "05" in the header, so this turns the format into "06".
  format06[26] = '6';
  struct Case {
    std::string bytes;
    std::vector<std::string> errors;
  } cases[] = {
      {format06,
       {"Lexicon cannot be parsed: Unsupported format \"06\"",
        "Bad lexicon (bad type - invalid or obsolete)!"}},
      {"header: \"CombinedLexicon\"\nw { id: }\n",
       {"Error in reading lexicon", "Failed to load type 0 (combined) lexicon"}},
      {"nothing here",
       {"Bad Header in lexicon file",
        "Bad lexicon (bad type - invalid or obsolete)!"}},
  };
  for (const Case& c : cases) {
    MemoryFileResource file(c.bytes);
    ScopedLogCapture log;
    EXPECT_EQ(LexiconLoader::Load(&file), nullptr);
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    // Each refusal must log exactly the listed errors, in order: first the detection or load
    // error, then the loader's own error.
    ASSERT_EQ(errors.size(), c.errors.size());
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.errors[i]));
    }
  }
}

TEST(LexiconLoaderTest, TruncatedTrie) {
  const std::string compiled = CompiledSource();
  // Cut inside the first record's trie image.
  MemoryFileResource file(compiled.substr(0, 28 + 20));
  ScopedLogCapture log;
  EXPECT_EQ(LexiconLoader::Load(&file), nullptr);
  const std::vector<std::string> errors = log.Texts(kLogLevelError);
  ASSERT_FALSE(errors.empty());
  EXPECT_THAT(errors.back(),
              HasSubstr("Failed to load type 4 (compressed_spellings_marisa) "
                        "lexicon"));
}

TEST(LexiconLoaderTest, StdioResourcesAreRefused) {
  std::unique_ptr<FileResource> file = StdioResourceOver(CompiledSource());
  ScopedLogCapture log;
  EXPECT_EQ(LexiconLoader::Load(file.get()), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Lexicons must be loaded from persistent "
                                    "memory mapped resources")));
  // The position is still 0, so the refused resource was not read.
  EXPECT_EQ(file->Tell(), 0);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
