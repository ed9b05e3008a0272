/*
 * Tests the two base-type forms against their shared rules. It covers names cut to 8 characters
 * and NUL-padded inside the record, the defaults and text record of a new FlexibleBaseType, and
 * FastBaseType::CopyFrom from either form. A last test checks that a new FastModel zeroes all 22
 * bytes and puts base_type_id at offset 20.
 */
#include "engine/unit_selection/core/base_type.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/unit_selection/core/fast_model.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

// Save returns nothing, so the lambda reports success and the saved bytes are the whole text
// record.
std::string Saved(const FlexibleBaseType& base_type) {
  return SaveToBytes([&](FileResource* file) {
    base_type.Save(file);
    return true;
  });
}

TEST(BaseTypeTest, NamesKeepAtMostEightCharacters) {
  BaseTypeRecordHead record;
  // Filling the record with 0x55 makes any stray write past the name show up in meta_model.
  std::memset(&record, 0x55, sizeof(record));
  FastBaseType fast;
  fast.Attach(&record);
  FlexibleBaseType flexible;
  // The cases are a name shorter than 8, one of exactly 8 with no terminator, and a longer one
  // that is cut to its first 8.
  const struct {
    const char* name;
    const char* kept;
  } kCases[] = {
      {"ab", "ab"}, {"a-t_sil1", "a-t_sil1"}, {"abcdefghij", "abcdefgh"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (BaseType* base_type :
         {static_cast<BaseType*>(&fast), static_cast<BaseType*>(&flexible)}) {
      base_type->SetName(c.name);
      EXPECT_EQ(base_type->GetName(), c.kept);
    }
  }
  // Setting a short name after the 10-character one checks that the padding clears the old bytes.
  fast.SetName("ab");
  EXPECT_EQ(std::string(record.name, 8), std::string("ab\0\0\0\0\0\0", 8));
  EXPECT_EQ(record.meta_model, 0x55555555);  // the name stays in its field
}

TEST(BaseTypeTest, NewFlexibleBaseTypeSavesAnEmptyRecord) {
  FlexibleBaseType base_type;
  EXPECT_EQ(base_type.GetId(), -1);
  EXPECT_EQ(base_type.GetMetaModel(), -1);
  EXPECT_EQ(base_type.GetName(), "");
  EXPECT_EQ(base_type.GetCharacterisation("val_f0_mid"), nullptr);
  // With no models the models line holds only its indent, and no characterisation block is
  // written.
  EXPECT_EQ(Saved(base_type),
            "<BASETYPE>\n"
            "  <ID> -1\n"
            "  <NAME> \n"
            "  <METAMODEL> -1\n"
            "  <MODELS>\n"
            "    \n"
            "  <END_MODELS>\n"
            "<END_BASETYPE>\n");
}

TEST(BaseTypeTest, FlexibleBaseTypeSavesModelsAndCharacterisations) {
  FlexibleBaseType base_type;
  base_type.SetId(4);
  base_type.SetName("a-t");
  base_type.SetMetaModel(2);
  base_type.models() = {7, 9};
  auto stdv = std::make_unique<AcousticCharacterisation>();
  stdv->SetFrame({0.5f, 1.0f});
  AcousticCharacterisation* stored = stdv.get();
  // The map owns the characterisation, and GetCharacterisation hands back the same pointer without
  // taking ownership.
  base_type.characterisations()["frame_mfcstdv_first"] = std::move(stdv);
  EXPECT_EQ(base_type.GetCharacterisation("frame_mfcstdv_first"), stored);
  EXPECT_EQ(Saved(base_type),
            "<BASETYPE>\n"
            "  <ID> 4\n"
            "  <NAME> a-t\n"
            "  <METAMODEL> 2\n"
            "  <MODELS>\n"
            "     7 9\n"
            "  <END_MODELS>\n"
            "      <CHARACTERISATION> frame_mfcstdv_first 2\n"
            " 0.500000 1.000000 \n"
            "<END_BASETYPE>\n");
}

TEST(BaseTypeTest, FastCopyFromTakesIdMetaModelAndName) {
  BaseTypeRecordHead source_record = {};
  BaseTypeRecordHead target_record = {};
  FastBaseType source;
  source.Attach(&source_record);
  source.SetId(12);
  source.SetMetaModel(-3);
  source.SetName("s-i");
  FastBaseType target;
  target.Attach(&target_record);
  target.CopyFrom(source);
  EXPECT_EQ(target.GetId(), 12);
  EXPECT_EQ(target.GetMetaModel(), -3);
  EXPECT_EQ(target.GetName(), "s-i");
  EXPECT_EQ(target.GetCharacterisation("val_f0_mid"), nullptr);

  FlexibleBaseType flexible;
  flexible.SetName("abcdefgh");
  target.CopyFrom(flexible);  // a name of 8 fills the field whole
  EXPECT_EQ(target.GetName(), "abcdefgh");
  // The flexible source's default id of -1 is copied too, overwriting the 12 set before.
  EXPECT_EQ(target.GetId(), -1);
}

TEST(BaseTypeTest, NewFastModelIsAllZero) {
  // The buffer is filled with 0xAB before placement new, so any byte the constructor leaves unset
  // fails the zero check.
  unsigned char bytes[sizeof(FastModel)];
  std::memset(bytes, 0xAB, sizeof(bytes));
  FastModel* model = new (bytes) FastModel;
  EXPECT_EQ(sizeof(FastModel), 22u);
  for (size_t i = 0; i < sizeof(bytes); ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&model->base_type_id) - bytes, 20);
  model->~FastModel();
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
