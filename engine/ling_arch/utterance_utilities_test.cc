/*
 * Tests the utterance utilities on small utterances built by MakeTestUtterance. Each test checks
 * the resulting phrase layout, stream contents and features, and that the result still passes
 * Validate. Three local helpers support them. PhraseWords renders each phrase as its name followed
 * by the words under its tokens. Pause makes a free item named "sil" on the heap, because
 * InsertPause takes the pause over. The file also covers ProsodyTransplanter's morph flags and
 * target copying, and the rewrite counts of G2pRespelling.
 */
#include "engine/ling_arch/utterance_utilities.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/g2p_respelling.h"
#include "engine/ling_arch/prosody_transplanter.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

// "-" stands for a null item. Any other item must carry a "name" feature, since the result of Get
// is used without a check.
std::string Name(const LinguisticItem* item) {
  return item == nullptr ? "-" : item->features().Get("name")->GetString();
}

// The names of each phrase's words: "a b|sil|c".
std::string PhraseWords(const LinguisticUtterance& utt) {
  std::string text;
  for (const LinguisticItem* phrase = utt.phrase_stream()->head();
       phrase != nullptr; phrase = phrase->next()) {
    if (!text.empty()) text += "|";
    text += Name(phrase) + ":";
    // Tokens and words are reached through next pointers, which run on into the following phrase.
    // The inner and outer loops therefore stop at their parent's last daughter rather than at
    // null.
    for (const LinguisticItem* token = phrase->first_daughter();
         token != nullptr; token = token->next()) {
      for (const LinguisticItem* word = token->first_daughter();
           word != nullptr; word = word->next()) {
        text += " " + Name(word);
        if (word == token->last_daughter()) break;
      }
      if (token == phrase->last_daughter()) break;
    }
  }
  return text;
}

LinguisticItem* Pause() {
  LinguisticItem* pause = new LinguisticItem();
  pause->features().SetString("name", "sil");
  return pause;
}

TEST(AddSpecificationItemsTest, OnePerPhoneme) {
  auto utt = MakeTestUtterance("a=x-y b=z", false);
  ASSERT_NE(utt, nullptr);
  // The three phonemes x, y and z give two specification items with skip_first set. The skipped
  // first phoneme keeps no daughter.
  AddSpecificationItems(utt.get(), true);
  EXPECT_EQ(utt->specification_stream()->Size(), 2);
  EXPECT_EQ(utt->phoneme_stream()->head()->first_daughter(), nullptr);
  EXPECT_TRUE(utt->Validate());

  // A single phoneme with skip_first set leaves the specification stream empty.
  auto one = MakeTestUtterance("a=x", false);
  ASSERT_NE(one, nullptr);
  AddSpecificationItems(one.get(), true);
  EXPECT_EQ(one->specification_stream()->Size(), 0);

  LinguisticUtterance empty;
  ScopedLogCapture log;
  // An utterance with no phonemes logs the error whatever skip_first is.
  AddSpecificationItems(&empty, false);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] There are no phonemes in the utterance")));
}

TEST(InsertPauseTest, BetweenWordsSplitsThePhrase) {
  auto utt = MakeTestUtterance("sil | a=p b=q c=r | sil", false);
  ASSERT_NE(utt, nullptr);
  // Phoneme 1 is p, the last phoneme of word a. Inserting after it splits the middle phrase
  // between a and b, and puts the new silence phrase in between.
  InsertPause(utt.get(), utt->phoneme_stream()->ItemAt(1), Pause());
  EXPECT_EQ(PhraseWords(*utt), "sil: sil|phrase: a|sil: sil|phrase: b c|sil: sil");
  EXPECT_EQ(StreamNames(*utt->phoneme_stream()), "sil p sil q r sil");
  // Index 2 of the phoneme stream is the new pause. Its parent is the silence syllable, and its
  // grandparent is the silence word.
  const LinguisticItem* pause = utt->phoneme_stream()->ItemAt(2);
  EXPECT_EQ(pause->parent()->features().Get("stress")->GetString(), "0");
  const LinguisticItem* word = pause->parent()->parent();
  EXPECT_EQ(word->features().Get("variant")->GetString(), "1");
  // The token above the silence word is marked as a phrase break.
  EXPECT_TRUE(word->parent()->features().IsTrue("phrase_break"));
  EXPECT_TRUE(utt->Validate());
}

TEST(InsertPauseTest, InsideTheLastPhrase) {
  auto utt = MakeTestUtterance("a=p b=q", false);
  ASSERT_NE(utt, nullptr);
  // The only phrase is split. The words after the pause go to a new phrase, which is also named
  // "phrase".
  InsertPause(utt.get(), utt->phoneme_stream()->head(), Pause());
  EXPECT_EQ(PhraseWords(*utt), "phrase: a|sil: sil|phrase: b");
  EXPECT_TRUE(utt->Validate());
}

TEST(InsertPauseTest, AtThePhraseEndMergesWithTheNextSilence) {
  auto utt = MakeTestUtterance("a=p | (end 2 ; x 1 ;) sil | b=q", false);
  ASSERT_NE(utt, nullptr);
  // The pause goes after p, the last phoneme of its phrase, so the new silence phrase lands right
  // before the existing one.
  InsertPause(utt.get(), utt->phoneme_stream()->head(), Pause());
  // The new silence phrase was merged into the one that followed it.
  EXPECT_EQ(PhraseWords(*utt), "phrase: a|sil: sil|phrase: b");
  EXPECT_EQ(StreamNames(*utt->phoneme_stream()), "p sil q");
  // The surviving phrase is the later, pre-existing one. It keeps its own x of 1, while the new
  // pause and its items are deleted with the earlier phrase, leaving one sil phoneme.
  const LinguisticItem* kept = utt->phrase_stream()->ItemAt(1);
  EXPECT_EQ(kept->features().Get("x")->GetInt(), 1);
  EXPECT_TRUE(utt->Validate());
}

TEST(InsertPauseTest, InsideASilencePhraseDropsThatPhrase) {
  auto utt = MakeTestUtterance("sil | a=p", false);
  ASSERT_NE(utt, nullptr);
  // The head phoneme here is already the pause of a silence phrase. The new silence phrase merges
  // with it, so the phoneme count grows only from 1 to 2.
  InsertPause(utt.get(), utt->phoneme_stream()->head(), Pause());
  EXPECT_EQ(PhraseWords(*utt), "sil: sil|phrase: a");
  EXPECT_EQ(utt->phoneme_stream()->Size(), 2);
  EXPECT_TRUE(utt->Validate());
}

TEST(InsertPauseTest, WithoutTokenLevel) {
  auto utt = MakeTestUtterance("a=p b=q", false);
  ASSERT_NE(utt, nullptr);
  // Hang the words straight under the phrase.
  LinguisticItem* phrase = utt->phrase_stream()->head();
  LinguisticItem* first = utt->word_stream()->head();
  LinguisticItem* last = utt->word_stream()->tail();
  phrase->ClearDaughters();
  phrase->SetFirstDaughter(first);
  phrase->SetLastDaughter(last);
  utt->token_stream()->Clear();
  // With the token stream empty, the new silence word hangs straight under the new phrase. No
  // token is created, which the size check below confirms.
  InsertPause(utt.get(), utt->phoneme_stream()->head(), Pause());
  EXPECT_EQ(StreamNames(*utt->phrase_stream()), "phrase sil phrase");
  EXPECT_EQ(utt->phrase_stream()->ItemAt(1)->first_daughter(),
            utt->word_stream()->ItemAt(1));
  // The words after the pause, here b, start the phrase that follows the silence.
  EXPECT_EQ(utt->phrase_stream()->ItemAt(2)->first_daughter(), last);
  EXPECT_EQ(utt->token_stream()->Size(), 0);
  EXPECT_TRUE(utt->Validate());
}

TEST(InsertPauseTest, PhonemeWithoutLevelsIsRefused) {
  LinguisticUtterance utt;
  LinguisticItem* phoneme = utt.phoneme_stream()->AppendNew();
  LinguisticItem pause;
  ScopedLogCapture log;
  // The pause is a stack item here because a refused insertion does not take it over. The phoneme
  // stream stays at one item.
  InsertPause(&utt, phoneme, &pause);
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith("] No elements")));
  EXPECT_EQ(utt.phoneme_stream()->Size(), 1);
}

TEST(MergeSilencePhrasesTest, MergesOnlyTheFirstPair) {
  // Several daughters under the merged phrase: all are freed (checked by
  // the leak sanitizer).
  auto utt = MakeTestUtterance(
      "a=p | (end 1.5 ; y \"a\" ;) sil sil=sil.sil | (end 3 ; y \"b\" ;) "
      "sil | sil | b=q");
  ASSERT_NE(utt, nullptr);
  // Only the second and third phrases form the first adjacent "sil" pair. The third keeps its own
  // y "b" but takes end 1.5, still as a float, from the second. The second is then deleted with
  // its words, syllables, phonemes and specifications.
  EXPECT_TRUE(MergeSilencePhrases(utt.get()));
  EXPECT_EQ(StreamNames(*utt->phrase_stream()), "phrase sil sil phrase");
  const LinguisticItem* kept = utt->phrase_stream()->ItemAt(1);
  EXPECT_EQ(kept->features().Get("end")->GetFloat(), 1.5f);
  EXPECT_EQ(kept->features().Get("end")->type(), Val::FLOAT);
  EXPECT_EQ(kept->features().Get("y")->GetString(), "b");
  EXPECT_EQ(StreamNames(*utt->phoneme_stream()), "p sil sil q");
  // Four phonemes remain, and one specification item remains for each.
  EXPECT_EQ(utt->specification_stream()->Size(), 4);
  EXPECT_TRUE(utt->Validate());

  auto plain = MakeTestUtterance("sil | a=p | sil");
  ASSERT_NE(plain, nullptr);
  // No two silence phrases are adjacent here, so nothing changes, yet the result is still true.
  EXPECT_TRUE(MergeSilencePhrases(plain.get()));
  EXPECT_EQ(plain->phrase_stream()->Size(), 3);
}

TEST(UtteranceInformationTest, Types) {
  auto utt = MakeTestUtterance("hello=h world=w");
  ASSERT_NE(utt, nullptr);
  // For "text", each token name is followed by a blank, so the final "." is preceded by one.
  EXPECT_EQ(GetUtteranceInformation(*utt, "text"), "hello world .\n");
  EXPECT_EQ(GetUtteranceInformation(*utt, ""), utt->ToString());
  EXPECT_EQ(GetUtteranceInformation(*utt, "specifications"),
            " / SPECIFICATION name \"h\" ;  ;\n"
            " / SPECIFICATION name \"w\" ;  ;\n.");
  LinguisticUtterance empty;
  // An utterance with no specification items still gives the closing ".".
  EXPECT_EQ(GetUtteranceInformation(empty, "specifications"), ".");
  ScopedLogCapture log;
  // An unknown type gives an empty string and a warning naming the type.
  EXPECT_EQ(GetUtteranceInformation(empty, "words"), "");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(EndsWith("] unrecognized information type `words`")));
}

TEST(DistributeWordFeaturesTest, SpreadsBundleParts) {
  auto utt = MakeTestUtterance(
      "a=p "
      "b(vm.phrase.rate 2 ; vm.word.w 1 ; vm.syllable.0.s 3 ; "
      "vm.syllable.2.s 4 ; vm.phoneme.1.f 5 ; vm.phoneme.2.g 6 ;)=q-r.s",
      false);
  ASSERT_NE(utt, nullptr);
  // The first word is never examined.
  utt->word_stream()->head()->features().AddFeats("vm")->AddFeats("word");
  // The word-level part merges into b's own bundle. The phrase part goes to the phrase above b,
  // and positional parts go to b's syllables and phonemes.
  DistributeWordFeatures("vm", utt.get());
  const LinguisticItem* b = utt->word_stream()->tail();
  EXPECT_EQ(utt->phrase_stream()->head()->features().ToString(),
            "name \"phrase\" ; vm.rate 2 ; ");
  EXPECT_EQ(b->features().ToString(), "name \"b\" ; vm.w 1 ; ");
  // Syllable entry "0" lands on b's first syllable, which is index 1 of the stream. Entry "2"
  // matches no syllable of b, so it is dropped along with the rest of the syllable part.
  EXPECT_EQ(utt->syllable_stream()->ItemAt(1)->features().ToString(),
            "stress \"0\" ; vm.s 3 ; ");
  EXPECT_EQ(utt->syllable_stream()->ItemAt(2)->features().ToString(),
            "stress \"0\" ; ");
  EXPECT_EQ(utt->phoneme_stream()->ItemAt(2)->features().ToString(),
            "name \"r\" ; vm.f 5 ; ");
  // Phoneme positions run on across the word's syllables.
  EXPECT_EQ(utt->phoneme_stream()->ItemAt(3)->features().ToString(),
            "name \"s\" ; vm.g 6 ; ");
  // Left untouched, the first word's bundle is still present.
  EXPECT_TRUE(utt->word_stream()->head()->features().Contains("vm"));

  auto emptied = MakeTestUtterance("a=p b(vm.syllable.0.s 1 ;)=q", false);
  ASSERT_NE(emptied, nullptr);
  // Once its only part is merged, the bundle is empty and is removed from the word.
  DistributeWordFeatures("vm", emptied.get());
  EXPECT_FALSE(emptied->word_stream()->tail()->features().Contains("vm"));
}

TEST(ProsodyTargetsTest, MorphFlagsByScope) {
  const struct {
    const char* scope;
    bool f0;
    bool duration;
  } cases[] = {{"all", true, true},
               {"dur", false, true},
               {"f0", true, false},
               {"none", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scope);
    auto utt = MakeTestUtterance("a=x-y");
    ASSERT_NE(utt, nullptr);
    // Each scope turns the two morph flags on or off independently. "all" sets both, "none"
    // neither.
    ProsodyTransplanter().SetMorphFlags(utt.get(), c.scope);
    for (const LinguisticItem* item = utt->specification_stream()->head();
         item != nullptr; item = item->next()) {
      EXPECT_EQ(item->features().IsTrue("morph.f0"), c.f0);
      EXPECT_EQ(item->features().IsTrue("morph.duration"), c.duration);
      // The f0 flag is written even when false, so the path exists in every case.
      EXPECT_TRUE(item->features().HasPath("morph.f0"));
    }
  }
}

TEST(ProsodyTargetsTest, PathAndPredictedTargets) {
  auto utt = MakeTestUtterance("a=x");
  ASSERT_NE(utt, nullptr);
  TreeMap& item = utt->specification_stream()->head()->features();
  ASSERT_TRUE(TreeMap::ParseDefinition(
      "path_0.val_duration_left 0.04 ; path_0.val_duration_right 0.06 ; "
      "path_0.val_duration_all 0.2 ; path_0.val_f0_first 1 ; "
      "path_0.val_f0_leftmid 2 ; path_0.val_f0_mid 3 ; "
      "path_0.val_f0_rightmid 4 ; path_0.val_f0_last 5 ; "
      "uf.duration 0.3 ; uf.f0_first 6 ; uf.f0_leftmid 7 ; uf.f0_mid 8 ; "
      "uf.f0_rightmid 9 ; uf.f0_last 10 ;",
      &item, nullptr));
  ProsodyTransplanter transplanter;
  // For diphones, val_duration is the sum of the left and right path durations: 0.04 + 0.06 = 0.1.
  // The f0 targets are copied as they are, and the "dur" scope sets morph.duration.
  transplanter.CopyPathTargetsForDiphones(utt.get(), "dur");
  const Val* duration = item.GetPath("uf.val_duration");
  EXPECT_EQ(duration->type(), Val::FLOAT);
  EXPECT_FLOAT_EQ(duration->GetFloat(), 0.1f);
  EXPECT_EQ(item.GetPath("uf.val_f0_rightmid")->GetFloat(), 4.0f);
  EXPECT_TRUE(item.IsTrue("morph.duration"));

  // For phones, val_duration comes from val_duration_all, 0.2.
  transplanter.CopyPathTargetsForPhones(utt.get(), "f0");
  EXPECT_FLOAT_EQ(item.GetPath("uf.val_duration")->GetFloat(), 0.2f);

  // Predicted targets come from the uf features. The uf.duration of 0.3 is split evenly into left
  // and right halves of 0.15, and f0_first to f0_last map to val_f0_first to val_f0_last.
  transplanter.CopyPredictedTargets(utt.get());
  EXPECT_EQ(item.GetPath("uf.name")->GetString(), "x");
  EXPECT_FLOAT_EQ(item.GetPath("uf.val_duration_left")->GetFloat(), 0.15f);
  EXPECT_FLOAT_EQ(item.GetPath("uf.val_duration_right")->GetFloat(), 0.15f);
  EXPECT_EQ(item.GetPath("uf.val_f0_first")->GetFloat(), 6.0f);
  EXPECT_EQ(item.GetPath("uf.val_f0_last")->GetFloat(), 10.0f);
}

TEST(G2pRespellingTest, Counts) {
  G2pRespelling record;
  EXPECT_EQ(record.word(), "");
  EXPECT_EQ(record.respelled(), "");
  EXPECT_EQ(record.total_rewrites(), 0);
  record.SetWord("colour");
  record.respelled() = "color";
  // Each CountRewrite raises both the per-word and the total count.
  record.CountRewrite();
  record.CountRewrite();
  EXPECT_EQ(record.word_rewrites(), 2);
  EXPECT_EQ(record.total_rewrites(), 2);
  // Clearing the total leaves the word count and the respelling as they were.
  record.ClearTotalRewrites();
  EXPECT_EQ(record.total_rewrites(), 0);
  EXPECT_EQ(record.word_rewrites(), 2);
  EXPECT_EQ(record.respelled(), "color");
  // Setting a new word resets the word count and the respelling, which becomes the new word
  // itself.
  record.SetWord("x");
  EXPECT_EQ(record.word_rewrites(), 0);
  EXPECT_EQ(record.respelled(), "x");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
