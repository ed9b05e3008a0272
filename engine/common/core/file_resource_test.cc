/*
 * Tests the FileResource helpers against MemoryFileResource and two test kinds. CountingResource
 * records each Read size to check ReadToString's chunking. StringWriter collects written bytes to
 * check Write's refusals and the formatted and character writes. ScopedLogCapture checks which
 * refusals log errors.
 */
#include "engine/common/core/file_resource.h"

#include <cstring>
#include <string>
#include <vector>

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
using ::testing::IsEmpty;

// Records the size of every Read.
class CountingResource : public MemoryFileResource {
 public:
  using MemoryFileResource::MemoryFileResource;
  // Appends the requested element count before delegating, so the test sees the piece sizes
  // ReadToString asked for.
  int64_t Read(void* buffer, int64_t element_size, int64_t count) override {
    reads.push_back(count);
    return MemoryFileResource::Read(buffer, element_size, count);
  }
  std::vector<int64_t> reads;
};

// A writable stream-like kind that appends what is written to a string.
class StringWriter : public MemoryFileResource {
 public:
  explicit StringWriter(bool writable) : MemoryFileResource("", "out.txt") {
    set_writable(writable);
  }
  // Claims not to be a memory kind so Write gets past that check to the null-data check.
  bool IsMemoryResource() const override { return false; }
  int64_t WriteRaw(const void* data, int64_t element_size,
                   int64_t count) override {
    // Reports every element as written.
    written.append(static_cast<const char*>(data), element_size * count);
    return count;
  }
  std::string written;
};

TEST(FileResourceTest, ReadToString) {
  std::string out = "old";
  MemoryFileResource small("abcd");
  // A limit of 0 still clears the old contents.
  EXPECT_EQ(small.ReadToString(&out, 0), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(small.ReadToString(&out, 10), 4);
  EXPECT_EQ(out, "abcd");
  EXPECT_EQ(small.ReadToString(nullptr, 10), -1);

  std::string contents(10000, 'x');
  contents[0] = 'a';
  CountingResource big(contents);
  // Moves off the start to show that ReadToString reads from byte 0 regardless.
  ASSERT_TRUE(big.Seek(0, 1234));
  EXPECT_EQ(big.ReadToString(&out, -1), 10000);
  EXPECT_EQ(out, contents);
  EXPECT_THAT(big.reads, ElementsAre(4096, 4096, 1808));

  big.Rewind();
  // A limit smaller than the size cuts the result to that many bytes.
  EXPECT_EQ(big.ReadToString(&out, 5), 5);
  EXPECT_EQ(out, "axxxx");
}

TEST(FileResourceTest, ReadValues) {
  MemoryFileResource resource(std::string("\x01\x02\x03\x04\x05", 5));
  uint16_t values[3] = {0, 0, 0xBEEF};
  // Five bytes hold two whole 16-bit values; the odd fifth byte is not read. With swap, bytes 01
  // 02 read as 0x0102.
  EXPECT_EQ(ReadValues16(&resource, values, 3, true), 2);
  EXPECT_EQ(values[0], 0x0102);
  EXPECT_EQ(values[1], 0x0304);
  EXPECT_EQ(values[2], 0xBEEF);  // Not read, untouched.

  resource.Rewind();
  uint32_t word = 0;
  EXPECT_EQ(ReadValues32(&resource, &word, 1, false), 1);
  // Without swap the expected value assumes a little-endian host.
  EXPECT_EQ(word, 0x04030201u);
}

TEST(FileResourceTest, ReadToken) {
  // 16 bytes: a form feed and a NUL separate tokens, and bytes above 127 stay inside one.
  MemoryFileResource words(std::string("ab  cd\fef\0gh \xE9t\xE9", 16));
  EXPECT_EQ(ReadToken(&words), "ab");
  EXPECT_EQ(ReadToken(&words), "cd");
  EXPECT_EQ(ReadToken(&words), "ef");
  EXPECT_EQ(ReadToken(&words), "gh");
  EXPECT_EQ(ReadToken(&words), "\xE9t\xE9");
  EXPECT_EQ(ReadToken(&words), "");
  // At the end every further call keeps giving an empty token.
  EXPECT_EQ(ReadToken(&words), "");

  MemoryFileResource run(std::string(9000, 'x') + " y");
  EXPECT_EQ(ReadToken(&run).size(), 8192u);
  EXPECT_EQ(ReadToken(&run).size(), 808u);
  EXPECT_EQ(ReadToken(&run), "y");
}

TEST(FileResourceTest, ReadLine) {
  const std::string long_line(3000, 'a');
  const std::string exact(2046, 'b');
  // Covers leading blanks and a CR to strip, a line longer than one GetLine piece, a line plus
  // newline that fills the 2047-byte piece exactly, and a last line with no newline.
  MemoryFileResource resource("  first \r\n" + long_line + "\n" + exact +
                              "\nlast");
  EXPECT_EQ(ReadLine(&resource), "first");
  EXPECT_EQ(ReadLine(&resource), long_line);
  EXPECT_EQ(ReadLine(&resource), exact);
  EXPECT_EQ(ReadLine(&resource), "last");
  EXPECT_TRUE(resource.Eof());
  // After the end, ReadLine gives "" just as an empty line would; Eof() above tells the two apart.
  EXPECT_EQ(ReadLine(&resource), "");
}

TEST(FileResourceTest, ExtractTokenAndLine) {
  const struct {
    const char* text;
    const char* token;
    int consumed;
    bool end;
  } tokens[] = {
      {"  ab\r cd", "ab", 5, false},
      {"xy", "xy", 2, true},
      {"   ", "", 0, true},
      {"\tq\n", "q", 2, false},
  };
  for (const auto& c : tokens) {
    std::string token = "junk";
    int consumed = -1;
    EXPECT_EQ(ExtractToken(c.text, &token, &consumed), c.end) << c.text;
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }

  const struct {
    const char* text;
    const char* line;
    int consumed;
    bool end;
  } lines[] = {
      {"ab\r\ncd", "ab", 4, false},
      {"cd", "", 0, true},
      {"\nx", "", 1, false},
  };
  for (const auto& c : lines) {
    std::string line = "junk";
    int consumed = -1;
    EXPECT_EQ(ExtractLine(c.text, &line, &consumed), c.end) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST(FileResourceTest, GetDirname) {
  EXPECT_EQ(GetDirname("a/b/c"), "a/b/");
  EXPECT_EQ(GetDirname("c"), "c");
}

TEST(FileResourceTest, WriteRefusals) {
  ScopedLogCapture log;
  // Never opened for writing, so it logs as read only under its name rather than as a memory
  // resource.
  MemoryFileResource memory("abc", "voice.dat");
  EXPECT_EQ(memory.Write("x", 1, 1), 0);

  StringWriter read_only(false);
  EXPECT_EQ(read_only.Write("x", 1, 1), 0);

  StringWriter writer(true);
  EXPECT_EQ(writer.Write(nullptr, 1, 1), 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("] Attempt to write to a read only "
                                    "resource voice.dat"),
                          HasSubstr("] Attempt to write to a read only "
                                    "resource out.txt"),
                          HasSubstr("] Data pointer is NULL on write to "
                                    "\"out.txt\"")));

  log.Clear();
  EXPECT_EQ(writer.Write("x", 1, 0), 0);
  EXPECT_EQ(writer.Write("x", 0, 1), 0);
  // Zero sizes are silent refusals.
  EXPECT_THAT(log.messages(), IsEmpty());
  // Two 2-byte elements: four bytes written, and the element count 2 is returned.
  EXPECT_EQ(writer.Write("abcd", 2, 2), 2);
  EXPECT_EQ(writer.written, "abcd");
}

TEST(FileResourceTest, FormattedAndCharacterWrites) {
  StringWriter writer(true);
  const std::string long_text(5000, 'z');
  // 5000 bytes exceed any small fixed buffer; 5003 counts "42:" plus the text.
  EXPECT_EQ(writer.Printf("%d:%s", 42, long_text.c_str()), 5003);
  EXPECT_EQ(writer.written, "42:" + long_text);

  writer.written.clear();
  EXPECT_EQ(writer.PutChar(0x141), 0x141);
  EXPECT_EQ(writer.PutString("bc"), 1);
  EXPECT_EQ(writer.written, "Abc");

  MemoryFileResource memory("abc");
  // PutChar and PutString skip Write's checks; the memory kind's WriteRaw writes nothing, so both
  // report -1.
  EXPECT_EQ(memory.PutChar('a'), -1);
  EXPECT_EQ(memory.PutString("a"), -1);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
