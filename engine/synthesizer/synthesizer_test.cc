/*
 * Tests Synthesizer::Create against a temporary directory of parameter, lexicon and voice files,
 * using a TestSynthesizer registered under "test" that keeps the voice kind it reads. CreateTest
 * writes the files in SetUp and runs Create through two counting MmapFileFactory objects, so a
 * test can check the merged params tree, what the resources hold and how many files each factory
 * opened. Failure tests remove or break one input at a time and match the last logged error; the
 * rest cover HasSpeech, CompileLinguisticAttributes and empty records.
 */
#include "engine/synthesizer/synthesizer.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/synthesizer/synthesizer_registry.h"
#include "engine/synthesizer/testing/mmap_file_factory.h"
#include "engine/synthesizer/testing/project_files.h"
#include "engine/synthesizer/testing/stub_synthesizer.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A synthesizer that only records what Create gave it.
class TestSynthesizer : public StubSynthesizer {
 public:
  // Gives -1 while voice_kind_ is still negative, as the base contract asks when no voice is
  // loaded, and 16000 otherwise.
  int SampleRate() const override { return voice_kind_ < 0 ? -1 : 16000; }
  // Keeps whatever kind ReadHeader returns, even when loading then fails, and succeeds only for an
  // HMM voice; SetUp's voice.bin passes, as the first test checks, and broken.txt makes Create log
  // a voice failure.
  bool LoadVoice(FileResource* voice_file) override {
    VoiceInfo info;
    voice_kind_ = info.ReadHeader(voice_file);
    return voice_kind_ == VoiceInfo::kHmm;
  }

  int voice_kind() const { return voice_kind_; }

 private:
  int voice_kind_ = -1;
};

// A second class, to tell which creator a name kept.
class OtherSynthesizer : public TestSynthesizer {};

// Creators handed to the registry; NewNothing returns null so that Create's handling of a failed
// creator can be tested.
Synthesizer* NewTestSynthesizer() { return new TestSynthesizer; }
Synthesizer* NewOtherSynthesizer() { return new OtherSynthesizer; }
Synthesizer* NewNothing() { return nullptr; }

// Both registrations of "test" run in definition order during static initialisation; Register
// ignores the second, so Create must yield a TestSynthesizer, not an OtherSynthesizer.
SynthesizerRegistration test_registration("test", NewTestSynthesizer);
SynthesizerRegistration second_registration("test", NewOtherSynthesizer);
// At exit this last-defined registration is destroyed first and frees the map; the other
// destructors then free an already cleared, null registry.
SynthesizerRegistration null_registration("null", NewNothing);

// Yields an empty string when the file cannot be read, which SetUp turns into a failure.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(directory_.ok());
    const std::string phones = ReadFile(
        LYRRA_TEST_SOURCE_DIR "/../ling_arch/tests/data/voice_params.txt");
    ASSERT_FALSE(phones.empty());
    // Several files set each who.* key, so the surviving value shows the merge order: engine.txt
    // is read first and again after compile.txt, so its who.compile_engine beats data and compile,
    // while speaker.txt, read last, overrides who.speaker_engine.
    directory_.Write(
        "engine.txt",
        "synthesis_method \"test\" ; unit_type \"phone\" ; who.engine "
        "\"engine\" ; who.compile_engine \"engine\" ; who.speaker_engine "
        "\"engine\" ;\n");
    directory_.Write("data.txt", phones +
                                     "language \"en-US\" ; who.data \"data\" ; "
                                     "who.compile_engine \"data\" ; "
                                     "who.data_compile \"data\" ;\n");
    directory_.Write(
        "compile.txt",
        "who.compile_engine \"compile\" ; who.data_compile \"compile\" ;\n");
    directory_.Write("speaker.txt", "who.speaker_engine \"speaker\" ;\n");
    directory_.Write("broken.txt", "this is no definition\n");
    // A header that the first test shows is read as an HMM voice.
    directory_.Write("voice.bin", "GLOSS-WAY2\r\nvoice data");
    // Writes a lexicon holding pat and tip and defines the project keys that the missing-key test
    // later removes one by one.
    SetUpProjectFiles({{"pat", {"p a1 t"}}, {"tip", {"t i1 p"}}}, &directory_,
                      &project_);
  }

  std::unique_ptr<Synthesizer> Create() {
    // use_data_factory is true and the two factories are separate objects, so parameter files and
    // data files are counted apart.
    return Synthesizer::Create(&project_, true, &resources_, &param_factory_,
                               &data_factory_);
  }

  std::string Param(const std::string& path) const {
    return resources_.params->GetPath(path)->GetString();
  }

  TempDirectory directory_{"/tmp/synthesizer_test_XXXXXX"};
  ProjectFile project_;
  SynthesizerResources resources_;
  MmapFileFactory param_factory_;
  MmapFileFactory data_factory_;
};

TEST_F(CreateTest, MergesParameterFilesInOrderAndLoadsEverything) {
  project_.SetString("SpeakerParamsFile", "speaker.txt");
  ScopedLogCapture log;
  const std::unique_ptr<Synthesizer> synthesizer = Create();
  ASSERT_NE(synthesizer, nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  // The first registration of "test" is the one kept.
  EXPECT_NE(dynamic_cast<TestSynthesizer*>(synthesizer.get()), nullptr);
  EXPECT_EQ(dynamic_cast<OtherSynthesizer*>(synthesizer.get()), nullptr);

  EXPECT_EQ(Param("who.engine"), "engine");
  EXPECT_EQ(Param("who.data"), "data");
  EXPECT_EQ(Param("who.data_compile"), "compile");
  EXPECT_EQ(Param("who.compile_engine"), "engine");
  EXPECT_EQ(Param("who.speaker_engine"), "speaker");
  // Only subset "tiny" sets this key, as the next two tests check.
  EXPECT_FALSE(resources_.params->HasPath("suppress_missing_basetype_warning"));

  // The synthesizer borrows the tree and lexicon that the resources own, so both pointers match.
  EXPECT_EQ(synthesizer->params(), resources_.params.get());
  ASSERT_NE(resources_.lexicon, nullptr);
  EXPECT_EQ(synthesizer->lexicon(), resources_.lexicon.get());
  EXPECT_TRUE(synthesizer->lexicon()->ContainsWordId("pat"));
  EXPECT_NE(synthesizer->attributes(), nullptr);
  EXPECT_NE(resources_.lexicon_file, nullptr);
  ASSERT_NE(resources_.voice_file, nullptr);
  EXPECT_EQ(static_cast<TestSynthesizer*>(synthesizer.get())->voice_kind(),
            VoiceInfo::kHmm);
  // Engine, data, compile, engine again, speaker; lexicon and voice.
  EXPECT_EQ(param_factory_.made, 5);
  EXPECT_EQ(data_factory_.made, 2);
}

// Subset "tiny" makes Create add a true suppress_missing_basetype_warning; "tiny2" in the next
// test shows the match is exact, not a prefix.
TEST_F(CreateTest, SubsetTinySuppressesBasetypeWarning) {
  project_.SetString("subset", "tiny");
  ASSERT_NE(Create(), nullptr);
  EXPECT_TRUE(resources_.params->IsTrue("suppress_missing_basetype_warning"));
}

TEST_F(CreateTest, OtherSubsetLeavesParamsAlone) {
  project_.SetString("subset", "tiny2");
  ASSERT_NE(Create(), nullptr);
  EXPECT_FALSE(resources_.params->HasPath("suppress_missing_basetype_warning"));
}

// A lexicon already in the resources is used as is: ActiveLexicon names a missing file yet Create
// succeeds, leaves lexicon_file empty and opens only the voice through the data factory.
TEST_F(CreateTest, BorrowsLexiconOfResourcesWithoutOpeningAFile) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeWordListLexicon({"given"});
  const Lexicon* given = lexicon.get();
  resources_.lexicon = std::move(lexicon);
  project_.SetString("ActiveLexicon", "missing.txt");
  const std::unique_ptr<Synthesizer> synthesizer = Create();
  ASSERT_NE(synthesizer, nullptr);
  EXPECT_EQ(synthesizer->lexicon(), given);
  EXPECT_EQ(resources_.lexicon_file, nullptr);
  EXPECT_EQ(data_factory_.made, 1);
}

TEST_F(CreateTest, EachMissingProjectKeyIsReported) {
  for (const char* key : {"ActiveLexicon", "CompileParamsFile",
                          "DataParamsFile", "EngineParamsFile",
                          "RunVoiceFile"}) {
    SCOPED_TRACE(key);
    // A fresh project with the same prefix gets every key but the one under test.
    ProjectFile project;
    project.SetPrefix(directory_.path());
    for (const auto& entry : project_.definitions().features()) {
      if (entry.first != key) {
        project.SetString(entry.first, entry.second->GetString());
      }
    }
    SynthesizerResources resources;
    ScopedLogCapture log;
    EXPECT_EQ(Synthesizer::Create(&project, true, &resources, &param_factory_,
                                  &data_factory_),
              nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith(std::string("Project file does not "
                                                 "contain a definition for \"") +
                                     key + "\"")));
    // Every key is checked before the merged tree reaches the resources, since even a missing
    // RunVoiceFile leaves params null.
    EXPECT_EQ(resources.params, nullptr);
  }
}

TEST_F(CreateTest, UnknownMethodOrNullCreatorReadsOnlyTheTemporaryTree) {
  // An unregistered name and the "null" registration, whose creator returns null, fail the same
  // way.
  for (const char* method : {"nonesuch", "null"}) {
    SCOPED_TRACE(method);
    // Overwrites the fixture's engine.txt so that synthesis_method is its only key.
    directory_.Write("engine.txt",
                     std::string("synthesis_method \"") + method + "\" ;\n");
    SynthesizerResources resources;
    ScopedLogCapture log;
    EXPECT_EQ(Synthesizer::Create(&project_, true, &resources, &param_factory_,
                                  &data_factory_),
              nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith(std::string("Failed to manufature a "
                                                 "synthesizer called \"") +
                                     method + "\"!")));
    // The tree merged to read synthesis_method is dropped when no synthesizer is made.
    EXPECT_EQ(resources.params, nullptr);
  }
}

TEST_F(CreateTest, MissingMethodFailsWithOneError) {
  directory_.Write("engine.txt", "unit_type \"phone\" ;\n");
  ScopedLogCapture log;
  EXPECT_EQ(Create(), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Feature 'synthesis_method' not defined!")));
  EXPECT_EQ(resources_.params, nullptr);
}

TEST_F(CreateTest, FailuresGiveTheirStepsMessages) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  const std::string broken = directory_.path() + "/broken.txt";
  // Each step's file is either absent, so the project lookup fails, or broken.txt, so the step's
  // own loader fails with its message.
  const Case cases[] = {
      {"DataParamsFile", "absent.txt",
       "Failed to load \"DataParamsFile\" \"absent.txt\" from project file"},
      {"DataParamsFile", "broken.txt",
       "Failed to load language params file: "},
      {"CompileParamsFile", "absent.txt",
       "Failed to load \"CompileParamsFile\" \"absent.txt\" from project file"},
      {"CompileParamsFile", "broken.txt", "Failed to load compile params file"},
      {"SpeakerParamsFile", "absent.txt",
       "Failed to load \"SpeakerParamsFile\" \"absent.txt\" from project file"},
      {"SpeakerParamsFile", "broken.txt",
       "Failed to load speaker params file: "},
      {"ActiveLexicon", "absent.txt",
       "Failed to load \"ActiveLexicon\" \"absent.txt\" from project file"},
      {"ActiveLexicon", "broken.txt", "Failed to load lexicon: "},
      {"RunVoiceFile", "absent.txt",
       "Failed to load \"RunVoiceFile\" \"absent.txt\" from project file"},
      {"RunVoiceFile", "broken.txt", "Failed to load voice: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    // project_ is shared by all cases, so each one saves the old value and restores it below; keys
    // that were not defined, such as SpeakerParamsFile, are deleted again.
    const std::string old =
        project_.HasKey(c.key) ? project_.GetCString(c.key) : "";
    project_.SetString(c.key, c.value);
    SynthesizerResources resources;
    ScopedLogCapture log;
    EXPECT_EQ(Synthesizer::Create(&project_, true, &resources, &param_factory_,
                                  &data_factory_),
              nullptr);
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.back(), HasSubstr(c.message));
    // Broken files are named by their full path under the project directory; the compile params
    // message is not checked for it.
    if (std::string(c.value) == "broken.txt" &&
        std::string(c.key) != "CompileParamsFile") {
      EXPECT_THAT(errors.back(), HasSubstr(broken));
    }
    if (old.empty()) {
      project_.Delete(c.key);
    } else {
      project_.SetString(c.key, old);
    }
  }
}

TEST(SynthesizerTest, HasSpeechNeedsAWordOtherThanSil) {
  struct Case {
    std::vector<std::string> words;
    bool speech;
  };
  // Only the exact name "sil" counts as silence, so an empty name is speech and an utterance
  // without words has none.
  const Case cases[] = {
      {{}, false},
      {{"sil", "sil"}, false},
      {{"", "sil"}, true},
      {{"sil", "hello", "sil"}, true},
  };
  TestSynthesizer synthesizer;
  for (const Case& c : cases) {
    SynthesisOutput output;
    output.utterance.reset(new LinguisticUtterance);
    for (const std::string& word : c.words) {
      output.utterance->word_stream()->AppendNew()->features().SetString(
          "name", word);
    }
    // A word without a name is skipped.
    output.utterance->word_stream()->AppendNew();
    EXPECT_EQ(synthesizer.HasSpeech(output), c.speech);
  }
}

TEST(SynthesizerTest, CompileLinguisticAttributesNeedsParams) {
  TestSynthesizer synthesizer;
  ScopedLogCapture log;
  EXPECT_FALSE(synthesizer.CompileLinguisticAttributes());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Failed to compile linguistic attributes. "
                                   "Params not set.")));
}

// Builds a Record in storage whose every word holds the address of a stack
// sentinel: a field its constructor left unset points there, and freeing it
// on destruction is a wrong free that ASan reports.
template <typename Record, typename Check>
void OverSentinel(const Check& check) {
  int sentinel = 0;
  const void* address = &sentinel;
  alignas(Record) unsigned char storage[sizeof(Record)];
  // Fills whole pointer-sized slots only; a tail shorter than a pointer is left as it was.
  for (size_t at = 0; at + sizeof(address) <= sizeof(storage);
       at += sizeof(address)) {
    std::memcpy(storage + at, &address, sizeof(address));
  }
  // Default-initialised: nothing zeroes the storage first.
  Record* record = new (storage) Record;
  check(record);
  // The storage is a stack array, so the record is destroyed explicitly rather than deleted; this
  // is where a stray pointer to the sentinel would be freed.
  record->~Record();
}

TEST(SynthesizerTest, EmptyRecordsFreeNothing) {
  OverSentinel<SynthesizerResources>([](SynthesizerResources* resources) {
    EXPECT_EQ(resources->composite_audio_file, nullptr);
    EXPECT_EQ(resources->voice_file, nullptr);
    EXPECT_EQ(resources->lexicon_file, nullptr);
    EXPECT_EQ(resources->secondary_voice_file, nullptr);
    EXPECT_EQ(resources->lexicon, nullptr);
    EXPECT_EQ(resources->params, nullptr);
  });
  OverSentinel<SynthesisOutput>([](SynthesisOutput* output) {
    EXPECT_EQ(output->transform, nullptr);
    EXPECT_EQ(output->utterance, nullptr);
    EXPECT_EQ(output->wave, nullptr);
    EXPECT_EQ(output->unit_track, nullptr);
    EXPECT_EQ(output->parameter_track, nullptr);
    EXPECT_EQ(output->path_index, 0);
    EXPECT_FALSE(output->units_ready);
    EXPECT_FALSE(output->copycat);
    EXPECT_THAT(output->user_lexicon.GetAllWordIds(), IsEmpty());
    // Clearing the empty user lexicon frees nothing either.
    output->user_lexicon.Clear();
  });
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
