/*
 * Tests the factory's choice of variant and the load, save, convert and compare paths of the four
 * voice variants, over voices rendered by the hmm_test_voice tool. Most tests render bytes, read
 * them back through ReadVoice as the synthesizer would (header line, factory, Load), and inspect
 * the voice or the errors held by ScopedLogCapture. Reading runs both from a stdio file and from
 * memory, since compressed pools loaded from memory point into the bytes. Failure tests edit the
 * rendered bytes or the tool's file parts and match the exact error messages, so a change to a
 * message in the voice code needs the same change here.
 */
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/synthesizer/abstract_voice_factory.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/compressed_voice.h"
#include "tools/hmm_test_voice/flexible_voice.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using hmm_test_voice::BaseVoiceFile;
using hmm_test_voice::FlexibleVoice;
using hmm_test_voice::VoiceOptions;

// The rendered bytes of the tool's flexible voice, header line included.
std::string FlexibleBytes(const VoiceOptions& options = VoiceOptions()) {
  return FlexibleVoice(options).Render();
}

// Header line, factory and Load, as the synthesizer reads a voice file.
std::unique_ptr<HmmVoice> ReadVoice(FileResource* file) {
  VoiceInfo info;
  // The header line must be consumed first: the factory and Load both start at the voice's opening
  // tag.
  if (info.ReadHeader(file) == VoiceInfo::kUnknown) return nullptr;
  std::unique_ptr<HmmVoice> voice = HmmVoiceFactory::CreateVoice(file);
  if (voice == nullptr || !voice->Load(file, nullptr)) return nullptr;
  return voice;
}

std::unique_ptr<HmmVoice> ReadVoice(const std::string& bytes, bool memory) {
  // The memory path is the one where compressed pools point into the bytes.
  if (memory) {
    MemoryFileResource file(bytes);
    return ReadVoice(&file);
  }
  std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
  return ReadVoice(file.get());
}

std::string Saved(const HmmVoice& voice) {
  return SaveToBytes(
      [&voice](FileResource* file) { return voice.Save(file); });
}

// The variant made from a loaded flexible voice.
template <typename Voice>
std::unique_ptr<Voice> Converted(const HmmVoice& flexible) {
  // Each conversion starts from a new empty voice, as ConvertFrom needs; null when it fails.
  std::unique_ptr<Voice> voice(new Voice);
  if (!voice->ConvertFrom(flexible)) return nullptr;
  return voice;
}

std::vector<std::string> Errors(const ScopedLogCapture& log) {
  return log.Texts(kLogLevelError);
}

TEST(AbstractVoiceFactoryTest, CompressionSectionPicksTheVariant) {
  // Leading digits of the section decide: "2abc" gives 2, and "abc" gives 0, the flexible type.
  const struct {
    std::string compression;
    int type;
  } kCases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"2abc", 2},
                {"abc", 0}};
  for (const auto& c : kCases) {
    BaseVoiceFile file = FlexibleVoice(VoiceOptions());
    // Cleared because CreateVoice starts at the opening tag, with no header line before it.
    file.header_line.clear();
    file.compression.text = c.compression;
    MemoryFileResource resource(file.Render());
    const std::unique_ptr<HmmVoice> voice =
        HmmVoiceFactory::CreateVoice(&resource);
    ASSERT_NE(voice, nullptr) << c.compression;
    EXPECT_EQ(voice->compression_type(), c.type) << c.compression;
    // The factory only peeks: the resource is back at its start so Load can read from the opening
    // tag.
    EXPECT_EQ(resource.Tell(), 0) << c.compression;
  }
}

TEST(AbstractVoiceFactoryTest, ChecksumFirstGivesFlexible) {
  BaseVoiceFile file = FlexibleVoice(VoiceOptions());
  file.header_line.clear();
  // Without a compression section the factory takes the flexible variant.
  file.compression.present = false;
  MemoryFileResource resource(file.Render());
  const std::unique_ptr<HmmVoice> voice =
      HmmVoiceFactory::CreateVoice(&resource);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->compression_type(), kFlexible);
  EXPECT_EQ(resource.Tell(), 0);
}

TEST(AbstractVoiceFactoryTest, RefusesBadFiles) {
  const struct {
    std::string magic, compression, message;
  } kCases[] = {
      {"<QUARN-HMM-VOICE>x", "0", "Invalid opening tag in HMM voice"},
      {"<QUARN-HMM-VOICE>", "4", "Invalid compression type: 4"},
      {"<QUARN-HMM-VOICE>", "-1", "Invalid compression type: -1"},
  };
  // Each bad file makes the factory return null with exactly one error.
  for (const auto& c : kCases) {
    BaseVoiceFile file = FlexibleVoice(VoiceOptions());
    file.header_line.clear();
    file.magic_line = c.magic;
    file.compression.text = c.compression;
    MemoryFileResource resource(file.Render());
    ScopedLogCapture log;
    EXPECT_EQ(HmmVoiceFactory::CreateVoice(&resource), nullptr);
    EXPECT_THAT(Errors(log), ElementsAre(HasSubstr(c.message)));
  }
  // A compression section that is opened but never closed before the next section.
  MemoryFileResource unclosed("<QUARN-HMM-VOICE>\n<COMPRESSION>\n1\n<DSP>\n");
  ScopedLogCapture log;
  EXPECT_EQ(HmmVoiceFactory::CreateVoice(&unclosed), nullptr);
  EXPECT_THAT(Errors(log), ElementsAre(HasSubstr(
                               "Closing tag \"COMPRESSION\" not found")));
}

// The parameter is VoiceOptions::voice_type; type 0 gives a voice without mixed excitation (me
// dimension 0), the others one of dimension 15.
class VoiceVariantsTest : public ::testing::TestWithParam<int> {
 protected:
  VoiceOptions Options() const {
    VoiceOptions options;
    options.voice_type = GetParam();
    return options;
  }
};

TEST_P(VoiceVariantsTest, FourVariantsSaveReloadAndCompareEqual) {
  ScopedLogCapture log;
  const std::unique_ptr<HmmVoice> flexible =
      ReadVoice(FlexibleBytes(Options()), false);
  ASSERT_NE(flexible, nullptr);
  EXPECT_THAT(Errors(log), IsEmpty());
  // A spectral order of 74 means a cepstral dimension of 75.
  EXPECT_EQ(flexible->GetSpectralOrder(), 74);

  std::vector<std::unique_ptr<HmmVoice>> variants;
  // The flexible voice is converted into each compressed variant; the flexible variant cannot
  // itself be a target.
  variants.push_back(Converted<Quantized16HmmVoice>(*flexible));
  variants.push_back(Converted<Quantized8HmmVoice>(*flexible));
  variants.push_back(Converted<BinaryHmmVoice>(*flexible));
  for (const auto& variant : variants) ASSERT_NE(variant, nullptr);
  std::vector<const HmmVoice*> all = {flexible.get()};
  for (const auto& variant : variants) all.push_back(variant.get());

  for (const HmmVoice* voice : all) {
    SCOPED_TRACE(voice->compression_type());
    const std::string bytes = Saved(*voice);
    const int type = voice->compression_type();
    // The 12-byte header line ends in CRLF, with version digit 2 for the flexible voice and 3 for
    // the others.
    EXPECT_EQ(bytes.substr(0, 12),
              std::string("GLOSS-WAY") + (type == 0 ? '2' : '3') + "\r\n");
    EXPECT_THAT(bytes, HasSubstr("<COMPRESSION>\n" + std::to_string(type) +
                                 "\n"));
    // Only the flexible voice has regular trees; compact ones have no tag.
    EXPECT_EQ(bytes.find("<TREES>") != std::string::npos, type == 0);
    // Two round trips, so both voices compared below come from saved bytes.
    const std::unique_ptr<HmmVoice> first = ReadVoice(bytes, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->compression_type(), voice->compression_type());
    const std::unique_ptr<HmmVoice> second = ReadVoice(Saved(*first), false);
    ASSERT_NE(second, nullptr);
    log.Clear();
    // Exact comparison (tolerance 0) must pass and warn once that trees are skipped.
    EXPECT_TRUE(second->Compare(*first, 0.0f));
    EXPECT_THAT(log.Texts(kLogLevelWarning),
                ElementsAre(HasSubstr("Trees are not being evaluated")));
    EXPECT_THAT(Errors(log), IsEmpty());
    EXPECT_EQ(second->GetSpectralOrder(), 74);

    // In memory the compressed pools point into the bytes.
    const std::unique_ptr<HmmVoice> mapped = ReadVoice(bytes, true);
    ASSERT_NE(mapped, nullptr);
    log.Clear();
    // Compressed pools read from memory differ in owner from those read from a file, so that
    // comparison fails with two errors; flexible pools compare equal.
    if (voice->compression_type() == kFlexible) {
      EXPECT_TRUE(mapped->Compare(*first, 0.0f));
    } else {
      EXPECT_FALSE(mapped->Compare(*first, 0.0f));
      EXPECT_THAT(Errors(log), ElementsAre(HasSubstr("Memory owner mismatch!"),
                                           HasSubstr("Durations differ")));
    }
  }
}

TEST_P(VoiceVariantsTest, ConvertedLosslessEqualsTheSource) {
  const std::unique_ptr<HmmVoice> flexible =
      ReadVoice(FlexibleBytes(Options()), false);
  ASSERT_NE(flexible, nullptr);
  const std::unique_ptr<HmmVoice> lossless =
      ReadVoice(Saved(*Converted<BinaryHmmVoice>(*flexible)), false);
  ASSERT_NE(lossless, nullptr);
  // The binary variant keeps PDFs losslessly, so its means and voiced flags match the source
  // exactly.
  const auto& pools = static_cast<const BinaryHmmVoice&>(*lossless).pools();
  const auto& source = static_cast<const StandardHmmVoice&>(*flexible).pools();
  // The tool's default voice has five states; the loops below take five PDFs of each.
  EXPECT_EQ(pools.num_states, 5u);
  EXPECT_EQ(pools.mcp_dimension, source.mcp_dimension);
  EXPECT_EQ(pools.me_dimension, GetParam() == 0 ? 0u : 15u);
  for (uint16_t s = 0; s < 5; ++s) {
    for (uint32_t p = 0; p < 5; ++p) {
      EXPECT_EQ(pools.mcp.Mean(s, p, 3), source.mcp.pdfs[s][p][3].mean);
      EXPECT_EQ(pools.lf0.IsVoiced(s, p), source.lf0.records[s][p].voiced);
    }
  }
}

// The voices the tool writes without the engine load as their variants,
// and the engine's conversion gives the tool's lossless voice.
TEST_P(VoiceVariantsTest, ToolVoicesLoadAsTheirVariants) {
  // Types 0 to 3 are the four variants; each must load from file and memory and survive a save
  // round trip.
  for (int type = 0; type <= 3; ++type) {
    SCOPED_TRACE(type);
    ScopedLogCapture log;
    const std::string bytes =
        hmm_test_voice::VoiceOfType(Options(), type).Render();
    const std::unique_ptr<HmmVoice> voice = ReadVoice(bytes, false);
    ASSERT_NE(voice, nullptr);
    EXPECT_THAT(Errors(log), IsEmpty());
    EXPECT_EQ(voice->compression_type(), type);
    const std::unique_ptr<HmmVoice> again = ReadVoice(Saved(*voice), false);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Compare(*voice, 0.0f));
    EXPECT_NE(ReadVoice(bytes, true), nullptr);
  }
  const std::unique_ptr<HmmVoice> flexible =
      ReadVoice(FlexibleBytes(Options()), false);
  ASSERT_NE(flexible, nullptr);
  // The engine's conversion and the tool's lossless writer must give equal voices.
  const std::unique_ptr<HmmVoice> converted =
      ReadVoice(Saved(*Converted<BinaryHmmVoice>(*flexible)), false);
  const std::unique_ptr<HmmVoice> tool = ReadVoice(
      hmm_test_voice::VoiceOfType(Options(), kLosslessBinary).Render(), false);
  ASSERT_NE(converted, nullptr);
  ASSERT_NE(tool, nullptr);
  ScopedLogCapture log;
  EXPECT_TRUE(converted->Compare(*tool, 0.0f));
  EXPECT_THAT(Errors(log), IsEmpty());
}

// The voice_type values every parameterized test runs with.
INSTANTIATE_TEST_SUITE_P(VoiceTypes, VoiceVariantsTest,
                         ::testing::Values(0, 5, 10));

TEST(SpecializedHmmVoiceTest, FlexibleCannotBeConvertedInto) {
  const std::unique_ptr<HmmVoice> flexible = ReadVoice(FlexibleBytes(), false);
  ASSERT_NE(flexible, nullptr);
  // A standard voice as target; the info log shows the type was set before the conversion fails.
  StandardHmmVoice target;
  ScopedLogCapture log;
  EXPECT_FALSE(target.ConvertFrom(*flexible));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              Contains(HasSubstr("Compression format: flexible")));
}

TEST(SpecializedHmmVoiceTest, DifferentVariantsStopAtTheBase) {
  const std::unique_ptr<HmmVoice> sixteen = ReadVoice(
      hmm_test_voice::VoiceOfType(VoiceOptions(), k16BitCompression).Render(),
      false);
  const std::unique_ptr<HmmVoice> eight = ReadVoice(
      hmm_test_voice::VoiceOfType(VoiceOptions(), k8BitCompression).Render(),
      false);
  ASSERT_NE(sixteen, nullptr);
  ASSERT_NE(eight, nullptr);
  ScopedLogCapture log;
  // The base comparison stops at the compression type and logs at info level only, so no errors
  // appear.
  EXPECT_FALSE(sixteen->Compare(*eight, 0.0f));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Compression types differ"),
                          HasSubstr("Configurations are not equivalent")));
  EXPECT_THAT(Errors(log), IsEmpty());
}

TEST(SpecializedHmmVoiceTest, ZeroStatesLoad) {
  // Trees as usual, pools of no state.
  BaseVoiceFile file = FlexibleVoice(VoiceOptions());
  VoiceOptions no_states;
  no_states.states = 0;
  file.trees_and_models = hmm_test_voice::TreesText(VoiceOptions()) +
                          hmm_test_voice::StandardModels(no_states);
  const std::unique_ptr<HmmVoice> voice = ReadVoice(file.Render(), false);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->GetSpectralOrder(), 74);
  // A never-loaded voice has cepstral dimension 0, so its order is -1.
  EXPECT_EQ(StandardHmmVoice().GetSpectralOrder(), -1);
}

TEST(SpecializedHmmVoiceTest, DspBounds) {
  const struct {
    std::string rate, period, warping;
    bool loads;
  } kCases[] = {
      {"48000", "2000", "0.0", true},  {"16000", "80", "1.0", true},
      {"48001", "80", "0.42", false},  {"0", "80", "0.42", false},
      {"16000", "0", "0.42", false},   {"16000", "2001", "0.42", false},
      {"16000", "80", "-0.01", false}, {"16000", "80", "1.01", false},
  };
  for (const auto& c : kCases) {
    BaseVoiceFile file = FlexibleVoice(VoiceOptions());
    file.sample_rate = c.rate;
    file.frame_period = c.period;
    file.frequency_warping = c.warping;
    ScopedLogCapture log;
    EXPECT_EQ(ReadVoice(file.Render(), false) != nullptr, c.loads)
        << c.rate << " " << c.period << " " << c.warping;
    EXPECT_EQ(Errors(log).size(), c.loads ? 0u : 1u);
  }
}

TEST(SpecializedHmmVoiceTest, RefusesBrokenStructure) {
  const struct {
    std::string from, to, message;
  } kCases[] = {
      {"<MODELS>", "<MODELZ>", "Opening tag \"MODELS\" not found"},
      {"</MODELS>", "</MODELZ>", "Closing tag \"MODELS\" not found"},
      {"</QUARN-HMM-VOICE>", "</QUARN-HMM-VOICF>",
       "Closing tag \"QUARN-HMM-VOICE\" is missing"},
  };
  for (const auto& c : kCases) {
    std::string bytes = FlexibleBytes();
    // Only the last occurrence of each tag is edited.
    bytes.replace(bytes.rfind(c.from), c.from.size(), c.to);
    ScopedLogCapture log;
    EXPECT_EQ(ReadVoice(bytes, false), nullptr);
    EXPECT_THAT(Errors(log), ElementsAre(HasSubstr(c.message)));
  }
  // Load called directly with a wrong first line, without header or factory.
  std::unique_ptr<FileResource> file = StdioResourceOver(
      "<QUARN-HMM-VOICF>\n");
  StandardHmmVoice voice;
  ScopedLogCapture log;
  EXPECT_FALSE(voice.Load(file.get(), nullptr));
  EXPECT_THAT(Errors(log),
              ElementsAre(HasSubstr("Not a Quarn HMM voice file. Expecting "
                                    "QUARN-HMM-VOICE found <QUARN-HMM-VOICF>")));
}

// Voices whose synthesis look-ups would leave their tables are refused at
// load, naming the stream.
TEST(SpecializedHmmVoiceTest, RefusesUncheckedLookups) {
  std::string past_pool = FlexibleBytes();
  const std::string leaf = "\"lf0_s4_5\"";
  // The leaf name's last number becomes 6, which the check reports as PDF 6 against a pool of 5.
  past_pool.replace(past_pool.find(leaf), leaf.size(), "\"lf0_s4_6\"");

  VoiceOptions one_window;
  // With one window the mcp static dimension is the full 25, so a GV model of 24 mismatches.
  one_window.window_count = 1;
  BaseVoiceFile gv = FlexibleVoice(one_window);
  gv.global_variance[0].body = hmm_test_voice::GvPayload(
      24, std::vector<double>(24, 1.0), std::vector<double>(24, 0.5));

  BaseVoiceFile no_windows = FlexibleVoice(VoiceOptions());
  // Emptying the second window set leaves the me stream without windows.
  no_windows.windows[1].body = "";

  const struct {
    std::string bytes, message;
  } kCases[] = {
      {past_pool, "stream \"lf0\" names PDF 6"},
      {gv.Render(), "GV dimension 24 of stream \"mcp\""},
      {no_windows.Render(), "stream \"me\""},
  };
  for (const auto& c : kCases) {
    // The checks run after parsing, so both read paths give the same single error.
    for (const bool memory : {false, true}) {
      ScopedLogCapture log;
      EXPECT_EQ(ReadVoice(c.bytes, memory), nullptr) << c.message;
      EXPECT_THAT(Errors(log), ElementsAre(HasSubstr(c.message)));
    }
  }
  // The compact trees of a compressed voice are checked too: the values
  // of the last tree (log F0, last state) end in the last phone's PDF 5.
  std::string lossless =
      hmm_test_voice::VoiceOfType(VoiceOptions(), kLosslessBinary).Render();
  ASSERT_NE(ReadVoice(lossless, true), nullptr);
  const std::string values("\x09\x00\x00\x00\x01\x00\x01\x00\x02\x00"
                           "\x02\x00\x03\x00\x03\x00\x04\x00\x05\x00",
                           20);
  const size_t at = lossless.rfind(values);
  ASSERT_NE(at, std::string::npos);
  // Byte 18 of the run is set to 6, so the last tree names PDF 6 as the expected message states.
  lossless[at + 18] = 6;
  for (const bool memory : {false, true}) {
    ScopedLogCapture log;
    EXPECT_EQ(ReadVoice(lossless, memory), nullptr);
    EXPECT_THAT(Errors(log),
                ElementsAre(HasSubstr("Decision tree 4 of stream \"lf0\" "
                                      "names PDF 6, but its pool holds 5")));
  }
}

TEST(SpecializedHmmVoiceTest, WindowsAndGlobalVarianceAreOptional) {
  for (const int windows : {1, 3}) {
    for (const bool gv : {false, true}) {
      VoiceOptions options;
      options.window_count = windows;
      options.global_variance = gv;
      for (const int type : {kFlexible, kLosslessBinary}) {
        ScopedLogCapture log;
        const std::unique_ptr<HmmVoice> voice = ReadVoice(
            hmm_test_voice::VoiceOfType(options, type).Render(), true);
        ASSERT_NE(voice, nullptr) << windows << gv << type;
        // The cepstral dimension is 25 per window, giving orders 24 and 74.
        EXPECT_EQ(voice->GetSpectralOrder(), 25 * windows - 1);
        // GV models exist only when the options ask for them, and both variants load either way.
        EXPECT_EQ(voice->gv_models().empty(), !gv);
      }
    }
  }
}

// A pool that does not load is named in a plain error after its own, and
// the voice follows with its error; a bad state count has only the latter.
TEST(SpecializedHmmVoiceTest, PoolFailuresAreNamed) {
  VoiceOptions options;
  options.states = 1;
  const std::string bytes = FlexibleVoice(options).Render();
  // The offset just after the <MODELS> line, where the pool set begins.
  const size_t body = bytes.find('\n', bytes.find("<MODELS>")) + 1;
  const int phones = static_cast<int>(hmm_test_voice::TestPhones().size());
  auto pool_bytes = [&](const char* stream) {
    const int dimension = hmm_test_voice::PoolOf(stream, options).dimension;
    // Two 4-byte counts, then one 8-byte value per phone and dimension; 3 phones at dimension 25
    // would take 4 + 4 + 600 = 608 bytes.
    return 4 + 4 + phones * dimension * 8;
  };
  // A 4-byte count, then two 4-byte values per phone.
  const size_t duration = 4 + phones * 2 * 4;
  const size_t mcp = pool_bytes("mcp");
  const size_t me = pool_bytes("me");
  std::string negative = bytes;
  // The pool set's first four bytes are set to all ones, the bad state count named above.
  negative.replace(body, 4, std::string("\xff\xff\xff\xff", 4));
  // A cut inside the leading count or a bad count gives only the voice's error; each later cut
  // falls on a pool boundary, so the next pool fails and names itself.
  const struct {
    std::string bytes;
    const char* pool_message;
  } kCases[] = {
      {bytes.substr(0, body + 2), nullptr},
      {negative, nullptr},
      {bytes.substr(0, body + 4), "hmm: Failed to load duration PDFs"},
      {bytes.substr(0, body + 4 + duration),
       "hmm: Failed to load cepstra PDFs"},
      {bytes.substr(0, body + 4 + duration + mcp),
       "hmm: Failed to load mixed excitation PDFs"},
      {bytes.substr(0, body + 4 + duration + mcp + me),
       "hmm: Failed to load mixed F0 PDFs"},
  };
  // The voice's error carries the source file prefix, unlike the pool messages, which are matched
  // exactly.
  const auto models_failed = AllOf(StartsWith("[specialized_hmm_voice.cc:"),
                                   EndsWith("] Failed to load models"));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes.size());
    ScopedLogCapture log;
    EXPECT_EQ(ReadVoice(c.bytes, false), nullptr);
    const std::vector<std::string> errors = Errors(log);
    if (c.pool_message == nullptr) {
      EXPECT_THAT(errors, ElementsAre(models_failed));
      continue;
    }
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[errors.size() - 2], c.pool_message);
    EXPECT_THAT(errors.back(), models_failed);
  }
}

TEST(SpecializedHmmVoiceTest, TruncatedVoicesFailCleanly) {
  VoiceOptions small;
  small.states = 2;
  for (int type = 0; type <= 3; ++type) {
    const std::string bytes =
        hmm_test_voice::VoiceOfType(small, type).Render();
    // The whole voice loads, so each failure below comes from truncation alone.
    ASSERT_NE(ReadVoice(bytes, true), nullptr);
    // The step grows with size: 0, 1, ..., 6, 8, 10, 12, 15, 18, 22, ..., so short prefixes are
    // all tried and long ones sparsely.
    for (size_t size = 0; size < bytes.size(); size += 1 + size / 6) {
      ScopedLogCapture log;
      EXPECT_EQ(ReadVoice(bytes.substr(0, size), true), nullptr) << size;
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
