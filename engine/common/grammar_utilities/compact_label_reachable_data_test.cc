/*
 * Tests the stored form byte by byte, round trips with and without the relabelling map, how the
 * final label is resolved in memory and on read, the refusal to write intervals too wide for
 * AlphaType, and Read's rejection of truncated streams and of counts larger than the bytes left.
 * Helpers build sets from pairs of bounds, write to a string, and read back through a string
 * stream whose source is "test", so error lines can be matched exactly.
 */
#include "engine/common/grammar_utilities/compact_label_reachable_data.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fst/fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fst {
namespace grm_utils {
namespace internal {
namespace {

using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

template <class T>
using Data = CompactLabelReachableData<int, T>;

class CompactLabelReachableDataTest : public ::testing::Test {};

// Appends one state's set with the given half-open intervals in the order given; nothing here
// sorts or merges them.
template <class T>
void AddSet(Data<T>* data, std::vector<std::pair<int, int>> intervals) {
  data->MutableIntervalSets()->emplace_back();
  auto& set = data->MutableIntervalSets()->back();
  for (const auto& interval : intervals) {
    set.MutableIntervals()->emplace_back(interval.first, interval.second);
  }
}

// Returns the written bytes, which are empty when Write refuses the data; *ok, when given,
// receives Write's result.
template <class T>
std::string Written(const Data<T>& data, bool* ok = nullptr) {
  std::ostringstream strm;
  const bool written = data.Write(strm, FstWriteOptions());
  if (ok != nullptr) *ok = written;
  return strm.str();
}

// Reads with source "test", which Read's error line names.
template <class T>
std::unique_ptr<Data<T>> ReadBack(const std::string& bytes) {
  std::istringstream strm(bytes);
  return std::unique_ptr<Data<T>>(Data<T>::Read(strm, FstReadOptions("test")));
}

TEST_F(CompactLabelReachableDataTest, StoresIntervalsInTheNarrowType) {
  Data<uint16> data(true, false);
  data.SetFinalLabel(5);
  AddSet(&data, {{3, 7}});
  // reach input, keep, final label, set count, then count 1 and [3, 7).
  EXPECT_EQ(Written(data),
            std::string("\x01\x00" "\x05\0\0\0" "\x01\0\0\0\0\0\0\0"
                        "\x01\x00" "\x03\x00\x07\x00",
                        20));

  // One interval costs 1 + 2 bytes in uint8 and 4 + 8 in uint32; the 14 bytes before the sets are
  // the two flag bytes, the int32 final label and the int64 set count.
  Data<uint8> narrow(true, false);
  AddSet(&narrow, {{3, 7}});
  Data<uint32> wide(true, false);
  AddSet(&wide, {{3, 7}});
  // 14 bytes before the sets.
  EXPECT_EQ(Written(narrow).size(), 14u + 3);
  EXPECT_EQ(Written(wide).size(), 14u + 12);
}

TEST_F(CompactLabelReachableDataTest, RoundTripKeepsEverythingButCounts) {
  Data<uint8> data(false, true);
  (*data.MutableLabel2Index())[-1] = 3;
  (*data.MutableLabel2Index())[1000] = 1;
  (*data.MutableLabel2Index())[2000] = 2;
  data.SetFinalLabel(3);
  AddSet(&data, {{1, 3}});
  AddSet(&data, {});  // nothing reachable
  AddSet(&data, {{2, 4}, {7, 9}});
  std::unique_ptr<Data<uint8>> read = ReadBack<uint8>(Written(data));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->ReachInput());
  EXPECT_TRUE(read->KeepRelabelData());
  EXPECT_EQ(read->FinalLabel(), 3);
  EXPECT_THAT(*read->Label2Index(),
              UnorderedElementsAre(Pair(-1, 3), Pair(1000, 1), Pair(2000, 2)));
  ASSERT_EQ(read->NumIntervalSets(), 3);
  for (int s = 0; s < 3; ++s) {
    EXPECT_TRUE(read->GetIntervalSet(s) == data.GetIntervalSet(s)) << s;
    // Read fills the intervals through MutableIntervals and never sets a count, so each read set
    // reports a Count() of -1.
    EXPECT_EQ(read->GetIntervalSet(s).Count(), -1);
  }
  // Set 2 holds [2,4) and [7,9): 8 lies inside, and 4 is the excluded end.
  EXPECT_TRUE(read->GetIntervalSet(2).Member(8));
  EXPECT_FALSE(read->GetIntervalSet(2).Member(4));
}

TEST_F(CompactLabelReachableDataTest, WithoutTheMapRelabellingIsAnError) {
  Data<uint8> data(true, false);
  (*data.MutableLabel2Index())[1000] = 1;
  data.SetFinalLabel(2);
  std::unique_ptr<Data<uint8>> read = ReadBack<uint8>(Written(data));
  ASSERT_NE(read, nullptr);
  // Without the map, the final label is still stored and read back as 2.
  EXPECT_EQ(read->FinalLabel(), 2);
  ::testing::internal::CaptureStderr();
  // The map was not stored, so the read map is empty and asking for it prints the error.
  EXPECT_TRUE(read->Label2Index()->empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR: CompactLabelReachableData: no relabeling data\n");
}

TEST_F(CompactLabelReachableDataTest, FinalLabelWithoutAnEntryIsZero) {
  Data<uint8> data(true);
  (*data.MutableLabel2Index())[1000] = 1;
  (*data.MutableLabel2Index())[2000] = 2;
  // The map is written before the final label is resolved, so the entry
  // resolving adds is not stored, and the stored final label is 0.
  const std::string bytes = Written(data);
  EXPECT_THAT(*data.Label2Index(),
              UnorderedElementsAre(Pair(1000, 1), Pair(2000, 2),
                                   Pair(kNoLabel, 0)));
  std::unique_ptr<Data<uint8>> read = ReadBack<uint8>(bytes);
  ASSERT_NE(read, nullptr);
  // The stored final label 0 is already set, so resolving it on read adds no kNoLabel entry to the
  // map.
  EXPECT_EQ(read->FinalLabel(), 0);
  EXPECT_THAT(*read->Label2Index(),
              UnorderedElementsAre(Pair(1000, 1), Pair(2000, 2)));

  Data<uint8> with_final(true);
  (*with_final.MutableLabel2Index())[kNoLabel] = 4;
  // An existing kNoLabel entry decides the final label, here 4.
  EXPECT_EQ(with_final.FinalLabel(), 4);
}

// Data read with an unresolved final label is resolved by Read, so the
// threads that share it only read: the map stays as Read left it.
TEST_F(CompactLabelReachableDataTest, ReadDataIsNotWrittenByItsReaders) {
  // keep, 1 entry: 1000 -> 1; final kNoLabel; one set [0, 2).
  const std::string bytes("\x01\x01" "\x01\0\0\0\0\0\0\0"
                          "\xe8\x03\0\0" "\x01\0\0\0"
                          "\xff\xff\xff\xff" "\x01\0\0\0\0\0\0\0"
                          "\x01" "\x00\x02",
                          33);
  std::unique_ptr<Data<uint8>> read = ReadBack<uint8>(bytes);
  ASSERT_NE(read, nullptr);
  const Data<uint8>& shared = *read;
  // Read found the final label kNoLabel and resolved it by adding kNoLabel -> 0 before any reader
  // runs.
  const std::unordered_map<int, int> after_read = *shared.Label2Index();
  EXPECT_THAT(after_read, UnorderedElementsAre(Pair(1000, 1),
                                               Pair(kNoLabel, 0)));
  std::vector<int> seen(2, -1);
  std::vector<std::thread> readers;
  for (int& label : seen) {
    // Each thread writes only its own slot of seen, and FinalLabel on resolved data only reads.
    readers.emplace_back([&shared, &label] {
      for (int i = 0; i < 1000; ++i) {
        label = shared.FinalLabel();
        // The final index 0 lies in [0,2), so -2 would mark a wrong final label.
        if (!shared.GetIntervalSet(0).Member(label)) label = -2;
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_THAT(seen, ::testing::Each(0));
  EXPECT_EQ(*shared.Label2Index(), after_read);
}

TEST_F(CompactLabelReachableDataTest, ReadKeepsTheFirstEntryOfALabel) {
  // keep, 2 entries: 1000 -> 1, 1000 -> 2; final 0; no sets.
  const std::string bytes("\x01\x01" "\x02\0\0\0\0\0\0\0"
                          "\xe8\x03\0\0" "\x01\0\0\0"
                          "\xe8\x03\0\0" "\x02\0\0\0"
                          "\0\0\0\0" "\0\0\0\0\0\0\0\0",
                          38);
  std::unique_ptr<Data<uint8>> read = ReadBack<uint8>(bytes);
  ASSERT_NE(read, nullptr);
  // Both entries are read, but emplace keeps 1000 -> 1.
  EXPECT_THAT(*read->Label2Index(), UnorderedElementsAre(Pair(1000, 1)));
  // Any nonzero byte keeps the map.
  std::string two = bytes;
  two[1] = 2;
  EXPECT_TRUE(ReadBack<uint8>(two)->KeepRelabelData());
}

TEST_F(CompactLabelReachableDataTest, RefusesIntervalsThatDoNotFit) {
  Data<uint8> fits(true);
  AddSet(&fits, {});
  // 255 intervals is the largest count uint8 can hold, and the bounds 0 to 255 fit as well.
  for (int i = 0; i < 255; ++i) {
    fits.MutableIntervalSets()->back().MutableIntervals()->emplace_back(
        i, i + 1);
  }
  bool ok = false;
  Written(fits, &ok);
  EXPECT_TRUE(ok);

  // A copy given a 256th interval overflows the uint8 count.
  Data<uint8> too_many(fits);
  too_many.MutableIntervalSets()->back().MutableIntervals()->emplace_back(
      0, 1);
  Data<uint8> too_large(true);
  // The end 256 exceeds uint8 even though the count is only 1.
  AddSet(&too_large, {{250, 256}});
  Data<uint16> too_many_16(true);
  AddSet(&too_many_16, {});
  // 65536 intervals exceed the largest uint16 count.
  too_many_16.MutableIntervalSets()->back().MutableIntervals()->resize(65536);
  for (const std::string& bytes :
       {Written(too_many, &ok), Written(too_large, &ok)}) {
    EXPECT_FALSE(ok);
    // Write checks the fit before the first byte, so a refused write leaves the stream empty.
    EXPECT_TRUE(bytes.empty());
  }
  ::testing::internal::CaptureStderr();
  Written(too_many_16, &ok);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("ERROR: Can't fit interval set into an AlphaType."));
  EXPECT_FALSE(ok);
}

TEST_F(CompactLabelReachableDataTest, DamagedStreamsFailTheRead) {
  Data<uint16> data(true, true);
  (*data.MutableLabel2Index())[1000] = 1;
  AddSet(&data, {{1, 2}});
  AddSet(&data, {{1, 3}});
  const std::string good = Written(data);
  ASSERT_NE(ReadBack<uint16>(good), nullptr);
  // Every truncation fails.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_EQ(ReadBack<uint16>(good.substr(0, size)), nullptr) << size;
  }
  // Counts the bytes cannot hold are refused before anything is allocated.
  std::string huge_map = good;
  // The map size starts after the two flag bytes, so offset 7 is its top little-endian byte.
  huge_map[2 + 7] = 0x10;  // map size 2^60 + 1
  std::string huge_sets = good;
  // Skipping 2 flag bytes, the 8-byte map size, the one 8-byte entry and the 4-byte final label
  // reaches the set count; its top byte turns 2 into 2^60 + 2.
  huge_sets[2 + 8 + 8 + 4 + 7] = 0x10;
  std::string huge_set = good;
  // This is the high byte of the first set's uint16 count, which follows the 8-byte set count.
  huge_set[2 + 8 + 8 + 4 + 8 + 1] = 0x7f;  // first set: 0x7f01 intervals
  for (const std::string& bytes : {huge_map, huge_sets, huge_set}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadBack<uint16>(bytes), nullptr);
    // Each oversized count fails CountFits and ends at Read's single error line naming the source.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ERROR: CompactLabelReachableData::Read: Read failed: test\n");
  }
}

}  // namespace
}  // namespace internal
}  // namespace grm_utils
}  // namespace fst
