/*
 * Tests TextNormalizer end to end over files written to a fresh temporary directory. SetUp writes
 * a data params file, a text-norm params file whose chain is BrutalTokensToWords, an unparsable
 * file and a saved lexicon, and points the project's keys at them. Each test then loads the
 * normaliser and checks how params merge, where the lexicon comes from, which error each failed
 * load logs, and what requests produce or refuse. The last test runs BrutalTokensToWords alone
 * over hand-built token streams.
 */
#include "engine/text_normalizer/core/text_normalizer.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/synthesizer/testing/mmap_file_factory.h"
#include "engine/text_normalizer/core/brutal_tokens_to_words.h"
#include "google/protobuf/text_format.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

class TextNormalizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so pattern then holds the created directory's name.
    char pattern[] = "/tmp/text_normalizer_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    // Its "Missing" module is overridden by norm.txt in the normal set-up; used alone as the
    // text-norm file, it makes initialisation of the modules fail.
    Write("data.txt", "language \"en-US\" ; who.data \"data\" ; who.both "
                      "\"data\" ; text_norm.modules { \"Missing\" } ;\n");
    Write("norm.txt", "who.both \"norm\" ; text_norm.encoding \"C.UTF-8\" ; "
                      "text_norm.modules { \"BrutalTokensToWords\" } ;\n");
    Write("broken.txt", "no definition here\n");
    const std::unique_ptr<CombinedLexicon> lexicon =
        MakeCombinedLexicon({{"hello", {"h e1 l o"}}});
    // The lexicon file holds the bytes of a saved combined lexicon with one word, "hello".
    Write("lexicon.txt", SaveToBytes([&lexicon](FileResource* file) {
            return lexicon->Save(file);
          }));
    project_.SetPrefix(directory_);
    project_.SetString("ActiveLexicon", "lexicon.txt");
    project_.SetString("TextNormParamsFile", "norm.txt");
    project_.SetString("DataParamsFile", "data.txt");
  }
  void TearDown() override {
    // Files are removed first because rmdir only deletes an empty directory.
    for (const std::string& name : written_) {
      std::remove((directory_ + "/" + name).c_str());
    }
    rmdir(directory_.c_str());
  }
  void Write(const std::string& name, const std::string& text) {
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // Load reads it.
    std::ofstream(directory_ + "/" + name) << text;
    written_.push_back(name);
  }
  bool Load() {
    return normalizer_.Load(&project_, &resources_, &data_factory_,
                            &lexicon_factory_);
  }
  static markup::Sentence Sentence(const std::string& text) {
    markup::Sentence sentence;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &sentence));
    return sentence;
  }

  std::string directory_;
  std::vector<std::string> written_;
  ProjectFile project_;
  SynthesizerResources resources_;
  MmapFileFactory data_factory_;
  MmapFileFactory lexicon_factory_;
  TextNormalizer normalizer_;
};

TEST_F(TextNormalizerTest, LoadsParamsLexiconAndChain) {
  ASSERT_TRUE(Load());
  // The merged params live in the resources; the normaliser points at them.
  EXPECT_EQ(normalizer_.params(), resources_.params.get());
  EXPECT_EQ(resources_.params->GetPath("who.data")->GetString(), "data");
  // who.both is set by both files and norm.txt's value is the one kept.
  EXPECT_EQ(resources_.params->GetPath("who.both")->GetString(), "norm");
  ASSERT_NE(resources_.lexicon, nullptr);
  EXPECT_EQ(normalizer_.lexicon(), resources_.lexicon.get());
  EXPECT_TRUE(normalizer_.lexicon()->ContainsWordId("hello"));
  EXPECT_EQ(normalizer_.controller()->size(), 1);
}

TEST_F(TextNormalizerTest, UsesTheLexiconOfTheResources) {
  resources_.lexicon = MakeWordListLexicon({"given"});
  project_.SetString("ActiveLexicon", "absent.txt");
  // With a lexicon already in the resources, the ActiveLexicon file is not opened, as the absent
  // name and the unused lexicon factory show.
  ASSERT_TRUE(Load());
  EXPECT_TRUE(normalizer_.lexicon()->ContainsWordId("given"));
  EXPECT_EQ(lexicon_factory_.made, 0);
  EXPECT_EQ(resources_.lexicon_file, nullptr);
}

TEST_F(TextNormalizerTest, LoadTestsItsKeysInOrder) {
  for (const char* key : {"ActiveLexicon", "TextNormParamsFile",
                          "DataParamsFile"}) {
    SCOPED_TRACE(key);
    ProjectFile project;
    project.SetPrefix(directory_);
    // The keys before this one are defined, this one is the first missing.
    for (const char* other : {"ActiveLexicon", "TextNormParamsFile",
                              "DataParamsFile"}) {
      if (std::string(other) == key) break;
      project.SetString(other, "x");
    }
    SynthesizerResources resources;
    TextNormalizer normalizer;
    ScopedLogCapture log;
    EXPECT_FALSE(normalizer.Load(&project, &resources, &data_factory_,
                                 &lexicon_factory_));
    // Exactly one error, naming the key: Load checks ActiveLexicon, then TextNormParamsFile, then
    // DataParamsFile, stopping at the first missing.
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith(std::string("definition for \"") + key +
                                     "\"")));
  }
}

TEST_F(TextNormalizerTest, LoadFailuresGiveTheirMessages) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"DataParamsFile", "absent.txt", "Failed to load DataParamsFile \""},
      {"DataParamsFile", "broken.txt", "Failed to load params"},
      {"TextNormParamsFile", "absent.txt", "Failed to load TextNormParamsFile "},
      {"TextNormParamsFile", "broken.txt", "Failed to load params"},
      {"ActiveLexicon", "absent.txt", "Failed to open lexicon resource: "},
      {"ActiveLexicon", "broken.txt", "Failed to load lexicon"},
      {"TextNormParamsFile", "data.txt",
       "Initialization of text norm modules failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    // Each case changes one key and restores it afterwards, so the next case starts from the
    // working set-up.
    const std::string old = project_.GetCString(c.key);
    project_.SetString(c.key, c.value);
    SynthesizerResources resources;
    TextNormalizer normalizer;
    ScopedLogCapture log;
    EXPECT_FALSE(normalizer.Load(&project_, &resources, &data_factory_,
                                 &lexicon_factory_));
    ASSERT_FALSE(log.Texts(kLogLevelError).empty());
    // The last error logged is the one the case names.
    EXPECT_THAT(log.Texts(kLogLevelError).back(),
                ::testing::HasSubstr(c.message));
    project_.SetString(c.key, old);
  }
}

TEST_F(TextNormalizerTest, NormalizeTextMakesWords) {
  ASSERT_TRUE(Load());
  // The sentence adds a user entry "world" with a pronunciation but no spelling.
  const markup::Sentence sentence = Sentence(
      "say { text: 'hello world' } entry { id: 'world' c: '' p { id: "
      "'en-US.0' v: 'w o1 r l d' } }");
  std::unique_ptr<SynthesisOutput> output = normalizer_.NormalizeText(&sentence);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(StreamNames(*output->utterance->word_stream()),
            "sil hello world sil");
  EXPECT_TRUE(output->user_lexicon.ContainsWordId("world"));
  // With no spelling entries, no word ID is found for the spelling "world".
  EXPECT_EQ(output->user_lexicon.GetWordIdsForSpelling("world").size(), 0u);
  EXPECT_EQ(output->transform, nullptr);

  // The next request keeps only its own entries, and its transform.
  const markup::Sentence next = Sentence(
      "say { text: 'hello' } entry { id: 'other' c: '' s { id: '0' v: 'oh' } } "
      "transform { }");
  output = normalizer_.NormalizeText(&next);
  ASSERT_NE(output, nullptr);
  EXPECT_FALSE(output->user_lexicon.ContainsWordId("world"));
  EXPECT_TRUE(output->user_lexicon.ContainsWordId("other"));
  // Its entry's spelling "oh" maps to one word ID.
  EXPECT_EQ(output->user_lexicon.GetWordIdsForSpelling("oh").size(), 1u);
  // A transform in the markup gives a non-null transform on the output, as its absence gave null
  // above.
  EXPECT_NE(output->transform, nullptr);
}

TEST_F(TextNormalizerTest, RefusedRequests) {
  ASSERT_TRUE(Load());
  // A Say carrying only a voicemod is refused at the conversion to tokens.
  const markup::Sentence refused = Sentence("say { voicemod { f0_scale: 2 } }");
  // An empty lyrra2 Sentence, for which NormalizeMarkup logs that such markup is unsupported.
  const speech::lyrra::Sentence second;
  struct Case {
    std::function<std::unique_ptr<SynthesisOutput>()> run;
    const char* message;
  };
  const Case cases[] = {
      {[&] { return normalizer_.NormalizeText(nullptr); }, "No markup supplied!"},
      {[&] { return normalizer_.NormalizeMarkup(&second); },
       "lyrra2 markup is not supported in Brisk!"},
      {[&] { return normalizer_.NormalizeText(&refused); },
       "textnorm: Failed to convert a sentence of 1 Say(s) to tokens"},
  };
  for (const Case& c : cases) {
    ScopedLogCapture log;
    EXPECT_EQ(c.run(), nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError), Contains(EndsWith(c.message)));
  }
}

TEST_F(TextNormalizerTest, RequestTextIsLoggedAtDebugLevelOnly) {
  ASSERT_TRUE(Load());
  // The first Say holds text that must not reach logs above debug; the second makes the conversion
  // fail.
  const markup::Sentence refused = Sentence(
      "say { text: 'my pin is 1234' } say { voicemod { f0_scale: 2 } }");
  ScopedLogCapture log(kLogLevelDebug);
  EXPECT_EQ(normalizer_.NormalizeText(&refused), nullptr);
  // No message above debug level contains the request's digits, while the debug message quotes the
  // whole text.
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug),
              Each(Not(HasSubstr("1234"))));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("Failed to convert a sentence of 2 Say(s) to "
                                "tokens")));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              Contains(EndsWith("textnorm: Failed to convert text string "
                                "\"my pin is 1234\" to tokens")));
}

TEST(BrutalTokensToWordsTest, FramesTokenNamesWithSilence) {
  struct Case {
    std::vector<std::string> tokens;
    const char* words;
  };
  // Empty names at the ends become the framing "sil"; a "sil" token next to them and an empty name
  // in the middle add no word.
  const Case cases[] = {
      {{"", "a", "b", ""}, "sil a b sil"},
      {{"", "sil", "a", ""}, "sil a sil"},
      {{"", "a", "sil", ""}, "sil a sil"},
      {{"", ""}, "sil sil"},
      {{"", "a", "", "b", ""}, "sil a b sil"},
  };
  BrutalTokensToWords module(nullptr, nullptr);
  for (const Case& c : cases) {
    SynthesisOutput output;
    output.utterance.reset(new LinguisticUtterance);
    for (const std::string& name : c.tokens) {
      output.utterance->token_stream()->AppendNew()->features().SetString(
          "name", name);
    }
    EXPECT_TRUE(module.Process(&output));
    EXPECT_EQ(StreamNames(*output.utterance->word_stream()), c.words);
  }
  SynthesisOutput one;
  one.utterance.reset(new LinguisticUtterance);
  // A single token, shorter than the start and end pair of the cases above, makes Process return
  // false.
  one.utterance->token_stream()->AppendNew()->features().SetString("name", "");
  ScopedLogCapture log;
  EXPECT_FALSE(module.Process(&one));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
