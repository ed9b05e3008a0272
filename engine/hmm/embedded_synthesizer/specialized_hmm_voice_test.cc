/*
 * Tests loading, saving and comparing the embedded voice variants on files the test tool renders.
 * Each file is read the way the synthesizer reads it: header line, factory, then Load. The cases
 * cover every tool voice type in every storage variant, from stdio and from memory, and the
 * factory's choice by compression section. They also cover damaged files and out-of-range DSP
 * values with the errors they log, differences between variants, refused conversion and one-shot
 * synthesis, and spectral orders.
 */
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/synthesizer/vocoder_data.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/compressed_voice.h"
#include "tools/hmm_test_voice/flexible_voice.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using hmm_test_voice::BaseVoiceFile;
using hmm_test_voice::VoiceOfType;
using hmm_test_voice::VoiceOptions;

// Header line, factory and Load, as the synthesizer reads a voice file.
std::unique_ptr<HmmVoice> ReadEmbedded(FileResource* file) {
  VoiceInfo info;
  // The header must be read first, because the factory expects the cursor just past the magic
  // line.
  if (info.ReadHeader(file) == VoiceInfo::kUnknown) return nullptr;
  std::unique_ptr<HmmVoice> voice = EmbeddedVoiceFactory::CreateVoice(file);
  if (voice == nullptr || !voice->Load(file, nullptr)) return nullptr;
  return voice;
}

std::unique_ptr<HmmVoice> ReadEmbedded(const std::string& bytes, bool memory) {
  if (memory) {
    // The loaded voice may point into the bytes: they live with the test.
    static std::vector<std::unique_ptr<MemoryFileResource>> files;
    files.push_back(std::make_unique<MemoryFileResource>(bytes));
    return ReadEmbedded(files.back().get());
  }
  std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
  return ReadEmbedded(file.get());
}

std::string SavedBytes(const HmmVoice& voice) {
  return SaveToBytes(
      [&voice](FileResource* file) { return voice.Save(file); });
}

VoiceOptions OfType(int voice_type) {
  VoiceOptions options;
  options.voice_type = voice_type;
  options.states = 2;
  return options;
}

// Values 0 to 2 map to the standard and the two quantized variants; any other value, as 3 here,
// maps to the binary one.
bool IsEmbeddedVariant(const HmmVoice& voice, int compression) {
  switch (compression) {
    case 0:
      return dynamic_cast<const StandardHmmVoice*>(&voice) != nullptr;
    case 1:
      return dynamic_cast<const Quantized16HmmVoice*>(&voice) != nullptr;
    case 2:
      return dynamic_cast<const Quantized8HmmVoice*>(&voice) != nullptr;
    default:
      return dynamic_cast<const BinaryHmmVoice*>(&voice) != nullptr;
  }
}

// Every voice type the tool writes loads silently in every storage
// variant, from a file and from memory, and saves to a file that loads
// back equal.
TEST(EmbeddedVoiceTest, ToolVoicesLoadSaveAndCompare) {
  // The checks below expect only type 8 to be GTD and only type 0 to lack mixed excitation.
  for (const int voice_type : {0, 5, 8, 10}) {
    for (int compression = 0; compression < 4; ++compression) {
      for (const bool memory : {false, true}) {
        SCOPED_TRACE(testing::Message() << "voice type " << voice_type
                                        << ", compression " << compression
                                        << (memory ? ", memory" : ", stdio"));
        const std::string bytes =
            VoiceOfType(OfType(voice_type), compression).Render();
        ScopedLogCapture log;
        const std::unique_ptr<HmmVoice> voice = ReadEmbedded(bytes, memory);
        ASSERT_NE(voice, nullptr);
        // A clean load logs nothing at any level.
        EXPECT_THAT(log.messages(), IsEmpty());
        EXPECT_TRUE(IsEmbeddedVariant(*voice, compression));
        EXPECT_EQ(voice->compression_type(), compression);
        EXPECT_EQ(voice->f0_gtd(), voice_type == 8);
        EXPECT_EQ(voice->has_mixed_excitation(), voice_type != 0);

        const std::string saved = SavedBytes(*voice);
        // Only flexible storage, compression 0, saves the WAY2 magic line; the three compressed
        // variants save WAY3.
        EXPECT_EQ(saved.substr(0, 12),
                  compression == 0 ? "GLOSS-WAY2\r\n" : "GLOSS-WAY3\r\n");
        EXPECT_EQ(saved.find("<DESCRIPTION>"), std::string::npos);
        EXPECT_EQ(saved.find("<TIMESTAMP>"), std::string::npos);
        const std::unique_ptr<HmmVoice> again = ReadEmbedded(saved, memory);
        ASSERT_NE(again, nullptr);
        // With a tolerance of 0, the reloaded voice must match exactly.
        EXPECT_TRUE(again->Compare(*voice, 0.0f));
      }
    }
  }
}

template <typename Voice>
uint32_t F0Streams(const HmmVoice& voice) {
  // The cast is unchecked, so the caller must pick the variant that matches the voice's
  // compression.
  return static_cast<const Voice&>(voice).pools().num_f0_streams;
}

// A GTD voice's log-F0 PDF is one Gaussian over all three windows.
TEST(EmbeddedVoiceTest, GtdVoicesReadOneF0Stream) {
  for (int compression = 0; compression < 4; ++compression) {
    SCOPED_TRACE(compression);
    const std::unique_ptr<HmmVoice> voice =
        ReadEmbedded(VoiceOfType(OfType(8), compression).Render(), true);
    ASSERT_NE(voice, nullptr);
    const uint32_t streams =
        compression == 0   ? F0Streams<StandardHmmVoice>(*voice)
        : compression == 1 ? F0Streams<Quantized16HmmVoice>(*voice)
        : compression == 2 ? F0Streams<Quantized8HmmVoice>(*voice)
                           : F0Streams<BinaryHmmVoice>(*voice);
    EXPECT_EQ(streams, 1u);
  }
  const std::unique_ptr<HmmVoice> plain =
      ReadEmbedded(VoiceOfType(OfType(0), 0).Render(), true);
  ASSERT_NE(plain, nullptr);
  // Type 0 has no mixed excitation, so its pools hold no excitation dimension.
  EXPECT_EQ(static_cast<StandardHmmVoice&>(*plain).pools().me_dimension, 0u);
}

// The factory reads the COMPRESSION section right after the magic line and
// leaves the cursor where it found it.
TEST(EmbeddedVoiceFactoryTest, CompressionPicksTheVariant) {
  const struct {
    bool present;
    std::string value;
    int type;  // -1: refused
  } kCases[] = {
      {false, "", 0}, {true, "1", 1}, {true, "2", 2},
      {true, "3", 3}, {true, "4", -1}, {true, "-1", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    BaseVoiceFile file = VoiceOfType(OfType(5), 0);
    file.compression = {c.present, c.value};
    MemoryFileResource resource(file.Render());
    VoiceInfo info;
    ASSERT_NE(info.ReadHeader(&resource), VoiceInfo::kUnknown);
    // Taken after the header, so Load can start from the same place once the factory is done.
    const int64_t start = resource.Tell();
    ScopedLogCapture log;
    const std::unique_ptr<HmmVoice> voice =
        EmbeddedVoiceFactory::CreateVoice(&resource);
    if (c.type < 0) {
      EXPECT_EQ(voice, nullptr);
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(HasSubstr("Invalid compression type: " +
                                        c.value)));
      continue;
    }
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(IsEmbeddedVariant(*voice, c.type));
    EXPECT_EQ(resource.Tell(), start);
  }
}

// One damaged voice file per case, and the error its load logs.
TEST(EmbeddedVoiceTest, DamagedFilesFailTheLoad) {
  auto with_models = [](const std::string& models) {
    BaseVoiceFile file = VoiceOfType(OfType(5), 0);
    const std::string& all = file.trees_and_models;
    // Keeps the text before the first run of three spaces and puts `models` in place of the rest.
    file.trees_and_models = all.substr(0, all.find("   ")) + models;
    return file.Render();
  };
  std::string negative;
  // Becomes a model count of -1 after the MODELS tag.
  hmm_test_voice::AppendInt32(-1, &negative);
  std::string zero;
  hmm_test_voice::AppendInt32(0, &zero);
  BaseVoiceFile unclosed = VoiceOfType(OfType(5), 0);
  // Without a closing line, the closing tag is never found.
  unclosed.closing_line = "";
  const struct {
    std::string bytes;
    std::string error;
  } kCases[] = {
      {with_models(""), "Opening tag \"MODELS\" not found"},
      {with_models(hmm_test_voice::PaddedLine("<MODELS>") + negative),
       "Failed to load models"},
      {with_models(hmm_test_voice::PaddedLine("<MODELS>")),
       "Failed to load models"},
      {unclosed.Render(), "Closing tag \"QUARN-HMM-VOICE\" is missing"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    ScopedLogCapture log;
    EXPECT_EQ(ReadEmbedded(c.bytes, true), nullptr);
    // Other errors may be logged too; only this one must appear.
    EXPECT_THAT(log.Texts(kLogLevelError), Contains(HasSubstr(c.error)));
  }
  // A count of 0 passes the count check; the empty pools fail later.
  ScopedLogCapture log;
  EXPECT_EQ(ReadEmbedded(with_models(hmm_test_voice::PaddedLine("<MODELS>") +
                                     zero),
                         true),
            nullptr);
  // Some other error is logged, but not the count's.
  EXPECT_THAT(log.Texts(kLogLevelError),
              Not(Contains(HasSubstr("Failed to load models"))));
}

// Rendered with compression 1. The inclusive accepted bounds are rates 1 to 48000, frame periods 1
// to 2000 and warping 0 to 1. Each refused value logs exactly one error.
TEST(EmbeddedVoiceTest, DspRanges) {
  const struct {
    std::string sample_rate, frame_period, warping;
    std::string error;  // empty: loads
  } kCases[] = {
      {"1", "80", "0.420", ""},
      {"48000", "80", "0.420", ""},
      {"16000", "1", "0.420", ""},
      {"16000", "2000", "0.000", ""},
      {"16000", "80", "1.000", ""},
      // The DSP section's own reader refuses a rate of 0.
      {"0", "80", "0.420", "Invalid sample rate 0"},
      {"48001", "80", "0.420", "Invalid sampling rate: 48001 Hz"},
      {"16000", "0", "0.420", "Invalid frame period: 0"},
      {"16000", "2001", "0.420", "Invalid frame period: 2001"},
      {"16000", "80", "-0.010", "Invalid frequency warping factor: -0.01"},
      {"16000", "80", "1.010", "Invalid frequency warping factor: 1.01"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sample_rate + " " + c.frame_period + " " + c.warping);
    BaseVoiceFile file = VoiceOfType(OfType(5), 1);
    file.sample_rate = c.sample_rate;
    file.frame_period = c.frame_period;
    file.frequency_warping = c.warping;
    ScopedLogCapture log;
    const std::unique_ptr<HmmVoice> voice = ReadEmbedded(file.Render(), true);
    if (c.error.empty()) {
      EXPECT_NE(voice, nullptr);
    } else {
      EXPECT_EQ(voice, nullptr);
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(HasSubstr(c.error)));
    }
  }
}

TEST(EmbeddedVoiceTest, VariantsDifferInTheirConfiguration) {
  const std::unique_ptr<HmmVoice> wide =
      ReadEmbedded(VoiceOfType(OfType(5), 1).Render(), true);
  const std::unique_ptr<HmmVoice> narrow =
      ReadEmbedded(VoiceOfType(OfType(5), 2).Render(), true);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(narrow, nullptr);
  ScopedLogCapture log;
  // Same voice type in 16- and 8-bit storage: even a tolerance of 1.0 fails, and the reason is
  // logged at info level.
  EXPECT_FALSE(wide->Compare(*narrow, 1.0f));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              Contains("Configurations are not equivalent"));
}

// Embedded voices are loaded, never converted, and speak in buffers only.
TEST(EmbeddedVoiceTest, RefusedOperations) {
  const std::unique_ptr<HmmVoice> flexible =
      ReadEmbedded(VoiceOfType(OfType(5), 0).Render(), true);
  ASSERT_NE(flexible, nullptr);
  // A default-constructed variant with nothing loaded.
  Quantized16HmmVoice target;
  ScopedLogCapture log;
  EXPECT_FALSE(target.ConvertFrom(*flexible));
  EXPECT_THAT(log.messages(), IsEmpty());
  // The failed conversion leaves it without a spectral order.
  EXPECT_EQ(target.GetSpectralOrder(), -1);

  TreeMap params;
  // Synthesize ignores its arguments, so null transforms and output are enough.
  EXPECT_FALSE(flexible->Synthesize(&params, nullptr, nullptr));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Only buffered synthesis is supported in "
                                    "this mode")));
}

// The order counts every value of a frame; the filter's counts the static
// ones.
TEST(EmbeddedVoiceTest, SpectralOrders) {
  VoiceOptions options = OfType(5);
  options.window_count = 1;
  const std::unique_ptr<HmmVoice> one =
      ReadEmbedded(VoiceOfType(options, 3).Render(), true);
  ASSERT_NE(one, nullptr);
  // With one window, 25 values per frame give order 24.
  EXPECT_EQ(one->GetSpectralOrder(), 24);
  const std::unique_ptr<HmmVoice> three =
      ReadEmbedded(VoiceOfType(OfType(5), 3).Render(), true);
  ASSERT_NE(three, nullptr);
  // With three windows, 75 values give 74, while the static filter order stays 24.
  EXPECT_EQ(three->GetSpectralOrder(), 74);
  EXPECT_EQ(StaticSpectralOrder(*three), 24);
}

}  // namespace
}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
