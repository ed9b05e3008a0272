/*
 * Tests of the "embedded_hmm" synthesis method. Projects written by the test-voice tool create the
 * synthesizer by name and load a voice of each compression type, both constructors log their
 * start, failed loads leave no voice, whole-utterance synthesis is refused, and the registry keeps
 * the first creator of a name. Each test captures log output with ScopedLogCapture for the span it
 * checks, so messages from other steps do not reach its expectations.
 */
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesizer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/synthesizer_registry.h"
#include "engine/synthesizer/testing/mmap_file_factory.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using hmm_test_voice::BaseVoiceFile;
using hmm_test_voice::VoiceOfType;
using hmm_test_voice::VoiceOptions;

// The "embedded_hmm" projects make_hmm_test_voice writes at build time.
TEST(EmbeddedHmmSynthesizerTest, ProjectsCreateTheSynthesizerByName) {
  // The kinds are listed in compression-type order: index `type` is the compression_type()
  // expected of the loaded voice further down, so reordering this list breaks that check.
  const std::string kKinds[] = {"flexible", "16bit", "8bit", "lossless"};
  for (int type = 0; type < 4; ++type) {
    SCOPED_TRACE(kKinds[type]);
    MmapFileResource file;
    ASSERT_TRUE(file.Open(std::string(HMM_TEST_VOICE_DIR) +
                              "/project_embedded_" + kKinds[type] + ".txt",
                          false, nullptr));
    ProjectFile project;
    ASSERT_TRUE(project.Load(&file));
    project.SetPrefix(HMM_TEST_VOICE_DIR);
    SynthesizerResources resources;
    MmapFileFactory factory;
    ScopedLogCapture log;
    // The count of exactly one start message below shows that creating from a project constructs a
    // single EmbeddedHmmSynthesizer, through either constructor.
    const std::unique_ptr<Synthesizer> synthesizer =
        Synthesizer::Create(&project, true, &resources, &factory, &factory);
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
    const std::vector<std::string> info = log.Texts(kLogLevelInfo);
    EXPECT_EQ(std::count_if(info.begin(), info.end(),
                            [](const std::string& text) {
                              return text.find("Embedded HMM synthesizer "
                                               "initialized.") !=
                                     std::string::npos;
                            }),
              1);
    // The cast proves that the creator looked up by the project's method name builds the embedded
    // class and not just some Synthesizer.
    const auto* embedded =
        dynamic_cast<const EmbeddedHmmSynthesizer*>(synthesizer.get());
    ASSERT_NE(embedded, nullptr);
    ASSERT_NE(embedded->voice(), nullptr);
    EXPECT_EQ(embedded->voice()->compression_type(), type);
    EXPECT_EQ(synthesizer->SampleRate(), 16000);
  }
  // Checked after the loop so the registry still holds this unit's creator after the projects have
  // used it.
  EXPECT_EQ(SynthesizerRegistry::Lookup("embedded_hmm"),
            CreateEmbeddedHmmSynthesizer);
}

TEST(EmbeddedHmmSynthesizerTest, EachSynthesizerLogsItsStart) {
  ScopedLogCapture log;
  TreeMap params;
  EmbeddedHmmSynthesizer first;
  EmbeddedHmmSynthesizer second(&params);
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Embedded HMM synthesizer initialized."),
                          HasSubstr("Embedded HMM synthesizer initialized.")));
}

// A good load first, then two failing loads. The last checks show that a failed load does not keep
// the earlier good voice: voice() is null and SampleRate() reports -1.
TEST(EmbeddedHmmSynthesizerTest, FailedLoadsLeaveNoVoice) {
  VoiceOptions options;
  options.states = 2;
  EmbeddedHmmSynthesizer synthesizer;
  MemoryFileResource good(VoiceOfType(options, 1).Render());
  ASSERT_TRUE(synthesizer.LoadVoice(&good));
  EXPECT_EQ(synthesizer.SampleRate(), 16000);

  // A wrong magic line: the factory refuses, the load is not tried.
  BaseVoiceFile bad_magic = VoiceOfType(options, 1);
  // Any opening tag other than the one the tool writes is rejected by the voice factory before any
  // variant's Load runs.
  bad_magic.magic_line = "<QUARN-HMM-VOICE-2>";
  MemoryFileResource refused(bad_magic.Render());
  {
    ScopedLogCapture log;
    EXPECT_FALSE(synthesizer.LoadVoice(&refused));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Invalid opening tag in HMM voice")));
  }

  std::string cut = VoiceOfType(options, 1).Render();
  // Halving the rendered file keeps its opening tag, so the factory accepts it and the failure
  // comes from inside the load, logged as "Failed to load HMM voice" among possibly other errors.
  cut.resize(cut.size() / 2);
  MemoryFileResource broken(cut);
  ScopedLogCapture log;
  EXPECT_FALSE(synthesizer.LoadVoice(&broken));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("Failed to load HMM voice")));
  EXPECT_EQ(synthesizer.voice(), nullptr);
  EXPECT_EQ(synthesizer.SampleRate(), -1);
}

TEST(EmbeddedHmmSynthesizerTest, WholeUtteranceSynthesisIsRefused) {
  VoiceOptions options;
  options.states = 2;
  EmbeddedHmmSynthesizer synthesizer;
  MemoryFileResource file(VoiceOfType(options, 3).Render());
  ASSERT_TRUE(synthesizer.LoadVoice(&file));
  TreeMap params;
  ScopedLogCapture log;
  // voice() hands out a const pointer, and Synthesize is not const, hence the cast.
  hmm::HmmVoice* voice = const_cast<hmm::HmmVoice*>(synthesizer.voice());
  // Whole-utterance synthesis fails with one error; embedded voices produce audio only through
  // InitializeSynthesis and SynthesizeNextBuffer.
  EXPECT_FALSE(voice->Synthesize(&params, nullptr, nullptr));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "Only buffered synthesis is supported in this mode")));
}

// A creator that builds nothing; registering it under an existing name shows whether a later
// registration would replace the first.
Synthesizer* NewNone() { return nullptr; }

// Every registration frees the registry at exit; only the first finds it,
// and the first creator of a name stays.
TEST(EmbeddedHmmSynthesizerRegistryDeathTest, SecondCreatorIsIgnored) {
  // The block runs in a child process, so the extra registrations and the frees do not change the
  // registry for other tests. Exit code 2 means a duplicate name replaced the first creator, 3
  // means Free left entries behind, and freeing twice must not crash.
  EXPECT_EXIT(
      {
        static SynthesizerRegistration extra("embedded_hmm", NewNone);
        static SynthesizerRegistration other("other_method", NewNone);
        if (SynthesizerRegistry::Lookup("embedded_hmm") !=
            CreateEmbeddedHmmSynthesizer) {
          // _exit ends the child at once, without the exit-time frees that the registrations set
          // up.
          _exit(2);
        }
        SynthesizerRegistry::Free();
        SynthesizerRegistry::Free();
        if (SynthesizerRegistry::Lookup("embedded_hmm") != nullptr) _exit(3);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
