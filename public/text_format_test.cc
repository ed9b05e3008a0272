// Text form of the first-generation schemas.

#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>

#include "speech/lyrra/public/combined_lexicon.pb.h"
#include "speech/lyrra/public/glossway_markup.pb.h"

namespace speech::lyrra {
namespace {

using google::protobuf::TextFormat;
using google::protobuf::util::MessageDifferencer;

// Checks both directions: the printed text must match the expected string character for character,
// and parsing that same string must give a message equal to the input, so spacing, indentation and
// field order in each expected string all matter.
template <typename T>
void ExpectText(const T& message, const std::string& text) {
  std::string printed;
  ASSERT_TRUE(TextFormat::PrintToString(message, &printed));
  EXPECT_EQ(printed, text);
  T parsed;
  ASSERT_TRUE(TextFormat::ParseFromString(text, &parsed));
  EXPECT_TRUE(MessageDifferencer::Equals(parsed, message));
}

// The text follows the schema's field order rather than the order of the setters, so the p block
// comes before c even though c was set first.
TEST(TextFormatTest, LexiconStartsWithItsHeader) {
  LexiconProto lexicon;
  lexicon.set_header("CombinedLexicon");
  auto* entry = lexicon.add_w();
  entry->set_id("the");
  // An empty string that was set still prints as c: "", because a set field is printed even when
  // its value is empty.
  entry->set_c("");
  entry->set_syn(LexiconProto_Entry::FUNCTION);
  auto* p = entry->add_p();
  p->set_id("en.0");
  p->set_v("dh @0");
  ExpectText(lexicon,
             "header: \"CombinedLexicon\"\n"
             "w {\n"
             "  id: \"the\"\n"
             "  p {\n"
             "    id: \"en.0\"\n"
             "    v: \"dh @0\"\n"
             "  }\n"
             "  c: \"\"\n"
             "  syn: FUNCTION\n"
             "}\n");
}

// Each nested message prints as a brace block indented two spaces per level, and each element of
// the repeated say gets its own block.
TEST(TextFormatTest, NestedMessagesPrintAsBlocks) {
  markup::Sentence sentence;
  auto* say = sentence.add_say();
  say->set_text("hi");
  auto* pair = say->mutable_voicemod()->add_f0_target();
  pair->set_t(0.5f);
  pair->set_v(200);
  auto* date = sentence.add_say()->mutable_date();
  date->set_day(3);
  // Enum values print and parse by name, here MONTH5, not by number.
  date->set_month(markup::Date::MONTH5);
  sentence.mutable_params()->add_val()->set_name("k");
  // mutable_val(0) reaches the element added on the previous line; the index must already exist.
  sentence.mutable_params()->mutable_val(0)->set_ival(-2);
  ExpectText(sentence,
             "say {\n"
             "  text: \"hi\"\n"
             "  voicemod {\n"
             "    f0_target {\n"
             "      t: 0.5\n"
             "      v: 200\n"
             "    }\n"
             "  }\n"
             "}\n"
             "say {\n"
             "  date {\n"
             "    day: 3\n"
             "    month: MONTH5\n"
             "  }\n"
             "}\n"
             "params {\n"
             "  val {\n"
             "    name: \"k\"\n"
             "    ival: -2\n"
             "  }\n"
             "}\n");
}

// Url prints only domain because no other field of it is set.
TEST(TextFormatTest, EmailAndUrlRoundTrip) {
  markup::Email email;
  email.set_name("a");
  email.set_domain("b.c");
  ExpectText(email, "name: \"a\"\ndomain: \"b.c\"\n");
  markup::Url url;
  url.set_domain("b.c");
  ExpectText(url, "domain: \"b.c\"\n");
}

}  // namespace
}  // namespace speech::lyrra
