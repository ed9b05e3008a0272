/*
 * Checks that preserve_order on Address and on its thoroughfare reads true while unset, both on a
 * fresh message and after Clear, without counting as set or reaching the serialized bytes. It also
 * checks that a single-line text print keeps UTF-8 text unescaped.
 */
#include <string>
#include <vector>

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "speech/lyrra2/public/address.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(AddressTest, PreserveOrderDefaultsToTrueWithoutBeingSet) {
  Address address;
  // The second round runs after both flags were set false and then cleared, so it shows that Clear
  // restores the default and leaves no field set.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(address.preserve_order());
    EXPECT_FALSE(address.has_preserve_order());
    EXPECT_TRUE(address.thoroughfare().preserve_order());
    EXPECT_FALSE(address.thoroughfare().has_preserve_order());
    std::vector<const google::protobuf::FieldDescriptor*> set_fields;
    address.GetReflection()->ListFields(address, &set_fields);
    EXPECT_TRUE(set_fields.empty());
    EXPECT_EQ(address.SerializeAsString(), "");
    address.set_preserve_order(false);
    address.mutable_thoroughfare()->set_preserve_order(false);
    address.Clear();
  }
  // An empty thoroughfare still reads the default and leaves the address complete.
  address.mutable_thoroughfare();
  EXPECT_TRUE(address.thoroughfare().preserve_order());
  EXPECT_TRUE(address.IsInitialized());
}

TEST(AddressTest, SingleLinePrintKeepsUtf8) {
  Address address;
  address.mutable_thoroughfare()->set_number("12");
  address.mutable_thoroughfare()->set_name("Königstraße");
  address.set_locality("Zürich");
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.SetUseUtf8StringEscaping(true);
  std::string text;
  ASSERT_TRUE(printer.PrintToString(address, &text));
  // Single-line mode separates fields with blanks and leaves one blank after the last field.
  EXPECT_EQ(text,
            "thoroughfare { number: \"12\" name: \"Königstraße\" } "
            "locality: \"Zürich\" ");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
