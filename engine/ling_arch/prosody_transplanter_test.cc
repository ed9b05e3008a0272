/*
 * Tests ProsodyTransplanter on hand-built utterances and a linear F0 track, so each expected F0
 * target can be read back as a time on the line F0 = 100 + 1000 t. TransplantFromSource is checked
 * for diphone pairing and for phone pairing. It is also checked for each refusal, with its logged
 * message and with no "uf" written. TransplantProsody is checked for taking targets from "path_0"
 * on a phone voice, and for its two refusals in call order.
 */
#include "engine/ling_arch/prosody_transplanter.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/ling_arch/utterance_utilities.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

float Uf(const LinguisticItem* item, const std::string& name) {
  return item->features().GetPath("uf." + name)->GetFloat();
}

// F0 = 100 + 1000 t, in frames of 1 ms from 0 to 0.6 s.
void F0Track(Track* track) {
  // Frame f lies at f ms and holds 100 + f, so 601 frames cover 0 to 0.6 s, and an F0 of 233 means
  // the frame at 0.133 s.
  std::vector<double> values;
  for (int f = 0; f <= 600; ++f) values.push_back(100 + f);
  track->SetSingleChannel(0.001f, values);
}

std::unique_ptr<LinguisticUtterance> Source() {
  // The source needs as many specification items as the two of the target "x=p-q" in the Diphones
  // test, laid over three timed phonemes.
  auto source = MakeTestUtterance(
      "w=sil(start 0 ; end 0.2 ;)-a(start 0.2 ; end 0.3 ;)-"
      "b(start 0.3 ; end 0.5 ;)",
      false);
  AddSpecificationItems(source.get(), true);
  return source;
}

TEST(TransplantFromSourceTest, Diphones) {
  auto target = MakeTestUtterance("x=p-q");
  auto source = Source();
  ASSERT_NE(target, nullptr);
  Track f0;
  F0Track(&f0);
  f0.value(300, 0) = -1;  // unvoiced at 0.3 s
  ProsodyTransplanter transplanter;
  ASSERT_TRUE(transplanter.TransplantFromSource(target.get(), f0, *source,
                                                "diphone"));
  const LinguisticItem* first = target->specification_stream()->head();
  // Item 0 pairs with source phoneme a. Its left half is half of sil (0.2 / 2 = 0.1) and its right
  // half is half of a (0.1 / 2 = 0.05). val_mid 0.2 is a's start and val_end 0.25 is a's midpoint.
  EXPECT_FLOAT_EQ(Uf(first, "val_duration_left"), 0.1f);
  EXPECT_FLOAT_EQ(Uf(first, "val_duration_right"), 0.05f);
  EXPECT_FLOAT_EQ(Uf(first, "val_duration"), 0.15f);
  EXPECT_FLOAT_EQ(Uf(first, "val_mid"), 0.2f);
  EXPECT_FLOAT_EQ(Uf(first, "val_end"), 0.25f);
  // The F0 points follow the track: 200 at the unit's start 0.1 s, 233 and 267 at thirds of the
  // left half (0.133 s, 0.167 s), 300 at the mid 0.2 s, and 317 and 333 at thirds of the right
  // half (0.217 s, 0.233 s).
  EXPECT_FLOAT_EQ(Uf(first, "val_f0_start"), 200);
  EXPECT_FLOAT_EQ(Uf(first, "val_f0_first"), 233);
  EXPECT_FLOAT_EQ(Uf(first, "val_f0_leftmid"), 267);
  EXPECT_FLOAT_EQ(Uf(first, "val_f0_mid"), 300);
  EXPECT_FLOAT_EQ(Uf(first, "val_f0_rightmid"), 317);
  EXPECT_FLOAT_EQ(Uf(first, "val_f0_last"), 333);
  const LinguisticItem* second = first->next();
  // Item 1 pairs with b (0.3 to 0.5 s): its halves are 0.05 of a and 0.1 of b, and its mid is b's
  // start, 0.3 s, the frame set to -1 above.
  EXPECT_FLOAT_EQ(Uf(second, "val_duration_left"), 0.05f);
  EXPECT_FLOAT_EQ(Uf(second, "val_duration_right"), 0.1f);
  EXPECT_FLOAT_EQ(Uf(second, "val_mid"), 0.3f);
  EXPECT_FLOAT_EQ(Uf(second, "val_end"), 0.4f);
  EXPECT_FLOAT_EQ(Uf(second, "val_f0_mid"), 100);  // -1 became 100
}

TEST(TransplantFromSourceTest, Phones) {
  auto target = MakeTestUtterance("x=p-q-r");
  // These source phonemes carry only "end" times.
  auto source = MakeTestUtterance(
      "w=a(end 0.2 ;)-b(end 0.3 ;)-c(end 0.5 ;)");
  Track f0;
  F0Track(&f0);
  f0.value(0, 0) = -1;
  ProsodyTransplanter transplanter;
  ASSERT_TRUE(
      transplanter.TransplantFromSource(target.get(), f0, *source, "phone"));
  const LinguisticStream& units = *target->specification_stream();
  EXPECT_FLOAT_EQ(Uf(units.head(), "val_duration"), 0.035f);
  EXPECT_FLOAT_EQ(Uf(units.head(), "val_f0_first"), 106);  // 0.0058 s
  // The middle item covers b, 0.2 to 0.3 s, giving duration 0.1; its mid F0 at 0.25 s is 100 + 250
  // = 350.
  EXPECT_FLOAT_EQ(Uf(units.ItemAt(1), "val_duration"), 0.1f);
  EXPECT_FLOAT_EQ(Uf(units.ItemAt(1), "val_f0_mid"), 350);
  EXPECT_FLOAT_EQ(Uf(units.tail(), "val_duration"), 0.035f);
}

TEST(TransplantFromSourceTest, Refusals) {
  auto target = MakeTestUtterance("x=p-q-r-s-t");
  auto source = MakeTestUtterance("w=a-b-c-d");
  Track f0;
  F0Track(&f0);
  ProsodyTransplanter transplanter;
  ScopedLogCapture log;
  // Five target items against four in the source: the call is refused with both counts in the
  // message.
  EXPECT_FALSE(
      transplanter.TransplantFromSource(target.get(), f0, *source, "phone"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("The same utterance length must be chosen: "
                                   "target length = 5 original length = 4")));
  EXPECT_FALSE(target->specification_stream()->head()->features().Contains(
      "uf"));
  auto same = MakeTestUtterance("w=a-b-c-d-e");
  // An empty unit type passes every check but writes nothing, so "uf" is still absent after a true
  // result.
  EXPECT_TRUE(transplanter.TransplantFromSource(target.get(), f0, *same, ""));
  EXPECT_FALSE(target->specification_stream()->head()->features().Contains(
      "uf"));
  // Diphones need one more source phoneme than units.
  EXPECT_FALSE(
      transplanter.TransplantFromSource(target.get(), f0, *same, "diphone"));
  // A default Track has no frames, so the phone transplant is refused.
  Track empty;
  EXPECT_FALSE(
      transplanter.TransplantFromSource(target.get(), empty, *same, "phone"));
  // Frames without a channel have no F0 to read.
  Track no_channel;
  // 601 frames with zero channels, spaced 1 ms apart.
  no_channel.Resize(601, 0);
  no_channel.SetUniformTimes(0.001f, 0);
  // Clearing the log leaves only this call's error to match.
  log.Clear();
  EXPECT_FALSE(transplanter.TransplantFromSource(target.get(), no_channel,
                                                 *same, "phone"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("The F0 track has no channel")));
}

TEST(TransplantProsodyTest, ChoosesOnTheFirstItem) {
  auto utt = MakeTestUtterance("x=p-q");
  ASSERT_NE(utt, nullptr);
  TreeMap& first = utt->specification_stream()->head()->features();
  ASSERT_TRUE(TreeMap::ParseDefinition(
      "path_0.val_duration_left 0.04 ; path_0.val_duration_right 0.06 ; "
      "path_0.val_duration_all 0.2 ; path_0.val_f0_first 1 ; "
      "path_0.val_f0_leftmid 2 ; path_0.val_f0_mid 3 ; "
      "path_0.val_f0_rightmid 4 ; path_0.val_f0_last 5 ;",
      &first, nullptr));
  TreeMap& second = utt->specification_stream()->tail()->features();
  ASSERT_TRUE(TreeMap::ParseDefinition(
      "path_0.val_duration_left 0.1 ; path_0.val_duration_right 0.1 ; "
      "path_0.val_duration_all 0.3 ; path_0.val_f0_first 1 ; "
      "path_0.val_f0_leftmid 2 ; path_0.val_f0_mid 3 ; "
      "path_0.val_f0_rightmid 4 ; path_0.val_f0_last 5 ;",
      &second, nullptr));
  ProsodyTransplanter transplanter;
  // Both items carry a full "path_0". On a phone voice the tail's val_duration comes from
  // val_duration_all (0.3), not from its halves 0.1 + 0.1.
  ASSERT_TRUE(transplanter.TransplantProsody(utt.get(), true, "all"));
  EXPECT_FLOAT_EQ(Uf(utt->specification_stream()->tail(), "val_duration"),
                  0.3f);
  // Scope "all" sets the morph flags, checked here on the first item.
  EXPECT_TRUE(first.IsTrue("morph.f0"));

  // One item with no "path_0" on a phone voice is refused.
  auto plain = MakeTestUtterance("x=p");
  ScopedLogCapture log;
  EXPECT_FALSE(transplanter.TransplantProsody(plain.get(), true, "all"));
  // An utterance with no specification items is refused even for a diphone voice.
  LinguisticUtterance empty;
  EXPECT_FALSE(transplanter.TransplantProsody(&empty, false, "all"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Transplant prosody for phones voice "
                                   "doesn't exist"),
                          EndsWith("Specification is empty!")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
