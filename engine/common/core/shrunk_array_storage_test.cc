/*
 * Tests ShrunkArrayStorage round trips and failures. A three-word array built from three values
 * near 2^64 is saved through a stdio resource. Loaded from memory, its words must be borrowed in
 * place; loaded from stdio, they are copied. Every truncation of the 44-byte record, and several
 * damaged counts and keys, must fail with exactly one matching error and leave the storage empty.
 */
#include "engine/common/core/shrunk_array_storage.h"


#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/bits/shrunk_array.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Saves through a stdio resource and returns the bytes written.
std::string SaveToBytes(const ShrunkArrayStorage& storage) {
  // The qualified name calls the shared lambda helper instead of recursing into this overload.
  return ::speech::lyrra::SaveToBytes(
      [&](FileResource* out) { return storage.Save(out); });
}

// Three 64-bit values that no lexicon helps: three words, plain layout.
void FillThreeWords(ShrunkArrayStorage* storage) {
  const uint64_t values[] = {~uint64_t{0}, ~uint64_t{0} - 1, ~uint64_t{0} - 2};
  std::vector<uint64_t> words;
  storage->Clear();
  ShrunkArray::Build(values, 3, 3, storage->mutable_decode_key(), &words);
  storage->SetWords(words);
  // An ASSERT in a void helper only returns from the helper, so the calling test keeps running.
  ASSERT_EQ(3u, storage->word_count());
}

void ExpectValues(const ShrunkArrayStorage& storage) {
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Init(storage.words(), storage.decode_key());
  EXPECT_EQ(~uint64_t{0}, reader->Get(0));
  EXPECT_EQ(~uint64_t{0} - 1, reader->Get(1));
  EXPECT_EQ(~uint64_t{0} - 2, reader->Get(2));
}

// A failed load leaves no part of the damaged record, so that a reader
// pointed at the storage reads an empty array instead of a damaged key.
void ExpectEmpty(const ShrunkArrayStorage& storage) {
  EXPECT_EQ(0u, storage.word_count());
  EXPECT_EQ(0u, storage.decode_key()[0]);
  EXPECT_EQ(0u, storage.decode_key()[1]);
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  // Only Init is called: the empty storage must be accepted by a reader.
  reader->Init(storage.words(), storage.decode_key());
}

TEST(ShrunkArrayStorageTest, EmptyStorageIsTwentyBytes) {
  ShrunkArrayStorage empty;
  // 16 key bytes plus the 4-byte count, with no words.
  EXPECT_EQ(20, empty.ByteSize());
  const std::string bytes = SaveToBytes(empty);
  EXPECT_EQ(std::string(20, '\0'), bytes);

  MemoryFileResource file(bytes);
  ShrunkArrayStorage loaded;
  EXPECT_TRUE(loaded.Load(&file));
  EXPECT_EQ(0u, loaded.word_count());
  EXPECT_EQ(20, file.Tell());
}

TEST(ShrunkArrayStorageTest, SavesAndLoadsInPlaceFromMemory) {
  ShrunkArrayStorage storage;
  FillThreeWords(&storage);
  // 20 + 3 * 8 = 44.
  EXPECT_EQ(44, storage.ByteSize());
  const std::string bytes = SaveToBytes(storage);
  ASSERT_EQ(44u, bytes.size());
  uint64_t dk0;
  std::memcpy(&dk0, bytes.data(), 8);
  EXPECT_EQ(storage.decode_key()[0], dk0);
  // The count 3 sits at bytes 16..19, little-endian.
  EXPECT_EQ(std::string("\x03\0\0\0", 4), bytes.substr(16, 4));

  // Something after the record stays unread.
  MemoryFileResource file(bytes + "tail");
  ShrunkArrayStorage loaded;
  ASSERT_TRUE(loaded.Load(&file));
  EXPECT_EQ(44, file.Tell());
  EXPECT_EQ(3u, loaded.word_count());
  // Data() is relative to the current position, so after rewinding, Data() + 20 is the first word.
  file.Rewind();
  EXPECT_EQ(file.Data() + 20, loaded.words());  // not copied
  ExpectValues(loaded);
  // Clear and the destructor leave the borrowed bytes alone.
  loaded.Clear();
  EXPECT_EQ(0u, loaded.word_count());
}

TEST(ShrunkArrayStorageTest, SavesAndLoadsFromStdio) {
  ShrunkArrayStorage storage;
  FillThreeWords(&storage);
  auto in = StdioResourceOver(SaveToBytes(storage) + "tail");
  ASSERT_NE(in, nullptr);
  ShrunkArrayStorage loaded;
  ASSERT_TRUE(loaded.Load(in.get()));
  // Stdio loads also stop right after the record.
  EXPECT_EQ(44, in->Tell());
  ExpectValues(loaded);
  // Loading again frees the copy of the first load.
  in->Rewind();
  // Clear inside Load frees the first copy before reading again.
  ASSERT_TRUE(loaded.Load(in.get()));
  ExpectValues(loaded);
}

TEST(ShrunkArrayStorageTest, TruncatedRecordsFailWithOneError) {
  ShrunkArrayStorage storage;
  FillThreeWords(&storage);
  const std::string bytes = SaveToBytes(storage);
  // For each prefix, on both resource kinds: under 16 bytes the key read fails, 16..19 the count
  // read fails, and 20..43 fail the length check for 24 bytes of words.
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string expected = length < 16 ? "Failed to read decode key!"
                                 : length < 20
                                     ? "Failed to read size of container"
                                     : "Failed to read values!";
    const std::string cut = bytes.substr(0, length);
    auto stdio = StdioResourceOver(cut);
    ASSERT_NE(stdio, nullptr);
    MemoryFileResource memory(cut);
    for (FileResource* file : {static_cast<FileResource*>(stdio.get()),
                               static_cast<FileResource*>(&memory)}) {
      // A fresh capture per load, so each load must log exactly one error.
      ScopedLogCapture log;
      ShrunkArrayStorage loaded;
      EXPECT_FALSE(loaded.Load(file));
      EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(expected)));
      ExpectEmpty(loaded);
    }
  }
}

TEST(ShrunkArrayStorageTest, DamagedCountsAndKeysFailTheLoad) {
  ShrunkArrayStorage storage;
  FillThreeWords(&storage);
  const std::string good = SaveToBytes(storage);
  struct Case {
    size_t at;
    std::string bytes;
    std::string error;
  };
  // Offset 16 is the count, and both 0xFFFFFFFF and 4 ask for more than the 24 bytes there.
  // Offsets 0 and 7 lie in dk0 and damage it in the two ways the error texts name.
  const Case cases[] = {
      // A huge word count is refused before anything is allocated.
      {16, "\xFF\xFF\xFF\xFF", "Failed to read values!"},
      {16, std::string("\x04\0\0\0", 4), "Failed to read values!"},
      {0, "\x7F", "Damaged decode key: a width above 64 bits"},
      // Offset base past the three words.
      {7, "\x7F", "Damaged decode key: the offset base lies past the words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string bytes = good;
    // replace overwrites c.bytes.size() bytes at c.at and keeps the length.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    MemoryFileResource file(bytes);
    ScopedLogCapture log;
    ShrunkArrayStorage loaded;
    EXPECT_FALSE(loaded.Load(&file));
    ExpectEmpty(loaded);
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
  }
}

TEST(ShrunkArrayStorageTest, SaveToAReadOnlyResourceFails) {
  ShrunkArrayStorage storage;
  FillThreeWords(&storage);
  // Writing to a MemoryFileResource fails, so Save stops at the key.
  MemoryFileResource file("");
  ScopedLogCapture log;
  EXPECT_FALSE(storage.Save(&file));
  EXPECT_THAT(log.Texts(kLogLevelError),
              testing::Contains(HasSubstr("Failed to write key!")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
