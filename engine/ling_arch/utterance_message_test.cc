/*
 * Tests the conversions between utterances, feature maps and values on one side and the ling_utt
 * messages on the other. Most tests build an utterance from test text, write it with ToProto, read
 * it back with FromProto, and compare the two through ToString or feature lookups. Other tests
 * build messages by hand to reach cases the writer never produces: values with several kinds,
 * unknown stream names, and overlapping or reversed daughter ranges. Refused input is checked
 * through the error lines it logs, which ScopedLogCapture collects in order. One test times two
 * reads of different sizes to check that overlapping ranges cost linear time.
 */
#include "engine/ling_arch/utterance_message.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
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

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;

TEST(UtteranceMessageTest, EmptyUtterance) {
  LinguisticUtterance utt;
  utt.set_name("u");
  // 1 << 40 needs more than 32 bits, so the round trip below shows the runtime id is kept at full
  // width.
  utt.set_runtime_id(1LL << 40);
  ling_utt::Utterance message;
  ASSERT_TRUE(utt.ToProto(&message));
  // All six streams are written even when empty, in the fixed order that `names` gives.
  ASSERT_EQ(message.streams_size(), 6);
  const char* const names[] = {"phrase",   "token",   "word",
                               "syllable", "phoneme", "specification"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(message.streams(i).name(), names[i]);
    EXPECT_EQ(message.streams(i).items_size(), 0);
  }
  LinguisticUtterance back;
  ASSERT_TRUE(back.FromProto(message));
  EXPECT_EQ(back.name(), "u");
  EXPECT_EQ(back.runtime_id(), 1LL << 40);
}

TEST(UtteranceMessageTest, RoundTripKeepsFeaturesAndLinks) {
  auto utt = MakeTestUtterance(
      "sil | the(l.x { \"a\" \"b\" \"c\" } ; v { 1 2 } ; f { 1.5 } ; "
      "i 7 ; g 0.5 ; q true ;)=dh-ax:1 cat=k-ae-t | sil");
  ASSERT_NE(utt, nullptr);
  ling_utt::Utterance message;
  ASSERT_TRUE(utt->ToProto(&message));
  const ling_utt::Stream& phrases = message.streams(0);
  // -1 stands for "no link". The second phrase covers token positions 1 to 2, the two words
  // between the pauses.
  EXPECT_EQ(phrases.items(0).parent(), -1);
  EXPECT_EQ(phrases.items(1).first_daughter(), 1);
  EXPECT_EQ(phrases.items(1).last_daughter(), 2);
  // Specification items have no daughters, and each written item carries its stream's name.
  EXPECT_EQ(message.streams(5).items(0).first_daughter(), -1);
  EXPECT_EQ(message.streams(5).items(0).stream_name(), "specification");

  LinguisticUtterance back;
  ASSERT_TRUE(back.FromProto(message));
  // The dumps walk the whole daughter tree, so equal dumps mean equal links as well as equal
  // features. Validate checks the links once more.
  EXPECT_EQ(back.ToString(), utt->ToString());
  EXPECT_TRUE(back.Validate());
  const TreeMap& word = back.word_stream()->ItemAt(1)->features();
  EXPECT_EQ(word.ToString(), utt->word_stream()->ItemAt(1)->features().ToString());
  // A list of strings comes back as STRING_LIST, not as a general value list.
  EXPECT_EQ(word.GetPath("l.x")->type(), Val::STRING_LIST);
}

TEST(UtteranceMessageTest, ValueForms) {
  TreeMap features;
  // "a.b 1" makes a nested map "a" that holds "b", which is written as a tmval.
  ASSERT_TRUE(TreeMap::ParseDefinition(
      "s { \"a\" \"b\" \"c\" } ; a.b 1 ;", &features, nullptr));
  // A list mixing an int and a float fits none of the typed list fields, so it goes to vvval. Each
  // element is named "list", like the list itself.
  features.Set("list", Val::Parse("{ 1 2.5 }"));
  ling_utt::TreeMap message;
  ASSERT_TRUE(TreeMapToProto(features, &message));
  for (const ling_utt::Val& val : message.val()) {
    if (val.name() == "s") {
      EXPECT_EQ(val.svval_size(), 3);
    }
    if (val.name() == "a") {
      ASSERT_EQ(val.tmval_size(), 1);
      EXPECT_EQ(val.tmval(0).name(), "b");
      EXPECT_EQ(val.tmval(0).ival(), 1);
    }
    if (val.name() == "list") {
      ASSERT_EQ(val.vvval_size(), 2);
      EXPECT_EQ(val.vvval(1).name(), "list");
    }
  }
  TreeMap back;
  ASSERT_TRUE(TreeMapFromProto(message, &back));
  // Equals compares the whole map, so nested maps and the mixed list must all come back intact.
  EXPECT_TRUE(back.Equals(features));
}

// Each list element is also stored under its own name, where a later entry
// of that name replaces it: the list must hold its own maps, at any depth.
TEST(UtteranceMessageTest, MapsInsideListsOutliveTheirNamesakes) {
  // Builds list "l" = [map m {k: 1}] and list "o" = [list i [m]]. Top-level entries "m" and "i"
  // then arrive later with value 2.
  ling_utt::TreeMap message;
  ling_utt::Val* list = message.add_val();
  list->set_name("l");
  ling_utt::Val* map = list->add_vvval();
  map->set_name("m");
  ling_utt::Val* entry = map->add_tmval();
  entry->set_name("k");
  entry->set_ival(1);
  ling_utt::Val* outer = message.add_val();
  outer->set_name("o");
  ling_utt::Val* inner = outer->add_vvval();
  inner->set_name("i");
  *inner->add_vvval() = *map;
  for (const char* name : {"m", "i"}) {
    ling_utt::Val* later = message.add_val();
    later->set_name(name);
    later->set_ival(2);
  }
  TreeMap features;
  ASSERT_TRUE(TreeMapFromProto(message, &features));
  // The list element must still be the map with k = 1, even though "m" now names the int 2.
  const Val& element = features.Get("l")->GetValList()->at(0);
  ASSERT_EQ(element.type(), Val::FEATS);
  EXPECT_EQ(element.GetFeature("k")->GetInt(), 1);
  // The same holds two list levels down.
  const Val& nested = features.Get("o")->GetValList()->at(0);
  ASSERT_EQ(nested.type(), Val::VAL_LIST);
  EXPECT_EQ(nested.GetValList()->at(0).GetFeature("k")->GetInt(), 1);
  EXPECT_EQ(features.Get("m")->GetInt(), 2);
}

TEST(UtteranceMessageTest, Refusals) {
  ScopedLogCapture log;
  ling_utt::Val out;
  // (1 << 32) + 1 = 4294967297 is one past the 32-bit range, and the logged message carries that
  // number.
  EXPECT_FALSE(ValToProto(&out, "big", *std::unique_ptr<Val>(
                                           Val::NewInt((1LL << 32) + 1))));
  // A default-constructed Val is unset; its type is logged as 0.
  EXPECT_FALSE(ValToProto(&out, "unset", Val()));
  std::vector<Val> elements(1);
  {
    TreeMap* nested = new TreeMap();
    elements[0] = Val(Val::FEATS, nested);
  }
  // A list holding a map is refused. It logs two lines: the nested-map error, then the TreeMap
  // error.
  EXPECT_FALSE(ValToProto(&out, "list",
                          Val(Val::VAL_LIST, new std::vector<Val>(elements))));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Integer 4294967297 of \"big\" does not fit "
                                   "32 bits"),
                          EndsWith("Invalid Value type: 0"),
                          EndsWith("Nested map \"list\" inside a list cannot be "
                                   "written"),
                          EndsWith("Error reading Values in TreeMap.")));

  log.Clear();
  ling_utt::Utterance message;
  message.set_name("u");
  ling_utt::Item* item = message.add_streams()->add_items();
  message.mutable_streams(0)->set_name("word");
  // A value carrying both sval and ival has two kinds, so reading it fails. The failure is logged
  // first for the value and then for its item.
  ling_utt::Val* both = item->add_val();
  both->set_name("x");
  both->set_sval("a");
  both->set_ival(1);
  LinguisticUtterance utt;
  EXPECT_FALSE(utt.FromProto(message));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Error creating Value."),
                          EndsWith("Error creating Linguistic Item.")));

  log.Clear();
  // A stream name outside the six is refused with "Invalid stream!", and the word stream stays
  // empty.
  message.mutable_streams(0)->set_name("sentence");
  EXPECT_FALSE(utt.FromProto(message));
  EXPECT_EQ(utt.word_stream()->Size(), 0);
  EXPECT_THAT(log.Texts(kLogLevelError), Contains(EndsWith("Invalid stream!")));
}

// The numbers written for links are LinguisticItem::Index of the linked
// items, also when those sit outside the utterance's streams.
TEST(UtteranceMessageTest, LinksAreWrittenAsListPositions) {
  auto utt = MakeTestUtterance("sil | a=p-a:1.t-i b=k | c=s-o | sil");
  ASSERT_NE(utt, nullptr);
  // `outside` is the detached stream's second item, so it is written as position 1.
  LinguisticStream detached;
  detached.AppendNew();
  LinguisticItem* outside = detached.AppendNew();
  utt->word_stream()->ItemAt(2)->SetFirstDaughter(outside);
  // `loose` belongs to no stream; the test expects it written as position 0.
  LinguisticItem loose;
  utt->phoneme_stream()->ItemAt(3)->SetFirstDaughter(&loose);

  ling_utt::Utterance message;
  ASSERT_TRUE(utt->ToProto(&message));
  const LinguisticStream* streams[] = {
      utt->phrase_stream(), utt->token_stream(), utt->word_stream(),
      utt->syllable_stream(), utt->phoneme_stream(),
      utt->specification_stream()};
  for (int s = 0; s < 6; ++s) {
    const ling_utt::Stream& written = message.streams(s);
    int i = 0;
    for (const LinguisticItem* item = streams[s]->head(); item != nullptr;
         item = item->next(), ++i) {
      SCOPED_TRACE(written.name() + " " + std::to_string(i));
      ASSERT_LT(i, written.items_size());
      EXPECT_EQ(written.items(i).parent(),
                LinguisticItem::Index(item->parent()));
      EXPECT_EQ(written.items(i).first_daughter(),
                LinguisticItem::Index(item->first_daughter()));
      EXPECT_EQ(written.items(i).last_daughter(),
                LinguisticItem::Index(item->last_daughter()));
    }
    // Each stream is written with exactly as many items as it holds, no more.
    EXPECT_EQ(i, written.items_size());
  }
  // Word 2's first daughter is written as 1, its position in the detached stream, not a syllable
  // position.
  EXPECT_EQ(message.streams(2).items(2).first_daughter(), 1);
  EXPECT_EQ(message.streams(4).items(3).first_daughter(), 0);
}

// Daughter ranges read from a message link as SetFirstDaughter then
// SetLastDaughter on each item in turn would, however they overlap.
TEST(UtteranceMessageTest, DaughterRangesLinkInMessageOrder) {
  // The cases are a full overlap, partial overlaps, reversed ranges, -1 (no link) and positions
  // past the seven tokens (7, 99).
  typedef std::vector<std::pair<int, int>> Ranges;  // first, last per phrase
  const Ranges cases[] = {
      {{0, 6}, {0, 6}, {0, 6}, {0, 6}},
      {{0, 3}, {1, 5}, {2, 2}, {4, 6}},
      {{3, 1}, {5, 0}, {1, 2}, {6, 6}},
      {{-1, 4}, {-1, -1}, {7, 2}, {2, -1}},
      {{2, 99}, {4, 4}, {0, 1}, {3, 6}},
  };
  // This gives four phrases (sil, "a b", "c d e", sil) and seven tokens: sil, a, b, c, d, e, sil.
  auto utt = MakeTestUtterance("sil | a b | c d e | sil");
  ASSERT_NE(utt, nullptr);
  ling_utt::Utterance written;
  ASSERT_TRUE(utt->ToProto(&written));
  // The phrase stream last, so that its ranges give the tokens' parents.
  ling_utt::Utterance message;
  for (int s : {1, 2, 3, 4, 5, 0}) *message.add_streams() = written.streams(s);
  ASSERT_EQ(message.streams(5).items_size(), 4);
  for (const Ranges& ranges : cases) {
    SCOPED_TRACE(::testing::PrintToString(ranges));
    // `unlinked` reads with no phrase links, and the expected links are then set by hand below in
    // message order.
    ling_utt::Utterance linked = message, unlinked = message;
    for (int i = 0; i < 4; ++i) {
      ling_utt::Item* item = linked.mutable_streams(5)->mutable_items(i);
      item->set_first_daughter(ranges[i].first);
      item->set_last_daughter(ranges[i].second);
      item = unlinked.mutable_streams(5)->mutable_items(i);
      item->set_first_daughter(-1);
      item->set_last_daughter(-1);
    }
    LinguisticUtterance read, expected;
    ScopedLogCapture log;
    ASSERT_TRUE(read.FromProto(linked));
    // This takes the read's errors before the manual linking adds its own.
    const std::vector<std::string> read_log = log.Texts(kLogLevelError);
    ASSERT_TRUE(expected.FromProto(unlinked));
    const LinguisticStream& tokens = *expected.token_stream();
    for (int i = 0; i < 4; ++i) {
      LinguisticItem* phrase = expected.phrase_stream()->ItemAt(i);
      phrase->SetFirstDaughter(tokens.ItemAt(ranges[i].first));
      phrase->SetLastDaughter(tokens.ItemAt(ranges[i].second));
    }
    const std::vector<std::string> all = log.Texts(kLogLevelError);
    // The read and the manual linking must log the same number of lines; reading `unlinked` must
    // log none.
    ASSERT_EQ(all.size(), 2 * read_log.size());
    for (size_t i = 0; i < read_log.size(); ++i) {
      EXPECT_THAT(read_log[i],
                  EndsWith("Last daughter does not follow the first daughter"));
      EXPECT_THAT(all[read_log.size() + i],
                  EndsWith("Last daughter does not follow the first daughter"));
    }
    for (int i = 0; i < 4; ++i) {
      const LinguisticItem* got = read.phrase_stream()->ItemAt(i);
      const LinguisticItem* want = expected.phrase_stream()->ItemAt(i);
      EXPECT_EQ(LinguisticItem::Index(got->first_daughter()),
                LinguisticItem::Index(want->first_daughter()));
      EXPECT_EQ(LinguisticItem::Index(got->last_daughter()),
                LinguisticItem::Index(want->last_daughter()));
    }
    // Token parents are compared too, since setting a daughter range also sets the parents of the
    // items in it.
    for (int t = 0; t < 7; ++t) {
      EXPECT_EQ(LinguisticItem::Index(read.token_stream()->ItemAt(t)->parent()),
                LinguisticItem::Index(tokens.ItemAt(t)->parent()))
          << "token " << t;
    }
  }
}

// Messages whose items all claim every daughter read in linear time.
TEST(UtteranceMessageTest, OverlappingRangesReadInLinearTime) {
  // Every syllable is made to claim phonemes 0 to last. The timed span covers both ToProto and
  // FromProto.
  const auto seconds = [](int words) {
    std::string text = "sil";
    for (int w = 0; w < words; ++w) text += " w=p-a";
    auto utt = MakeTestUtterance(text + " sil");
    EXPECT_NE(utt, nullptr);
    if (utt == nullptr) return 0.0;
    const auto start = std::chrono::steady_clock::now();
    ling_utt::Utterance message;
    EXPECT_TRUE(utt->ToProto(&message));
    ling_utt::Stream* syllables = message.mutable_streams(3);
    const int phonemes = message.streams(4).items_size();
    for (ling_utt::Item& item : *syllables->mutable_items()) {
      item.set_first_daughter(0);
      item.set_last_daughter(phonemes - 1);
    }
    LinguisticUtterance read;
    EXPECT_TRUE(read.FromProto(message));
    const std::chrono::duration<double> taken =
        std::chrono::steady_clock::now() - start;
    // The last syllable, linked last, ends up as the parent of the last phoneme.
    EXPECT_EQ(read.phoneme_stream()->tail()->parent(),
              read.syllable_stream()->tail());
    return taken.count();
  };
  const double small = seconds(600);
  // Eight times the words must take under sixteen times the time. A quadratic read would take
  // about 64 times as long.
  EXPECT_LT(seconds(4800), 16 * small);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
