/*
 * Tests LinguisticBuilder against a fixture that loads voice parameters from the test data file,
 * compiles the attributes from them, and then sets "en-US" and phone units. Individual tests add
 * or replace parameters with Define before making a builder. AddWord gives each word its own
 * phrase and token, Syllables renders the syllable stream as "[phones:stress]" groups, and Mf
 * reads one entry of an item's "mf" map. The cases cover pronunciation splitting, lexicon keys,
 * stress voicing marks, copying word features to units and context lookup. They also cover phone
 * and diphone specifications with timing and silence trimming, and the utterance and WordID text
 * forms with their errors.
 */
#include "engine/ling_arch/linguistic_builder.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

class BuilderTest : public ::testing::Test {
 protected:
  // Attributes are compiled from the file's params before the definitions below are added, so
  // later Define calls reach the builder only through params_; the attributes are not recompiled.
  void SetUp() override {
    std::unique_ptr<SimpleFileResource> file =
        SimpleFileResource::OpenFile(
            LYRRA_TEST_SOURCE_DIR "/tests/data/voice_params.txt", false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(params_.Load(file.get()));
    ASSERT_TRUE(attributes_.CompileFeatures(params_));
    // "en-US" is the prefix LexiconKeys expects, and phone units are the default that the diphone
    // tests replace.
    Define("language \"en-US\" ; unit_type \"phone\" ;");
  }

  void Define(const std::string& definitions) {
    // Definitions go into the shared params_, and a name defined again replaces its old value,
    // which SilenceNormalisation relies on when it switches back to phone units.
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }

  // A word item of a new one-word phrase.
  LinguisticItem* AddWord(LinguisticUtterance* utt,
                          const std::string& definitions) {
    // A fresh phrase and token per word means BuildFromWords tests see one word per phrase.
    LinguisticItem* phrase = utt->phrase_stream()->AppendNew();
    LinguisticItem* token = utt->token_stream()->AppendNew();
    LinguisticItem* word = utt->word_stream()->AppendNew();
    EXPECT_TRUE(TreeMap::ParseDefinition(definitions, &word->features(),
                                         nullptr));
    phrase->features().SetString("name", "phrase");
    phrase->SetLastDaughter(token);
    token->SetLastDaughter(word);
    return word;
  }

  static std::string Syllables(const LinguisticUtterance& utt) {
    std::string text;
    for (const LinguisticItem* s = utt.syllable_stream()->head(); s != nullptr;
         s = s->next()) {
      text += "[";
      std::string names;
      for (const LinguisticItem* p = s->first_daughter(); p != nullptr;
           p = p->next()) {
        names += (names.empty() ? "" : " ") +
                 p->features().Get("name")->GetString();
        // next() runs on through the whole phoneme stream, so the walk stops at the syllable's
        // last daughter. An empty syllable has no first daughter and prints "[]".
        if (p == s->last_daughter()) break;
      }
      text += names;
      // A syllable without a stress marker prints no colon.
      if (s->features().Contains("stress")) {
        text += ":" + s->features().Get("stress")->GetString();
      }
      text += "]";
    }
    return text;
  }

  static std::string Mf(const LinguisticItem* item, const std::string& key) {
    const Val* mf = item->features().Get("mf");
    const auto& features = mf->GetFeats()->features();
    const auto it = features.find(key);
    return it == features.end() ? "<none>" : it->second->GetString();
  }

  TreeMap params_;
  LinguisticAttributes attributes_;
};

TEST_F(BuilderTest, PronunciationsSplitIntoSyllables) {
  LinguisticBuilder builder(&params_, &attributes_);
  LinguisticUtterance utt;
  // "k a1 . t e0" gives two syllables, and each marker leaves its phone and becomes its syllable's
  // stress.
  ASSERT_TRUE(builder.BuildWord(&utt, AddWord(&utt, "name \"w\" ; pron \"k a1 . t e0\" ;")));
  // The syllable opened before the first token stays empty because the pron starts with ".". The
  // trailing "." opens another empty one, and the doubled blank adds no phoneme, giving "[][s
  // i1:2][]". For "i12" the marker matched last in map order, "2", wins, and only it is cut.
  ASSERT_TRUE(builder.BuildWord(&utt, AddWord(&utt, "name \"v\" ; pron \". s i12  .\" ;")));
  // Silence is kept whole and its syllable's stress is "sil".
  ASSERT_TRUE(builder.BuildWord(&utt, AddWord(&utt, "name \"sil\" ; pron \"sil\" ;")));
  EXPECT_EQ(Syllables(utt), "[k a:1][t e:0][][s i1:2][][sil:sil]");
}

TEST_F(BuilderTest, LexiconKeys) {
  // The expected output shows that key "en-US.1" picks the second "cat" entry and "en-US.0" picks
  // the first.
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon(
      {{"cat", {"k a1 t", "k e1 t"}}, {"dog", {"t o1 k"}}});
  std::unique_ptr<CombinedLexicon> user =
      MakeCombinedLexicon({{"dog", {"t a1"}}}, "xx");
  LinguisticBuilder builder(&params_, lexicon.get(), user.get(), &attributes_);
  LinguisticUtterance utt;
  ASSERT_TRUE(builder.BuildWord(&utt, AddWord(&utt, "name \"cat\" ; variant \"1\" ;")));
  // A variant that already holds "en-US." is used as the key unchanged.
  ASSERT_TRUE(builder.BuildWord(
      &utt, AddWord(&utt, "name \"cat\" ; variant \"en-US.0\" ;")));
  EXPECT_EQ(Syllables(utt), "[k e t:1][k a t:1]");

  ScopedLogCapture log;
  // The user lexicon has "dog" but not this variant: the main one is not
  // asked.
  EXPECT_FALSE(builder.BuildWord(&utt, AddWord(&utt, "name \"dog\" ; variant \"0\" ;")));
  // A word with neither "pron" nor "variant" fails before any lookup.
  EXPECT_FALSE(builder.BuildWord(&utt, AddWord(&utt, "name \"cat\" ;")));
  // The dog error quotes the prefixed key, not the raw variant "0".
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Didn't find wordid \"dog\" variant "
                                   "\"en-US.0\" in lexicon"),
                          EndsWith("Wordid \"cat\" does not have a variant "
                                   "set!")));
  // Only the two cat words added syllables, because failed words append nothing.
  EXPECT_EQ(utt.syllable_stream()->Size(), 2);
}

TEST_F(BuilderTest, UtterancePronunciationsWithoutPron) {
  LinguisticBuilder builder(&params_, &attributes_);
  LinguisticUtterance utt;
  // With "tirwen_prons" set, a word without "pron" skips the lexicon, so the key in the message is
  // empty.
  utt.features().SetInt("tirwen_prons", 1);
  ScopedLogCapture log;
  EXPECT_FALSE(builder.BuildWord(&utt, AddWord(&utt, "name \"w\" ;")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Didn't find wordid \"w\" variant \"\" in "
                                   "lexicon")));
}

TEST_F(BuilderTest, StressVoicingMarksVowelsAndEmphasis) {
  LinguisticBuilder builder(&params_, &attributes_);
  LinguisticUtterance utt;
  // Word w has voicing_type "stress" directly, while v gets it through prosmod.emph.emphtype.
  ASSERT_TRUE(builder.BuildWord(
      &utt, AddWord(&utt, "name \"w\" ; pron \"k a1 . t e0\" ; voicing_type "
                          "\"stress\" ; duration_factor \"1.5\" ;")));
  // Only a stress other than 1: every vowel gets the emphasis point.
  ASSERT_TRUE(builder.BuildWord(
      &utt, AddWord(&utt, "name \"v\" ; pron \"o2 . i0 sil\" ; "
                          "prosmod.emph.emphtype \"stress\" ;")));
  std::string marks;
  for (const LinguisticItem* p = utt.phoneme_stream()->head(); p != nullptr;
       p = p->next()) {
    const TreeMap& f = p->features();
    marks += f.Get("name")->GetString() + ":" +
             (f.IsTrue("start_word") ? "s" : "") +
             (f.IsTrue("end_word") ? "e" : "") + (f.IsTrue("vowel") ? "v" : "") +
             (f.IsTrue("emphasis_point") ? "!" : "") + " ";
  }
  // The marks are s for start, e for end, v for vowel and ! for emphasis. In w only a1 has stress
  // 1, so only a is emphasised, and k and t are not vowels. In v, o2 and i0 are vowels without
  // stress 1, so both get "!". sil ends the word but is no vowel, since nothing was stripped.
  EXPECT_EQ(marks, "k:s a:v! t: e:ev o:sv! i:v! sil:e ");
  // duration_factor is copied as the word's text onto w's phonemes.
  EXPECT_EQ(utt.phoneme_stream()->head()->features().Get("duration_factor")
                ->GetString(),
            "1.5");
  // The tail is v's sil, which still carries the voicing type taken from prosmod.
  EXPECT_EQ(utt.phoneme_stream()->tail()->features().Get("voicing_type")
                ->GetString(),
            "stress");
}

TEST_F(BuilderTest, CopyWordFeaturesReachEveryWord) {
  // Word a has unit p, and word b has units t and k.
  auto utt = MakeTestUtterance(
      "a(unit_exclude 1 ;)=p b(unit_exclude 2 ; model_exclude \"m\" ;)=t-k");
  ASSERT_NE(utt, nullptr);
  LinguisticBuilder builder(&params_, &attributes_);
  EXPECT_TRUE(builder.CopyWordFeaturesToSpecifications(
      "unit_exclude,,model_exclude,unit_include", utt.get()));
  const LinguisticStream& units = *utt->specification_stream();
  // Unit p gets only the feature its own word has, and b's model_exclude does not reach it.
  EXPECT_EQ(units.ItemAt(0)->features().ToString(),
            "name \"p\" ; unit_exclude 1 ; ");
  EXPECT_EQ(units.ItemAt(1)->features().ToString(),
            "model_exclude \"m\" ; name \"t\" ; unit_exclude 2 ; ");
  // k, the last unit of b, is reached too, so the copy runs through the word's final unit.
  EXPECT_EQ(units.ItemAt(2)->features().Get("unit_exclude")->GetInt(), 2);
}

TEST_F(BuilderTest, ContextSegments) {
  // The phonemes are p a t e k o sil s i n at indices 0 to 9, with "|" between phrases, so a is 1
  // and k is 4.
  auto utt = MakeTestUtterance(
      "a=p-a.t-e b=k-o | sil | c=s-i | d=n");
  ASSERT_NE(utt, nullptr);
  LinguisticBuilder builder(&params_, &attributes_);
  const LinguisticStream& p = *utt->phoneme_stream();
  const LinguisticItem* a = p.ItemAt(1);
  const LinguisticItem* k = p.ItemAt(4);
  // The expected phonemes show that prev positions stand for the context's last phoneme and next
  // positions for its first: the word before k gives e, and the word after a gives k. The sil
  // phrase is passed over by phrase context, but sil still counts as a token, so two tokens before
  // n is sil.
  const struct {
    const LinguisticItem* phoneme;
    const char* relation;
    const char* position;
    const LinguisticItem* expected;
  } cases[] = {
      {a, "segment", "next_next", p.ItemAt(3)},
      {a, "syllable", "prev", a},  // no previous syllable
      {a, "syllable", "next", p.ItemAt(2)},
      {a, "word", "next", k},
      {k, "word", "prev", p.ItemAt(3)},
      {k, "word", "next_next", p.ItemAt(7)},  // across the phrases
      {p.ItemAt(9), "word", "next", p.ItemAt(9)},  // past the end
      {a, "utterance", "this", a},
      {k, "phrase", "next", p.ItemAt(7)},  // the "sil" phrase is skipped
      {p.ItemAt(8), "phrase", "prev", p.ItemAt(5)},
      {p.ItemAt(9), "token", "prev_prev", p.ItemAt(6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.relation) + " " + c.position);
    EXPECT_EQ(builder.ContextSegment(c.phoneme, c.relation, c.position),
              c.expected);
  }
  // Each of the three bad calls returns null and logs one error, in call order.
  ScopedLogCapture log;
  EXPECT_EQ(builder.ContextSegment(a, "utterance", "prev"), nullptr);
  EXPECT_EQ(builder.ContextSegment(a, "clause", "this"), nullptr);
  EXPECT_EQ(builder.ContextSegment(a, "word", "after"), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Relation name 'utterance' only supports "
                                   "position type 'this'"),
                          EndsWith("Unknown type of relation name for context "
                                   "features: clause"),
                          EndsWith("Unknown type of position for context "
                                   "features: after")));
}

TEST_F(BuilderTest, PhoneSpecificationFromWords) {
  // "stress 1" makes BuildFromWords write "stress" onto the phonemes. The specification asks for
  // the name and phon_pos of each segment and the name of the next word.
  Define("stress 1 ; specification.segment.this { \"name\" \"phon_pos\" } ; "
         "specification.word.next { \"name\" } ;");
  LinguisticBuilder builder(&params_, &attributes_);
  LinguisticUtterance utt;
  AddWord(&utt, "name \"sil\" ; pron \"sil\" ;");
  AddWord(&utt, "name \"w\" ; pron \"k a1 t\" ; phone_num 3 ;");
  ASSERT_TRUE(builder.BuildFromWords(&utt));
  // Phone units map one to one onto phonemes, silence included.
  ASSERT_EQ(StreamNames(*utt.specification_stream()), "sil k a t");
  const LinguisticItem* unit = utt.specification_stream()->ItemAt(1);
  // The word's own phone_num 3 is not carried over, and k's unit gets 0 from the builder.
  EXPECT_EQ(unit->features().Get("phone_num")->GetInt(), 0);
  EXPECT_EQ(Mf(unit, "name"), "k");
  // Plain feature names sit beside the "segment+this+" forms in "mf".
  EXPECT_EQ(Mf(unit, "phon_pos"), "#i11");
  EXPECT_EQ(Mf(unit, "segment+this+name"), "k");
  EXPECT_EQ(Mf(unit, "segment+this+phon_pos"), "#i11");
  EXPECT_EQ(Mf(unit, "word+next+name"), "k");  // no next word: itself
  // For sil the next word is w, whose first phoneme is k.
  EXPECT_EQ(Mf(utt.specification_stream()->head(), "word+next+name"), "k");
  EXPECT_EQ(utt.phoneme_stream()->ItemAt(2)->features().Get("stress")
                ->GetString(),
            "1");
  // The phoneme also holds an "mf" map with the stress.
  EXPECT_EQ(Mf(utt.phoneme_stream()->ItemAt(2), "stress"), "1");
}

TEST_F(BuilderTest, SpecificationErrors) {
  LinguisticBuilder builder(&params_, &attributes_);
  auto utt = MakeTestUtterance("w=k-a");
  ASSERT_NE(utt, nullptr);
  ScopedLogCapture log;
  // The fixture params have no "specification" definition yet, so the first call fails.
  EXPECT_FALSE(builder.MakeSpecification(utt.get(), false));
  Define("specification.segment.this { \"Name\" } ;");
  // Feature names are matched as written, so "Name" is unknown and the call fails with two errors.
  EXPECT_FALSE(builder.MakeSpecification(utt.get(), false));
  LinguisticBuilder bare;
  // A builder with no params fails on the missing unit_type.
  EXPECT_FALSE(bare.MakeSpecification(utt.get(), false));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Couldn't find 'specification' definition "
                                   "in params file"),
                          EndsWith("Couldn't find definition for feature: "
                                   "Name"),
                          EndsWith("Failed to calculate linguistic feature"),
                          EndsWith("No unit_type in params")));
}

TEST_F(BuilderTest, DiphoneSpecification) {
  Define("unit_type \"diphone\" ; "
         "specification.left.segment.this { \"name\" } ; "
         "specification.right.segment.this { \"name\" } ; "
         "specification.joint.segment.this { \"name\" \"phon_pos\" } ;");
  LinguisticBuilder builder(&params_, &attributes_);
  LinguisticUtterance one;
  AddWord(&one, "name \"sil\" ; pron \"sil\" ;");
  // One phoneme gives no diphone, since every unit joins a phoneme to the one before it.
  ASSERT_TRUE(builder.BuildFromWords(&one));
  EXPECT_EQ(one.specification_stream()->Size(), 0);

  LinguisticUtterance utt;
  AddWord(&utt, "name \"sil\" ; pron \"sil\" ;");
  AddWord(&utt, "name \"w\" ; pron \"k a1\" ;");
  ASSERT_TRUE(builder.BuildFromWords(&utt));
  // The phonemes sil k a yield sil-k and k-a.
  EXPECT_EQ(StreamNames(*utt.specification_stream()), "sil-k k-a");
  const LinguisticItem* unit = utt.specification_stream()->tail();
  EXPECT_EQ(Mf(unit, "name"), "k-a");
  EXPECT_EQ(Mf(unit, "left+segment+this+name"), "k");
  EXPECT_EQ(Mf(unit, "right+segment+this+name"), "a");
  // The joint name is the two sides' names joined by "-".
  EXPECT_EQ(Mf(unit, "joint+segment+this+name"), "k-a");
  EXPECT_EQ(Mf(unit, "joint+segment+this+phon_pos"), "#i11-v#");

  // "phon_pos" outside the joint side is a table name, which it is not.
  Define("specification.left.segment.this { \"phon_pos\" } ;");
  ScopedLogCapture log;
  // Once the left side asks for phon_pos, the whole specification fails.
  EXPECT_FALSE(builder.MakeSpecification(&utt, false));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("Failed to get 'phon_pos' feature")));
}

// Phonemes A B C of 0.2 s each, diphone units.
std::string TimedText(const char* first, const char* last) {
  // The quoted first line is the utterance name, and the first phoneme line also carries the
  // phrase, word and syllable sections. The ends 0.2, 0.4 and 0.6 make each of the three phonemes
  // 0.2 s long.
  return std::string("\"u\"\n") + " / PHRASE name \"p\" ; / WORDID name \"w\" ; "
         "/ SYLLABLE stress \"0\" ; / PHONEME name \"" + first +
         "\" ; end 0.2 ; \n / PHONEME name \"a\" ; end 0.4 ;\n"
         " / PHONEME name \"" + last + "\" ; end 0.6 ;\n.\n";
}

float Number(const LinguisticItem* item, const char* name) {
  return item->features().Get(name)->GetFloat();
}

TEST_F(BuilderTest, TimedDiphones) {
  Define("unit_type \"diphone\" ; specification.right.segment.this "
         "{ \"name\" } ;");
  LinguisticBuilder builder(&params_, &attributes_);
  // The phonemes are k from 0 to 0.2, a from 0.2 to 0.4 and t from 0.4 to 0.6.
  auto utt = builder.ReadUtteranceText(TimedText("k", "t"), true);
  ASSERT_NE(utt, nullptr);
  const LinguisticItem* ab = utt->specification_stream()->head();
  const LinguisticItem* bc = utt->specification_stream()->tail();
  EXPECT_EQ(ab->features().Get("filename")->GetString(), "u");
  EXPECT_FLOAT_EQ(Number(ab, "start"), 0.0f);
  EXPECT_FLOAT_EQ(Number(ab, "mid"), 0.2f);
  EXPECT_FLOAT_EQ(Number(ab, "phone_boundary"), 0.2f);
  // Units run between phoneme midpoints, with mid on the phone boundary: k-a ends at a's midpoint
  // 0.3, and a-t starts there. The first unit starts at 0.0 rather than at k's midpoint 0.1.
  EXPECT_FLOAT_EQ(Number(ab, "end"), 0.3f);
  EXPECT_FLOAT_EQ(Number(bc, "start"), 0.3f);
  EXPECT_FLOAT_EQ(Number(bc, "mid"), 0.4f);
  // a-t stops at t's midpoint 0.5 unless full_end_silence is set.
  EXPECT_FLOAT_EQ(Number(bc, "end"), 0.5f);

  Define("full_end_silence true ;");
  utt = builder.ReadUtteranceText(TimedText("k", "t"), true);
  ASSERT_NE(utt, nullptr);
  // With full_end_silence the last unit runs to t's end, 0.6.
  EXPECT_FLOAT_EQ(Number(utt->specification_stream()->tail(), "end"), 0.6f);
}

TEST_F(BuilderTest, SilenceNormalisation) {
  Define("unit_type \"diphone\" ; specification.right.segment.this "
         "{ \"name\" } ; silence_normalisation true ; full_end_silence true ;");
  LinguisticBuilder builder(&params_, &attributes_);
  auto utt = builder.ReadUtteranceText(TimedText("sil", "sil"), true);
  ASSERT_NE(utt, nullptr);
  // The leading silence half (0 to 0.2) and the trailing one (0.4 to 0.6)
  // are cut to 0.1 s.
  EXPECT_FLOAT_EQ(Number(utt->specification_stream()->head(), "start"), 0.1f);
  EXPECT_FLOAT_EQ(Number(utt->specification_stream()->tail(), "end"), 0.5f);

  Define("unit_type \"phone\" ; specification.segment.this { \"name\" } ;");
  utt = builder.ReadUtteranceText(TimedText("sil", "sil"), true);
  ASSERT_NE(utt, nullptr);
  const LinguisticStream& units = *utt->specification_stream();
  // Phone units follow phoneme spans: the first silence, 0 to 0.2, is cut to 0.1 to 0.2, the
  // second unit starts at 0.2, and the last silence ends at 0.5 instead of 0.6.
  EXPECT_FLOAT_EQ(Number(units.head(), "start"), 0.1f);
  EXPECT_FLOAT_EQ(Number(units.head(), "end"), 0.2f);
  EXPECT_FLOAT_EQ(Number(units.ItemAt(1), "start"), 0.2f);
  EXPECT_FLOAT_EQ(Number(units.tail(), "end"), 0.5f);
}

TEST_F(BuilderTest, UtteranceTextReader) {
  LinguisticBuilder builder(&params_, &attributes_);
  // The TOKEN section is parsed but its name is not used, and the SPECIFICATION section adds no
  // unit without a specification request. A line with no new word or syllable section adds its
  // phoneme to the current ones.
  const std::string text =
      "\"utt 1\"\n"
      " / PHRASE name \"p\" ; / TOKEN name \"ignored\" ; / WORDID name \"w\" ; "
      "/ SYLLABLE stress \"1\" ; / PHONEME name \"k\" ; end 0.2 ; "
      "/ SPECIFICATION x 1 ;\n\n"
      " / PHONEME name \"a\" ; end 0.5 ;\n"
      " / WORDID name \"v\" ; / SYLLABLE stress \"0\" ; / PHONEME name \"t\" ; "
      "end 0.9 ;\n.\n";
  auto utt = builder.ReadUtteranceText(text, false);
  ASSERT_NE(utt, nullptr);
  EXPECT_EQ(utt->name(), "utt 1");
  // Tokens take the word names.
  EXPECT_EQ(StreamNames(*utt->token_stream()), "w v");
  EXPECT_EQ(Syllables(*utt), "[k a:1][t:0]");
  const LinguisticStream& p = *utt->phoneme_stream();
  // Each start is the previous phoneme's end, and the first starts at 0.
  EXPECT_FLOAT_EQ(Number(p.ItemAt(0), "start"), 0.0f);
  EXPECT_FLOAT_EQ(Number(p.ItemAt(1), "start"), 0.2f);
  EXPECT_FLOAT_EQ(Number(p.ItemAt(2), "start"), 0.5f);
  EXPECT_EQ(utt->specification_stream()->Size(), 0);
  EXPECT_TRUE(utt->Validate());

  // Diphones: every phoneme but the first gets a unit, also in the first
  // word.
  Define("unit_type \"diphone\" ; specification.right.segment.this "
         "{ \"name\" } ;");
  utt = builder.ReadUtteranceText(text, true);
  ASSERT_NE(utt, nullptr);
  EXPECT_EQ(StreamNames(*utt->specification_stream()), "k-a a-t");

  ScopedLogCapture log;
  // A name-only text has no phonemes, so asking for the specification fails with two errors.
  EXPECT_EQ(builder.ReadUtteranceText("\"name only\"\n", true), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Utterance does not contain specification"),
                          EndsWith("Failed to create specification")));
  auto bare = builder.ReadUtteranceText("\"name only\"\n", false);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->name(), "name only");
  log.Clear();
  // "name 1" lacks its ";", so the PHONEME section does not parse and the whole read fails.
  EXPECT_EQ(builder.ReadUtteranceText("n\n / PHRASE name \"p\" ; / WORDID "
                                      "name \"w\" ; / PHONEME name 1 \n",
                                      false),
            nullptr);
  // A phoneme without "end" fails, and the message quotes the line after it.
  EXPECT_EQ(builder.ReadUtteranceText("n\n / PHRASE name \"p\" ; / WORDID "
                                      "name \"w\" ; / PHONEME name \"a\" ;\n"
                                      " / PHONEME end 1 ;\n",
                                      false),
            nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("Feature 'end' not defined before \" / "
                                "PHONEME end 1 ;\"")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("Failed to parse PHONEME stream in \" / PHRASE "
                                "name \"p\" ; / WORDID name \"w\" ; / PHONEME "
                                "name 1 \"")));
}

// Line ends mix CRLF, LF and a final lone CR. A PHRASE section may follow the WORDID one on a
// line, a TOKEN section renames the token, and the "." line adds nothing.
const char kWordIds[] =
    "GlosswayFile WordID\r\nVersion 01\r\n\r\n"
    "/ WORDID name \"the\" ; variant \"1\" ; pos \"det\" ; / PHRASE name \"p1\" "
    "; type 2 ;\r\n"
    "/ WORDID name \"cat\" ; variant \"2\" ; pos \"n\" ; / TOKEN name \"Cat\" ;\n"
    ".\n"
    "/ PHRASE name \"p2\" ; type 3 ; / WORDID name \"sat\" ; variant \"1\" ; "
    "pos \"v\" ;\r";

TEST_F(BuilderTest, WordIdRoundTrip) {
  LinguisticBuilder builder;
  auto utt = builder.ReadWordIds(kWordIds, true);
  ASSERT_NE(utt, nullptr);
  EXPECT_EQ(StreamNames(*utt->word_stream()), "the cat sat");
  // Tokens default to the word name unless a TOKEN section gives one.
  EXPECT_EQ(StreamNames(*utt->token_stream()), "the Cat sat");
  EXPECT_EQ(StreamNames(*utt->phrase_stream()), "p1 p2");
  EXPECT_TRUE(utt->Validate());
  // Only name, variant and the kept word and phrase features are written. Each phrase follows its
  // first word, TOKEN sections and the blank header line are dropped, and lines end in LF.
  const std::string written = builder.WriteWordIds(*utt, "word:pos,phrase:type");
  EXPECT_EQ(written,
            "GlosswayFile WordID\nVersion 01\n"
            "/ WORDID name \"the\" ; variant \"1\" ; pos \"det\" ; "
            "/ PHRASE name \"p1\" ; type 2 ; \n"
            "/ WORDID name \"cat\" ; variant \"2\" ; pos \"n\" ; \n"
            "/ WORDID name \"sat\" ; variant \"1\" ; pos \"v\" ; "
            "/ PHRASE name \"p2\" ; type 3 ; \n");
  auto again = builder.ReadWordIds(written, true);
  ASSERT_NE(again, nullptr);
  // Writing the reread utterance gives the same text, while its tokens lose "Cat".
  EXPECT_EQ(builder.WriteWordIds(*again, "word:pos,phrase:type"), written);
  EXPECT_EQ(StreamNames(*again->token_stream()), "the cat sat");
}

TEST_F(BuilderTest, WordIdErrors) {
  LinguisticBuilder builder;
  ScopedLogCapture log;
  const struct {
    const char* text;
    bool header;
    const char* message;
  } cases[] = {
      {"GlosswayFile WordID\nVersion 01\n/ WORDID name \"a\" ; variant \"1\" ; "
       "/ PHRASE name \"p\" ;\n/ WORDID name \"b\" ; variant \"1\" ;\n",
       true, "Empty WordID file definition"},
      {"WordID\nVersion 01\na\nb\nc\n", true,
       "WordID file definition must start with\"GlosswayFile WordID\" "
       "identifier"},
      {"GlosswayFile WordID\nVersion 02\na\nb\nc\n", true,
       "WordID file definition must have \"Version 01\" on second line"},
      {"/ WORDID name \"a\" ; variant \"1\" ;\n", false,
       "WordID file definition must contain PHRASE definitionon first item\n"},
      {"/ PHRASE name \"p\" ; / TOKEN name \"a\" ;\n", false,
       "Failed to parse WORDID stream in \"/ PHRASE name \"p\" ; / TOKEN name "
       "\"a\" ;\""},
      {"/ PHRASE name \"p\" ; / WORDID name \"a\" ; variant \"1\"\n", false,
       "Failed to parse WORDID stream in \"/ PHRASE name \"p\" ; / WORDID name "
       "\"a\" ; variant \"1\"\""},
      {"/ PHRASE name \"p\" ; / WORDID variant \"1\" ;\n", false,
       "Feature 'name' not defined in \"/ PHRASE name \"p\" ; / WORDID "
       "variant \"1\" ;\""},
  };
  // Each text has to fail, and only the last logged error is matched.
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_EQ(builder.ReadWordIds(c.text, c.header), nullptr) << c.text;
    // This is checked first so that back() is never called on an empty list.
    ASSERT_FALSE(log.Texts(kLogLevelError).empty());
    EXPECT_THAT(log.Texts(kLogLevelError).back(), EndsWith(c.message));
  }
  auto utt = MakeTestUtterance("a(variant \"1\" ;)");
  ASSERT_NE(utt, nullptr);
  log.Clear();
  // "word" without a feature after a colon is rejected, and the writer returns empty text.
  EXPECT_EQ(builder.WriteWordIds(*utt, "word"), "");
  utt->word_stream()->head()->features().SetString("variant",
                                                   std::string(1100, 'v'));
  // A variant of 1100 characters also makes the writer return empty text, logging the second
  // error.
  EXPECT_EQ(builder.WriteWordIds(*utt, ""), "");
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 2u);
  EXPECT_THAT(log.Texts(kLogLevelError)[0],
              EndsWith("incorrect `kept_features`: `word`"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
