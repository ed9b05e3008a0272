/*
 * Tests the three variant modules by building utterances from a text notation in which each word
 * may carry features in parentheses. Each test runs Process and reads back every word's "variant",
 * joined by spaces. The basic module uses a small combined lexicon and params fixture and must
 * pass Setup first. The French module uses the toy French lexicon and params, and also a
 * compressed copy of that lexicon. Log capture checks that each good case logs no error and each
 * bad one logs exactly the expected message.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/resolve_variants/resolve_variants_basic.h"
#include "engine/text_normalizer/resolve_variants/resolve_variants_default.h"
#include "engine/text_normalizer/resolve_variants/resolve_variants_fr.h"
#include "engine/text_normalizer/resolve_variants/testing/toy_french.h"
#include "engine/text_normalizer/resolve_variants/testing/word_feature_text.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

std::string Variants(const SynthesisOutput& output) {
  return WordFeatureText(output, "variant", " ");
}

// Runs `module` over the words of `text` and returns their variants.
std::string Resolve(TextNormalizerModule* module, const std::string& text) {
  SynthesisOutput output;
  output.utterance = MakeTestUtterance(text, false);
  // EXPECT is used because ASSERT cannot appear in a function returning a value. The early return
  // hands back an empty string, so the case fails against its expected variants.
  EXPECT_NE(output.utterance, nullptr) << text;
  if (output.utterance == nullptr) return "";
  EXPECT_TRUE(module->Process(&output));
  return Variants(output);
}

TEST(ResolveVariantsDefaultTest, GivesZeroToWordsWithoutVariant) {
  TreeMap params;
  ResolveVariantsDefault module(&params, nullptr);
  SynthesisOutput empty;
  // An utterance with no words checks that Process accepts an empty word stream and adds nothing.
  empty.utterance = std::make_unique<LinguisticUtterance>();
  EXPECT_TRUE(module.Process(&empty));
  EXPECT_EQ(empty.utterance->word_stream()->head(), nullptr);

  SynthesisOutput output;
  output.utterance = MakeTestUtterance(
      "sil a b(variant \"liased.0\" ;) c(variant \"1\" ;) sil", false);
  ASSERT_TRUE(module.Process(&output));
  EXPECT_EQ(Variants(output), "0 0 liased.0 1 0");
  // The second run checks that Process changes nothing once every word has a variant.
  ASSERT_TRUE(module.Process(&output));
  EXPECT_EQ(Variants(output), "0 0 liased.0 1 0");
}

class ResolveVariantsBasicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "the" keeps its full form before a vowel, "to" next to a pause, "or"
    // always; "for" has one pronunciation; "and" reduces to a consonant.
    lexicon_ = MakeCombinedLexicon({
        {"the", {"dh i1", "dh @0"}},
        {"to", {"t u1", "t @0"}},
        {"or", {"o1 r", "@0 r"}},
        {"for", {"f o1 r"}},
        {"and", {"a1 n d", "n d"}},
        {"apple", {"a1 p . l @0"}},
        {"cat", {"k a1 t"}},
        {"owl", {"o3 l"}},
        {"sil", {"sil"}},
    });
    // A parse failure stops SetUp, and the test that uses the fixture then fails.
    ASSERT_TRUE(TreeMap::ParseDefinition(kParams, &params_, nullptr));
  }

  // "zz" is a function word absent from the lexicon, and "for" has one pronunciation, so both stay
  // at "0".
  static constexpr const char* kParams =
      "phone_defs.vowel { \"a\" \"e\" \"i\" \"o\" \"u\" \"@\" } ; "
      "text_norm.variants.reduce_except_next_vowel { \"the\" } ; "
      "text_norm.variants.reduce_except_init_final { \"to\" } ; "
      "text_norm.variants.reduce_never { \"or\" } ; "
      "word_type.function { \"the\" \"to\" \"or\" \"for\" \"and\" \"zz\" } ;";

  TreeMap params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
};

TEST_F(ResolveVariantsBasicTest, ChoosesByContext) {
  ResolveVariantsBasic module(&params_, lexicon_.get());
  ASSERT_TRUE(module.Setup());
  // Each case is decided right to left. "the apple" stays full because "a1" loses its digit and
  // "a" is a vowel. "to cat" reduces because the start of the utterance is not a pause. In "the
  // cat(variant "x" ;) apple" the preset "cat" is skipped, so "the" sees "apple".
  const struct {
    const char* text;
    const char* variants;
  } cases[] = {
      {"and apple", "1 0"},
      {"the apple", "0 0"},
      {"the cat", "1 0"},
      {"the owl", "1 0"},  // "o3" keeps its digit, so it is no vowel
      // The end of the utterance is a pause; the start is not.
      {"cat to", "0 0"},
      {"to cat", "1 0"},
      {"sil to cat", "0 0 0"},
      {"cat to sil", "0 0 0"},
      {"or cat", "0 0"},
      {"for cat", "0 0"},
      {"zz cat", "0 0"},  // a function word missing from the lexicon
      // The next word's chosen pronunciation counts: reduced "and" is "n d".
      {"the and cat", "1 1 0"},
      // A preset variant passes the facts of the word after it on.
      {"the cat(variant \"x\" ;) apple", "0 x 0"},
      {"to cat(variant \"x\" ;)", "0 x"},
      {"sil", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Resolve(&module, c.text), c.variants) << c.text;
  }
  // A word stream with no words must still make Process return true.
  SynthesisOutput empty;
  empty.utterance = std::make_unique<LinguisticUtterance>();
  EXPECT_TRUE(module.Process(&empty));
}

// Leading spaces are ignored, as "  o2 t" shows, and an empty or all-space pronunciation has no
// first phone, so both give false.
TEST_F(ResolveVariantsBasicTest, BeginsWithVowel) {
  ResolveVariantsBasic module(&params_, lexicon_.get());
  ASSERT_TRUE(module.Setup());
  EXPECT_TRUE(module.BeginsWithVowel("a0 b"));
  EXPECT_TRUE(module.BeginsWithVowel("e1"));
  EXPECT_TRUE(module.BeginsWithVowel("  o2 t"));
  EXPECT_TRUE(module.BeginsWithVowel("u"));
  EXPECT_FALSE(module.BeginsWithVowel("a3 t"));
  EXPECT_FALSE(module.BeginsWithVowel("a12"));
  EXPECT_FALSE(module.BeginsWithVowel("t a1"));
  EXPECT_FALSE(module.BeginsWithVowel(""));
  EXPECT_FALSE(module.BeginsWithVowel("   "));
}

// Each case adds one more list in the order Setup checks them, so exactly the next missing one is
// reported. "phone_defs" as a flat string fails like a tree without "vowel".
TEST_F(ResolveVariantsBasicTest, SetupNamesWhatIsMissing) {
  const struct {
    const char* params;
    const char* message;
  } cases[] = {
      {"phone_defs.other { \"a\" } ;", "Cannot find vowel list in params"},
      {"phone_defs \"flat\" ;", "Cannot find vowel list in params"},
      {"phone_defs.vowel { \"a\" } ;",
       "Textnorm params does not contain reduce_except_next_vowel "
       "textnorm.variants.reduce_except_next_vowel = { \"foo\", ...,} ;"},
      {"phone_defs.vowel { \"a\" } ; "
       "text_norm.variants.reduce_except_next_vowel { } ;",
       "Textnorm params does not contain reduce_except_init_final "
       "textnorm.variants.reduce_except_init_final = { \"foo\", ...,} ;"},
      {"phone_defs.vowel { \"a\" } ; "
       "text_norm.variants.reduce_except_next_vowel { } ; "
       "text_norm.variants.reduce_except_init_final { } ;",
       "Textnorm params does not contain reduce_never "
       "textnorm.variants.reduce_never = { \"foo\", ...,} ;"},
      {"phone_defs.vowel { \"a\" } ; "
       "text_norm.variants.reduce_except_next_vowel { } ; "
       "text_norm.variants.reduce_except_init_final { } ; "
       "text_norm.variants.reduce_never { } ;",
       "Textnorm params does not contain word_type.function "
       "word_type.function = { \"foo\", ...,} ;"},
  };
  for (const auto& c : cases) {
    TreeMap params;
    ASSERT_TRUE(TreeMap::ParseDefinition(c.params, &params, nullptr));
    ResolveVariantsBasic module(&params, lexicon_.get());
    // The capture is made per case, so each Setup's messages are checked alone and must be exactly
    // one error.
    ScopedLogCapture log;
    EXPECT_FALSE(module.Setup()) << c.params;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
  }
}

class ResolveVariantsFrTest : public ::testing::Test {
 protected:
  ResolveVariantsFrTest()
      : params_(ToyFrenchParams()), lexicon_(ToyFrenchLexicon()) {}

  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
};

TEST_F(ResolveVariantsFrTest, ChoosesByTheNextWord) {
  ResolveVariantsFr module(params_.get(), lexicon_.get());
  // The cases reach each branch of Choose: "les" for liaison, "porte" for mute, "le" for
  // determiner, "grand" and "tout" for the named triples, and "trois" for the generic triple. "ami
  // zzz" shows that a single-pronunciation word and an unknown word both get "0".
  const struct {
    const char* text;
    const char* variants;
  } cases[] = {
      {"les ami", "liased.0 0"},
      {"les hibou", "liased.0 0"},
      {"les Porte", "liased.0 0"},  // upper case counts as open
      {"les porte", "unliased.0 mute.0"},
      {"les sil", "unliased.0 0"},
      {"les", "unliased.0"},
      {"les hibou(proper true ;)", "unliased.0 0"},
      {"porte table", "unmute.0 0"},
      {"porte ami", "mute.0 0"},
      {"porte hibou", "mute.0 0"},
      {"porte sil", "mute.0 0"},
      {"porte", "mute.0"},
      {"le ami", "determiner.0 0"},
      {"le table", "determiner.0 0"},
      {"le", "determiner.0"},
      {"grand ami", "unliased.0 0"},
      {"grand table", "unliased.0 0"},
      {"tout table", "unliased.unmute.0 0"},
      {"tout ami", "liased.0 0"},
      {"tout ami(proper true ;)", "unliased.mute.0 0"},
      {"tout paris(proper true ;)", "unliased.unmute.0 0"},
      {"tout sil", "unliased.mute.0 0"},
      {"tout", "unliased.mute.0"},
      {"trois table", "c.0 0"},
      {"trois ami", "a.0 0"},
      {"trois sil", "b.0 0"},
      {"trois", "b.0"},
      {"ami zzz", "0 0"},
      {"les(variant \"q\" ;) ami", "q 0"},
  };
  for (const auto& c : cases) {
    // No case here may log an error.
    ScopedLogCapture log;
    EXPECT_EQ(Resolve(&module, c.text), c.variants) << c.text;
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty()) << c.text;
  }
}

// Each ID pattern that Choose cannot handle falls back to "0" and logs one error naming the word.
TEST_F(ResolveVariantsFrTest, UnexpectedVariantIdsGiveZero) {
  ResolveVariantsFr module(params_.get(), lexicon_.get());
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"bon ami", "bon has an unexpected second variant_id odd.0."},
      {"quatre ami", "quatre has more than 3 variants. Not expected."},
      {"deux ami",
       "deux has less than 2 variant_ids but more than 1 pronunciation."},
  };
  for (const auto& c : cases) {
    ScopedLogCapture log;
    EXPECT_EQ(Resolve(&module, c.text), "0 0") << c.text;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
  }
}

// The compressed lexicon gives "porte" the IDs "0" and "1", which match no named pattern, so the
// generic pair rule applies: "0" before an open word and "1" otherwise, including at a pause or
// the end.
TEST_F(ResolveVariantsFrTest, CompressedLexiconNumbersItsVariants) {
  const std::unique_ptr<MarisaLexicon> compressed =
      CompressToyLexicon(*lexicon_, {"porte", "ami", "table"});
  ASSERT_NE(compressed, nullptr);
  // The language is not needed for a compressed lexicon.
  TreeMap params;
  // Empty params are enough here, because VariantIds reads "language" only for a combined lexicon.
  ResolveVariantsFr module(&params, compressed.get());
  EXPECT_EQ(Resolve(&module, "porte ami"), "0 0");
  EXPECT_EQ(Resolve(&module, "porte table"), "1 0");
  EXPECT_EQ(Resolve(&module, "porte sil"), "1 0");
  EXPECT_EQ(Resolve(&module, "porte"), "1");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
