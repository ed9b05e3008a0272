/*
 * Tests the base sections of HmmVoice through TestVoice, a subclass that reads and writes them in
 * the variants' order between the voice tags. Files come from BaseVoiceFile, which renders a
 * default voice whose fields each test damages or drops. LoadRendered strips the header line and
 * keeps the resource alive in the voice, since a mapping read from memory points into it. The
 * cases cover byte-for-byte round trips, stream sets per voice type, optional sections, logged
 * load failures, number formatting, save-side checks, Compare with CopyBaseFrom, and LoadFromFile.
 */
#include "engine/hmm/core/hmm_voice.h"

#include <cstdio>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/core/voice_file_sections.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/base_voice_file.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using hmm_test_voice::BaseVoiceFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Contains;

// A voice of only the base sections, in the order the variants use.
class TestVoice : public HmmVoice {
 public:
  // The compression type set here is the one LoadHeader expects the file to declare; a mismatch
  // fails the load.
  explicit TestVoice(int compression_type = 0) {
    set_compression_type(compression_type);
  }

  // Load checks the opening tag itself and records the token after the regression-class map, so
  // tests can see what the optional section left behind.
  bool Load(FileResource* file, ProjectFile*) override {
    if (ReadLine(file) != MakeOpeningTag(kVoiceSection)) return false;
    std::string token;
    if (!LoadHeader(file) || !LoadWindowCoefficients(file) ||
        !LoadGlobalVariance(file) ||
        !LoadRegressionClassMapping(file, &token)) {
      return false;
    }
    last_token = token;
    return token == MakeClosingTag(kVoiceSection);
  }
  bool Save(FileResource* file) const override {
    // Save picks the header line from the compression type, so a compressed voice writes the
    // compressed HMM kind.
    VoiceInfo(compression_type() == 0 ? VoiceInfo::kHmm
                                      : VoiceInfo::kCompressedHmm)
        .WriteHeader(file);
    WritePaddedLine(file, MakeOpeningTag(kVoiceSection));
    if (!SaveHeader(file) || !SaveWindowCoefficients(file) ||
        !SaveGlobalVariance(file) || !SaveRegressionClassMapping(file)) {
      return false;
    }
    return WritePaddedLine(file, MakeClosingTag(kVoiceSection));
  }
  bool ConvertFrom(const HmmVoice& other) override {
    return CopyBaseFrom(other);
  }
  int GetSpectralOrder() const override { return 24; }

  std::string last_token;
  // Holds the resource the voice was loaded from; it must stay alive as long as the mapping is
  // used.
  std::unique_ptr<FileResource> file;
};

// Loads a rendered file after its header line. The voice keeps the file:
// its mapping is read in place.
bool LoadRendered(const std::string& bytes, TestVoice* voice) {
  voice->file.reset(new MemoryFileResource(bytes));
  VoiceInfo info;
  // An unknown header kind fails before Load runs.
  if (info.ReadHeader(voice->file.get()) == VoiceInfo::kUnknown) return false;
  return voice->Load(voice->file.get(), nullptr);
}

TEST(HmmVoiceTest, DefaultVoiceRoundTripsByteForByte) {
  // Types 0, 3 and 8 cover the three stream layouts of SetupModelTypes.
  for (int type : {0, 3, 8}) {
    BaseVoiceFile file = BaseVoiceFile::Default(type);
    file.regression_class_map = hmm_test_voice::RegressionClassMapPayload(
        {{"mcp_s2_untied_1", 3}, {"lf0_s2_untied_1-3", 7}});
    const std::string bytes = file.Render();
    TestVoice voice;
    ScopedLogCapture log;
    ASSERT_TRUE(LoadRendered(bytes, &voice)) << type;
    // A default file must load without logging anything, including the optional-section errors.
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(16000, voice.GetSampleRate());
    EXPECT_EQ(80, voice.GetFramePeriod());
    EXPECT_FLOAT_EQ(0.42f, voice.frequency_warping());
    // The mcp entry of the mapping gives class 3 for this lookup.
    EXPECT_EQ(3, voice.regression_class_mapping().LookupClass(kMcp, 0, -1, 0));
    ASSERT_NE(nullptr, voice.vocoder_prerequisite());
    const auto* sonell = dynamic_cast<const SonellPrerequisiteData<float>*>(
        voice.vocoder_prerequisite());
    ASSERT_NE(nullptr, sonell);
    EXPECT_EQ(640, sonell->mel_warper().num_rows());
    // Saving the loaded voice must reproduce the rendered bytes exactly, header line included.
    EXPECT_EQ(bytes,
              SaveToBytes([&](FileResource* f) { return voice.Save(f); }));
    // Through a stdio resource too.
    TestVoice from_stdio;
    from_stdio.file = StdioResourceOver(bytes);
    VoiceInfo info;
    info.ReadHeader(from_stdio.file.get());
    ASSERT_TRUE(from_stdio.Load(from_stdio.file.get(), nullptr));
    // A voice loaded from the stdio resource must equal the one loaded from memory, with zero
    // tolerance.
    EXPECT_TRUE(voice.Compare(from_stdio, 0));
  }
}

TEST(HmmVoiceTest, ModelTypesByVoiceType) {
  const struct {
    int type;
    std::vector<ModelType> streams;
    bool gtd;
  } kCases[] = {
      {0, {kMcp, kLf0, kDur}, false},
      {3, {kMcp, kMe, kLf0, kDur}, false},
      {8, {kMcp, kMe, kLf0, kDur}, true},
  };
  for (const auto& c : kCases) {
    TestVoice voice;
    ASSERT_TRUE(LoadRendered(BaseVoiceFile::Default(c.type).Render(), &voice));
    EXPECT_EQ(c.streams, voice.model_types());
    EXPECT_EQ(c.gtd, voice.f0_gtd());
    // Mixed excitation follows any voice type other than 0.
    EXPECT_EQ(c.type != 0, voice.has_mixed_excitation());
    // Window sets exist for every stream except duration, hence one fewer than the streams.
    EXPECT_EQ(c.streams.size() - 1, voice.window_sets().size());
  }
}

TEST(HmmVoiceTest, OptionalSections) {
  BaseVoiceFile file = BaseVoiceFile::Default(3);
  file.compression.present = false;
  file.checksum.present = false;
  file.global_variance.clear();
  // The description spans two lines and must still load.
  file.description = {true, "A voice\nmade up"};
  file.timestamp = {true, "today"};
  TestVoice voice(0);
  ASSERT_TRUE(LoadRendered(file.Render(), &voice));
  EXPECT_EQ(0, voice.compression_type());
  EXPECT_EQ(0u, voice.checksum());
  EXPECT_TRUE(voice.gv_models().empty());
  // An empty mapping: the token after the sections is the closing tag.
  EXPECT_EQ("</QUARN-HMM-VOICE>", voice.last_token);

  file.gamma_stage.present = false;
  file.box_cox_lambda.present = false;
  TestVoice without_gamma;
  ScopedLogCapture log;
  ASSERT_TRUE(LoadRendered(file.Render(), &without_gamma));
  EXPECT_EQ(0, without_gamma.gamma_stage());
  // Missing gamma stage and Box-Cox sections still load with defaults, but each logs a
  // missing-opening-tag error, in that order.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Opening tag \"MGC-GAMMA-STAGE\""),
                          HasSubstr("Opening tag \"F0-BOX-COX-LAMBDA\"")));
}

TEST(HmmVoiceTest, HeaderFailures) {
  const struct {
    const char* what;
    void (*damage)(BaseVoiceFile*);
    int compression_type;
    // Each case damages one field of a type-3 file and names a substring the logged errors must
    // contain.
    const char* message;
  } kCases[] = {
      {"compression 4", [](BaseVoiceFile* f) { f->compression.text = "4"; },
       0, "Invalid compression type"},
      {"compression -1", [](BaseVoiceFile* f) { f->compression.text = "-1"; },
       0, "Invalid compression type"},
      {"compression 1", [](BaseVoiceFile* f) { f->compression.text = "1"; },
       0, "Trying to load voice of wrong compression type."},
      {"voice type 12", [](BaseVoiceFile* f) { f->voice_type = "12"; }, 0,
       "Unknown voice type: \"12\""},
      {"sample rate", [](BaseVoiceFile* f) { f->sample_rate = "2000000000"; },
       0, "Invalid sample rate"},
      {"rate missing", [](BaseVoiceFile* f) { f->sample_rate = "x\n</DSP>"; },
       0, "Invalid sample rate 0"},
      {"windows", [](BaseVoiceFile* f) { f->windows[1].body = "3 1 2\n"; },
       0, "Failed to parse window coefficients of \"me\""},
      {"gv tag", [](BaseVoiceFile* f) { f->global_variance[1].stream = "x"; },
       0, "[GV] Opening tag \"me\" not found"},
      {"gv size",
       [](BaseVoiceFile* f) {
         f->global_variance[0].body =
             hmm_test_voice::GvPayload(1000, {1}, {1});
       },
       0, "Failed to load GV model of \"mcp\""},
      {"rcm", [](BaseVoiceFile* f) {
         f->regression_class_map =
             hmm_test_voice::RegressionClassMapPayload({{"a", 1}}, 1);
       },
       0, "Failed to load adaptation regression class mapping!"},
  };
  for (const auto& c : kCases) {
    BaseVoiceFile file = BaseVoiceFile::Default(3);
    c.damage(&file);
    // The voice expects compression 0 in every case, so the file's "1" in the third case is a
    // mismatch.
    TestVoice voice(c.compression_type);
    ScopedLogCapture log;
    EXPECT_FALSE(LoadRendered(file.Render(), &voice)) << c.what;
    EXPECT_THAT(log.Texts(kLogLevelError), Contains(HasSubstr(c.message)))
        << c.what;
  }
  // The right compression type of a compressed voice loads.
  BaseVoiceFile file = BaseVoiceFile::Default(3);
  file.compression.text = "1";
  TestVoice compressed(1);
  // The same "1" loads once the voice expects compression 1.
  EXPECT_TRUE(LoadRendered(file.Render(), &compressed));
}

TEST(HmmVoiceTest, NumbersAsWritten) {
  BaseVoiceFile file = BaseVoiceFile::Default(0);
  file.checksum.text = "4000000000";
  TestVoice voice;
  ASSERT_TRUE(LoadRendered(file.Render(), &voice));
  // A checksum written above the int range reads back saturated at 2147483647.
  EXPECT_EQ(2147483647u, voice.checksum());

  // Written values keep their full unsigned checksum, while the warping is saved with three
  // decimals: 0.4225 becomes 0.423.
  voice.set_checksum(4000000000u);
  voice.set_frequency_warping(0.4225f);
  const std::string saved =
      SaveToBytes([&](FileResource* f) { return voice.SaveHeader(f); });
  EXPECT_THAT(saved, HasSubstr("\n4000000000\n"));
  EXPECT_THAT(saved, HasSubstr("\n0.423\n"));
  MemoryFileResource header(saved);
  TestVoice again;
  ASSERT_TRUE(again.LoadHeader(&header));
  EXPECT_FLOAT_EQ(0.423f, again.frequency_warping());
  // A second header load replaces the prerequisite data.
  header.Rewind();
  ASSERT_TRUE(again.LoadHeader(&header));
}

TEST(HmmVoiceTest, SavesOnlyWhatReadsBack) {
  TestVoice voice;
  ASSERT_TRUE(LoadRendered(BaseVoiceFile::Default(0).Render(), &voice));
  std::string windows = SaveToBytes(
      [&](FileResource* f) { return voice.SaveWindowCoefficients(f); });
  EXPECT_THAT(windows, HasSubstr("<mcp>"));
  EXPECT_THAT(windows, HasSubstr("<lf0>"));
  // A type-0 voice has no me stream, so no me window block is written.
  EXPECT_THAT(windows, ::testing::Not(HasSubstr("<me>")));

  voice.mutable_gv_models()->clear();
  EXPECT_EQ("", SaveToBytes([&](FileResource* f) {
              return voice.SaveGlobalVariance(f);
            }));
  (*voice.mutable_gv_models())[kMcp] = std::make_shared<GvModel>(2);
  ScopedLogCapture log;
  EXPECT_EQ("<save failed>", SaveToBytes([&](FileResource* f) {
              return voice.SaveGlobalVariance(f);
            }));
  // Dropping the lf0 window set fails the window save, since the reader needs one per stream but
  // duration.
  voice.mutable_window_sets()->erase(kLf0);
  EXPECT_EQ("<save failed>", SaveToBytes([&](FileResource* f) {
              return voice.SaveWindowCoefficients(f);
            }));
  // Each failed save logs exactly one error.
  EXPECT_EQ(2u, log.Texts(kLogLevelError).size());
}

TEST(HmmVoiceTest, CompareAndCopyBase) {
  BaseVoiceFile file = BaseVoiceFile::Default(3);
  file.regression_class_map =
      hmm_test_voice::RegressionClassMapPayload({{"mcp_s2_untied_1", 3}});
  TestVoice voice, same, copy;
  ASSERT_TRUE(LoadRendered(file.Render(), &voice));
  ASSERT_TRUE(LoadRendered(file.Render(), &same));
  EXPECT_TRUE(voice.Compare(same, 0));
  // ConvertFrom here is only CopyBaseFrom, so the copy gets the mapping and shares the window set
  // objects, as the pointer equality shows.
  ASSERT_TRUE(copy.ConvertFrom(voice));
  EXPECT_EQ(3, copy.regression_class_mapping().LookupClass(kMcp, 0, -1, 0));
  EXPECT_EQ(voice.window_sets().at(kMe), copy.window_sets().at(kMe));
  {
    ScopedLogCapture log;
    // The copy does not own its data, and the owner flag is the only difference Compare reports.
    EXPECT_FALSE(voice.Compare(copy, 0));
    EXPECT_THAT(log.Texts(kLogLevelInfo),
                ElementsAre(HasSubstr("Data owner differs")));
  }
  // Each case changes one base field of a freshly loaded voice, and Compare must log only the
  // first difference found.
  const struct {
    void (*change)(TestVoice*);
    const char* message;
  } kCases[] = {
      {[](TestVoice* v) { v->set_checksum(1); }, "Checksum values differ"},
      {[](TestVoice* v) { v->set_sample_rate(8000); }, "Sample rates differ"},
      {[](TestVoice* v) { v->set_f0_box_cox_lambda(0.5f); },
       "Box cox factors differ"},
      {[](TestVoice* v) {
         (*v->mutable_gv_models())[kMe] = std::make_shared<GvModel>(1);
       },
       "Different sizes (5, 1)"},
      {[](TestVoice* v) { v->mutable_window_sets()->erase(kMe); },
       "Dynamic window differs (first)"},
  };
  for (const auto& c : kCases) {
    TestVoice changed;
    ASSERT_TRUE(LoadRendered(file.Render(), &changed));
    c.change(&changed);
    ScopedLogCapture log;
    EXPECT_FALSE(voice.Compare(changed, 0));
    EXPECT_THAT(log.Texts(kLogLevelInfo), ElementsAre(HasSubstr(c.message)));
  }
}

TEST(HmmVoiceTest, LoadFromFile) {
  const std::string path = ::testing::TempDir() + "/hmm_voice_test.voice";
  const std::string bytes = BaseVoiceFile::Default(3).Render();
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  TestVoice voice;
  // LoadFromFile reads the header line itself, unlike LoadRendered.
  EXPECT_TRUE(voice.LoadFromFile(path));
  MemoryFileResource file(bytes);
  EXPECT_TRUE(IsHmmVoiceResource(&file));

  out = fopen(path.c_str(), "wb");
  fputs("no header\n", out);
  fclose(out);
  ScopedLogCapture log;
  // A file without a header line and a missing file both fail, each with its own logged error.
  EXPECT_FALSE(TestVoice().LoadFromFile(path));
  EXPECT_FALSE(TestVoice().LoadFromFile(path + ".missing"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("Invalid type. Voice header possibly "
                                 "missing")));
  EXPECT_THAT(log.Texts(kLogLevelError), Contains(HasSubstr("Failed to open")));
  remove(path.c_str());
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
