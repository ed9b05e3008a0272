/*
 * Checks how PhonologyDefinitions messages read and write in the binary form. A small phonology
 * file encoded from text reads back its fields. Defaults show both while fields are unset and
 * after Clear. Undeclared enum numbers leave a field absent but survive reserialization. A
 * required field left unset at any depth makes ParseWholeMessage fail, and the text form is
 * refused. Minimal builds a message with the fields that parsing needs.
 */
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "gen2/arch/whole_message.h"
#include "speech/lyrra2/phonology/phonotactics/phonology_defs.pb.h"

namespace speech {
namespace lyrra {
namespace {

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string, which
// the first test's emptiness assertion catches.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sets language and legalizing_vowel, which the required-field test shows parsing demands, plus
// region and both patterns; test 279 first confirms that this message alone parses.
PhonologyDefinitions Minimal() {
  PhonologyDefinitions defs;
  defs.set_language("xx");
  defs.set_region("YY");
  defs.set_wordid_definition(".*");
  defs.set_spelling_definition(".*");
  defs.set_legalizing_vowel("a");
  return defs;
}

// TINY_PHONOLOGY_PATH names a file encoded from text by the build; the checks reach nested
// messages, repeated strings and enums to show the encoding kept each of them.
TEST(PhonologyDefsTest, TinyPhonologyEncodedFromTextReadsBack) {
  const std::string bytes = ReadFile(TINY_PHONOLOGY_PATH);
  ASSERT_FALSE(bytes.empty());
  PhonologyDefinitions defs;
  ASSERT_TRUE(ParseWholeMessage(bytes, &defs));
  EXPECT_EQ(defs.language(), "xx");
  EXPECT_EQ(defs.region(), "YY");
  ASSERT_EQ(defs.phoneme_def_size(), 6);
  EXPECT_TRUE(defs.phoneme_def(1).vowel());
  EXPECT_EQ(defs.phoneme_def(1).length(), PhonemeDefinition::SHORT);
  EXPECT_EQ(defs.phoneme_def(3).poa(), PhonemeDefinition::LABIAL);
  // The third phoneme states voiced as false, so has_voiced is true even though the value equals
  // the default.
  EXPECT_TRUE(defs.phoneme_def(2).has_voiced());
  EXPECT_FALSE(defs.phoneme_def(2).voiced());
  ASSERT_EQ(defs.onset_size(), 2);
  EXPECT_EQ(defs.onset(0).group(1), "r l");
  ASSERT_EQ(defs.permitted_rhyme(0).coda_size(), 2);
  // An empty coda string is kept as its own list entry rather than dropped.
  EXPECT_EQ(defs.permitted_rhyme(0).coda(1), "");
  EXPECT_EQ(defs.stress_def(1).stress(), 0);
  EXPECT_EQ(defs.primary_stress_triggers(0).ends_with(0), "ia");
  EXPECT_EQ(defs.compound_stress_position(), PhonologyDefinitions::STRESS_LAST_WORD);
  EXPECT_EQ(defs.compound_merge_rules(0).replacement(), ". r");
  // max_onset_order was never written, yet it reads its declared default of 3.
  EXPECT_FALSE(defs.has_max_onset_order());
  EXPECT_EQ(defs.max_onset_order(), 3);
}

// Round 0 checks a fresh Minimal message; it then sets non-default values and clears, so round 1
// shows that Clear restores every default and the has_ flags.
TEST(PhonologyDefsTest, DefaultsReadWhileUnsetAndAfterClear) {
  PhonologyDefinitions defs = Minimal();
  PhonemeDefinition phoneme;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(defs.max_onset_order(), 3);
    EXPECT_EQ(defs.max_coda_order(), 4);
    EXPECT_TRUE(defs.single_primary_stress_required());
    EXPECT_FALSE(defs.has_single_primary_stress_required());
    EXPECT_FALSE(defs.compound_merge_same_consonants());
    EXPECT_EQ(defs.compound_stress_position(), PhonologyDefinitions::STRESS_FIRST_WORD);
    EXPECT_FALSE(phoneme.archi());
    EXPECT_EQ(phoneme.poa(), PhonemeDefinition::UNDEFINED_POA);
    defs.set_max_onset_order(1);
    defs.set_max_coda_order(1);
    defs.set_single_primary_stress_required(false);
    phoneme.set_archi(true);
    defs.Clear();
    phoneme.Clear();
  }
}

// The phoneme bytes carry field 1 "p" and field 5 with 9; they are appended to defs as field 3,
// together with field 26 set to 5. Parsing the concatenation merges them, so the phoneme becomes
// phoneme_def(0).
TEST(PhonologyDefsTest, UndeclaredEnumNumbersLeaveTheFieldAbsent) {
  PhonologyDefinitions defs = Minimal();
  const std::string phoneme_poa_9 =
      WireBytes().Delimited(1, "p").Varint(5, 9).str();
  const std::string bytes = defs.SerializeAsString() +
                            WireBytes().Delimited(3, phoneme_poa_9).Varint(26, 5).str();
  ASSERT_TRUE(ParseWholeMessage(bytes, &defs));
  EXPECT_FALSE(defs.phoneme_def(0).has_poa());
  EXPECT_EQ(defs.phoneme_def(0).poa(), PhonemeDefinition::UNDEFINED_POA);
  // Reserializing the phoneme gives back the exact input bytes, so the undeclared value is kept
  // even though poa reads as absent.
  EXPECT_EQ(defs.phoneme_def(0).SerializeAsString(), phoneme_poa_9);
  EXPECT_FALSE(defs.has_compound_stress_position());
}

// Each breaker leaves one required field unset, either at the top level or inside a nested entry
// such as a rhyme, stress definition or merge rule.
TEST(PhonologyDefsTest, RequiredFieldsAnywhereFailTheFile) {
  const struct {
    const char* what;
    void (*breaker)(PhonologyDefinitions*);
  } cases[] = {
      {"language", [](PhonologyDefinitions* d) { d->clear_language(); }},
      {"legalizing_vowel", [](PhonologyDefinitions* d) { d->clear_legalizing_vowel(); }},
      {"phoneme name", [](PhonologyDefinitions* d) { d->add_phoneme_def(); }},
      {"foreign phoneme name",
       [](PhonologyDefinitions* d) { d->add_foreign_phoneme_def(); }},
      {"rhyme vowel", [](PhonologyDefinitions* d) { d->add_banned_rhyme()->add_coda("n"); }},
      {"permitted rhyme vowel", [](PhonologyDefinitions* d) { d->add_permitted_rhyme(); }},
      {"stress vowels", [](PhonologyDefinitions* d) { d->add_stress_def()->set_stress(1); }},
      {"fallback group",
       [](PhonologyDefinitions* d) { d->add_phoneme_fallback_map()->set_phoneme("x"); }},
      {"merge replacement",
       [](PhonologyDefinitions* d) { d->add_compound_merge_rules()->set_original(". r"); }},
  };
  // Proves that the unbroken message parses, so each failure below comes from its breaker alone.
  PhonologyDefinitions parsed;
  ASSERT_TRUE(ParseWholeMessage(Minimal().SerializeAsString(), &parsed));
  for (const auto& c : cases) {
    PhonologyDefinitions defs = Minimal();
    c.breaker(&defs);
    // SerializePartialAsString writes the message despite the missing field, which
    // SerializeAsString expects to be set.
    EXPECT_FALSE(ParseWholeMessage(defs.SerializePartialAsString(), &parsed)) << c.what;
  }
  // Clusters and triggers have nothing required.
  PhonologyDefinitions defs = Minimal();
  defs.add_onset();
  defs.add_primary_stress_triggers();
  EXPECT_TRUE(ParseWholeMessage(defs.SerializeAsString(), &parsed));
}

// The same fields in text form are not a valid binary message, so parsing fails.
TEST(PhonologyDefsTest, TextFormIsNotAPhonologyFile) {
  PhonologyDefinitions defs;
  EXPECT_FALSE(ParseWholeMessage(
      "language: \"xx\" region: \"YY\" wordid_definition: \".*\" "
      "spelling_definition: \".*\" legalizing_vowel: \"a\"",
      &defs));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
