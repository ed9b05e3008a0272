/*
 * Checks that the generic synthesizer factory builds an HMM synthesizer from a project on disk,
 * and that broken voice files or engine parameters make creation return null with logged errors.
 * The fixture writes engine, data, compile and voice files into a temporary directory and builds a
 * project over them. Each test may overwrite one of those files before calling Create, so the
 * fixture's files are the baseline. Other tests load voices straight into an HmmSynthesizer, load
 * the build-time test projects of each compression variant, and check the registry at process
 * exit.
 */
#include "engine/hmm/synthesizer/hmm_synthesizer.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/testing/file_contents.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/synthesizer_registry.h"
#include "engine/synthesizer/testing/mmap_file_factory.h"
#include "engine/synthesizer/testing/project_files.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using hmm_test_voice::BaseVoiceFile;
using hmm_test_voice::FlexibleVoice;
using hmm_test_voice::VoiceOptions;

// Base engine parameters: tests append further "key value ;" entries to this text, so it ends with
// a complete entry and a newline.
const std::string kEngine =
    "synthesis_method \"hmm\" ; unit_type \"phone\" ; hts_features.name "
    "\"N\" ;\n";

// A project whose "RunVoiceFile" is a synthetic flexible voice.
class HmmSynthesizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary directory must exist before any file is written into it.
    ASSERT_TRUE(directory_.ok());
    const std::string phones =
        FileContents(LYRRA_TEST_SOURCE_DIR
                 "/../../ling_arch/tests/data/voice_params.txt");
    // An empty read means the shared phone data was not found; asserting here stops the test
    // before the files below are written.
    ASSERT_FALSE(phones.empty());
    directory_.Write("engine.txt", kEngine);
    directory_.Write("data.txt", phones + "language \"en-US\" ;\n");
    directory_.Write("compile.txt", "\n");
    // A voice rendered from default options, the flexible variant at 16000 Hz that
    // CreateByNameLoadsTheVoice expects.
    directory_.Write("voice.bin", FlexibleVoice(VoiceOptions()).Render());
    // Builds project_ over the directory with one entry, "pat" spelled "p a1 t".
    SetUpProjectFiles({{"pat", {"p a1 t"}}}, &directory_, &project_);
  }

  // Goes through the generic factory with the fixture's resources and passes the same mmap factory
  // for both factory parameters; returns null when any load fails.
  std::unique_ptr<Synthesizer> Create() {
    return Synthesizer::Create(&project_, true, &resources_, &factory_,
                               &factory_);
  }

  // A mkdtemp-style template whose trailing X's make the name unique; SetUp checks ok() before
  // anything is written.
  TempDirectory directory_{"/tmp/hmm_synthesizer_test_XXXXXX"};
  ProjectFile project_;
  SynthesizerResources resources_;
  MmapFileFactory factory_;
};

TEST_F(HmmSynthesizerTest, CreateByNameLoadsTheVoice) {
  ScopedLogCapture log;
  const std::unique_ptr<Synthesizer> synthesizer = Create();
  ASSERT_NE(synthesizer, nullptr);
  // Creation must succeed without a single logged error.
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  // The dynamic_cast proves that synthesis_method "hmm" chose the HMM class and not some other
  // synthesizer.
  const HmmSynthesizer* hmm =
      dynamic_cast<const HmmSynthesizer*>(synthesizer.get());
  ASSERT_NE(hmm, nullptr);
  ASSERT_NE(hmm->voice(), nullptr);
  // Default VoiceOptions render a flexible voice, so the loaded voice must report kFlexible.
  EXPECT_EQ(hmm->voice()->compression_type(), hmm::kFlexible);
  EXPECT_EQ(synthesizer->SampleRate(), 16000);
  // The registry's "hmm" entry must be the HMM creation function itself.
  EXPECT_EQ(SynthesizerRegistry::Lookup("hmm"), CreateHmmSynthesizer);
}

// Each case overwrites voice.bin with a broken file and expects creation to fail. A case-specific
// error must appear somewhere in the log, and the generic "Failed to load voice" must be the last
// error.
TEST_F(HmmSynthesizerTest, VoiceLoadFailures) {
  BaseVoiceFile bad_tag = FlexibleVoice(VoiceOptions());
  // Only the header line is changed, so loading fails at the opening-tag check.
  bad_tag.magic_line = "<QUARN-HMM-VOICE> x";
  std::string cut = FlexibleVoice(VoiceOptions()).Render();
  // Halving a valid file keeps the header but cuts the body, so the tag check passes and the full
  // load fails.
  cut.resize(cut.size() / 2);
  const struct {
    std::string voice;
    std::vector<std::string> errors;
  } kCases[] = {
      {bad_tag.Render(),
       {"Invalid opening tag in HMM voice", "Failed to load voice: "}},
      {cut, {"Failed to load HMM voice", "Failed to load voice: "}},
      {"GLOSS-WAYX\r\n<QUARN-HMM-VOICE>\n",
       {"Cannot determine voice type", "Failed to load voice: "}},
  };
  for (const auto& c : kCases) {
    directory_.Write("voice.bin", c.voice);
    ScopedLogCapture log;
    EXPECT_EQ(Create(), nullptr);
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    // The size is checked before indexing, so a shorter log fails with the case's expected message
    // in the output.
    ASSERT_GE(errors.size(), 2u) << c.errors[0];
    EXPECT_THAT(errors, Contains(HasSubstr(c.errors[0])));
    EXPECT_THAT(errors.back(), HasSubstr(c.errors[1]));
  }
}

TEST_F(HmmSynthesizerTest, LoadReadsTheScaleFileAmongTheDataFiles) {
  // One entry; the check at the end expects the loaded table to hold the key "^a-b+c".
  directory_.Write("scale.txt", "{abcdef^a-b+c -s0}=0.5\n");
  // The scale file is named relative to the voice's data files.
  directory_.Write("engine.txt",
                   kEngine + "param_scale_factors_file \"scale.txt\" ;\n");
  ScopedLogCapture log;
  const std::unique_ptr<Synthesizer> synthesizer = Create();
  ASSERT_NE(synthesizer, nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  // static_cast is enough because creation with "hmm" succeeded; the dynamic_cast then requires
  // the standard voice class, whose scale_postfilter is checked.
  const auto* voice = dynamic_cast<const hmm::StandardHmmVoice*>(
      static_cast<const HmmSynthesizer*>(synthesizer.get())->voice());
  ASSERT_NE(voice, nullptr);
  ASSERT_NE(voice->scale_postfilter(), nullptr);
  EXPECT_EQ(voice->scale_postfilter()->table().count("^a-b+c"), 1u);
}

// What every utterance would read is checked once, when the voice loads.
TEST_F(HmmSynthesizerTest, BadEngineParametersFailTheLoad) {
  // The open error reports the absolute path it tried, so the expected text is built from the
  // directory.
  const std::string absent = directory_.path() + "/absent.txt";
  const struct {
    std::string engine;
    std::string message;
  } kCases[] = {
      {kEngine + "unit_type 1 ;", "unit_type is not a text"},
      {"synthesis_method \"hmm\" ; unit_type \"phone\" ; hts_features 1 ;",
       "hts_features is not a map"},
      {kEngine + "hts_features.name 1 ;", "hts_features.name is not a text"},
      {kEngine + "param_scale_factors_file 3 ;",
       "param_scale_factors_file is not a text"},
      {kEngine + "param_scale_factors_file \"absent.txt\" ;",
       "failed to open scale file " + absent + " for reading"},
      {kEngine + "param_scale_factors_file \"../scale.txt\" ;",
       "is not a relative path among the voice's data files"},
  };
  // Each case replaces engine.txt entirely and gets fresh resources, so every creation starts from
  // empty resources.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.engine);
    directory_.Write("engine.txt", c.engine + "\n");
    SynthesizerResources resources;
    ScopedLogCapture log;
    EXPECT_EQ(Synthesizer::Create(&project_, true, &resources, &factory_,
                                  &factory_),
              nullptr);
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    // The specific message may be anywhere among the errors, while the last error must be the
    // generic specialized-data failure.
    EXPECT_THAT(errors, Contains(HasSubstr(c.message)));
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.back(), HasSubstr("Failed to load specialized data"));
  }
}

// Loads voices directly into one HmmSynthesizer. A second successful load replaces the first,
// which the sample rate shows, and a refused third load leaves the second voice in place.
TEST(HmmSynthesizerVoiceTest, SecondLoadReplacesFailedKeeps) {
  HmmSynthesizer synthesizer;
  MemoryFileResource first(FlexibleVoice(VoiceOptions()).Render());
  ASSERT_TRUE(synthesizer.LoadVoice(&first));
  BaseVoiceFile other = FlexibleVoice(VoiceOptions());
  // Only the header's rate changes, so SampleRate tells which voice is loaded.
  other.sample_rate = "22050";
  MemoryFileResource second(other.Render());
  ASSERT_TRUE(synthesizer.LoadVoice(&second));
  EXPECT_EQ(synthesizer.SampleRate(), 22050);
  // A file the factory refuses leaves the voice as it was.
  BaseVoiceFile refused = FlexibleVoice(VoiceOptions());
  // A tag the voice factory rejects; the log must hold exactly this one error.
  refused.magic_line = "<QUARN-HMM-VOICE-2>";
  MemoryFileResource third(refused.Render());
  ScopedLogCapture log;
  EXPECT_FALSE(synthesizer.LoadVoice(&third));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid opening tag in HMM voice")));
  EXPECT_EQ(synthesizer.SampleRate(), 22050);
}

// The projects make_hmm_test_voice writes at build time: each loads its
// voice as its variant.
TEST(HmmTestVoiceProjectTest, EveryVariantLoads) {
  // The names are ordered by compression type, because the loop index is compared with
  // compression_type() below.
  const std::string kKinds[] = {"flexible", "16bit", "8bit", "lossless"};
  for (int type = 0; type < 4; ++type) {
    SCOPED_TRACE(kKinds[type]);
    MmapFileResource file;
    ASSERT_TRUE(file.Open(std::string(HMM_TEST_VOICE_DIR) + "/project_" +
                              kKinds[type] + ".txt",
                          false, nullptr));
    ProjectFile project;
    ASSERT_TRUE(project.Load(&file));
    // Prefixes the project's file names with the voice directory so the files are found there.
    project.SetPrefix(HMM_TEST_VOICE_DIR);
    SynthesizerResources resources;
    MmapFileFactory factory;
    ScopedLogCapture log;
    const std::unique_ptr<Synthesizer> synthesizer =
        Synthesizer::Create(&project, true, &resources, &factory, &factory);
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
    // static_cast assumes the factory returned an HmmSynthesizer, which CreateByNameLoadsTheVoice
    // checks with dynamic_cast.
    const auto* hmm = static_cast<const HmmSynthesizer*>(synthesizer.get());
    EXPECT_EQ(hmm->voice()->compression_type(), type);
    EXPECT_EQ(synthesizer->SampleRate(), 16000);
  }
}

// Creator that always returns null; it only fills registrations whose creator is never called.
Synthesizer* NewNothing() { return nullptr; }

// Every registration frees the registry at exit; only the first finds it.
TEST(HmmSynthesizerRegistryDeathTest, ReleasedOnceAtExit) {
  // The block runs in a child process, and the test passes only if that child ends with code 0.
  // exit(0) runs the destructors of the static registrations. Before that, a second "hmm"
  // registration must not have replaced the first: Lookup must still give CreateHmmSynthesizer.
  EXPECT_EXIT(
      {
        static SynthesizerRegistration extra("hmm", NewNothing);
        static SynthesizerRegistration other("other", NewNothing);
        if (SynthesizerRegistry::Lookup("hmm") != CreateHmmSynthesizer) {
          // _exit skips the destructors, so code 2 reports the failed lookup alone.
          _exit(2);
        }
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
