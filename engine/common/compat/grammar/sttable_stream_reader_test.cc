/*
 * Tests the string-table reader through the archive adaptor. The archives are built byte by byte
 * by the grammar builder, and one is written by the transducer library itself. Walk drives the
 * adaptor's Reset/Done/Next loop and records each key and the serialized bytes of each transducer,
 * so results are compared byte for byte. Most tests also capture the engine log, to check how many
 * error lines a refusal produces and what they say.
 */
#include "engine/common/compat/grammar/sttable_stream_reader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fst/const-fst.h>
#include <fst/extensions/far/far.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/compat/grammar/sttable_far_stream_reader.h"
#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"

namespace speech {
namespace lyrra {
namespace compat {
namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ArchiveEntry;
using testing::ArchiveLayout;
using testing::ByteRuleFst;
using testing::Entry;
using testing::FstBytes;
using testing::WriteArchive;

// The outcome of one walk: keys and transducer bytes in visiting order, and the error flag at the
// end.
struct Walked {
  std::vector<std::string> keys;
  std::vector<std::string> outputs;  // each transducer's bytes
  bool error = false;
};

// The stream and the adaptor live only inside this call, so each transducer is serialized while
// the reader still owns it.
Walked Walk(const std::string& archive) {
  std::istringstream strm(archive);
  STTableFarStreamReader<StdArc, std::istream> far(
      new STTableStreamReader(&strm));
  Walked walked;
  // Reset re-reads entry 0, which the constructor already read. The loop stops at the last entry
  // or at the first failed read, since Done turns true once the error flag is set.
  for (far.Reset(); !far.Done(); far.Next()) {
    walked.keys.push_back(far.GetKey());
    walked.outputs.push_back(FstBytes(*far.GetFst()));
  }
  walked.error = far.Error();
  return walked;
}

// The keys are out of byte order, so the order of the walk shows that the reader follows the
// offset table and does not sort.
std::vector<ArchiveEntry> ThreeEntries() {
  return {Entry("ONE", ByteRuleFst({{"1", "one"}})),
          Entry("B_TWO", ByteRuleFst({{"2", "two"}})),
          Entry("A_THREE", ByteRuleFst({{"3", "three"}}))};
}

TEST(STTableStreamReaderTest, WalksEntriesInTableOrder) {
  const std::vector<ArchiveEntry> entries = ThreeEntries();
  ScopedLogCapture log;
  const Walked walked = Walk(WriteArchive(entries));
  EXPECT_FALSE(walked.error);
  EXPECT_THAT(walked.keys, ElementsAre("ONE", "B_TWO", "A_THREE"));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].fst_bytes, walked.outputs[i]) << i;
  }
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST(STTableStreamReaderTest, ReadsTheLibrarysArchivesByteForByte) {
  const std::string path = ::testing::TempDir() + "/gram_library.far";
  const StdVectorFst one = ByteRuleFst({{"1", "one"}});
  fst::StdConstFst two(ByteRuleFst({{"2", "two", 1.5}}));
  {
    // The writer is closed when this block ends, so the file is complete before it is read back.
    std::unique_ptr<fst::FarWriter<StdArc>> writer(
        fst::FarWriter<StdArc>::Create(path, fst::FarType::STTABLE));
    ASSERT_NE(nullptr, writer);
    writer->Add("ONE", one);
    writer->Add("TWO", two);
  }
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)),
                          std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  // ONE and TWO are already sorted, so the library's order matches WriteArchive's, which keeps the
  // order given.
  EXPECT_EQ(WriteArchive({Entry("ONE", one), Entry("TWO", two)}), bytes);
  const Walked walked = Walk(bytes);
  EXPECT_FALSE(walked.error);
  EXPECT_THAT(walked.keys, ElementsAre("ONE", "TWO"));
  // TWO is a const transducer with a weight of 1.5; its bytes coming back unchanged show that a
  // second type and a nonzero weight survive.
  EXPECT_EQ(FstBytes(two), walked.outputs[1]);
}

TEST(STTableStreamReaderTest, EmptyArchiveIsDoneAtOnce) {
  ScopedLogCapture log;
  std::istringstream strm(WriteArchive({}));
  STTableFarStreamReader<StdArc, std::istream> far(
      new STTableStreamReader(&strm));
  far.Reset();
  // Done holds because index 0 equals the zero entry count, not because of an error.
  EXPECT_TRUE(far.Done());
  EXPECT_FALSE(far.Error());
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST(STTableStreamReaderTest, FindOnlyComparesTheCurrentKey) {
  std::istringstream strm(WriteArchive(ThreeEntries()));
  STTableFarStreamReader<StdArc, std::istream> far(
      new STTableStreamReader(&strm));
  EXPECT_TRUE(far.Find("ONE"));
  // A_THREE is in the archive but is not current, so Find fails and the reader stays on ONE.
  EXPECT_FALSE(far.Find("A_THREE"));
  EXPECT_EQ("ONE", far.GetKey());
  far.Next();
  EXPECT_TRUE(far.Find("B_TWO"));
  EXPECT_EQ(fst::FarType::STTABLE, far.Type());
}

TEST(STTableStreamReaderTest, LeavesTheStreamToItsOwner) {
  const std::string archive = WriteArchive(ThreeEntries());
  std::istringstream strm(archive);
  {
    STTableFarStreamReader<StdArc, std::istream> far(
        new STTableStreamReader(&strm));
    // Next reads entry 1 and moves the stream before the adaptor and its reader are destroyed.
    far.Next();
  }
  // clear drops any flags the reader left; reading the magic back shows the stream is still open
  // and seekable.
  strm.clear();
  strm.seekg(0);
  int32_t magic = 0;
  strm.read(reinterpret_cast<char*>(&magic), sizeof(magic));
  EXPECT_EQ(kSTTableMagic, magic);
}

TEST(STTableStreamReaderTest, TruncatedLastEntryEndsTheWalkInError) {
  std::vector<ArchiveEntry> entries = ThreeEntries();
  // Cutting 20 bytes from the third transducer leaves the offsets valid, so only the third entry
  // fails.
  entries[2].fst_bytes.resize(entries[2].fst_bytes.size() - 20);
  ScopedLogCapture log;
  const Walked walked = Walk(WriteArchive(entries));
  EXPECT_TRUE(walked.error);
  EXPECT_THAT(walked.keys, ElementsAre("ONE", "B_TWO"));
  EXPECT_FALSE(log.Texts(kLogLevelError).empty());
}

struct BadHeaderCase {
  const char* name;
  ArchiveLayout layout;
  const char* message;
};

TEST(STTableStreamReaderTest, RefusesBadHeadersAndTables) {
  // A default layout with one field changed by the given lambda.
  auto layout = [](auto change) {
    ArchiveLayout layout;
    change(&layout);
    return layout;
  };
  const BadHeaderCase cases[] = {
      {"magic", layout([](ArchiveLayout* l) { l->magic = 7; }),
       "Wrong file type! expecting 2125656924, got 7"},
      {"version", layout([](ArchiveLayout* l) { l->version = 2; }),
       "Wrong file version!"},
      {"negative count", layout([](ArchiveLayout* l) { l->count = -1; }),
       "Wrong entry count -1"},
      {"count past the file",
       layout([](ArchiveLayout* l) { l->count = 1LL << 40; }),
       "Wrong entry count 1099511627776"},
      {"offset into the header",
       layout([](ArchiveLayout* l) { l->offsets[1] = 3; }),
       "Error reading file!"},
      {"offset into the table",
       layout([](ArchiveLayout* l) { l->offsets[2] = 1LL << 33; }),
       "Error reading file!"},
  };
  // Every case fails in the constructor before entry 0 is read, so no key appears and exactly one
  // error line is logged; 1LL << 40 prints as 1099511627776.
  for (const BadHeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    const Walked walked = Walk(WriteArchive(ThreeEntries(), c.layout));
    EXPECT_TRUE(walked.error);
    EXPECT_THAT(walked.keys, IsEmpty());
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.message)));
  }
}

TEST(STTableStreamReaderTest, RefusesShortStreams) {
  for (const std::string& bytes : {std::string(), std::string("\x5c\xf3")}) {
    ScopedLogCapture log;
    EXPECT_TRUE(Walk(bytes).error);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Wrong file type!")));
  }
  ScopedLogCapture log;
  // The empty archive is 24 bytes; cut to 12, it keeps the header but falls below the 16 bytes the
  // count needs, so the count stays -1.
  std::string header_only = WriteArchive({});
  header_only.resize(12);
  EXPECT_TRUE(Walk(header_only).error);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Wrong entry count")));
}

TEST(STTableStreamReaderTest, RefusesKeyLengthsPastTheEntries) {
  // One length is negative and the other runs past the offset table. Only entry 1 is bad, so ONE
  // is read and the walk stops at Next.
  for (const int32_t length : {-1, 1 << 30}) {
    std::vector<ArchiveEntry> entries = ThreeEntries();
    entries[1].key_length = length;
    ScopedLogCapture log;
    const Walked walked = Walk(WriteArchive(entries));
    EXPECT_TRUE(walked.error);
    EXPECT_THAT(walked.keys, ElementsAre("ONE"));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Error reading file!")));
  }
}

// Overwrites sizeof(T) bytes at offset with the value's bytes in host order; bytes is a copy, so
// each case patches fresh data.
template <class T>
std::string Patched(std::string bytes, size_t offset, T value) {
  bytes.replace(offset, sizeof(value), reinterpret_cast<const char*>(&value),
                sizeof(value));
  return bytes;
}

// Damaged transducers of the library's own types. The rule "1" -> "one"
// has four states and three arcs; a "vector" body is per state a weight,
// an int64 arc count and 16-byte arcs (96 bytes here), a "const" body the
// 20-byte states, then the arcs (128 bytes).
TEST(STTableStreamReaderTest, RefusesTransducersTheirDataContradicts) {
  const StdVectorFst rule = ByteRuleFst({{"1", "one"}});
  const std::string vector_bytes = FstBytes(rule);
  // Bodies are measured from the end, so the header's length does not matter.
  const size_t vector_body = vector_bytes.size() - 96;
  const std::string const_bytes = FstBytes(fst::StdConstFst(rule));
  const size_t const_body = const_bytes.size() - 128;
  StdVectorFst loop = rule;
  // An arc from state 1 back to state 0 makes a cycle; the next line keeps the acyclic property
  // anyway, so the written properties contradict the arcs.
  loop.AddArc(1, StdArc('1', 'x', 0, 0));
  loop.SetProperties(fst::kAcyclic, fst::kAcyclic | fst::kCyclic);
  // In the vector body, state 0 starts with a 4-byte weight and an 8-byte arc count. So +4 is that
  // count, and +24 is the first arc's target, after its two labels and weight; 99 names none of
  // the four states. In the const body, +4 is state 0's first-arc position, and 7 lies past the
  // three arcs. +80+12 is the first arc's target, after the four 20-byte states.
  const std::pair<const char*, std::string> cases[] = {
      {"vector arc target", Patched<int32_t>(vector_bytes, vector_body + 24, 99)},
      {"vector arc count", Patched<int64_t>(vector_bytes, vector_body + 4,
                                            1LL << 40)},
      {"vector state count", Patched<int64_t>(vector_bytes, vector_body - 16,
                                              1LL << 40)},
      {"const first arc", Patched<uint32_t>(const_bytes, const_body + 4, 7)},
      {"const arc target", Patched<int32_t>(const_bytes, const_body + 80 + 12,
                                            -5)},
      {"cyclic claimed acyclic", FstBytes(loop)},
      {"truncated", vector_bytes.substr(0, vector_bytes.size() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ScopedLogCapture log;
    // One entry of raw bytes; it fails in the constructor, which leaves no keys.
    const Walked walked = Walk(WriteArchive({{"BAD", c.second, {}}}));
    EXPECT_TRUE(walked.error);
    EXPECT_THAT(walked.keys, IsEmpty());
  }
  // The unpatched bytes read without error, so each refusal above comes from its change.
  EXPECT_FALSE(Walk(WriteArchive({{"GOOD", vector_bytes, {}},
                                  {"GOOD_CONST", const_bytes, {}}}))
                   .error);
}

}  // namespace
}  // namespace compat
}  // namespace lyrra
}  // namespace speech
