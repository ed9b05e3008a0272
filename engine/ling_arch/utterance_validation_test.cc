/*
 * Tests LinguisticUtterance::Validate and ValidateStream by building valid utterances, breaking
 * single links, and checking that the first broken rule is reported with the expected message.
 * Each broken case captures the error log and expects exactly one message, or for Validate, the
 * stream message followed by the failure naming the stream. The StreamMessages cases share one
 * setup: each breaks the word stream of a two-word utterance, and afterwards its loops are undone
 * so the streams can be cleared.
 */
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

TEST(ValidateTest, EmptyUtteranceIsValid) {
  LinguisticUtterance utt;
  // The capture runs at debug level so that the per-stream progress messages are recorded. Each of
  // the five streams logs its name followed by "Empty stream".
  ScopedLogCapture log(kLogLevelDebug);
  EXPECT_TRUE(utt.Validate());
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              ElementsAre(EndsWith("Validating phrase stream"),
                          EndsWith("Empty stream"),
                          EndsWith("Validating word stream"),
                          EndsWith("Empty stream"),
                          EndsWith("Validating syllable stream"),
                          EndsWith("Empty stream"),
                          EndsWith("Validating phoneme stream"),
                          EndsWith("Empty stream"),
                          EndsWith("Validating specification stream"),
                          EndsWith("Empty stream")));
}

TEST(ValidateTest, BuiltUtterancesAreValid) {
  auto utt = MakeTestUtterance("sil | the=dh-ax a=u+b=x.y-z:1 | sil");
  ASSERT_NE(utt, nullptr);
  EXPECT_TRUE(utt->Validate());
}

TEST(ValidateTest, DaughterRangesMustFollowEachOther) {
  auto utt = MakeTestUtterance("a b | c d", false);
  ASSERT_NE(utt, nullptr);
  LinguisticItem* second = utt->phrase_stream()->ItemAt(1);
  // The second phrase now starts at d instead of c. Phrase 0's last daughter still links on to c,
  // so the range check fails at id 0 and shows both items.
  second->SetFirstDaughter(second->first_daughter()->next());
  ScopedLogCapture log;
  EXPECT_FALSE(utt->Validate());
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          EndsWith("] (id: 0, (name: phrase)) last_daughter()->next() is "
                   "wrong. Got 'name \"c\" ; ', expected 'name \"d\" ; '"),
          EndsWith("] Failed to validate phrase stream")));
}

TEST(ValidateTest, ParentlessNeighboursReportInStreamOrder) {
  LinguisticUtterance utt;
  LinguisticStream* words = utt.word_stream();
  words->AppendNew()->features().SetString("name", "a");
  LinguisticItem* b = words->AppendNew();
  words->AppendNew();
  // Of the three words, only b gets a parent. Word a is parentless yet followed by b, so the check
  // fails at id 0.
  utt.token_stream()->AppendNew()->SetFirstDaughter(b);
  ScopedLogCapture log;
  EXPECT_FALSE(utt.ValidateStream(words));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] (id: 0) parent() is wrong (name: a)")));
  // Without the first one, the one after b reports through its prev.
  log.Clear();
  LinguisticItem* a = words->head();
  // After a is removed, b is id 0 and has a parent. The parentless word after it fails at id 1
  // through its prev, with an empty label because it has no name.
  words->Remove(a);
  delete a;
  EXPECT_FALSE(utt.ValidateStream(words));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] (id: 1) parent() is wrong ")));
}

TEST(ValidateTest, DaughtersMustPointBack) {
  auto utt = MakeTestUtterance("a=x-y", false);
  ASSERT_NE(utt, nullptr);
  LinguisticItem* syllable = utt->syllable_stream()->head();
  LinguisticItem other;
  // The other item takes y as its first daughter, so y's parent no longer points back to the
  // syllable. The last-daughter check reports this first.
  other.SetFirstDaughter(syllable->last_daughter());
  ScopedLogCapture log;
  EXPECT_FALSE(utt->ValidateStream(utt->syllable_stream()));
  syllable->SetLastDaughter(syllable->last_daughter());  // y's parent again
  // After y is restored, x is taken instead, so only the first-daughter check fails.
  other.SetFirstDaughter(syllable->first_daughter());
  EXPECT_FALSE(utt->ValidateStream(utt->syllable_stream()));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] (id: 0) last_daughter()->parent() is "
                                   "wrong "),
                          EndsWith("] (id: 0) first_daughter()->parent() is "
                                   "wrong ")));
}

TEST(ValidateTest, StreamMessages) {
  struct Case {
    const char* name;
    void (*Break)(LinguisticUtterance*);
    const char* message;
  } cases[] = {
      {"head prev",
       [](LinguisticUtterance* u) {
         // The head's prev now points at the tail, so the head is no longer the start of the
         // stream.
         u->word_stream()->head()->set_prev(u->word_stream()->tail());
       },
       "Previous from head is not empty"},
      {"tail next",
       [](LinguisticUtterance* u) {
         u->word_stream()->tail()->set_next(u->word_stream()->head());
       },
       "Next from tail is not empty"},
      {"head parent",
       [](LinguisticUtterance* u) {
         // Making the tail b the token's first daughter leaves word a's parent with a different
         // first daughter.
         u->token_stream()->head()->SetFirstDaughter(
             u->word_stream()->tail());
         u->word_stream()->head()->features().SetString("name", "a");
       },
       "stream->head()->parent()->first_daughter() != stream->head()"},
      {"next prev",
       [](LinguisticUtterance* u) {
         // Cutting b's prev breaks the link back from a's next at id 0. The name gives the label
         // in the message.
         u->word_stream()->tail()->set_prev(nullptr);
         u->word_stream()->head()->features().SetString("name", "a");
       },
       "(id: 0) next()->prev() is wrong (name: a)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto utt = MakeTestUtterance("a=x b=y", false);
    ASSERT_NE(utt, nullptr);
    c.Break(utt.get());
    ScopedLogCapture log;
    EXPECT_FALSE(utt->ValidateStream(utt->word_stream()));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
    // Undo the loops so the streams can be cleared.
    utt->word_stream()->head()->set_prev(nullptr);
    utt->word_stream()->tail()->set_next(nullptr);
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
