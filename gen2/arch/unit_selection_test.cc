/*
 * Checks the unit-selection voice messages as loaded by ParseWholeMessage, which clears its target
 * and fails on oversized input, too much estimated parse memory, bad bytes or an unset required
 * field. Tests start from a complete unit or cost function and clear one required field at a time,
 * expecting the load to fail. Hand-built WireBytes input pins down packed and unpacked id and
 * weight lists, undeclared fields kept and written back, and enum numbers a type lacks, which
 * leave a required enum unset.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/unit_selection.pb.h"
#include "gen2/arch/whole_message.h"

namespace speech {
namespace lyrra {
namespace {

// Sets the six fields that the next test finds each needed for loading; the joins are created
// empty, which counts as set.
Unit2 CompleteUnit() {
  Unit2 unit;
  unit.set_id(4);
  unit.set_start_pm(10);
  unit.set_num_pm_to_mid(2);
  unit.set_num_pm_to_end(5);
  unit.mutable_left_join();
  unit.mutable_right_join();
  return unit;
}

CostFunction CompleteCostFunction() {
  CostFunction cf;
  cf.set_ctype(CostFunction::EUCLIDEAN);
  cf.set_ftype(CostFunction::FLOAT);
  return cf;
}

// SerializePartialAsString skips the required-field check, so an incomplete voice still reaches
// the loader, whose own IsInitialized check then decides.
bool Loads(const Voice& voice) {
  Voice parsed;
  return ParseWholeMessage(voice.SerializePartialAsString(), &parsed);
}

TEST(UnitSelectionTest, EmptyVoiceLoads) {
  Voice voice;
  // Empty bytes load, so Voice itself has no required field; the target was cleared before
  // parsing.
  ASSERT_TRUE(ParseWholeMessage("", &voice));
  EXPECT_EQ(voice.base_type_size() + voice.model_size() + voice.unit_size(), 0);
  EXPECT_FALSE(voice.has_cost_functions());
}

TEST(UnitSelectionTest, UnitNeedsItsIdPitchMarksAndJoins) {
  Voice voice;
  *voice.add_unit() = CompleteUnit();
  ASSERT_TRUE(Loads(voice));

  // Each pointer to member clears one required field, applied to a fresh copy so that only that
  // one is missing.
  for (void (Unit2::*clear)() :
       {&Unit2::clear_id, &Unit2::clear_start_pm, &Unit2::clear_num_pm_to_mid,
        &Unit2::clear_num_pm_to_end, &Unit2::clear_left_join,
        &Unit2::clear_right_join}) {
    Voice broken = voice;
    (broken.mutable_unit(0)->*clear)();
    EXPECT_FALSE(Loads(broken));
  }

  Voice parsed;
  // SerializeAsString is used here because this voice is complete.
  ASSERT_TRUE(ParseWholeMessage(voice.SerializeAsString(), &parsed));
  const Unit2& unit = parsed.unit(0);
  EXPECT_FALSE(unit.has_target());
  // Without a target set, target() returns a default instance with no features; start, end and
  // filename read their defaults.
  EXPECT_EQ(unit.target().bool_features_size(), 0);
  EXPECT_EQ(unit.start(), 0);
  EXPECT_EQ(unit.end(), 0);
  EXPECT_EQ(unit.filename(), "");
}

TEST(UnitSelectionTest, BaseTypeAndModelNeedTheirNameAndTarget) {
  Voice voice;
  voice.add_base_type()->set_name("a");
  Model2* model = voice.add_model();
  model->set_name("a_1");
  // An empty target counts as present, which is all the model needs.
  model->mutable_target();
  ASSERT_TRUE(Loads(voice));

  Voice broken = voice;
  broken.mutable_base_type(0)->clear_name();
  EXPECT_FALSE(Loads(broken));
  // broken is reset from voice before each change, so each load lacks exactly one field.
  broken = voice;
  broken.mutable_model(0)->clear_name();
  EXPECT_FALSE(Loads(broken));
  broken = voice;
  broken.mutable_model(0)->clear_target();
  EXPECT_FALSE(Loads(broken));
}

TEST(UnitSelectionTest, IdListsAreWrittenUnpackedAndReadEitherWay) {
  BaseType2 base_type;
  base_type.set_name("a");
  base_type.add_model_id(1);
  base_type.add_model_id(300);
  // Each id is written as its own varint record on field 1, not packed, and both come before the
  // name on field 2 although the name was set first.
  EXPECT_EQ(base_type.SerializeAsString(),
            WireBytes().Varint(1, 1).Varint(1, 300).Delimited(2, "a").str());

  Model2 model;
  // Ids arrive packed, single and packed again between an empty name and field 3; they are
  // appended in wire order as 1, 2, 3, 4.
  ASSERT_TRUE(model.ParseFromString(WireBytes()
                                        .Delimited(1, "")
                                        .PackedVarints(2, {1, 2})
                                        .Varint(2, 3)
                                        .PackedVarints(2, {4})
                                        .Delimited(3, "m")
                                        .str()));
  ASSERT_EQ(model.unit_id_size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model.unit_id(i), i + 1u);
}

TEST(UnitSelectionTest, UndeclaredFieldsAreKept) {
  // Field 13 is appended to the unit's bytes, and the unit is then placed on Voice field 9 behind
  // a field 2 record, which Voice keeps as unknown, as the reordered output below shows.
  const std::string unit_with_13 =
      CompleteUnit().SerializeAsString() + WireBytes().Varint(13, 1).str();
  const std::string bytes = WireBytes()
                                .Varint(2, 5)
                                .Delimited(9, unit_with_13)
                                .str();
  Voice voice;
  ASSERT_TRUE(ParseWholeMessage(bytes, &voice));
  ASSERT_EQ(voice.unit_size(), 1);
  // The known unit record moves ahead of the unknown field 2, while the unit's own field 13 stays
  // inside its nested bytes, which come back identical.
  EXPECT_EQ(voice.SerializeAsString(),
            WireBytes().Delimited(9, unit_with_13).Varint(2, 5).str());
}

TEST(UnitSelectionTest, DescriptorFollowsDeclarationOrder) {
  EXPECT_EQ(Voice::descriptor()->field(0)->name(), "base_type");
  EXPECT_EQ(Voice::descriptor()->field(3)->name(), "filenames");
  EXPECT_EQ(Unit2::descriptor()->field(9)->name(), "filename");
  // Indexes follow declaration order: ctype is declared before ftype, yet the weights encoding
  // below writes ftype on field 2 and ctype on field 6.
  EXPECT_EQ(CostFunction::descriptor()->field(1)->name(), "ctype");
  EXPECT_EQ(CostFunction::descriptor()->field(2)->name(), "ftype");
}

TEST(UnitSelectionTest, CostFunctionsAreOptionalAndDefaultToPhones) {
  Voice voice;
  // An empty cost-function set is written and parses back present, with unit_type reading PHONE.
  voice.mutable_cost_functions();
  Voice parsed;
  ASSERT_TRUE(ParseWholeMessage(voice.SerializeAsString(), &parsed));
  EXPECT_TRUE(parsed.has_cost_functions());
  EXPECT_EQ(parsed.cost_functions().unit_type(), CostFunctions::PHONE);

  CostFunction cf;
  // Unset, ctype and ftype read TABLE and BOOL; CompleteCostFunction sets both because loading
  // needs them present.
  EXPECT_EQ(cf.ctype(), CostFunction::TABLE);
  EXPECT_EQ(cf.ftype(), CostFunction::BOOL);
}

TEST(UnitSelectionTest, AnyIncompleteCostFunctionPartFailsTheVoice) {
  Voice good;
  CostFunctions* set = good.mutable_cost_functions();
  CostFunction* cf = set->add_unit_join();
  *cf = CompleteCostFunction();
  cf->mutable_linguistic()->set_feature("name");
  cf->mutable_acoustic();
  cf->mutable_question()->add_q()->mutable_nf()->set_feature("stress");
  CostFunctionTable* table = set->add_table();
  table->set_name("t");
  table->set_size(3);  // not compared with the number of weights
  CostFunctionSparseTable* sparse = set->add_sparse_table();
  sparse->set_name("s");
  sparse->set_default_weight(1);
  SparseTableEntry* entry = sparse->add_entry();
  entry->set_first("a");
  entry->set_second("b");
  entry->set_weight(0.5f);
  // The full voice must load, so each breaker below is the only reason for its failure.
  ASSERT_TRUE(Loads(good));

  // Each breaker removes one required value, or adds a basetype_target cost function with nothing
  // set.
  const std::vector<void (*)(CostFunctions*)> breakers = {
      [](CostFunctions* s) { s->mutable_unit_join(0)->clear_ctype(); },
      [](CostFunctions* s) { s->mutable_unit_join(0)->clear_ftype(); },
      [](CostFunctions* s) {
        s->mutable_unit_join(0)->mutable_linguistic()->clear_feature();
      },
      [](CostFunctions* s) {
        s->mutable_unit_join(0)->mutable_question()->mutable_q(0)->mutable_nf()
            ->clear_feature();
      },
      [](CostFunctions* s) { s->add_basetype_target(); },
      [](CostFunctions* s) { s->mutable_table(0)->clear_size(); },
      [](CostFunctions* s) { s->mutable_sparse_table(0)->clear_default_weight(); },
      [](CostFunctions* s) { s->mutable_sparse_table(0)->mutable_entry(0)->clear_second(); },
  };
  // The case index in the message identifies which breaker loaded anyway.
  for (size_t i = 0; i < breakers.size(); ++i) {
    Voice broken = good;
    breakers[i](broken.mutable_cost_functions());
    EXPECT_FALSE(Loads(broken)) << "case " << i;
  }
}

// A voice whose only cost function carries the given enum records.
std::string VoiceWithCostFunction(const WireBytes& cost_function) {
  // Field 1 of the set is read back below as basetype_target, and field 3 of Voice is
  // cost_functions.
  const std::string set = WireBytes().Delimited(1, cost_function.str()).str();
  return WireBytes().Delimited(3, set).str();
}

TEST(UnitSelectionTest, UndeclaredEnumNumbersLeaveRequiredFieldsUnset) {
  const int bad_ctypes[] = {4, 5};
  // ctype rides on field 6; a number its enum lacks is kept as unknown, leaving the required ctype
  // unset, so the load fails.
  for (int ctype : bad_ctypes) {
    Voice voice;
    EXPECT_FALSE(ParseWholeMessage(
        VoiceWithCostFunction(WireBytes().Varint(6, ctype).Varint(2, 1)), &voice))
        << ctype;
  }
  const int bad_ftypes[] = {0, 5};
  // The same holds for ftype on field 2, here paired with a ctype of 2.
  for (int ftype : bad_ftypes) {
    Voice voice;
    EXPECT_FALSE(ParseWholeMessage(
        VoiceWithCostFunction(WireBytes().Varint(6, 2).Varint(2, ftype)), &voice))
        << ftype;
  }

  // An earlier valid number survives, the invalid one is written back.
  const std::string bytes = VoiceWithCostFunction(
      WireBytes().Varint(6, 8).Varint(6, 4).Varint(2, 4));
  // ctype 8 is taken and the later 4, lacking from the enum, goes to unknown instead of replacing
  // it; ftype 4 is taken.
  Voice voice;
  ASSERT_TRUE(ParseWholeMessage(bytes, &voice));
  const CostFunction& cf = voice.cost_functions().basetype_target(0);
  EXPECT_EQ(cf.ctype(), CostFunction::SCALED_EUCLIDEAN);
  EXPECT_EQ(cf.ftype(), CostFunction::STRING);
  // The single unknown field is the rejected ctype record.
  EXPECT_EQ(cf.unknown_fields().field_count(), 1);

  // An undeclared unit type leaves the field unset and the voice loads.
  const std::string unit_type_3 =
      WireBytes().Delimited(3, WireBytes().Varint(9, 3).str()).str();
  // ParseWholeMessage clears voice first, so nothing from the earlier bytes remains. unit_type 3
  // on field 9 of the set is kept as unknown, and since unit_type is not required the voice loads
  // and writes the same bytes back.
  ASSERT_TRUE(ParseWholeMessage(unit_type_3, &voice));
  EXPECT_FALSE(voice.cost_functions().has_unit_type());
  EXPECT_EQ(voice.cost_functions().unit_type(), CostFunctions::PHONE);
  EXPECT_EQ(voice.SerializeAsString(), unit_type_3);
}

TEST(UnitSelectionTest, WeightsAreWrittenUnpackedAndReadEitherWay) {
  CostFunction cf = CompleteCostFunction();
  cf.add_weight(1);
  cf.add_weight(2);
  // Each weight is its own fixed32 record on field 1, followed by ftype on field 2 and ctype on
  // field 6, in number order.
  EXPECT_EQ(cf.SerializeAsString(), WireBytes()
                                        .Fixed32(1, 1)
                                        .Fixed32(1, 2)
                                        .Varint(2, CostFunction::FLOAT)
                                        .Varint(6, CostFunction::EUCLIDEAN)
                                        .str());

  CostFunctionTable table;
  // Packed 1, 2 and a single 3 on field 3 give three weights, and serialising writes each one as
  // its own record.
  ASSERT_TRUE(table.ParseFromString(WireBytes()
                                        .Delimited(1, "t")
                                        .Varint(2, 0)
                                        .PackedFloats(3, {1, 2})
                                        .Fixed32(3, 3)
                                        .str()));
  ASSERT_EQ(table.weights_size(), 3);
  EXPECT_EQ(table.weights(2), 3);
  EXPECT_EQ(table.SerializeAsString(), WireBytes()
                                           .Delimited(1, "t")
                                           .Varint(2, 0)
                                           .Fixed32(3, 1)
                                           .Fixed32(3, 2)
                                           .Fixed32(3, 3)
                                           .str());
}

TEST(UnitSelectionTest, EmptyExclusionsEncodeToNothing) {
  ExcludeSpeechSet set;
  // Both an empty set and an empty exclude element encode to nothing, and the element leaves the
  // set complete.
  EXPECT_EQ(set.ByteSizeLong(), 0u);
  set.add_exclude();
  EXPECT_TRUE(set.IsInitialized());
  EXPECT_EQ(set.exclude(0).ByteSizeLong(), 0u);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
