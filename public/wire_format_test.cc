// Wire bytes of the first-generation schemas: encodings, packing and enum
// numbers outside their enum.

#include <gtest/gtest.h>

#include "public/testing/schema_test_util.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"
#include "speech/lyrra/public/glossway_markup.pb.h"
#include "speech/lyrra/public/linear_transform.pb.h"
#include "speech/lyrra/public/linguistic_utterance.pb.h"
#include "speech/lyrra/public/voice_mod.pb.h"

namespace speech::lyrra {
namespace {

using testing::Build;
using testing::Bytes;

// A negative int32 or int64 is sign-extended to 64 bits before varint encoding, so -1 fills every
// 7-bit group: nine bytes of ff with the continuation bit, then 01 for the top bit.
constexpr char kMinusOne[] = "ff ff ff ff ff ff ff ff ff 01";

TEST(WireFormatTest, MessagesWriteTheirBytes) {
  using Entry = LexiconProto_Entry;
  using Syllable = LexiconProto_Syllable;
  using hmm::LinearTransformProto;
  using hmm::SpeakerTransformsProto;
  // Besides the exact bytes, each case must parse back to an equal message.
  testing::ExpectSerializes({
      {"empty voice mod", Build<VoiceMod>([](auto&) {}), ""},
      {"pair", Build<VoiceModPair>([](auto& m) {
         // Tags 0d and 15 are fields 1 and 2 with the 32-bit wire type, and each is followed by
         // the four little-endian bytes of the float, so 0.5f writes 00 00 00 3f.
         m.set_t(0.5f);
         m.set_v(200);
       }),
       "0d 00 00 00 3f 15 00 00 48 43"},
      {"pair with explicit deviation", Build<VoiceModPair>([](auto& m) {
         m.set_t(0.5f);
         m.set_v(200);
         m.set_deviation(1);
       }),
       "0d 00 00 00 3f 15 00 00 48 43 1d 00 00 80 3f"},
      {"entry with empty comment", Build<Entry>([](auto& m) {
         m.set_id("a");
         // The set but empty comment still writes 22 00, a tag with length zero, because the field
         // counts as present.
         m.set_c("");
       }),
       "0a 01 61 22 00"},
      {"entry of class FOREIGN", Build<Entry>([](auto& m) {
         m.set_id("a");
         m.set_c("");
         m.set_syn(Entry::FOREIGN);
       }),
       "0a 01 61 22 00 28 05"},
      {"syllable", Build<Syllable>([](auto& m) {
         m.set_stress(1);
         m.set_vowel("a");
       }),
       "08 01 12 01 61"},
      {"syllable with negative stress", Build<Syllable>([](auto& m) {
         m.set_stress(-1);
         m.set_vowel("a");
       }),
       std::string("08 ") + kMinusOne + " 12 01 61"},
      {"fresh speaker transforms", Build<SpeakerTransformsProto>([](auto&) {}),
       ""},
      {"class table", Build<SpeakerTransformsProto>([](auto& m) {
         // The expected bytes hold one length-delimited record, 12 03, holding 01 00 02, so this
         // field is written packed.
         m.add_classes_to_xforms(1);
         m.add_classes_to_xforms(0);
         m.add_classes_to_xforms(2);
       }),
       "12 03 01 00 02"},
      {"bias", Build<LinearTransformProto>([](auto& m) {
         // Two floats are packed into a single record of eight bytes under tag 12.
         m.add_bias(1.0f);
         m.add_bias(-1.0f);
       }),
       "12 08 00 00 80 3f 00 00 80 bf"},
      {"determinant",
       Build<LinearTransformProto>([](auto& m) { m.set_det(0.5f); }),
       "1d 00 00 00 3f"},
      {"floats one tag each", Build<ling_utt::Val>([](auto& m) {
         m.set_name("x");
         // Each float gets its own 25 tag, so fvval is written unpacked.
         m.add_fvval(1.0f);
         m.add_fvval(-1.0f);
       }),
       "0a 01 78 25 00 00 80 3f 25 00 00 80 bf"},
      {"ints one tag each", Build<ling_utt::Val>([](auto& m) {
         m.set_name("x");
         m.add_ivval(1);
         m.add_ivval(2);
       }),
       "0a 01 78 28 01 28 02"},
      {"plain-text sentence",
       Build<markup::Sentence>([](auto& m) { m.add_say()->set_text("hi"); }),
       "0a 04 0a 02 68 69"},
      {"two-byte tags of say", Build<markup::Say>([](auto& m) {
         // Field numbers above 15 need two-byte tags: 85 01 is field 16 with the 32-bit wire type.
         m.set_pause(1.0f);
         m.set_letters("x");
         m.set_verbatim("y");
         m.mutable_alternative()->set_key(1);
         m.set_foreign_language("de");
       }),
       "85 01 00 00 80 3f 8a 01 01 78 92 01 01 79 9a 01 02 08 01 "
       "a2 01 02 64 65"},
      {"negative cardinal and ordinal", Build<markup::Say>([](auto& m) {
         m.set_cardinal(-1);
         m.set_ordinal(-1);
       }),
       std::string("10 ") + kMinusOne + " 18 " + kMinusOne},
      {"decimal fraction keeps its zero", Build<markup::Decimal>([](auto& m) {
         // A number set to 0 is still written as 08 00, and fraction is a string, so the leading
         // zero of "05" survives.
         m.set_number(0);
         m.set_fraction("05");
       }),
       "08 00 12 02 30 35"},
      {"email", Build<markup::Email>([](auto& m) {
         m.set_name("a");
         m.set_domain("b.c");
       }),
       "0a 01 61 12 03 62 2e 63"},
      {"url", Build<markup::Url>([](auto& m) { m.set_domain("b.c"); }),
       "0a 03 62 2e 63"},
  });
}

// For repeated scalars the parser accepts packed and unpacked records alike, whichever form the
// schema declares.
TEST(WireFormatTest, PackedAndUnpackedFormsBothParse) {
  using hmm::LinearTransformProto;
  using hmm::LinearTransformProto_SquareMatrixProto;
  using hmm::SpeakerTransformsProto;
  testing::ExpectParses({
      {"packed ints into an unpacked field", Build<ling_utt::Val>([](auto& m) {
         m.set_name("x");
         // 2a 02 01 02 is field 5 as one length-delimited record holding both varints.
         m.add_ivval(1);
         m.add_ivval(2);
       }),
       "0a 01 78 2a 02 01 02"},
      {"packed floats into an unpacked field",
       Build<ling_utt::Val>([](auto& m) {
         m.set_name("x");
         m.add_fvval(1.0f);
       }),
       "0a 01 78 22 04 00 00 80 3f"},
      {"unpacked bias", Build<LinearTransformProto>([](auto& m) {
         m.add_bias(1.0f);
         m.add_bias(-1.0f);
       }),
       "15 00 00 80 3f 15 00 00 80 bf"},
      {"unpacked block values",
       Build<LinearTransformProto_SquareMatrixProto>(
           [](auto& m) { m.add_vals(1.0f); }),
       "0d 00 00 80 3f"},
      {"packed and unpacked runs append in order",
       Build<SpeakerTransformsProto>([](auto& m) {
         m.add_classes_to_xforms(1);
         m.add_classes_to_xforms(0);
         m.add_classes_to_xforms(2);
       }),
       "10 01 12 01 00 10 02"},
  });
}

TEST(WireFormatTest, EnumNumbersOutsideTheEnumAreKeptUnknown) {
  // The kept varint is the raw 64-bit value, so -1 reads back as all bits set.
  const uint64_t minus_one = ~uint64_t{0};
  testing::ExpectUnknownEnums({
      {&LexiconProto_Entry::default_instance(), "syn", "0a 01 61 22 00 28 0b",
       11, "0a 01 61 22 00 28 0b"},
      {&hmm::SpeakerTransformsProto::default_instance(), "xform_type", "18 07",
       7, "18 07"},
      {&markup::Date::default_instance(), "month", "10 00", 0, "10 00"},
      // Known fields are written first, then the kept value.
      {&markup::Date::default_instance(), "month", "10 0d 18 e4 0f", 13,
       "18 e4 0f 10 0d"},
      {&markup::Date::default_instance(), "month",
       std::string("10 ") + kMinusOne, minus_one,
       std::string("10 ") + kMinusOne},
  });
}

TEST(WireFormatTest, UnknownFieldsAndWrongWireTypesAreWrittenBack) {
  // Field 99 is not in the schema; field 1 (text) arrives as a varint.
  const std::string bytes = Bytes("98 06 05 08 07");
  markup::Say say;
  // The parse succeeds: tag 98 06 is field 99 as a varint, and field 1 arrives with the varint
  // wire type instead of its own.
  ASSERT_TRUE(say.ParseFromString(bytes));
  EXPECT_FALSE(say.has_text());
  // Both records land among the unknown fields, one for field 99 and one for the mistyped field 1.
  EXPECT_EQ(say.GetReflection()->GetUnknownFields(say).field_count(), 2);
  // The unknown records are written back in the order they arrived, giving exactly the input
  // bytes.
  EXPECT_EQ(say.SerializeAsString(), bytes);
}

TEST(WireFormatTest, MalformedBytesFailToParse) {
  markup::Sentence sentence;
  // A partial parse is used so that failure can come only from the bytes: the length 05 promises
  // five bytes but only two follow.
  EXPECT_FALSE(sentence.ParsePartialFromString(Bytes("0a 05 0a 02")));
  // A lone tag with no value or length after it also fails.
  EXPECT_FALSE(sentence.ParsePartialFromString(Bytes("0a")));
}

}  // namespace
}  // namespace speech::lyrra
