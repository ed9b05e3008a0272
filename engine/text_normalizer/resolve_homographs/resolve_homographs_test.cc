/*
 * Tests the three homograph resolvers on small utterances built from feature strings, checking the
 * resulting word names and the captured log lines. Words puts each word in its own token, so token
 * features such as a punctuation name or a phrase break can be set per word.
 * ResolveHomographsDefaultTest runs a new module over the shared kTables params for each case.
 * Further tests cover the Setup messages, the lexicon mismatch warnings, that page text reaches
 * only debug lines, and a run of 100000 full stops.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/resolve_homographs/resolve_homographs_basic.h"
#include "engine/text_normalizer/resolve_homographs/resolve_homographs_default.h"
#include "engine/text_normalizer/resolve_homographs/resolve_homographs_en.h"
#include "engine/text_normalizer/core/text_normalizer_controller.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// One word of a test utterance, in its own token.
struct W {
  std::string features;        // word features; "type" defaults to "WORD"
  std::string token = "";      // features of its token
};

// For example, Hom("\"a\" \"b\"", "x") gives name "HOM", homographs { "a" "b" } and spelling "x".
std::string Hom(const std::string& candidates, const std::string& spelling) {
  return "name \"HOM\" ; homographs { " + candidates + " } ; spelling \"" +
         spelling + "\" ;";
}

// An output of the words, each named w<i> unless its features say.
std::unique_ptr<SynthesisOutput> Words(const std::vector<W>& words) {
  // Builds one line that names each word w<i> with its features in parentheses, the form
  // MakeTestUtterance is given here.
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += " ";
    std::string features = words[i].features;
    // "type" is added only when the features lack it, so punctuation words keep their "PUNCT".
    if (features.find("type ") == std::string::npos) {
      features += " type \"WORD\" ;";
    }
    text += "w" + std::to_string(i) + "(" + features + ")";
  }
  std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
  output->utterance = MakeTestUtterance(text, false);
  EXPECT_NE(output->utterance, nullptr) << text;
  // Token i is the token of word i, so each W's token string lands on its own word's token.
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_TRUE(TreeMap::ParseDefinition(
        words[i].token,
        &output->utterance->token_stream()->ItemAt(i)->features(), nullptr));
  }
  return output;
}

TEST(ResolveHomographsBasicTest, PrefersDefaultsInCandidateOrder) {
  TreeMap params;
  ASSERT_TRUE(TreeMap::ParseDefinition(
      "text_norm.homographs.defaults { \"c\" \"b\" } ;", &params, nullptr));
  ResolveHomographsBasic module(&params, nullptr);
  ASSERT_TRUE(module.Setup());
  std::unique_ptr<SynthesisOutput> output =
      Words({{Hom("\"a\" \"b\" \"c\"", "x")},
             {Hom("\"a\" \"d\"", "x")},
             {"name \"plain\" ;"},
             {"name \"HOM\" ; homographs { } ;"}});
  ScopedLogCapture log;
  EXPECT_TRUE(module.Process(output.get()));
  // Traced: a b c with defaults {c, b} gives b, a d gives a, the word not named "HOM" is
  // untouched, and the empty list stays "HOM" with one error.
  EXPECT_EQ(StreamNames(*output->utterance->word_stream()), "b a plain HOM");
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 1u);
  // The name is replaced but the candidate list is kept.
  EXPECT_TRUE(
      output->utterance->word_stream()->head()->features().Contains("homographs"));

  // An utterance with no words resolves nothing and still returns true.
  SynthesisOutput empty;
  empty.utterance.reset(new LinguisticUtterance);
  EXPECT_TRUE(module.Process(&empty));

  TreeMap none;
  ResolveHomographsBasic unset(&none, nullptr);
  EXPECT_FALSE(unset.Setup());
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith(
                  "Textnorm params does not contain definitions of "
                  "defaultvariants textnorm.homographs.defaults = { "
                  "\"a_determinant\", \"...\" }")));
}

// Default keys are spellings, with "it_apos_s" standing for "it's"; before_word.read_past accepts
// "yesterday" or "." as the next word.
constexpr char kTables[] =
    "text_norm.homographs.default.dr \"dr_fallback\" ; "
    "text_norm.homographs.default.read \"read_now\" ; "
    "text_norm.homographs.default.it_apos_s \"its_id\" ; "
    "text_norm.homographs.follow_proper { \"dr_drive\" } ; "
    "text_norm.homographs.before_proper { \"dr_doctor\" } ; "
    "text_norm.homographs.before_word.read_past { \"yesterday\" \".\" } ; "
    "text_norm.homographs.follow_word.read_now { \"will\" } ; "
    "text_norm.homographs.before_semclass.read_now { \"date\" } ; "
    "text_norm.homographs.follow_semclass.read_past { \"cardinal\" } ;";

class ResolveHomographsDefaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TreeMap::ParseDefinition(kTables, &params_, nullptr));
  }
  // Each call makes a fresh module, so every case reads the tables anew; the output is kept in
  // output_ for tests that inspect more than the names.
  std::string Resolve(const std::vector<W>& words, bool result = true) {
    ResolveHomographsDefault module(&params_, nullptr);
    EXPECT_TRUE(module.Setup());
    output_ = Words(words);
    EXPECT_EQ(module.Process(output_.get()), result);
    return StreamNames(*output_->utterance->word_stream());
  }

  TreeMap params_;
  std::unique_ptr<SynthesisOutput> output_;
};

TEST_F(ResolveHomographsDefaultTest, ProperNounsAround) {
  const std::string dr = Hom("\"dr_drive\" \"dr_doctor\"", "dr");
  const W proper{"proper 1 ;"};
  const W common{""};
  // The stop's token is named ".", so NearestWord passes over it; the comma stops the walk, and so
  // does the pause although its token is also ".".
  const W stop{"type \"PUNCT\" ;", "name \".\" ;"};
  const W comma{"type \"PUNCT\" ;", "name \",\" ;"};
  const W pause{"type \"PUNCT\" ;", "name \".\" ; phrase_break true ;"};
  struct Case {
    std::vector<W> words;
    const char* names;
  };
  const Case cases[] = {
      // First in the phrase: only before_proper.
      {{{dr}, proper}, "dr_doctor w1"},
      // After a proper noun: only follow_proper.
      {{proper, {dr}}, "w0 dr_drive"},
      {{proper, {dr}, common}, "w0 dr_drive w2"},
      // Alone: both, in candidate order.
      {{{dr}}, "dr_drive"},
      {{{Hom("\"x\" \"dr_doctor\"", "dr")}}, "dr_doctor"},
      // Between common words: neither.
      {{common, {dr}, common}, "w0 dr_fallback w2"},
      // A full stop is passed over; a comma or a phrase break stops.
      {{common, {dr}, stop, proper}, "w0 dr_doctor w2 w3"},
      {{common, {dr}, comma, proper}, "w0 dr_drive w2 w3"},
      {{common, {dr}, pause, proper}, "w0 dr_drive w2 w3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.words), c.names);
  }
}

TEST_F(ResolveHomographsDefaultTest, WordAndClassContext) {
  const std::string read = Hom("\"read_past\" \"read_now\"", "read");
  struct Case {
    std::vector<W> words;
    const char* names;
  };
  // Traced: a next word spelt "yesterday" picks read_past through before_word; a previous word
  // named "will", with no spelling, picks read_now through follow_word; a next "date" and a
  // previous "cardinal" pick by class; candidates a b, in no rule, fall to the default for "it's".
  const Case cases[] = {
      {{{""}, {read}, {"spelling \"yesterday\" ;"}}, "w0 read_past w2"},
      {{{"name \"will\" ;"}, {read}, {""}}, "will read_now w2"},
      // Adjacent punctuation counts here.
      {{{""}, {read}, {"type \"PUNCT\" ; spelling \".\" ;", "name \".\" ;"}},
       "w0 read_past w2"},
      // A spelling is matched, not the name.
      {{{""}, {read}, {"name \"yesterday\" ; spelling \"other\" ;"}},
       "w0 read_now yesterday"},
      {{{""}, {read}, {"semiotic_class \"date\" ;"}}, "w0 read_now w2"},
      {{{"semiotic_class \"cardinal\" ;"}, {read}, {""}}, "w0 read_past w2"},
      {{{""}, {Hom("\"a\" \"b\"", "it's")}, {""}}, "w0 its_id w2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.words), c.names);
  }
}

TEST_F(ResolveHomographsDefaultTest, FallbacksAndFaults) {
  {
    ScopedLogCapture log;
    // Between common words no context rule applies, and "zzz" has no default, so the first
    // candidate is taken with one warning.
    EXPECT_EQ(Resolve({{""}, {Hom("\"a\" \"b\"", "zzz")}, {""}}), "w0 a w2");
    EXPECT_THAT(log.Texts(kLogLevelWarning),
                ElementsAre("Textnorm params does not contain default "
                            "homographs for word 1"));
  }
  {
    ScopedLogCapture log;
    // Word 1 has no spelling, so Process stops there and word 2 stays "HOM" although "dr" has a
    // default.
    EXPECT_EQ(Resolve({{""},
                       {"name \"HOM\" ; homographs { \"a\" \"b\" } ;"},
                       {Hom("\"a\" \"b\"", "dr")}},
                      false),
              "w0 HOM HOM");
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre("word 1 does not contain spelling field"));
  }
  {
    // No candidates: logged, left as it is, and the walk goes on.
    ScopedLogCapture log;
    // Word 1's previous word is not proper and nothing follows it, so only follow_proper applies;
    // neither candidate is in that set, and the default for "dr" decides.
    EXPECT_EQ(Resolve({{"name \"HOM\" ; homographs { } ; spelling \"dr\" ;"},
                       {Hom("\"a\" \"b\"", "dr")}}),
              "HOM dr_fallback");
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Homograph word 0 without candidates "
                                     "left unresolved")));
  }
}

TEST_F(ResolveHomographsDefaultTest, RequestTextGoesToDebugLinesOnly) {
  ScopedLogCapture log(kLogLevelDebug);
  // Each qq text takes a different path: the empty-list debug line, the missing-default debug
  // line, and the missing-spelling debug line, which prints the features with "orig".
  EXPECT_EQ(Resolve({{"name \"HOM\" ; homographs { } ; spelling \"qq1\" ;"},
                     {Hom("\"a\" \"b\"", "qq2")},
                     {"name \"HOM\" ; homographs { \"a\" \"b\" } ; "
                      "orig \"qq3\" ;"}},
                    false),
            "HOM a HOM");
  // No line above debug level may carry page text.
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug),
              Each(Not(HasSubstr("qq"))));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              ElementsAre(HasSubstr("qq1"), EndsWith("homographs for qq2"),
                          HasSubstr("orig \"qq3\"")));
}

TEST_F(ResolveHomographsDefaultTest, LongRunOfFullStops) {
  output_.reset(new SynthesisOutput);
  output_->utterance.reset(new LinguisticUtterance);
  LinguisticUtterance& utterance = *output_->utterance;
  // One "dr" word followed by 100000 full stops, each in a token named "."; NearestWord has to
  // walk all of them to find nothing after the word.
  for (int i = 0; i <= 100000; ++i) {
    LinguisticItem* token = utterance.token_stream()->AppendNew();
    LinguisticItem* word = utterance.word_stream()->AppendNew();
    token->SetFirstDaughter(word);
    if (i == 0) {
      token->features().SetString("name", "dr");
      ASSERT_TRUE(TreeMap::ParseDefinition(Hom("\"dr_drive\" \"dr_doctor\"",
                                               "dr"),
                                           &word->features(), nullptr));
      word->features().SetString("type", "WORD");
    } else {
      token->features().SetString("name", ".");
      word->features().SetString("name", ".");
      word->features().SetString("type", "PUNCT");
    }
  }
  ResolveHomographsDefault module(&params_, nullptr);
  ASSERT_TRUE(module.Setup());
  // With nothing found on either side, both proper rules apply, and dr_drive, the first candidate
  // in follow_proper, wins.
  EXPECT_TRUE(module.Process(output_.get()));
  EXPECT_EQ(utterance.word_stream()->head()->features().Get("name")->GetString(),
            "dr_drive");
}

TEST_F(ResolveHomographsDefaultTest, EnglishResolverIsTheDefault) {
  ResolveHomographsEn module(&params_, nullptr);
  ASSERT_TRUE(module.Setup());
  // The English module resolves exactly as the default one does: after a proper noun, dr becomes
  // dr_drive.
  output_ = Words({{"proper 1 ;"}, {Hom("\"dr_drive\" \"dr_doctor\"", "dr")}});
  EXPECT_TRUE(module.Process(output_.get()));
  EXPECT_EQ(StreamNames(*output_->utterance->word_stream()), "w0 dr_drive");
  // Each module name must be findable in the registry.
  for (const char* name : {"ResolveHomographsEn", "ResolveHomographsDefault",
                           "ResolveHomographsBasic"}) {
    EXPECT_NE(TextNormalizerModuleRegistry::Find(name), nullptr) << name;
  }
}

TEST(ResolveHomographsDefaultSetupTest, Messages) {
  struct Case {
    const char* definitions;
    const char* message;
  };
  // Each case leaves out exactly one required table, so only that table's message is logged.
  const Case cases[] = {
      {"text_norm.homographs.follow_proper { } ; "
       "text_norm.homographs.before_proper { } ;",
       "Textnorm params missing homograph defaults definitions"},
      {"text_norm.homographs.default.a \"b\" ; "
       "text_norm.homographs.before_proper { } ;",
       "Textnorm params does not contain definitions of follow_propervariants "
       "textnorm.homographs.follow_proper = { \"saint\", \"...\" }"},
      {"text_norm.homographs.default.a \"b\" ; "
       "text_norm.homographs.follow_proper { } ;",
       "Textnorm params does not contain definitions of before_propervariants "
       "textnorm.homographs.before_proper = { \"street\", \"...\" }"},
  };
  for (const Case& c : cases) {
    TreeMap params;
    ASSERT_TRUE(TreeMap::ParseDefinition(c.definitions, &params, nullptr));
    ResolveHomographsDefault module(&params, nullptr);
    ScopedLogCapture log;
    EXPECT_FALSE(module.Setup());
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
  }
}

// A combined lexicon under the compressed kind's type code.
class CompressedKindLexicon : public CombinedLexicon {
 public:
  // Only the type code differs from a combined lexicon, which is enough for Setup to skip the
  // warnings.
  CompressedKindLexicon() { set_type(kLexiconTypeMarisa); }
};

TEST(ResolveHomographsDefaultSetupTest, WarnsWhereLexiconAndDefaultsDiffer) {
  TreeMap params;
  ASSERT_TRUE(TreeMap::ParseDefinition(
      "text_norm.homographs.default.read \"read_now\" ; "
      "text_norm.homographs.default.tear \"tear_x\" ; "
      "text_norm.homographs.default.dog \"cat\" ; "
      "text_norm.homographs.follow_proper { } ; "
      "text_norm.homographs.before_proper { } ;",
      &params, nullptr));
  // The lexicon's homographs are read (read_past, read_now) and lead; the defaults are read, tear
  // and dog.
  const std::unique_ptr<CombinedLexicon> lexicon =
      MakeCombinedLexicon({{"read_past", {"r e1 d"}, {"read"}},
                           {"read_now", {"r i1 d"}, {"read"}},
                           {"lead_a", {"l e1 d"}, {"lead"}},
                           {"lead_b", {"l i1 d"}, {"lead"}},
                           {"dog", {"d o1 g"}, {"dog"}}});
  {
    ResolveHomographsDefault module(&params, lexicon.get());
    ScopedLogCapture log;
    EXPECT_TRUE(module.Setup());
    // Traced: lead has no default; dog and tear are not homographs, warned in sorted key order;
    // dog's reading cat is not among its IDs; tear has no IDs, so its reading tear_x is not among
    // them either. read passes every check.
    EXPECT_THAT(
        log.Texts(kLogLevelWarning),
        ElementsAre(
            EndsWith("Homograph [lead] found in lexicon which has no default "
                     "rule in text norm"),
            EndsWith("Default text norm rule found [dog], but this is not a "
                     "homograph in the lexicon"),
            EndsWith("Default text norm rule found [tear], but this is not a "
                     "homograph in the lexicon"),
            EndsWith("Default homograph for spelling [dog] contains a wordid "
                     "[cat] which does not have this as a spelling"),
            EndsWith("Default homograph list contains a spelling [tear] for "
                     "which there is no lexicon match"),
            EndsWith("Default homograph for spelling [tear] contains a wordid "
                     "[tear_x] which does not have this as a spelling")));
  }
  // The same entries under a non-combined type code produce no warnings at all.
  CompressedKindLexicon compressed;
  compressed.SetProto(lexicon->proto());
  compressed.MakeSpellingIndex();
  ResolveHomographsDefault module(&params, &compressed);
  ScopedLogCapture log;
  EXPECT_TRUE(module.Setup());
  EXPECT_THAT(log.Texts(kLogLevelWarning), IsEmpty());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
