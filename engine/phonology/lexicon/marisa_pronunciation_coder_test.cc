/*
 * Checks PronunciationCharMapping and MarisaPronunciationCoder over small phone sets given under
 * phone_defs.all_with_stress, with ScopedLogCapture asserting the exact error messages each
 * failure logs. Mapping tests cover the phone-set size limit, refusal of the empty phone, byte
 * round trips, separator search and encoding. Coder tests build from MakeCombinedLexicon entries
 * and cover variant slicing, damaged stored codes, shared keys, unknown phones and the saved
 * record. Records are written with SaveToBytes and read back through MemoryFileResource.
 */
#include "engine/phonology/lexicon/marisa_pronunciation_coder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "engine/phonology/lexicon/pronunciation_char_mapping.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Holds only the phone list, the one parameter these tests set.
std::unique_ptr<TreeMap> PhoneParams(const std::vector<std::string>& phones) {
  auto params = std::make_unique<TreeMap>();
  EXPECT_TRUE(params->SetPath("phone_defs.all_with_stress", new Val(phones)));
  return params;
}

// Phones p000, p001, ...: with "." and "|" they sort after the digits.
std::vector<std::string> ManyPhones(int n) {
  std::vector<std::string> phones;
  for (int i = 0; i < n; ++i) {
    std::string name = IntToString(i);
    // Pads to three digits, so 7 becomes p007 and 42 becomes p042; names stay this short only for
    // n up to 1000.
    phones.push_back("p" + std::string(3 - name.size(), '0') + name);
  }
  return phones;
}

TEST(PronunciationCharMappingTest, PhoneSetLimit) {
  PronunciationCharMapping mapping;
  // The mapping counts two phones more than given, 254 for 252; one more phone makes 255 and is
  // refused.
  EXPECT_TRUE(mapping.Build(*PhoneParams(ManyPhones(252)), 5));
  EXPECT_EQ(mapping.NumPhones(), 254u);
  ScopedLogCapture log;
  EXPECT_FALSE(mapping.Build(*PhoneParams(ManyPhones(253)), 5));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Phoneset is too big!")));
  log.Clear();
  // A TreeMap without the phone list fails with its own message.
  TreeMap empty;
  EXPECT_FALSE(mapping.Build(empty, 5));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to construct phone mapping!")));
}

// A code naming the empty phone could not be told from a missing one.
TEST(PronunciationCharMappingTest, RefusesTheEmptyPhone) {
  PronunciationCharMapping mapping;
  ScopedLogCapture log;
  EXPECT_FALSE(mapping.Build(*PhoneParams({"a", ""}), 5));
  // The second expected error comes from Load: a saved phone trie holding the empty key is refused
  // just as Build refused it.
  MarisaDictionary phones;
  for (const char* phone : {"", ".", "|", "a"}) phones.AddKey(phone);
  ASSERT_TRUE(phones.Build(5));
  MemoryFileResource file(
      SaveToBytes([&](FileResource* f) { return phones.Save(f); }));
  EXPECT_FALSE(mapping.Load(&file));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Phone set holds the empty phone"),
                          HasSubstr("Phone set holds the empty phone")));
}

TEST(PronunciationCharMappingTest, EveryCodeRoundTrips) {
  PronunciationCharMapping mapping;
  ASSERT_TRUE(mapping.Build(*PhoneParams(ManyPhones(252)), 5));
  // Every byte that names a phone, 0 and 128 to 253 included.
  std::string codes;
  for (int id = 0; id < 254; ++id) codes.push_back(static_cast<char>(id));
  std::vector<std::string> phones;
  ASSERT_TRUE(mapping.Decode(codes, &phones));
  ASSERT_EQ(phones.size(), 254u);
  std::string encoded;
  // With one byte per phone ID, encoding the decoded phones gives back the same 254 bytes.
  ASSERT_TRUE(mapping.Encode(JoinStrings(phones), &encoded));
  EXPECT_EQ(encoded, codes);

  ScopedLogCapture log;
  phones.clear();
  // This byte is one past the last ID, so the lookup of key ID 254 fails.
  EXPECT_FALSE(mapping.Decode(std::string(1, '\xfe'), &phones));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to restore key ID \"254\" in the "
                                    "trie")));
}

TEST(PronunciationCharMappingTest, FindsSeparatorsAndChecksCodes) {
  PronunciationCharMapping mapping;
  ASSERT_TRUE(mapping.Build(*PhoneParams({"a", "b"}), 5));
  // Separator positions must come out the same with and without printable codes.
  for (const bool printable : {false, true}) {
    mapping.SetPrintable(printable);
    std::string codes;
    // Six bytes, one per phone, with separators at 1 and 4; FindSeparator returns the first at or
    // after its start, so starting on 1 finds 1 and starting on 5 finds none.
    ASSERT_TRUE(mapping.Encode("a | b b | a", &codes));
    EXPECT_TRUE(mapping.Check(codes));
    EXPECT_EQ(mapping.FindSeparator(codes, 0), 1u);
    EXPECT_EQ(mapping.FindSeparator(codes, 1), 1u);
    EXPECT_EQ(mapping.FindSeparator(codes, 2), 4u);
    EXPECT_EQ(mapping.FindSeparator(codes, 5), std::string::npos);

    ScopedLogCapture log;
    codes.push_back('\xfe');
    EXPECT_FALSE(mapping.Check(codes));
    std::vector<std::string> phones;
    EXPECT_FALSE(mapping.Decode(codes, &phones));
    // The failed Decode adds none of the phones that precede the bad byte.
    EXPECT_THAT(phones, IsEmpty());
  }
}

TEST(PronunciationCharMappingTest, Encode) {
  PronunciationCharMapping mapping;
  ASSERT_TRUE(mapping.Build(*PhoneParams({"a", "b", "k"}), 5));
  std::string codes = "x";
  // Empty text appends nothing and keeps the existing byte.
  EXPECT_TRUE(mapping.Encode("", &codes));
  EXPECT_EQ(codes, "x");
  // Pieces are trimmed; the codes are appended.
  EXPECT_TRUE(mapping.Encode("  a\t b ", &codes));
  EXPECT_EQ(codes.size(), 3u);
  std::vector<std::string> phones;
  EXPECT_TRUE(mapping.Decode(codes.substr(1), &phones));
  EXPECT_THAT(phones, ElementsAre("a", "b"));

  ScopedLogCapture log;
  codes.clear();
  // Encoding stops at the unknown phone, but the code of a, appended before it, stays.
  EXPECT_FALSE(mapping.Encode("a q b", &codes));
  EXPECT_EQ(codes.size(), 1u);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to lookup phone \"q\"")));

  mapping.SetPrintable(true);
  codes.clear();
  EXPECT_TRUE(mapping.Encode("a b", &codes));
  // Printable codes start at a or above.
  EXPECT_GE(codes[0], 'a');
  phones.clear();
  EXPECT_TRUE(mapping.Decode(codes, &phones));
  EXPECT_THAT(phones, ElementsAre("a", "b"));
}

class CoderTest : public ::testing::Test {
 protected:
  // Each test gets a fresh coder and key map over phones A to D.
  void SetUp() override { params_ = PhoneParams({"A", "B", "C", "D"}); }

  std::unique_ptr<TreeMap> params_;
  MarisaPronunciationCoder coder_;
  std::map<std::string, uint32_t> keys_;
};

TEST_F(CoderTest, VariantsAreSeparated) {
  std::unique_ptr<CombinedLexicon> lexicon =
      MakeCombinedLexicon({{"w", {"A B", "C"}}});
  // Code bytes are A B | C, so variant 0 ends at the separator and variant 1 is the last.
  ASSERT_TRUE(coder_.Build(*params_, *lexicon, 5, &keys_));
  ASSERT_EQ(keys_.count("w"), 1u);
  const uint32_t key = keys_["w"];
  std::vector<std::string> phones;
  EXPECT_TRUE(coder_.DecodeVariant(key, 0, true, &phones));
  EXPECT_THAT(phones, ElementsAre("A", "B", "|"));
  phones.clear();
  EXPECT_TRUE(coder_.DecodeVariant(key, 0, false, &phones));
  EXPECT_THAT(phones, ElementsAre("A", "B"));
  phones.clear();
  EXPECT_TRUE(coder_.DecodeVariant(key, 1, true, &phones));
  EXPECT_THAT(phones, ElementsAre("C"));

  ScopedLogCapture log;
  phones.clear();
  // Variant 2 runs out of separators after one, hence 2 variants found; the failure leaves phones
  // empty.
  EXPECT_FALSE(coder_.DecodeVariant(key, 2, true, &phones));
  EXPECT_THAT(phones, IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid variant ID 2 specified (overall 2 "
                                    "variants found)!")));
  log.Clear();
  // Only one code exists, so key 7 fails the range test in RestoreCode.
  EXPECT_FALSE(coder_.DecodeVariant(7, 0, true, &phones));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to restore key for word ID \"7\"")));

  std::vector<std::vector<std::string>> variants;
  EXPECT_TRUE(coder_.DecodeAll(key, &variants));
  EXPECT_THAT(variants, ElementsAre(ElementsAre("A", "B"), ElementsAre("C")));
}

// Codes come from the file: a byte naming no phone fails every variant of
// its code, not only the one it is in.
TEST_F(CoderTest, DamagedCodeFailsEveryVariant) {
  // Trie and mapping are saved in the coder's record order, trie first, so Load reads them like a
  // coder's own save; the single code gets key 0.
  PronunciationCharMapping mapping;
  ASSERT_TRUE(mapping.Build(*params_, 5));
  std::string code;
  ASSERT_TRUE(mapping.Encode("A | B", &code));
  MarisaDictionary prons;
  prons.AddKey(code + '\xfe');
  ASSERT_TRUE(prons.Build(5));
  MemoryFileResource file(SaveToBytes([&](FileResource* f) {
    return prons.Save(f) && mapping.Save(f);
  }));
  ASSERT_TRUE(coder_.Load(&file));
  ScopedLogCapture log;
  std::vector<std::string> phones;
  // Variant 0 is an intact A, yet the Check over the whole code rejects it: one error from the
  // mapping, then the coder's.
  EXPECT_FALSE(coder_.DecodeVariant(0, 0, false, &phones));
  EXPECT_THAT(phones, IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to restore key ID"),
                          HasSubstr("Failed to decode key for word ID \"0\"")));
}

TEST_F(CoderTest, EqualVariantListsShareAKey) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon(
      {{"x", {"A"}}, {"y", {"A"}}, {"z", {"B"}}, {"x", {"C D"}}});
  ASSERT_TRUE(coder_.Build(*params_, *lexicon, 5, &keys_));
  EXPECT_EQ(keys_.size(), 3u);
  EXPECT_NE(keys_["y"], keys_["z"]);
  // The later entry of "x" decides; the earlier code stays in the trie.
  EXPECT_EQ(coder_.NumKeys(), 3u);
  std::vector<std::string> phones;
  EXPECT_TRUE(coder_.DecodeVariant(keys_["x"], 0, false, &phones));
  EXPECT_THAT(phones, ElementsAre("C", "D"));
}

TEST_F(CoderTest, UnknownPhoneFailsTheEntry) {
  std::unique_ptr<CombinedLexicon> lexicon =
      MakeCombinedLexicon({{"ok", {"A"}}, {"bad", {"A Q"}}});
  ScopedLogCapture log;
  // ok encodes, then bad fails on Q: the mapping's error comes first, then the coder's naming the
  // word.
  EXPECT_FALSE(coder_.Build(*params_, *lexicon, 5, &keys_));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to lookup phone \"Q\""),
                          HasSubstr("word ID \"bad\": failed to encode pron")));
}

TEST_F(CoderTest, SaveAndLoad) {
  std::unique_ptr<CombinedLexicon> lexicon =
      MakeCombinedLexicon({{"w", {"A B", "C"}}, {"v", {"D"}}});
  ASSERT_TRUE(coder_.Build(*params_, *lexicon, 5, &keys_));
  const std::string bytes =
      SaveToBytes([&](FileResource* file) { return coder_.Save(file); });
  // The written size matches SerializedSize and is a multiple of four.
  EXPECT_EQ(bytes.size(), coder_.SerializedSize());
  EXPECT_EQ(bytes.size() % 4, 0u);
  MemoryFileResource file(bytes);
  MarisaPronunciationCoder loaded;
  ASSERT_TRUE(loaded.Load(&file));
  std::vector<std::string> phones;
  EXPECT_TRUE(loaded.DecodeVariant(keys_["w"], 1, false, &phones));
  EXPECT_THAT(phones, ElementsAre("C"));

  // The phone trie cut off.
  MemoryFileResource cut(bytes.substr(0, bytes.size() - 8));
  // Dropping the last 8 bytes cuts into the mapping's record, written second, so the trie loads
  // and the coder's mapping error is logged last.
  MarisaPronunciationCoder broken;
  ScopedLogCapture log;
  EXPECT_FALSE(broken.Load(&cut));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to load phone mapping!"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
