/*
 * Tests linking in LinguisticStream and LinguisticItem: lookups and insert positions on small
 * lists of named items, refused self links and their logged errors, and daughter ranges built with
 * SetFirstDaughter and SetLastDaughter. It also covers unlinking inside utterances from
 * MakeTestUtterance, and the text round trip. A stream no longer deletes items once they are
 * unlinked, so those tests hold them in unique_ptr or delete them at the end.
 */
#include "engine/ling_arch/linguistic_stream.h"

#include <memory>
#include <string>
#include <vector>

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

// The item has no stream(). Once an insert places it in a stream, that stream's destructor deletes
// it through Clear.
LinguisticItem* Named(const std::string& name) {
  LinguisticItem* item = new LinguisticItem();
  item->features().SetString("name", name);
  return item;
}

// Every item's prev and next agree and the tail is the last one.
void ExpectLinked(const LinguisticStream& stream) {
  const LinguisticItem* prev = nullptr;
  for (const LinguisticItem* item = stream.head(); item != nullptr;
       item = item->next()) {
    EXPECT_EQ(item->prev(), prev);
    prev = item;
  }
  EXPECT_EQ(stream.tail(), prev);
}

TEST(LinguisticStreamTest, EmptyStream) {
  LinguisticStream stream;
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.ItemAt(0), nullptr);
  EXPECT_EQ(stream.ToString(), "");
  EXPECT_FALSE(stream.Contains(nullptr));
  // Contains refuses null, so Remove returns false without touching the list.
  EXPECT_FALSE(stream.Remove(nullptr));
  stream.Clear();
  EXPECT_EQ(stream.head(), nullptr);
}

TEST(LinguisticStreamTest, AppendLinksBothWaysAndIndexes) {
  LinguisticStream stream;
  LinguisticItem* a = stream.Append(Named("a"));
  EXPECT_EQ(stream.head(), a);
  EXPECT_EQ(stream.tail(), a);
  EXPECT_EQ(a->stream(), &stream);
  LinguisticItem* b = stream.AppendNew();
  EXPECT_EQ(a->next(), b);
  EXPECT_EQ(b->prev(), a);
  EXPECT_EQ(stream.tail(), b);
  EXPECT_EQ(stream.Size(), 2);
  EXPECT_EQ(stream.ItemAt(1), b);
  EXPECT_EQ(stream.ItemAt(2), nullptr);
  EXPECT_EQ(stream.ItemAt(-1), nullptr);
  EXPECT_EQ(LinguisticItem::Index(a), 0);
  EXPECT_EQ(LinguisticItem::Index(b), 1);
  EXPECT_EQ(LinguisticItem::Index(nullptr), -1);
  EXPECT_TRUE(stream.Contains(b));
  // A stack item that must stay out of the stream, since the stream's Clear would delete it.
  LinguisticItem outside;
  EXPECT_FALSE(stream.Contains(&outside));
  EXPECT_FALSE(stream.Remove(&outside));
}

TEST(LinguisticStreamTest, InsertPositions) {
  LinguisticStream stream;
  // The list after each step: b; b d; a b d (ItemAt(2) is null, so a goes to the head); a b c d; a
  // b c d e; 0 a b c d e; 0 _ a b c d e; - 0 _ a b c d e.
  stream.InsertAt(0, Named("b"));  // into the empty stream
  EXPECT_EQ(stream.head(), stream.tail());
  stream.InsertAt(1, Named("d"));  // the size: appended
  stream.InsertAt(3, Named("a"));  // past the size: at the head
  stream.InsertAfter(stream.ItemAt(1), Named("c"));
  stream.InsertAfter(stream.tail(), Named("e"));
  stream.InsertAfter(nullptr, Named("0"));
  stream.InsertBefore(stream.ItemAt(1), Named("_"));
  stream.InsertBefore(nullptr, Named("-"));
  EXPECT_EQ(StreamNames(stream), "- 0 _ a b c d e");
  // Index counts prev links, so this agrees with Size only if the inserts set every prev.
  EXPECT_EQ(LinguisticItem::Index(stream.tail()), stream.Size() - 1);
  ExpectLinked(stream);

  LinguisticStream other;
  // On an empty stream InsertBefore(nullptr) takes the branch that sets head and tail together.
  other.InsertBefore(nullptr, Named("x"));
  EXPECT_EQ(other.head(), other.tail());
  ExpectLinked(other);
}

TEST(LinguisticItemTest, SelfLinksAreRefused) {
  ScopedLogCapture log;
  LinguisticItem item;
  // Both setters store null in place of the item, so the reads below see null.
  item.set_next(&item);
  item.set_prev(&item);
  EXPECT_EQ(item.next(), nullptr);
  EXPECT_EQ(item.prev(), nullptr);
  EXPECT_FALSE(item.SetFirstDaughter(&item));
  EXPECT_FALSE(item.SetLastDaughter(&item));
  EXPECT_FALSE(item.AppendSibling(&item));
  // The messages come in call order. The sibling message is matched whole because AppendSibling
  // logs through LogError; the others end with a bracketed prefix before the text.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] An item's next cannot be itself"),
                          EndsWith("] An item's prev cannot be itself"),
                          EndsWith("] Cannot be your own daughter"),
                          EndsWith("] Cannot be your own daughter"),
                          "Cannot be your own sibling"));
  // The refused SetFirstDaughter left the daughter link null.
  EXPECT_EQ(item.first_daughter(), nullptr);
}

TEST(LinguisticItemTest, DaughterRanges) {
  LinguisticStream parents, daughters;
  LinguisticItem* p = parents.AppendNew();
  std::vector<LinguisticItem*> d;
  for (int i = 0; i < 4; ++i) d.push_back(daughters.AppendNew());

  EXPECT_TRUE(p->SetFirstDaughter(d[0]));
  EXPECT_EQ(p->last_daughter(), d[0]);
  EXPECT_EQ(d[0]->parent(), p);
  // The last daughter d0 is followed by d1, not d2, so the slow path walks d1..d2 and parents
  // both.
  EXPECT_TRUE(p->SetLastDaughter(d[2]));
  EXPECT_EQ(d[1]->parent(), p);
  EXPECT_EQ(d[2]->parent(), p);
  EXPECT_EQ(d[3]->parent(), nullptr);

  // A last daughter before the first one is refused.
  LinguisticItem* q = parents.AppendNew();
  // d3 takes q as parent, and q's range is d3 alone.
  q->SetFirstDaughter(d[3]);
  {
    ScopedLogCapture log;
    // d3 is the stream's tail, so the search from its next finds no d1; nothing changes and d1
    // keeps p as parent.
    EXPECT_FALSE(q->SetLastDaughter(d[1]));
  }
  EXPECT_EQ(q->last_daughter(), d[3]);
  EXPECT_EQ(d[1]->parent(), p);

  // Null drops only the last end; the first daughter stays d0.
  EXPECT_TRUE(p->SetLastDaughter(nullptr));
  EXPECT_EQ(p->first_daughter(), d[0]);
  EXPECT_EQ(p->last_daughter(), nullptr);

  // With last_daughter null the fast path is skipped, and d1..d2 are walked again.
  p->SetLastDaughter(d[2]);
  p->ClearDaughters();
  EXPECT_EQ(p->first_daughter(), nullptr);
  EXPECT_EQ(d[0]->parent(), nullptr);
  EXPECT_EQ(d[1]->parent(), p);  // between the ends: kept
  EXPECT_EQ(d[2]->parent(), nullptr);
}

TEST(LinguisticItemTest, AppendingDaughtersOneByOne) {
  LinguisticStream parents, daughters;
  LinguisticItem* p = parents.AppendNew();
  std::vector<LinguisticItem*> d;
  for (int i = 0; i < 5; ++i) {
    d.push_back(daughters.AppendNew());
    // At i = 0 both ends are set. Each later daughter follows the last one, whose parent is p, so
    // only the new daughter is parented.
    EXPECT_TRUE(p->SetLastDaughter(d.back()));
    EXPECT_EQ(p->first_daughter(), d[0]);
    EXPECT_EQ(p->last_daughter(), d.back());
  }
  for (LinguisticItem* daughter : d) EXPECT_EQ(daughter->parent(), p);

  // A last daughter taken by another item: the next append walks the
  // whole range again and takes it back.
  LinguisticItem other;
  // d4 is still p's last daughter but now has other as parent, so the fast-path check fails on the
  // next append.
  other.SetFirstDaughter(d[4]);
  // d2 becomes other's first daughter and takes other as parent; other's last daughter stays d4.
  other.SetFirstDaughter(d[2]);
  LinguisticItem* next = daughters.AppendNew();
  // Slow path: the walk from d1 to `next` reparents d1 through `next`, taking d2 and d4 back.
  EXPECT_TRUE(p->SetLastDaughter(next));
  EXPECT_EQ(d[2]->parent(), p);
  EXPECT_EQ(d[4]->parent(), p);
  EXPECT_EQ(next->parent(), p);
}

TEST(LinguisticItemTest, SetLastDaughterWithoutFirstMakesBoth) {
  LinguisticItem parent, daughter;
  EXPECT_TRUE(parent.SetLastDaughter(&daughter));
  EXPECT_EQ(parent.first_daughter(), &daughter);
  EXPECT_EQ(parent.last_daughter(), &daughter);
  EXPECT_EQ(daughter.parent(), &parent);
}

TEST(LinguisticItemTest, UnlinkMovesTheParentsRange) {
  auto utt = MakeTestUtterance("a=x-y-z b=w", false);
  ASSERT_NE(utt, nullptr);
  LinguisticStream* phonemes = utt->phoneme_stream();
  LinguisticItem* syllable = utt->syllable_stream()->head();

  // Held in unique_ptr because Unlink takes x out of the stream that would otherwise delete it.
  std::unique_ptr<LinguisticItem> x(phonemes->head());
  x->Unlink();
  // x was the syllable's first daughter, so the range now starts at y, which is also the new
  // stream head.
  EXPECT_EQ(syllable->first_daughter(), phonemes->head());
  EXPECT_EQ(x->next(), nullptr);
  EXPECT_EQ(x->parent(), nullptr);
  EXPECT_EQ(x->stream(), nullptr);
  EXPECT_TRUE(x->features().Contains("name"));

  std::unique_ptr<LinguisticItem> z(syllable->last_daughter());
  // Remove finds z in the stream and unlinks it, moving the syllable's range end back to y.
  ASSERT_TRUE(phonemes->Remove(z.get()));
  EXPECT_EQ(StreamNames(*phonemes), "y w");
  EXPECT_EQ(syllable->last_daughter(), syllable->first_daughter());

  std::unique_ptr<LinguisticItem> y(syllable->first_daughter());
  // y is both ends of the range, so both daughter links become null.
  y->Unlink();
  EXPECT_EQ(syllable->first_daughter(), nullptr);
  EXPECT_EQ(syllable->last_daughter(), nullptr);
  EXPECT_EQ(StreamNames(*phonemes), "w");
  EXPECT_EQ(phonemes->head(), phonemes->tail());
}

TEST(LinguisticItemTest, UnlinkingAWordTakesItsSubtree) {
  auto utt = MakeTestUtterance("a=p-q.r b=s");
  ASSERT_NE(utt, nullptr);
  std::vector<LinguisticItem*> taken;
  for (LinguisticStream* s : {utt->syllable_stream(), utt->phoneme_stream(),
                              utt->specification_stream()}) {
    // Each stream's tail belongs to word b, as the expectations below show; every earlier item
    // lies in word a's subtree.
    for (LinguisticItem* i = s->head(); i != s->tail(); i = i->next()) {
      taken.push_back(i);
    }
  }
  LinguisticItem* word = utt->word_stream()->head();
  // Unlink takes the syllables, phonemes and specification items below the word out of their
  // streams. No stream owns them afterwards, so the test deletes them at the end.
  word->Unlink();
  taken.push_back(word);
  EXPECT_EQ(StreamNames(*utt->word_stream()), "b");
  EXPECT_EQ(utt->syllable_stream()->Size(), 1);
  EXPECT_EQ(StreamNames(*utt->phoneme_stream()), "s");
  EXPECT_EQ(StreamNames(*utt->specification_stream()), "s");
  // The token head's range held only word a, so Unlink clears both of its ends.
  EXPECT_EQ(utt->token_stream()->head()->first_daughter(), nullptr);
  EXPECT_TRUE(utt->Validate());
  for (LinguisticItem* item : taken) delete item;
}

TEST(LinguisticStreamTest, TextRoundTrip) {
  LinguisticStream stream;
  // The lines read are "name \"a\" ; n 1 ;" (CR dropped), "", "# note" and "x 2.5 ;"; "lost" has
  // no newline and is skipped, giving 4 items.
  ASSERT_TRUE(stream.FromString("name \"a\" ; n 1 ;\r\n\n# note\nx 2.5 ;\nlost"));
  ASSERT_EQ(stream.Size(), 4);
  EXPECT_TRUE(stream.ItemAt(1)->features().features().empty());
  // The empty line and the "# note" line both give items without features, written as bare
  // newlines. Features are written in TreeMap's order (n before name), and 2.5 comes out as
  // 2.500000.
  EXPECT_EQ(stream.ToString(),
            "n 1 ; name \"a\" ; \n\n\nx 2.500000 ; \n");

  LinguisticStream bad;
  ScopedLogCapture log;
  // The second line fails to parse. Its item stays and the third line is never read, so the size
  // is 2.
  EXPECT_FALSE(bad.FromString("a 1 ;\nb 2\nc 3 ;\n"));
  EXPECT_EQ(bad.Size(), 2);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
