/*
 * Checks how HomographDefinition fields are ordered in the descriptor and on the wire. It then
 * checks that ParseWholeMessage refuses a file whose definition lacks spelling or wordid, or whose
 * context lacks a pattern.
 */
#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "gen2/arch/whole_message.h"
#include "speech/lyrra2/modules/tirwen/homograph_definitions.pb.h"

namespace speech {
namespace lyrra {
namespace {

TEST(HomographDefinitionsTest, DeclarationOrderInDescriptorNumberOrderOnWire) {
  const auto* d = HomographDefinition::descriptor();
  // stop_word is declared ninth and is_default last, yet on the wire is_default is field 11 and
  // stop_word field 12. Serialisation goes by field number, so the output is 1, 2, 11, 12,
  // whatever the order the fields were set in.
  EXPECT_EQ(d->field(8)->name(), "stop_word");
  EXPECT_EQ(d->field(d->field_count() - 1)->name(), "is_default");
  EXPECT_FALSE(HomographContext::descriptor()->FindFieldByName("index")->has_default_value());

  HomographDefinition def;
  def.set_is_default(true);
  def.add_stop_word("the");
  def.set_wordid("read_1");
  def.set_spelling("read");
  EXPECT_EQ(def.SerializeAsString(), WireBytes()
                                         .Delimited(1, "read")
                                         .Delimited(2, "read_1")
                                         .Varint(11, 1)
                                         .Delimited(12, "the")
                                         .str());
}

TEST(HomographDefinitionsTest, MissingRequiredFieldsFailTheFile) {
  HomographDefinitions defs;
  ASSERT_TRUE(ParseWholeMessage("", &defs));
  HomographDefinition* def = defs.add_definition();
  def->set_spelling("lead");
  def->set_wordid("lead_1");
  HomographContext* context = def->add_context();
  context->set_pattern("lead the way");
  context->set_index(0);
  HomographDefinitions parsed;
  ASSERT_TRUE(ParseWholeMessage(defs.SerializeAsString(), &parsed));
  EXPECT_TRUE(parsed.definition(0).context(0).has_index());

  for (void (*breaker)(HomographDefinition*) :
       {+[](HomographDefinition* d) { d->clear_spelling(); },
        +[](HomographDefinition* d) { d->clear_wordid(); },
        +[](HomographDefinition* d) { d->mutable_context(0)->clear_pattern(); }}) {
    // Each case breaks a copy of the valid file. The copy is no longer initialised, so only the
    // partial serialiser writes it.
    HomographDefinitions broken = defs;
    breaker(broken.mutable_definition(0));
    EXPECT_FALSE(ParseWholeMessage(broken.SerializePartialAsString(), &parsed));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
