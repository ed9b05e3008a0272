/*
 * Tests the semiotic class messages on four points. Ten of the classes must close with the same
 * three common fields. Defaults must read back without being written. Time must parse and rewrite
 * an unknown field 8. Missing required fields inside nested classes must make a message
 * incomplete.
 */
#include <string>

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/public/semiotic_classes.pb.h"

namespace speech {
namespace lyrra {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

TEST(SemioticClassesTest, CommonFieldsEndEveryClassButConnector) {
  for (const Descriptor* d :
       {Cardinal::descriptor(), Ordinal::descriptor(), Fraction::descriptor(),
        Time::descriptor(), Decimal::descriptor(), Measure::descriptor(),
        Date::descriptor(), Money::descriptor(), Telephone::descriptor(),
        Electronic::descriptor()}) {
    // The common fields are found by position from the end, so they must be the last three
    // declared, in this order, with consecutive numbers.
    const int n = d->field_count();
    // Requiring at least four fields keeps field(n - 3) in range and leaves room for at least one
    // field of the class itself.
    ASSERT_GE(n, 4) << d->name();
    const FieldDescriptor* features = d->field(n - 3);
    const FieldDescriptor* preserve = d->field(n - 2);
    const FieldDescriptor* order = d->field(n - 1);
    EXPECT_EQ(features->name(), "morphosyntactic_features") << d->name();
    EXPECT_EQ(features->type(), FieldDescriptor::TYPE_STRING) << d->name();
    EXPECT_EQ(preserve->name(), "preserve_order") << d->name();
    EXPECT_EQ(preserve->type(), FieldDescriptor::TYPE_BOOL) << d->name();
    // The bool default is declared explicitly, and as false.
    EXPECT_TRUE(preserve->has_default_value()) << d->name();
    EXPECT_FALSE(preserve->default_value_bool()) << d->name();
    EXPECT_EQ(order->name(), "field_order") << d->name();
    EXPECT_TRUE(order->is_repeated()) << d->name();
    EXPECT_EQ(order->type(), FieldDescriptor::TYPE_STRING) << d->name();
    EXPECT_EQ(features->number() + 1, preserve->number()) << d->name();
    EXPECT_EQ(preserve->number() + 1, order->number()) << d->name();
  }
  EXPECT_EQ(Connector::descriptor()->field_count(), 1);
}

TEST(SemioticClassesTest, DefaultsReadWhileUnsetAndAfterClearButAreNotWritten) {
  Telephone telephone;
  Electronic electronic;
  Decimal decimal;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(telephone.style(), 1);
    EXPECT_EQ(electronic.port(), 80);
    EXPECT_FALSE(decimal.negative());
    EXPECT_FALSE(decimal.preserve_order());
    // A total size of 0 means that neither the defaults nor the values set and cleared in the
    // first round are written.
    EXPECT_EQ(telephone.ByteSizeLong() + electronic.ByteSizeLong() +
                  decimal.ByteSizeLong(),
              0u);
    telephone.set_style(3);
    electronic.set_port(8080);
    decimal.set_negative(true);
    decimal.set_preserve_order(true);
    telephone.Clear();
    electronic.Clear();
    decimal.Clear();
  }
}

TEST(SemioticClassesTest, TimeHasNoField8) {
  const std::string bytes = WireBytes().Delimited(8, "x").Varint(1, 12).str();
  Time time;
  ASSERT_TRUE(time.ParseFromString(bytes));
  // Field 8 parses without error but does not fill morphosyntactic_features, so Time uses another
  // number for that field.
  EXPECT_FALSE(time.has_morphosyntactic_features());
  EXPECT_EQ(time.hours(), 12);
  // Field 8 is kept as an unknown field and written after the known ones, so reserializing flips
  // the order of the input.
  EXPECT_EQ(time.SerializeAsString(),
            WireBytes().Varint(1, 12).Delimited(8, "x").str());
}

TEST(SemioticClassesTest, CompletenessChecksRequiredFieldsInReach) {
  Measure measure;
  // An empty decimal is complete, while an empty cardinal lacks its required integer.
  measure.mutable_decimal();
  EXPECT_TRUE(measure.IsInitialized());
  measure.mutable_cardinal();
  EXPECT_FALSE(measure.IsInitialized());
  measure.mutable_cardinal()->set_integer("12");
  EXPECT_TRUE(measure.IsInitialized());
  // A fraction needs both a numerator and a denominator.
  measure.mutable_fraction()->set_numerator("1");
  EXPECT_FALSE(measure.IsInitialized());
  measure.mutable_fraction()->set_denominator("2");
  EXPECT_TRUE(measure.IsInitialized());

  Money money;
  money.set_currency("usd");
  // Money needs an amount besides the currency, but an empty amount suffices.
  EXPECT_FALSE(money.IsInitialized());
  money.mutable_amount();
  EXPECT_TRUE(money.IsInitialized());

  // An empty Ordinal has a required field missing, while the other five classes below are complete
  // when empty.
  EXPECT_FALSE(Ordinal().IsInitialized());
  for (bool initialized :
       {Time().IsInitialized(), Date().IsInitialized(), Telephone().IsInitialized(),
        Electronic().IsInitialized(), Connector().IsInitialized()}) {
    EXPECT_TRUE(initialized);
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
