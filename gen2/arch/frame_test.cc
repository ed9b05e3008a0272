/*
 * Checks the generated frame messages through their descriptors, accessors and binary form. It
 * confirms that every singular scalar declares an explicit default and that defaults read back
 * both before any set and after Clear. It confirms that a SpeechParamSpec needs its dimensionality
 * before IsInitialized holds, even inside a FrameStreamSpec. It also confirms that float vectors
 * serialise as packed records yet parse from packed, unpacked or mixed records built with
 * WireBytes.
 */
#include <string>

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/frame.pb.h"

namespace speech {
namespace lyrra {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

TEST(FrameTest, EverySingularScalarDeclaresItsDefault) {
  for (const Descriptor* d :
       {ProbabilityDistribution::descriptor(), Gaussian::descriptor(),
        VocoderInput::descriptor(), Window::descriptor(),
        SpeechParamSpec::descriptor(), FrameStreamSpec::descriptor()}) {
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      // Repeated and message fields cannot carry a declared default, so only singular scalars are
      // checked.
      if (f->is_repeated() || f->type() == FieldDescriptor::TYPE_MESSAGE) continue;
      // has_default_value is true only for a default written in the message definition; the full
      // name streamed on failure says which field lacks one.
      EXPECT_TRUE(f->has_default_value()) << f->full_name();
    }
  }
}

TEST(FrameTest, DefaultsReadWhileUnsetAndAfterClear) {
  Gaussian g;
  VocoderInput v;
  // The first round reads fresh messages and the second reads them after setting fields and
  // calling Clear, so a value that Clear failed to restore shows up in round two.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(g.diagonal());
    EXPECT_FALSE(g.has_diagonal());
    EXPECT_EQ(g.prior(), 0);
    EXPECT_EQ(g.gconst(), 0);
    EXPECT_FALSE(v.voiced());
    EXPECT_EQ(v.log_f0(), 0);
    g.set_diagonal(false);
    g.set_prior(2);
    v.set_voiced(true);
    v.set_log_f0(5);
    g.Clear();
    v.Clear();
  }
  EXPECT_EQ(ProbabilityDistribution().voicing_posterior(), 0);
  EXPECT_EQ(FrameStreamSpec().frame_shift(), 0);
  EXPECT_EQ(SpeechParamSpec().dimensionality(), 0u);
  // Although diagonal reads true, an untouched Gaussian writes nothing, because an unset field is
  // never serialised.
  EXPECT_EQ(Gaussian().ByteSizeLong(), 0u);
}

TEST(FrameTest, OnlyDimensionalityIsRequired) {
  SpeechParamSpec spec;
  spec.add_windows()->add_coefficients(1);
  // A window alone leaves the required dimensionality unset; setting it even to 0 satisfies the
  // check, since presence decides, not value.
  EXPECT_FALSE(spec.IsInitialized());
  spec.set_dimensionality(0);
  EXPECT_TRUE(spec.IsInitialized());

  FrameStreamSpec stream;
  EXPECT_TRUE(stream.IsInitialized());
  stream.mutable_mel_cepstrum_spec()->set_dimensionality(25);
  EXPECT_TRUE(stream.IsInitialized());
  // mutable_voicing_spec creates an empty spec whose own dimensionality is unset, so the stream is
  // now incomplete; an absent submessage is not checked.
  stream.mutable_voicing_spec();
  EXPECT_FALSE(stream.IsInitialized());
}

TEST(FrameTest, VectorsAreWrittenPackedAndReadEitherWay) {
  VocoderInput v;
  v.add_mel_cepstra(1.5f);
  v.add_mel_cepstra(-2);
  // The serialiser puts both floats into one length-delimited record on field 3.
  EXPECT_EQ(v.SerializeAsString(), WireBytes().PackedFloats(3, {1.5f, -2}).str());

  // One value per record, then a packed run, then one more record.
  const std::string mixed = WireBytes()
                                .Fixed32(4, 1)
                                .PackedFloats(4, {2, 3})
                                .Fixed32(4, 4)
                                .str();
  Gaussian g;
  ASSERT_TRUE(g.ParseFromString(mixed));
  ASSERT_EQ(g.means_size(), 4);
  // The parser appends every record in wire order whatever its form: 1 comes from the single
  // record, 2 and 3 from the packed run, and 4 from the last record.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.means(i), i + 1);

  Window w;
  // One unpacked 7 followed by a packed 8 on field 1 yields two coefficients, with 8 second.
  ASSERT_TRUE(w.ParseFromString(WireBytes().Fixed32(1, 7).PackedFloats(1, {8}).str()));
  ASSERT_EQ(w.coefficients_size(), 2);
  EXPECT_EQ(w.coefficients(1), 8);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
