// What unset fields of the first-generation schemas read.

#include <gtest/gtest.h>

#include "public/testing/schema_test_util.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"
#include "speech/lyrra/public/glossway_markup.pb.h"
#include "speech/lyrra/public/glossway_output_info.pb.h"
#include "speech/lyrra/public/linear_transform.pb.h"
#include "speech/lyrra/public/voice_mod.pb.h"

namespace speech::lyrra {
namespace {

// Each row gives a default instance, a field name and the text its unset value is expected to read
// as.
TEST(DefaultsTest, UnsetFieldsReadTheirDefaultsAlsoAfterClear) {
  // One default instance serves three rows.
  const auto& xforms = hmm::SpeakerTransformsProto::default_instance();
  testing::ExpectDefaults({
      {&VoiceModPair::default_instance(), "deviation", "1"},
      {&LexiconProto_Entry::default_instance(), "syn", "UNSPECIFIED"},
      {&xforms, "xform_type", "TRANSFORM_CMLLR_MEANCOV"},
      {&xforms, "inverted_blocks", "true"},
      {&xforms, "voice_checksum", "0"},
      {&markup::Date::default_instance(), "month", "MONTH1"},
      {&markup::Alternative::default_instance(), "dsp", "false"},
      {&output_info::InputIndex::default_instance(), "unicode_index", "-1"},
      {&output_info::Word::default_instance(), "token_index", "-1"},
      {&output_info::Phoneme::default_instance(), "end_time_sec", "-1"},
  });
}

TEST(DefaultsTest, PresenceNotValueMarksAField) {
  markup::Alternative alternative;
  // Setting a field to its declared default still marks it present, because presence follows the
  // setter and not the value.
  alternative.set_dsp(false);
  EXPECT_TRUE(alternative.has_dsp());

  VoiceMod mod;
  // The same holds for 0 on a field with no declared default.
  mod.set_f0_scale(0);
  EXPECT_TRUE(mod.has_f0_scale());
  // The untouched neighbouring field stays absent.
  EXPECT_FALSE(mod.has_dur_scale());
}

TEST(DefaultsTest, UnsetSubMessageReadsTheDefaultInstance) {
  markup::Money money;
  EXPECT_FALSE(money.has_minor());
  // Reading an unset sub-message yields the shared default instance itself, at the same address,
  // and not a fresh empty copy.
  EXPECT_EQ(&money.minor(), &markup::LeadingZeroInt::default_instance());
  EXPECT_EQ(money.minor().number(), 0);
  EXPECT_EQ(money.minor().zeros(), 0u);
  // The money is complete although the number inside minor is required, because the absent minor
  // is not checked.
  EXPECT_TRUE(money.IsInitialized());
}

}  // namespace
}  // namespace speech::lyrra
