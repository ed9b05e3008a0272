// The engine's request extension of SynthesisEngineSpecificRequest.

#include "gtest/gtest.h"
#include "speech/lyrra/public/lyrra.pb.h"

namespace speech {
namespace lyrra {
namespace {

// Round-trips a request holding a first-generation sentence through serialization to show the
// extension is registered and survives intact.
TEST(LyrraRequestTest, ExtensionCarriesASentence) {
  SynthesisEngineSpecificRequest request;
  request.MutableExtension(lyrra_request)
      ->mutable_sentence()
      ->add_say()
      ->set_text("hello");
  EXPECT_TRUE(request.HasExtension(lyrra_request));
  const LyrraRequest& extension = request.GetExtension(lyrra_request);
  EXPECT_TRUE(extension.has_sentence());
  EXPECT_FALSE(extension.has_lyrra2_sentence());
  // The extension's field number is fixed because it is what identifies the extension inside
  // serialized requests.
  EXPECT_EQ(lyrra_request.number(), 26855169);

  SynthesisEngineSpecificRequest parsed;
  ASSERT_TRUE(parsed.ParseFromString(request.SerializeAsString()));
  ASSERT_TRUE(parsed.HasExtension(lyrra_request));
  EXPECT_EQ(parsed.GetExtension(lyrra_request).sentence().SerializeAsString(),
            extension.sentence().SerializeAsString());
  EXPECT_EQ(parsed.GetExtension(lyrra_request).sentence().say(0).text(),
            "hello");
  // No unknown fields after parsing means the parser recognized the extension instead of keeping
  // its bytes aside.
  EXPECT_EQ(parsed.GetReflection()->GetUnknownFields(parsed).field_count(), 0);
}

// An absent extension reads as an empty default LyrraRequest, which is why GlosswayTtsRequest
// checks HasExtension first.
TEST(LyrraRequestTest, MissingExtensionReadsAsDefault) {
  SynthesisEngineSpecificRequest request;
  EXPECT_FALSE(request.HasExtension(lyrra_request));
  const LyrraRequest& extension = request.GetExtension(lyrra_request);
  EXPECT_FALSE(extension.has_sentence());
  EXPECT_EQ(extension.sentence().say_size(), 0);
  EXPECT_EQ(extension.lyrra2_sentence().say_size(), 0);
}

// The message itself accepts both sentences or neither; refusing those shapes is left to
// GlosswayTtsRequest::SetEngineSpecificRequest.
TEST(LyrraRequestTest, NeitherOrBothSentencesIsWellFormed) {
  LyrraRequest both;
  both.mutable_sentence();
  both.mutable_lyrra2_sentence();
  EXPECT_TRUE(both.IsInitialized());
  LyrraRequest parsed;
  EXPECT_TRUE(parsed.ParseFromString(both.SerializeAsString()));
  EXPECT_TRUE(parsed.has_sentence() && parsed.has_lyrra2_sentence());
  EXPECT_TRUE(LyrraRequest().IsInitialized());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
