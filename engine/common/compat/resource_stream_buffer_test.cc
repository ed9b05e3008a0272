/*
 * Tests the buffer over memory, mapped, stdio and recording resources. The cases cover the stream
 * position against the resource's, seeks from each origin and refused seeks, and block-wise
 * writing with one flush on destruction. They also cover seeks over pending output, short writes,
 * and that a read-only resource is left untouched.
 */
#include "engine/common/compat/resource_stream_buffer.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

// A writable stream kind that records what reaches it, and can be made to
// accept only so many bytes per write.
class RecordingResource : public MemoryFileResource {
 public:
  // An empty memory resource, writable or not; the flag decides whether the buffer's destructor
  // writes and flushes.
  explicit RecordingResource(bool writable) : MemoryFileResource("") {
    set_writable(writable);
  }
  // Reporting no memory resource makes underflow ask for whole blocks.
  bool IsMemoryResource() const override { return false; }
  int64_t WriteRaw(const void* data, int64_t size, int64_t count) override {
    // At most `accept` items are taken per write, so accept = 0 makes every write short.
    const int64_t n = count < accept ? count : accept;
    written.append(static_cast<const char*>(data), size * n);
    return n;
  }
  bool Flush() override {
    // Counted so the tests can see whether, and how often, the destructor flushed.
    ++flushes;
    return true;
  }

  std::string written;
  int64_t accept = 1 << 30;
  int flushes = 0;
};

// The byte at i as istream::get returns it.
int At(const std::string& bytes, int i) {
  // get returns the byte as a non-negative int, so the char must pass through unsigned char to
  // compare equal.
  return static_cast<unsigned char>(bytes[i]);
}

std::string Bytes(int n) {
  std::string bytes(n, '\0');
  // The bytes vary with position, so a byte read from the wrong place shows up.
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

TEST(ResourceStreamBufferTest, TellsTheStreamPositionNotTheResources) {
  const std::string contents = Bytes(2000);
  MemoryFileResource resource(contents);
  ResourceStreamBuffer buffer(&resource);
  std::istream strm(&buffer);
  EXPECT_EQ(0, strm.tellg());

  char head[10];
  strm.read(head, sizeof(head));
  EXPECT_EQ(10, strm.tellg());
  EXPECT_EQ(512, resource.Tell());  // One whole block was read.

  // Reads that cross blocks come out whole and in order.
  std::string rest(1990, '\0');
  // These 1990 bytes need three more refills after the first block, the last one short: 2000 is
  // three whole blocks and 464 bytes.
  strm.read(&rest[0], rest.size());
  EXPECT_EQ(contents.substr(10), rest);
  EXPECT_EQ(2000, strm.tellg());
  // At 2000 the memory resource has nothing left, so underflow skips Read and returns end-of-file.
  EXPECT_EQ(std::char_traits<char>::eof(), strm.get());
}

TEST(ResourceStreamBufferTest, SeeksFromEachOrigin) {
  const std::string contents = Bytes(100);
  MemoryFileResource resource(contents);
  ResourceStreamBuffer buffer(&resource);
  std::istream strm(&buffer);

  // 100 - 8 gives 92.
  strm.seekg(-8, std::ios::end);
  EXPECT_EQ(92, strm.tellg());
  char tail[8];
  strm.read(tail, sizeof(tail));
  EXPECT_EQ(contents.substr(92), std::string(tail, sizeof(tail)));

  strm.seekg(30, std::ios::beg);
  strm.seekg(5, std::ios::cur);
  EXPECT_EQ(35, strm.tellg());
  EXPECT_EQ(At(contents, 35), strm.get());
  strm.seekg(std::istream::pos_type(60));
  EXPECT_EQ(At(contents, 60), strm.get());
}

TEST(ResourceStreamBufferTest, RefusedSeekChangesNothing) {
  const std::string contents = Bytes(100);
  MemoryFileResource resource(contents);
  ResourceStreamBuffer buffer(&resource);
  std::istream strm(&buffer);
  strm.seekg(20);
  strm.seekg(101);  // The memory resource refuses to pass its end.
  EXPECT_TRUE(strm.fail());
  strm.clear();
  // The refused seek left the resource at 20, so tellg still gives 20 and the next byte is the one
  // at 20.
  EXPECT_EQ(20, strm.tellg());
  EXPECT_EQ(At(contents, 20), strm.get());
}

TEST(ResourceStreamBufferTest, SeekPastTheEndDependsOnTheResource) {
  char path[] = "/tmp/resource_stream_buffer_test_XXXXXX";
  // mkstemp fills in a unique name and opens the file. Only the name is needed, so the descriptor
  // is closed at once and the file is written through ofstream.
  close(mkstemp(path));
  std::ofstream(path, std::ios::binary) << Bytes(100);
  ScopedLogCapture log;
  {
    // A mapped file refuses; the stream stays where it was.
    std::unique_ptr<FileResource> resource =
        MmapFileResource::OpenFile(path, false);
    ResourceStreamBuffer buffer(resource.get());
    std::istream strm(&buffer);
    strm.seekg(40);
    strm.seekg(150);
    EXPECT_TRUE(strm.fail());
    strm.clear();
    EXPECT_EQ(40, strm.tellg());
  }
  {
    // A stdio file accepts; the next read meets the end.
    std::unique_ptr<FileResource> resource =
        SimpleFileResource::OpenFile(path, false);
    ResourceStreamBuffer buffer(resource.get());
    std::istream strm(&buffer);
    strm.seekg(150);
    EXPECT_FALSE(strm.fail());
    // The stdio resource sits past the end, so the read finds nothing and the stream reports
    // end-of-file, not a failed seek.
    EXPECT_EQ(std::char_traits<char>::eof(), strm.get());
    EXPECT_TRUE(strm.eof());
  }
  std::remove(path);
}

TEST(ResourceStreamBufferTest, WritesInBlocksAndFlushesOnDestruction) {
  RecordingResource resource(true);
  const std::string text = Bytes(1200);
  {
    ResourceStreamBuffer buffer(&resource);
    std::ostream strm(&buffer);
    strm.write(text.data(), text.size());
    // Twice the 511 bytes of the put area and the byte that overflowed it
    // went out; the rest waits.
    EXPECT_EQ(1024u, resource.written.size());
    EXPECT_EQ(0, resource.flushes);
  }
  // The destructor wrote the remaining 176 bytes and flushed once.
  EXPECT_EQ(text, resource.written);
  EXPECT_EQ(1, resource.flushes);
}

TEST(ResourceStreamBufferTest, TellsAndSeeksPastPendingOutput) {
  char path[] = "/tmp/resource_stream_buffer_test_XXXXXX";
  close(mkstemp(path));
  {
    std::unique_ptr<FileResource> resource =
        SimpleFileResource::OpenFile(path, true);
    ResourceStreamBuffer buffer(resource.get());
    std::ostream strm(&buffer);
    EXPECT_EQ(0, strm.tellp());
    strm << "abc";
    // Nothing has reached the file yet; the 3 come from the pending output.
    EXPECT_EQ(3, strm.tellp());
    const std::string block = Bytes(600);
    strm.write(block.data(), block.size());
    // 512 bytes went out when the put area overflowed; the other 91 are still pending and counted.
    EXPECT_EQ(603, strm.tellp());
    // A seek writes the pending bytes where they belong first.
    strm.seekp(1);
    strm << 'X';
    // X is pending at position 1, so the stream is at 2 and -2 reaches 0; the seek writes X first.
    strm.seekp(-2, std::ios::cur);
    EXPECT_EQ(0, strm.tellp());
    strm << 'Y';
  }
  std::ifstream file(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  // Y and X overwrote a and b, and the file keeps its length of 603.
  EXPECT_EQ("YXc" + Bytes(600), written);
  std::remove(path);
}

TEST(ResourceStreamBufferTest, ShortWriteKeepsThePendingOutput) {
  RecordingResource resource(true);
  ResourceStreamBuffer buffer(&resource);
  std::ostream strm(&buffer);
  strm << "abc";
  resource.accept = 0;
  // With no bytes accepted, the sync fails and "abc" stays pending; the next sync writes it whole.
  EXPECT_EQ(-1, buffer.pubsync());
  resource.accept = 1 << 30;
  EXPECT_EQ(0, buffer.pubsync());
  EXPECT_EQ("abc", resource.written);
}

TEST(ResourceStreamBufferTest, ReadOnlyResourceIsNotTouchedOnDestruction) {
  RecordingResource resource(false);
  {
    ResourceStreamBuffer buffer(&resource);
    std::istream strm(&buffer);
    // A read through the buffer followed by destruction must neither write to nor flush a resource
    // that is not writable.
    strm.get();
  }
  EXPECT_EQ(0, resource.flushes);
  EXPECT_EQ("", resource.written);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
