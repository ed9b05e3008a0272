/*
 * Checks the lattice and stats messages. Empty messages encode to nothing, while an empty column,
 * a negative back index and an explicit zero cost encode to given bytes and parse back with
 * presence intact. Undeclared fields are written after known ones. MergeFrom appends repeated
 * columns and overwrites only the singular fields that the source has set.
 */
#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/lattice.pb.h"
#include "speech/lyrra2/arch/stats.pb.h"

namespace speech {
namespace lyrra {
namespace {

// These helpers produce the bytes used both by the encoding cases and by the parse test, so the
// two tests see the same input.
std::string LatticeWithOneEmptyColumn() {
  Lattice lattice;
  lattice.add_column();
  return lattice.SerializeAsString();
}

std::string SlotBackAt(int index) {
  UnitSlot slot;
  slot.set_best_back_index(index);
  return slot.SerializeAsString();
}

std::string SlotWithZeroTargetCost() {
  UnitSlot slot;
  // Setting 0 still marks target_cost present, so it is written; an unset one would not be.
  slot.set_target_cost(0);
  return slot.SerializeAsString();
}

TEST(LatticeTest, Encodings) {
  const struct {
    const char* what;
    std::string actual;
    std::string expected;
  } cases[] = {
      {"empty lattice", Lattice().SerializeAsString(), ""},
      {"empty column", UnitColumn().SerializeAsString(), ""},
      {"empty slot", UnitSlot().SerializeAsString(), ""},
      {"empty phone stats", PhoneStats().SerializeAsString(), ""},
      {"empty utterance stats", UtteranceStats().SerializeAsString(), ""},
      {"one empty column", LatticeWithOneEmptyColumn(), std::string("\x0A\x00", 2)},
      {"back index -1", SlotBackAt(-1),
       "\x18\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"},
      {"target cost 0 set", SlotWithZeroTargetCost(), std::string("\x0D\0\0\0\0", 5)},
  };
  // Unlike the empty messages, the lattice holding an empty column is not empty, because a
  // repeated element is written even when it has no content. Literals with a zero byte carry an
  // explicit length.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(LatticeTest, ParsesBack) {
  Lattice lattice;
  ASSERT_TRUE(lattice.ParseFromString(LatticeWithOneEmptyColumn()));
  ASSERT_EQ(lattice.column_size(), 1);
  EXPECT_EQ(lattice.column(0).slot_size(), 0);
  lattice.Clear();
  EXPECT_EQ(lattice.column_size(), 0);

  UnitSlot slot;
  ASSERT_TRUE(slot.ParseFromString(SlotBackAt(-1)));
  EXPECT_EQ(slot.best_back_index(), -1);
  EXPECT_FALSE(slot.has_target_cost());
  // ParseFromString clears the slot first, so the presence seen next comes from these bytes alone.
  ASSERT_TRUE(slot.ParseFromString(SlotWithZeroTargetCost()));
  EXPECT_TRUE(slot.has_target_cost());
}

TEST(LatticeTest, UndeclaredFieldsAreWrittenBackAfterKnownOnes) {
  PhoneStats stats;
  // Field 7 is not declared in PhoneStats and is kept as unknown; field 2 reads as zscore.
  ASSERT_TRUE(stats.ParseFromString(WireBytes().Varint(7, 3).Fixed32(2, 1.5f).str()));
  EXPECT_EQ(stats.zscore(), 1.5f);
  // Known fields are written first and unknown ones after, so the two records come out in reverse
  // of their input order.
  EXPECT_EQ(stats.SerializeAsString(), WireBytes().Fixed32(2, 1.5f).Varint(7, 3).str());
}

TEST(LatticeTest, MergeAppendsColumnsAndOverwritesSetFields) {
  Lattice a;
  a.add_column()->add_slot()->set_unit_id(1);
  Lattice b;
  UnitSlot* slot = b.add_column()->add_slot();
  slot->set_unit_id(2);
  // Merging appends b's column after a's instead of merging columns element by element, so a ends
  // with two columns.
  a.MergeFrom(b);
  ASSERT_EQ(a.column_size(), 2);
  EXPECT_EQ(a.column(1).slot(0).unit_id(), 2);

  UnitSlot target;
  target.set_unit_id(5);
  target.set_running_total(3);
  UnitSlot source;
  source.set_unit_id(6);
  // Only unit_id is set in source, so it replaces 5 with 6 while running_total keeps 3.
  target.MergeFrom(source);
  EXPECT_EQ(target.unit_id(), 6);
  EXPECT_EQ(target.running_total(), 3);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
