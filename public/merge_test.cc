// Merging first-generation messages: lists append, singular fields that
// are present overwrite, sub-messages merge field by field.

#include <gtest/gtest.h>

#include "speech/lyrra/public/glossway_markup.pb.h"
#include "speech/lyrra/public/voice_mod.pb.h"

namespace speech::lyrra {
namespace {

TEST(MergeTest, SentenceAppendsItemsAndMergesSubMessages) {
  markup::Sentence into;
  into.add_say()->set_text("a");
  into.add_entry()->set_id("x");
  into.mutable_params()->add_val()->set_name("p");
  into.mutable_style()->set_date("s1");
  into.mutable_style()->set_time("s2");
  // from never sets the checksum, so this value must survive the merge.
  into.mutable_transform()->mutable_hmm_xforms()->set_voice_checksum(7);

  markup::Sentence from;
  from.add_say()->set_text("b");
  from.add_entry()->set_id("y");
  from.mutable_params()->add_val()->set_name("q");
  from.mutable_style()->set_date("s3");
  // from only appends to a list inside the transform.
  from.mutable_transform()->mutable_hmm_xforms()->add_classes_to_xforms(1);

  // Repeated fields append, present singular fields overwrite, and sub-messages merge field by
  // field instead of being replaced.
  into.MergeFrom(from);
  ASSERT_EQ(into.say_size(), 2);
  EXPECT_EQ(into.say(1).text(), "b");
  ASSERT_EQ(into.entry_size(), 2);
  EXPECT_EQ(into.entry(1).id(), "y");
  ASSERT_EQ(into.params().val_size(), 2);
  EXPECT_EQ(into.params().val(1).name(), "q");
  // from set date, so it overwrites; from left time unset, so "s2" stays.
  EXPECT_EQ(into.style().date(), "s3");
  EXPECT_EQ(into.style().time(), "s2");
  // The checksum 7 survives next to the list entry appended from from, which shows the transform
  // was merged and not replaced.
  EXPECT_EQ(into.transform().hmm_xforms().voice_checksum(), 7u);
  EXPECT_EQ(into.transform().hmm_xforms().classes_to_xforms_size(), 1);
}

TEST(MergeTest, VoiceModCopiesOnlyPresentScalars) {
  VoiceMod into;
  into.set_f0_scale(2);
  into.set_dur_scale(3);
  into.add_f0_target()->set_t(0);

  VoiceMod from;
  // dur_scale is present with the value 0, so it overwrites 3 even though 0 is the zero value.
  from.set_dur_scale(0);
  from.add_f0_target()->set_t(1);

  into.MergeFrom(from);
  // f0_scale is unset in from, so into keeps 2.
  EXPECT_EQ(into.f0_scale(), 2);
  EXPECT_TRUE(into.has_dur_scale());
  EXPECT_EQ(into.dur_scale(), 0);
  ASSERT_EQ(into.f0_target_size(), 2);
  // The appended pair comes after into's own, which stays at index 0.
  EXPECT_EQ(into.f0_target(1).t(), 1);
}

}  // namespace
}  // namespace speech::lyrra
