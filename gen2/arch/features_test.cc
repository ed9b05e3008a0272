/*
 * Checks generated protocol buffer classes for speech features: field defaults and Clear,
 * required-field checks through nested messages, descriptor order, handling of enum numbers the
 * schema does not declare, and the wire layout of repeated feature arrays. Expected bytes are
 * built with WireBytes from field numbers and values, so each test pins the exact encoding rather
 * than only round-tripping.
 */
#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/features.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(FeaturesTest, DefaultsReadWhileUnsetAndAfterClear) {
  AcousticFeature acoustic;
  Question question;
  // Round 0 reads an untouched message, and round 1 reads after setting fields and calling Clear;
  // both rounds must return the schema defaults.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(acoustic.size(), 1u);
    EXPECT_FALSE(acoustic.has_size());
    EXPECT_EQ(acoustic.orient(), AcousticFeature::EDGE);
    EXPECT_EQ(question.comp(), Question::EQ);
    EXPECT_EQ(question.conj(), Question::AND);
    EXPECT_FALSE(question.bval());
    EXPECT_EQ(question.ival(), 0);
    EXPECT_EQ(question.sval(), "");
    EXPECT_EQ(question.nf().feature(), "");
    EXPECT_EQ(question.nf().diphone_direction(), NavigationFeature::LEFT);
    acoustic.set_size(7);
    acoustic.set_orient(AcousticFeature::MID);
    question.set_comp(Question::LT);
    question.set_conj(Question::OR);
    question.mutable_nf()->set_feature("name");
    acoustic.Clear();
    question.Clear();
  }
  // After Clear nothing is set, so the message serializes to zero bytes.
  EXPECT_EQ(acoustic.ByteSizeLong(), 0u);
}

TEST(FeaturesTest, NavigationFeatureNeedsItsFeatureAtAnyDepth) {
  NavigationFeature nf;
  nf.set_stream("word");
  // A stream alone does not satisfy the required feature; setting feature, even to the empty
  // string, does.
  EXPECT_FALSE(nf.IsInitialized());
  nf.set_feature("");
  EXPECT_TRUE(nf.IsInitialized());

  Question leaf;
  leaf.mutable_nf()->set_position(-1);
  EXPECT_FALSE(leaf.IsInitialized());

  Question tree;
  // The first q is an empty Question, which counts as initialized; the check reaches the second
  // level only through deep.
  tree.add_q();
  Question* deep = tree.add_q()->add_q();
  EXPECT_TRUE(tree.IsInitialized());
  *deep = leaf;
  EXPECT_FALSE(tree.IsInitialized());

  FeatureSet set;
  set.add_acoustic();
  set.add_custom("x");
  EXPECT_TRUE(set.IsInitialized());
  *set.add_question() = tree;
  // A nested question with an uninitialized NavigationFeature makes the whole set fail, and so
  // does a bare nf added directly.
  EXPECT_FALSE(set.IsInitialized());
  set.clear_question();
  set.add_nf();
  EXPECT_FALSE(set.IsInitialized());
}

TEST(FeaturesTest, FeatureIsFirstInTheDescriptor) {
  EXPECT_EQ(NavigationFeature::descriptor()->field(0)->name(), "feature");
  // field(0) follows declaration order, so feature is declared first even though its number is 4.
  EXPECT_EQ(NavigationFeature::descriptor()->field(0)->number(), 4);
}

// Parses |bytes|, which carry an undeclared enum number, and expects the
// field unset and the number written back as it came.
template <typename M>
void ExpectUnknownEnumKept(const std::string& bytes, bool (M::*has)() const) {
  M m;
  ASSERT_TRUE(m.ParseFromString(bytes));
  EXPECT_FALSE((m.*has)());
  EXPECT_EQ(m.SerializeAsString(), bytes);
}

TEST(FeaturesTest, UndeclaredEnumNumbersStayUnknownAndAreWrittenBack) {
  // Each value is undeclared for its enum, including 0 for comp. The NavigationFeature bytes also
  // carry feature (field 4), because parsing fails without that required field.
  ExpectUnknownEnumKept(WireBytes().Varint(3, 3).str(), &AcousticFeature::has_orient);
  ExpectUnknownEnumKept(WireBytes().Delimited(4, "f").Varint(6, 3).str(),
                        &NavigationFeature::has_diphone_direction);
  ExpectUnknownEnumKept(WireBytes().Varint(5, 0).str(), &Question::has_comp);
  ExpectUnknownEnumKept(WireBytes().Varint(7, 3).str(), &Question::has_conj);

  // A valid value read earlier survives a later invalid one.
  Question q;
  // Field 5 arrives first as 2, then as 9; the undeclared 9 is kept aside, and comp stays LT.
  ASSERT_TRUE(q.ParseFromString(WireBytes().Varint(5, 2).Varint(5, 9).str()));
  EXPECT_EQ(q.comp(), Question::LT);

  // LEFT is 0, and a parsed 0 is stored.
  NavigationFeature nf;
  ASSERT_TRUE(nf.ParseFromString(WireBytes().Delimited(4, "f").Varint(6, 0).str()));
  EXPECT_TRUE(nf.has_diphone_direction());
  EXPECT_EQ(nf.diphone_direction(), NavigationFeature::LEFT);
}

TEST(FeaturesTest, FeatureArraysArePackedExceptStrings) {
  FeatureData data;
  EXPECT_EQ(data.SerializeAsString(), "");
  data.add_bool_features(true);
  data.add_bool_features(false);
  data.add_int_features(-1);
  data.add_float_features(0.5f);
  data.add_string_features("a");
  data.add_string_features("b");
  // -1 is written as the ten-byte varint of the 64-bit value with all bits set, while each string
  // stays its own delimited record.
  EXPECT_EQ(data.SerializeAsString(),
            WireBytes()
                .PackedVarints(1, {1, 0})
                .PackedVarints(2, {~uint64_t{0}})
                .PackedFloats(3, {0.5f})
                .Delimited(4, "a")
                .Delimited(4, "b")
                .str());

  FeatureData mixed;
  // Parsing accepts packed and unpacked records for the same field and appends them in arrival
  // order, which gives int_features 1, 2, 3, 4.
  ASSERT_TRUE(mixed.ParseFromString(WireBytes()
                                        .Varint(2, 1)
                                        .PackedVarints(2, {2, 3})
                                        .Varint(2, 4)
                                        .Varint(1, 1)
                                        .PackedVarints(1, {0})
                                        .Fixed32(3, 1)
                                        .PackedFloats(3, {2})
                                        .str()));
  ASSERT_EQ(mixed.int_features_size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mixed.int_features(i), i + 1);
  ASSERT_EQ(mixed.bool_features_size(), 2);
  EXPECT_TRUE(mixed.bool_features(0));
  EXPECT_FALSE(mixed.bool_features(1));
  ASSERT_EQ(mixed.float_features_size(), 2);
  // Only the packed float is checked; the first float comes from the raw 32-bit value 1.
  EXPECT_EQ(mixed.float_features(1), 2);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
