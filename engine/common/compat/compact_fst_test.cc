/*
 * Checks that the two registered compact transducer types convert from a vector transducer, write
 * aligned and unaligned, and read back through file and memory resources with every weight cut to
 * half precision. It also checks that ReadFstFromResource refuses damaged input with a log line
 * and no crash: empty or foreign headers, header texts longer than the file, huge or wrong counts,
 * truncations, bad store content and the error property. Serialize produces the bytes, and
 * ReadBytes reads them back with both log channels captured. Damage tests patch bytes at offsets
 * found from the header's end (StoreOffset) and from the column sizes stored in the file.
 * ExpectHalfCopyOf and ExpectWellFormed judge what was read.
 */
#include "engine/common/compat/compact_fst.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fst/register.h>
#include <fst/vector-fst.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/math/half_float.h"

namespace speech {
namespace lyrra {
namespace {

using ::fst::FstHeader;
using ::fst::StdArc;
using ::fst::StdFst;
using ::fst::StdVectorFst;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char kDefaultType[] = "compact_low_order_1124";
const char kShrunkType[] = "compact_low_order_1124_shrunk_array";

// Rounds a weight through half precision, giving exactly the value a compact store hands back;
// 1.25 comes back unchanged, while 1.3 comes back as a nearby value.
float Half(float weight) { return HalfToFloat(FloatToHalf(weight)); }

// Final states with and without arcs, a non-final state without arcs,
// epsilons, the largest byte label that fits and weights that half
// precision does not hold exactly.
StdVectorFst SampleFst() {
  StdVectorFst fst;
  // States 0 to 4; state 2 gets neither arcs nor a final weight, and state 4 is non-final with one
  // arc back to the start.
  for (int i = 0; i < 5; ++i) fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, StdArc(1, 2, 0.5, 1));
  fst.AddArc(0, StdArc(3, 0, 1.3, 2));
  fst.AddArc(0, StdArc(0, 0, 0.1, 3));
  fst.SetFinal(1, 1.25);
  fst.AddArc(1, StdArc(254, 254, 2.2, 3));
  fst.AddArc(1, StdArc(5, 6, 0.7, 1));
  fst.SetFinal(3, 0);
  // Six arcs in all; the header's arc count is checked against this.
  fst.AddArc(4, StdArc(7, 8, 3, 0));
  return fst;
}

// The compact transducer holds the source with every weight cut to half
// precision.
void ExpectHalfCopyOf(const StdFst& source, const StdFst& compact) {
  // Asserted, not expected, because the loop below iterates the source's states and queries the
  // same ids on the compact copy.
  ASSERT_EQ(fst::CountStates(source), fst::CountStates(compact));
  EXPECT_EQ(source.Start(), compact.Start());
  for (fst::StateIterator<StdFst> siter(source); !siter.Done(); siter.Next()) {
    const int s = siter.Value();
    EXPECT_EQ(Half(source.Final(s).Value()), compact.Final(s).Value()) << s;
    // Asserted because the two arc iterators advance in step; unequal counts would run `actual`
    // past its last arc.
    ASSERT_EQ(source.NumArcs(s), compact.NumArcs(s)) << s;
    fst::ArcIterator<StdFst> expected(source, s);
    fst::ArcIterator<StdFst> actual(compact, s);
    for (; !expected.Done(); expected.Next(), actual.Next()) {
      const StdArc& a = expected.Value();
      const StdArc& b = actual.Value();
      EXPECT_EQ(a.ilabel, b.ilabel);
      EXPECT_EQ(a.olabel, b.olabel);
      // Both sides are the same rounded float, so exact equality is expected; comparing with the
      // unrounded source weight would fail for 1.3 or 0.7.
      EXPECT_EQ(Half(a.weight.Value()), b.weight.Value());
      EXPECT_EQ(a.nextstate, b.nextstate);
    }
  }
}

std::unique_ptr<StdFst> Convert(const StdFst& source, const std::string& type) {
  // fst::Convert hands back a raw pointer the caller owns; wrapping it keeps each test leak-free,
  // and an unknown type name yields null.
  return std::unique_ptr<StdFst>(fst::Convert(source, type));
}

std::string Serialize(const StdFst& fst, bool align) {
  std::ostringstream strm;
  // Source name "test", then write the header, input symbols, output symbols, and whether to align
  // the store.
  fst::FstWriteOptions opts("test", true, true, true, align);
  EXPECT_TRUE(fst.Write(strm, opts));
  return strm.str();
}

// Reads a transducer from bytes in memory, keeping the log lines of both
// channels out of the test output. *stderr_log, when given, receives what
// the transducer code wrote to standard error.
std::unique_ptr<StdFst> ReadBytes(const std::string& bytes,
                                  std::string* stderr_log = nullptr) {
  MemoryFileResource resource(bytes, "bytes.fst");
  // The engine's own log lines go to this capture and the library's go to standard error; both
  // stay out of the test output.
  ScopedLogCapture log;
  testing::internal::CaptureStderr();
  std::unique_ptr<StdFst> fst = ReadFstFromResource(&resource);
  // Called on every path, so the stderr capture is always ended before the next test starts one.
  const std::string captured = testing::internal::GetCapturedStderr();
  if (stderr_log != nullptr) *stderr_log = captured;
  return fst;
}

// Every state's arcs are read and point at states that exist; ASan sees
// any read that strays.
void ExpectWellFormed(const StdFst& fst) {
  // States are counted once, and the same count bounds every arc's next state, so an arc into a
  // state beyond the count fails the assertion.
  const int nstates = fst::CountStates(fst);
  for (int s = 0; s < nstates; ++s) {
    // The result is unused; the call only makes the final weight be decoded, so ASan sees any
    // stray read it causes.
    fst.Final(s);
    for (fst::ArcIterator<StdFst> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      ASSERT_GE(aiter.Value().nextstate, 0);
      ASSERT_LT(aiter.Value().nextstate, nstates);
    }
  }
}

// Writes the given bytes to a unique file under /tmp and removes it on destruction, for resources
// that open files by path.
class TempFile {
 public:
  explicit TempFile(const std::string& contents) {
    // mkstemp replaces the six X characters in place, so the name must be a writable array, not a
    // literal.
    char name[] = "/tmp/compact_fst_test_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    // Only the name is needed; the contents are written through a binary ofstream so no byte is
    // translated.
    close(fd);
    path_ = name;
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(CompactFstTest, TypeNamesFollowCompactorAndStore) {
  EXPECT_EQ(kDefaultType, fst::LowOrderCompactFst1124().Type());
  EXPECT_EQ(kShrunkType, fst::LowOrderShrunkArrayFst1124().Type());
}

// Each type is written both unaligned and aligned, and each file is read through a plain file
// resource and a mapped one, so four reads per type.
TEST(CompactFstTest, ConvertedByNameWrittenAndReadBackThroughResources) {
  const StdVectorFst source = SampleFst();
  for (const char* type : {kDefaultType, kShrunkType}) {
    const std::unique_ptr<StdFst> compact = Convert(source, type);
    ASSERT_NE(nullptr, compact) << type;
    EXPECT_EQ(type, compact->Type());
    EXPECT_FALSE(compact->Properties(fst::kError, false));
    ExpectHalfCopyOf(source, *compact);
    for (bool align : {false, true}) {
      const std::string bytes = Serialize(*compact, align);
      std::istringstream header_strm(bytes);
      FstHeader header;
      ASSERT_TRUE(header.Read(header_strm, "test"));
      // The aligned write records version 1 and the unaligned one version 2, as checked here.
      EXPECT_EQ(align ? 1 : 2, header.Version());
      EXPECT_EQ(6, header.NumArcs());  // Final weights are not arcs.

      const TempFile file(bytes);
      // Opening may log on its own; that capture keeps it apart from the per-read capture below,
      // which must hold exactly one info line.
      ScopedLogCapture open_log;
      std::unique_ptr<FileResource> resources[] = {
          SimpleFileResource::OpenFile(file.path(), false),
          MmapFileResource::OpenFile(file.path(), false),
      };
      for (const std::unique_ptr<FileResource>& resource : resources) {
        ASSERT_NE(nullptr, resource);
        ScopedLogCapture log;
        const std::unique_ptr<StdFst> read = ReadFstFromResource(resource.get());
        ASSERT_NE(nullptr, read) << type << " aligned " << align;
        EXPECT_EQ(type, read->Type());
        ExpectHalfCopyOf(source, *read);
        EXPECT_THAT(log.Texts(kLogLevelInfo),
                    ElementsAre(HasSubstr("Loading FST from \"" +
                                          file.path() + "\" ...")));
      }
    }
  }
}

// Only the aligned file is written, because MAP mode reads the store straight from the mapped
// bytes.
TEST(CompactFstTest, AlignedFilesCanBeMapped) {
  const StdVectorFst source = SampleFst();
  for (const char* type : {kDefaultType, kShrunkType}) {
    const TempFile file(Serialize(*Convert(source, type), true));
    std::ifstream strm(file.path(), std::ios::binary);
    fst::FstReadOptions opts(file.path());
    opts.mode = fst::FstReadOptions::MAP;
    const std::unique_ptr<StdFst> read(StdFst::Read(strm, opts));
    ASSERT_NE(nullptr, read) << type;
    ExpectHalfCopyOf(source, *read);
  }
}

// A transducer with no states still writes and reads back, with no start state.
TEST(CompactFstTest, TransducerWithoutStatesSurvivesWriting) {
  for (const char* type : {kDefaultType, kShrunkType}) {
    for (bool align : {false, true}) {
      const std::unique_ptr<StdFst> read =
          ReadBytes(Serialize(*Convert(StdVectorFst(), type), align));
      ASSERT_NE(nullptr, read) << type;
      EXPECT_EQ(0, fst::CountStates(*read));
      EXPECT_EQ(fst::kNoStateId, read->Start());
    }
  }
}

// Input label 255 is one past the largest byte label the compactor holds, so conversion must mark
// the result in error instead of aborting.
TEST(CompactFstTest, IncompatibleTransducerIsRefusedNotFatal) {
  StdVectorFst source = SampleFst();
  source.AddArc(2, StdArc(255, 1, 0, 3));
  for (const char* type : {kDefaultType, kShrunkType}) {
    testing::internal::CaptureStderr();
    const std::unique_ptr<StdFst> compact = Convert(source, type);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(nullptr, compact);
    EXPECT_TRUE(compact->Properties(fst::kError, false)) << type;
    // The library's two error lines are compared whole, so any change to its wording shows here.
    EXPECT_EQ(
        "ERROR: Incompatible input label 255 on arc from state 2 to state 3\n"
        "ERROR: CompactFstImpl: Input Fst incompatible with compactor\n",
        log);
  }
  // Constructing the shrunk type directly from the bad source also ends in the error property, not
  // a crash.
  testing::internal::CaptureStderr();
  const fst::LowOrderShrunkArrayFst1124 direct(source);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(direct.Properties(fst::kError, false));
}

// Each case fails in a different reader: the header reader, the arc-type check and the type
// registry; each must still yield one engine error line naming the resource.
TEST(CompactFstTest, EmptyOrForeignResourcesAreRefused) {
  StdVectorFst vector = SampleFst();
  std::string other_arc_type;
  {
    // The compact type's header with another arc type.
    const std::string bytes = Serialize(*Convert(vector, kDefaultType), false);
    std::istringstream strm(bytes);
    FstHeader header;
    // The stream stops right after the header, so tellg below splits the bytes into header and
    // store, and only the header is rewritten.
    header.Read(strm, "test");
    header.SetArcType("log");
    std::ostringstream out;
    header.Write(out, "test");
    other_arc_type = out.str() + bytes.substr(strm.tellg());
  }
  // A well-formed header of an unknown type with no store after it.
  std::string unregistered;
  {
    std::ostringstream out;
    FstHeader header;
    header.SetFstType("no_such_type");
    header.SetArcType("standard");
    header.Write(out, "test");
    unregistered = out.str();
  }
  struct Case {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"", "FstHeader::Read: Bad FST header"},
      {other_arc_type, "Arc not of type standard"},
      {unregistered, "Unknown FST type no_such_type"},
  };
  for (const Case& c : cases) {
    MemoryFileResource resource(c.bytes, "bad.fst");
    ScopedLogCapture log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, ReadFstFromResource(&resource));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.reason));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Failed to load FST from \"bad.fst\"")));
  }
}

// The library would append a header text's bytes for as many as its length
// says, file or no file; each length is checked against the bytes there are.
TEST(CompactFstTest, HeaderTextLongerThanTheFileIsRefused) {
  const std::string bytes =
      Serialize(*Convert(SampleFst(), kDefaultType), false);
  StdVectorFst with_symbols = SampleFst();
  fst::SymbolTable symbols("letters");
  symbols.AddSymbol("<eps>");
  symbols.AddSymbol("alpha");
  with_symbols.SetInputSymbols(&symbols);
  with_symbols.SetOutputSymbols(&symbols);
  const std::string symbol_bytes =
      Serialize(*Convert(with_symbols, kDefaultType), false);
  // The four bytes before the first "alpha" are that symbol's int32 length, the field the last
  // damaged header replaces.
  const size_t alpha = symbol_bytes.find("alpha");
  ASSERT_NE(alpha, std::string::npos);  // in the input symbols, first

  const std::string huge_length("\xF0\xFF\xFF\x7F", 4);
  const std::string empty_text("\xFF\xFF\xFF\xFF", 4);  // negative length
  // Four bytes of magic, four of type-name length and the name itself; this is where the arc
  // type's length field starts.
  const size_t arc_type = 8 + strlen(kDefaultType);
  // In order: the type name's length made huge; the type name's length made negative with a huge
  // arc-type length after it; the arc type's length made huge; one symbol's length made huge.
  const std::string damaged_headers[] = {
      bytes.substr(0, 4) + huge_length + bytes.substr(8),
      bytes.substr(0, 4) + empty_text + huge_length,
      bytes.substr(0, arc_type) + huge_length + bytes.substr(arc_type + 4),
      symbol_bytes.substr(0, alpha - 4) + huge_length +
          symbol_bytes.substr(alpha),
  };
  for (const std::string& damaged : damaged_headers) {
    MemoryFileResource resource(damaged, "long.fst");
    ScopedLogCapture log;
    EXPECT_EQ(nullptr, ReadFstFromResource(&resource));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("holds a text longer than the file"),
                            HasSubstr("Failed to load FST from \"long.fst\"")));
    // The check rewinds the stream after walking the header, so a refused file leaves the resource
    // at its start.
    EXPECT_EQ(0, resource.Tell());
  }
  // Symbol tables that fit are read as before.
  MemoryFileResource resource(symbol_bytes, "symbols.fst");
  ScopedLogCapture log;
  const std::unique_ptr<StdFst> read = ReadFstFromResource(&resource);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->InputSymbols(), nullptr);
  EXPECT_EQ(read->InputSymbols()->Find(1), "alpha");
}

// A header may declare any number of states over a states column of width
// 0 (one repeated offset); the load refuses counts the file cannot hold
// before checking them, so it takes no longer for 2^32 - 1 than for 2.
TEST(CompactFstTest, HugeCountsOverTinyColumnsAreRefusedQuickly) {
  StdVectorFst one_state;
  one_state.AddState();
  one_state.SetStart(0);
  // One state over the shrunk store, whose states column can have width 0, so the header's state
  // count is the only thing changed.
  for (const bool align : {false, true}) {
    const std::string bytes = Serialize(*Convert(one_state, kShrunkType), align);
    std::istringstream strm(bytes);
    FstHeader header;
    ASSERT_TRUE(header.Read(strm, "test"));
    const std::string rest = bytes.substr(strm.tellg());
    // Two states still fit the file; 2^24 and the two largest 32-bit counts do not.
    for (const int64_t states : {int64_t{2}, int64_t{1} << 24,
                                 int64_t{4294967294}, int64_t{4294967295}}) {
      header.SetNumStates(states);
      std::ostringstream out;
      header.Write(out, "test");
      MemoryFileResource resource(out.str() + rest, "dense.fst");
      ScopedLogCapture log;
      testing::internal::CaptureStderr();
      const auto start = std::chrono::steady_clock::now();
      const std::unique_ptr<StdFst> read = ReadFstFromResource(&resource);
      // 10 ms bounds the whole read, so a load that checks each declared state one by one would
      // fail here at 2^32 - 1.
      EXPECT_LT(std::chrono::steady_clock::now() - start,
                std::chrono::milliseconds(10))
          << states;
      const std::string library_log = testing::internal::GetCapturedStderr();
      if (states == 2) {
        // Two empty states fit: the column repeats the offset 0.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(fst::CountStates(*read), 2);
        continue;
      }
      // Every count but 2 must be refused by the library as corrupt, with one engine error line
      // after it.
      EXPECT_EQ(read, nullptr) << states;
      EXPECT_THAT(library_log, HasSubstr("ERROR: Read: Corrupt compact data"));
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(HasSubstr("Failed to load FST")));
    }
  }
}

// Properties are read from the file, the error bit too; a transducer that
// carries it is no transducer.
TEST(CompactFstTest, TransducerMarkedBrokenIsRefused) {
  for (const char* type : {kDefaultType, kShrunkType}) {
    const std::string bytes = Serialize(*Convert(SampleFst(), type), false);
    std::istringstream strm(bytes);
    FstHeader header;
    ASSERT_TRUE(header.Read(strm, "test"));
    // Only the error bit is added to the properties; the store is unchanged, so refusal can come
    // only from that bit.
    header.SetProperties(header.Properties() | fst::kError);
    std::ostringstream out;
    header.Write(out, "test");
    MemoryFileResource resource(out.str() + bytes.substr(strm.tellg()),
                                "broken.fst");
    ScopedLogCapture log;
    EXPECT_EQ(nullptr, ReadFstFromResource(&resource)) << type;
    EXPECT_THAT(
        log.Texts(kLogLevelError),
        ElementsAre(HasSubstr("has the error property"),
                    HasSubstr("Failed to load FST from \"broken.fst\"")));
  }
}

// Where the store of a serialized compact transducer begins.
size_t StoreOffset(const std::string& bytes) {
  // Reads the header alone; for transducers without symbol tables, which are the only ones passed
  // here, the position after it is where the store begins.
  std::istringstream strm(bytes);
  FstHeader header;
  header.Read(strm, "test");
  return strm.tellg();
}

TEST(CompactFstTest, EveryTruncationFailsCleanly) {
  for (const char* type : {kDefaultType, kShrunkType}) {
    for (bool align : {false, true}) {
      const std::string bytes =
          Serialize(*Convert(SampleFst(), type), align);
      // Every prefix from zero bytes up to one short of the whole file is tried, so each field's
      // end is crossed once.
      for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(nullptr, ReadBytes(bytes.substr(0, length)))
            << type << " cut at " << length << " of " << bytes.size();
      }
    }
  }
}

TEST(CompactFstTest, TruncatedColumnNamesTheColumn) {
  const std::string bytes =
      Serialize(*Convert(SampleFst(), kShrunkType), false);
  // Unaligned columns: 8 bytes of size, 16 of key, then the words.
  size_t column = StoreOffset(bytes);
  // Skips two columns: each takes 24 bytes of size and key plus its stored size in bytes.
  for (int i = 0; i < 2; ++i) {
    int64_t size;
    memcpy(&size, bytes.data() + column, sizeof(size));
    column += 24 + size;
  }
  std::string log;
  // The third column's size and key are whole but only one byte of its words is there; the
  // reader's message names that column as olabels.
  EXPECT_EQ(nullptr, ReadBytes(bytes.substr(0, column + 24 + 1), &log));
  EXPECT_EQ(
      "ERROR: Read: Read failed: bytes.fst\n"
      "ERROR: Read: Failed to read olabels\n",
      log);
}

TEST(CompactFstTest, InflatedCountsFailCleanly) {
  const std::string shrunk =
      Serialize(*Convert(SampleFst(), kShrunkType), false);
  std::vector<std::string> damaged;
  // Each column's byte count, grown a little and a lot.
  size_t column = StoreOffset(shrunk);
  // Five columns; each size field is replaced in its own copy, while the walk advances by the true
  // size so later columns are still found.
  for (int i = 0; i < 5; ++i) {
    int64_t size;
    memcpy(&size, shrunk.data() + column, sizeof(size));
    // One word past the real size, a size far beyond any file, and a negative size.
    for (int64_t bad : {size + 8, int64_t{1} << 60, int64_t{-8}}) {
      std::string bytes = shrunk;
      memcpy(&bytes[column], &bad, sizeof(bad));
      damaged.push_back(bytes);
    }
    column += 24 + size;
  }
  // State and arc counts of the header.
  for (const char* type : {kDefaultType, kShrunkType}) {
    const std::string bytes = Serialize(*Convert(SampleFst(), type), false);
    std::istringstream strm(bytes);
    FstHeader header;
    header.Read(strm, "test");
    const std::string store = bytes.substr(strm.tellg());
    // One state more and one fewer than the true five, then a huge and a negative count.
    for (int64_t states : {int64_t{6}, int64_t{4}, int64_t{1} << 40,
                           int64_t{-1}}) {
      FstHeader bad = header;
      bad.SetNumStates(states);
      std::ostringstream out;
      bad.Write(out, "test");
      damaged.push_back(out.str() + store);
    }
    // One arc fewer and one more than the true six, then a negative count.
    for (int64_t arcs : {int64_t{5}, int64_t{7}, int64_t{-1}}) {
      FstHeader bad = header;
      bad.SetNumArcs(arcs);
      std::ostringstream out;
      bad.Write(out, "test");
      damaged.push_back(out.str() + store);
    }
    // Start 5 is one past the last state; -2 is below the value meaning no start.
    for (int64_t start : {int64_t{5}, int64_t{-2}}) {
      FstHeader bad = header;
      bad.SetStart(start);
      std::ostringstream out;
      bad.Write(out, "test");
      damaged.push_back(out.str() + store);
    }
  }
  for (const std::string& bytes : damaged) {
    EXPECT_EQ(nullptr, ReadBytes(bytes));
  }
}

TEST(CompactFstTest, DefaultStoreContentIsChecked) {
  const std::string bytes =
      Serialize(*Convert(SampleFst(), kDefaultType), false);
  // Five states plus one end offset; each offset counts elements before that state, so 0 3 6 6 7 8
  // gives state 0 three arcs, state 1 a final weight and two arcs, state 2 nothing, state 3 a
  // final weight and state 4 one arc.
  const size_t states = StoreOffset(bytes);  // 6 uint32 offsets.
  const size_t elements = states + 6 * 4;    // 8-byte elements.
  auto with_u32 = [&bytes](size_t offset, uint32_t value) {
    std::string damaged = bytes;
    memcpy(&damaged[offset], &value, sizeof(value));
    return damaged;
  };
  auto with_u8 = [&bytes](size_t offset, uint8_t value) {
    std::string damaged = bytes;
    damaged[offset] = static_cast<char>(value);
    return damaged;
  };
  struct Case {
    std::string bytes;
    const char* reason;
  } cases[] = {
      // Offsets 0 3 6 6 7 8: make one decrease.
      {with_u32(states + 4 * 2, 2), "state offsets decrease"},
      // The element count (last offset) larger than the elements there.
      {with_u32(states + 4 * 5, 1000), "Read failed"},
      // First arc of state 0 pointing past the last state.
      {with_u32(elements + 4, 5), "next state out of range"},
      // An arc of state 0 turned into a final-weight element.
      {with_u8(elements + 8 + 2, 255), "final weight after an arc"},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(nullptr, ReadBytes(c.bytes, &log)) << c.reason;
    EXPECT_THAT(log, HasSubstr(c.reason));
  }
}

// Each byte after the header is flipped three ways; a read may fail or succeed, but what it yields
// must iterate without leaving the store.
TEST(CompactFstTest, DamagedBytesNeverReadOutOfBounds) {
  for (const char* type : {kDefaultType, kShrunkType}) {
    for (bool align : {false, true}) {
      const std::string bytes = Serialize(*Convert(SampleFst(), type), align);
      for (size_t i = StoreOffset(bytes); i < bytes.size(); ++i) {
        for (int flip : {0x01, 0x80, 0xff}) {
          std::string damaged = bytes;
          damaged[i] = static_cast<char>(damaged[i] ^ flip);
          const std::unique_ptr<StdFst> read = ReadBytes(damaged);
          if (read != nullptr) ExpectWellFormed(*read);
        }
      }
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
