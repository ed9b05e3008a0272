/*
 * Checks the generated speech synthesizer messages: which required fields make a request or its
 * parts complete, defaults and the layout of enum and service descriptors, and how unknown enum
 * numbers and unknown fields survive a parse and a reserialisation.
 */
#include <string>

#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "google/protobuf/unknown_field_set.h"
#include "gtest/gtest.h"
#include "speech/synthesizer/vessa2/proto/synthesizer.pb.h"

namespace speech {
namespace {

// Serialises without the check for required fields.
template <typename Message>
std::string Bytes(const Message& message) {
  // Partial serialisation skips the required-field check, so incomplete messages can still become
  // bytes for the parse tests.
  return message.SerializePartialAsString();
}

TEST(SynthesizerProtoTest, RequiredFieldsMustBeSet) {
  SpeechSynthesizerRequest request;
  request.mutable_params()->set_speed(1.5);
  EXPECT_FALSE(request.IsInitialized());
  SpeechSynthesizerRequest parsed;
  // A plain parse rejects bytes lacking a required field; a partial parse accepts them and keeps
  // speed.
  EXPECT_FALSE(parsed.ParseFromString(Bytes(request)));
  EXPECT_TRUE(parsed.ParsePartialFromString(Bytes(request)));
  EXPECT_DOUBLE_EQ(parsed.params().speed(), 1.5);

  request.set_ssml("<speak/>");
  EXPECT_TRUE(request.IsInitialized());
  // A voice with a name but no language leaves the whole request incomplete, since set submessages
  // are checked too.
  request.mutable_voice()->set_name("v");
  EXPECT_FALSE(request.IsInitialized()) << "voice without language";
  request.mutable_voice()->set_language("en-GB");
  EXPECT_TRUE(request.IsInitialized());

  EXPECT_FALSE(Voice().IsInitialized());
  EXPECT_FALSE(AudioEncoding().IsInitialized());
  EXPECT_FALSE(SpeechSynthesizerError().IsInitialized());
  EXPECT_FALSE(SpeechSynthesizerEvent().IsInitialized());
  SpeechSynthesizerEvent event;
  event.set_type(SpeechSynthesizerEvent::MARK);
  EXPECT_TRUE(event.IsInitialized());
}

TEST(SynthesizerProtoTest, Defaults) {
  EXPECT_EQ(SpeechSynthesizerRequest().encoding(), AudioEncoding::ANY);
  EXPECT_FALSE(AudioEncoding().dynamic_range_compression());
  // Declaration order, not number order.
  const google::protobuf::EnumDescriptor* encoding =
      AudioEncoding::Encoding_descriptor();
  // value(i) follows declaration order, so index 3 is MP3 while its number is 4.
  ASSERT_EQ(encoding->value_count(), 7);
  EXPECT_EQ(encoding->value(3)->name(), "MP3");
  EXPECT_EQ(encoding->value(3)->number(), 4);
  EXPECT_EQ(encoding->value(4)->name(), "SPEEX");
  EXPECT_EQ(SpeechSynthesizerError::TOO_BUSY, 4);
  const google::protobuf::ServiceDescriptor* service =
      SpeechSynthesizerRequest::descriptor()->file()->FindServiceByName(
          "SpeechSynthesizer");
  ASSERT_NE(service, nullptr);
  ASSERT_EQ(service->method_count(), 2);
  EXPECT_EQ(service->method(0)->name(), "GetSupportedVoices");
  EXPECT_EQ(service->method(1)->input_type(),
            SpeechSynthesizerRequest::descriptor());
}

TEST(SynthesizerProtoTest, UnknownEnumNumbersAreKept) {
  // encoding = 7 (field 1, varint).
  const std::string bytes("\x08\x07", 2);
  AudioEncoding encoding;
  ASSERT_TRUE(encoding.ParsePartialFromString(bytes));
  // 7 fails IsValid, so the parser keeps it among unknown fields rather than in encoding, and
  // writes it back unchanged.
  EXPECT_FALSE(encoding.has_encoding());
  EXPECT_EQ(encoding.GetReflection()->GetUnknownFields(encoding).field_count(),
            1);
  EXPECT_EQ(encoding.SerializePartialAsString(), bytes);
  EXPECT_TRUE(AudioEncoding_Encoding_IsValid(6));
  EXPECT_FALSE(AudioEncoding_Encoding_IsValid(7));
}

TEST(SynthesizerProtoTest, EngineSpecificFieldsWithoutExtensionAreKept) {
  // Field 5 and field 2000, both varints.
  std::string bytes;
  {
    google::protobuf::io::StringOutputStream out(&bytes);
    google::protobuf::io::CodedOutputStream coded(&out);
    // A tag is the field number shifted left by 3 with wire type 0 in the low bits; the inner
    // block ends the coded stream so its bytes are in bytes before parsing.
    coded.WriteTag(5 << 3);
    coded.WriteVarint32(1);
    coded.WriteTag(2000 << 3);
    coded.WriteVarint32(2);
  }
  SynthesisEngineSpecificRequest request;
  ASSERT_TRUE(request.ParseFromString(bytes));
  const google::protobuf::UnknownFieldSet& unknown =
      request.GetReflection()->GetUnknownFields(request);
  ASSERT_EQ(unknown.field_count(), 2);
  EXPECT_EQ(unknown.field(0).number(), 5);
  EXPECT_EQ(unknown.field(1).number(), 2000);
  EXPECT_EQ(request.SerializeAsString(), bytes);
  const google::protobuf::Descriptor* descriptor =
      SynthesisEngineSpecificRequest::descriptor();
  // Field 2000 lies in the single extension range from 1000, yet with no extension registered it
  // is kept as an unknown field like field 5.
  ASSERT_EQ(descriptor->extension_range_count(), 1);
  EXPECT_EQ(descriptor->extension_range(0)->start, 1000);
  EXPECT_EQ(descriptor->extension_range(0)->end, 536870912);  // exclusive
}

}  // namespace
}  // namespace speech
