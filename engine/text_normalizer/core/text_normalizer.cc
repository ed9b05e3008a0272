/*
 * Implements TextNormalizer. Load fills the resources' params from two project files in turn,
 * loads the lexicon only when the resources have none, then sets up and inits the controller's
 * chain. NormalizeText and NormalizeMarkup both go through Normalize, which checks which markup
 * was given, tokenizes it and attaches the user params, user lexicon and transform, and then
 * through RunChain, which hands the output to the controller's Process.
 */
#include "engine/text_normalizer/core/text_normalizer.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/lexicon_loader.h"
#include "engine/common/core/log_text.h"
#include "engine/text_normalizer/tokenizer/tokenizer_brisk.h"

namespace speech {
namespace lyrra {
namespace {

// The text of a sentence's Says, for messages.
std::string SentenceText(const markup::Sentence& sentence) {
  // Says without text are left out; the others are joined by single spaces.
  std::string text;
  for (const markup::Say& say : sentence.say()) {
    if (!say.has_text()) continue;
    if (!text.empty()) text += " ";
    text += say.text();
  }
  return text;
}

}  // namespace

TextNormalizer::TextNormalizer() : controller_(new TextNormalizerController) {}

// Only the controller is destroyed here; params and lexicon belong to the resources.
TextNormalizer::~TextNormalizer() {
  controller_.reset();
  lexicon_ = nullptr;
  params_ = nullptr;
}

bool TextNormalizer::Init(ProjectFile* project,
                          FileResourceFactoryBase* data_factory,
                          FileResourceFactoryBase* lexicon_factory) {
  return controller_->Init(project, data_factory, lexicon_factory);
}

bool TextNormalizer::Load(ProjectFile* project, SynthesizerResources* resources,
                          FileResourceFactoryBase* data_factory,
                          FileResourceFactoryBase* lexicon_factory) {
  // All three keys are checked before anything loads, so a missing one returns false unlogged and
  // leaves the resources untouched.
  for (const char* key : {"ActiveLexicon", "TextNormParamsFile",
                          "DataParamsFile"}) {
    if (!project->Contains(key)) return false;
  }
  // An existing params tree is kept and loaded into.
  if (resources->params == nullptr) resources->params.reset(new TreeMap);
  {
    // One resource object is pointed first at "DataParamsFile" and then at "TextNormParamsFile",
    // and each is loaded into the same tree in that order.
    std::unique_ptr<FileResource> file = data_factory->NewResource();
    if (file == nullptr ||
        !project->GetResource(file.get(), "DataParamsFile", nullptr)) {
      LYRRA_LOG_ERROR("Failed to load %s \"%s\" from project file",
                      "DataParamsFile", project->GetPath("DataParamsFile").c_str());
      return false;
    }
    if (!resources->params->Load(file.get())) {
      LYRRA_LOG_ERROR("Failed to load params");
      return false;
    }
    if (!project->GetResource(file.get(), "TextNormParamsFile", nullptr)) {
      LYRRA_LOG_ERROR("Failed to load TextNormParamsFile %s from project file",
                      project->GetPath("TextNormParamsFile").c_str());
      return false;
    }
    if (!resources->params->Load(file.get())) {
      LYRRA_LOG_ERROR("Failed to load params");
      return false;
    }
  }
  // Set before the lexicon loads, since LoadLexicon reads "language" from params_.
  params_ = resources->params.get();

  // A lexicon already in the resources is used as it is; otherwise the file resource is kept in
  // the resources beside the lexicon loaded from it.
  if (resources->lexicon == nullptr) {
    resources->lexicon_file = lexicon_factory->NewResource();
    if (resources->lexicon_file == nullptr ||
        !project->GetResource(resources->lexicon_file.get(), "ActiveLexicon",
                              nullptr)) {
      LYRRA_LOG_ERROR("Failed to open lexicon resource: %s",
                      project->GetPath("ActiveLexicon").c_str());
      return false;
    }
    if (!LoadLexicon(resources->lexicon_file.get(), &resources->lexicon)) {
      LYRRA_LOG_ERROR("Failed to load lexicon");
      return false;
    }
  }
  lexicon_ = resources->lexicon.get();

  // The chain is built with the final params and lexicon before the controller's Init runs.
  if (!controller_->Setup(params_, lexicon_)) {
    LYRRA_LOG_ERROR("Initialization of text norm modules failed");
    return false;
  }
  return controller_->Init(project, data_factory, lexicon_factory);
}

bool TextNormalizer::LoadLexicon(FileResource* file,
                                 std::unique_ptr<Lexicon>* owner) {
  std::unique_ptr<Lexicon> lexicon = LexiconLoader::Load(file);
  if (lexicon == nullptr) return false;
  // Only a combined lexicon with a string "language" parameter is filtered to that language's
  // variants; any other lexicon is kept whole.
  if (lexicon->type() == kLexiconTypeCombined && params_->Contains("language") &&
      params_->Get("language")->type() == Val::STRING) {
    static_cast<CombinedLexicon*>(lexicon.get())
        ->FilterVariants(params_->Get("language")->GetString(), nullptr);
  }
  *owner = std::move(lexicon);
  return true;
}

std::unique_ptr<SynthesisOutput> TextNormalizer::Normalize(
    const markup::Sentence* first, const speech::lyrra::Sentence* second) {
  // Exactly one kind of markup must be given.
  if (first == nullptr && second == nullptr) {
    LYRRA_LOG_ERROR("No markup supplied!");
    return nullptr;
  }
  if (first != nullptr && second != nullptr) {
    LYRRA_LOG_ERROR("Can only accept one type of markup!");
    return nullptr;
  }
  std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
  // A new tokenizer per request, set up from params_ each time.
  TokenizerBrisk tokenizer;
  if (!tokenizer.Setup(params_)) {
    LYRRA_LOG_ERROR("Failed to setup tokenizer");
    return nullptr;
  }
  // A chain holding a module named "Tirwen" refuses every request, before the kind of markup is
  // checked.
  if (controller_->GetModule("Tirwen") != nullptr) {
    // The bridge to the second-generation pipeline is not built yet.
    LYRRA_LOG_ERROR("Failed to run text normalizer.");
    return nullptr;
  }
  if (second != nullptr) {
    LYRRA_LOG_ERROR("lyrra2 markup is not supported in Brisk!");
    return nullptr;
  }
  // On failure only the count of Says is logged at error level.
  output->utterance = tokenizer.Tokenize(first);
  if (output->utterance == nullptr) {
    // The text itself only at debug level: it is the page's.
    LYRRA_LOG_ERROR("textnorm: Failed to convert a sentence of %d Say(s) to "
                    "tokens", first->say_size());
    LYRRA_LOG_DEBUG("textnorm: Failed to convert text string \"%s\" to tokens",
                    LogText(SentenceText(*first)).c_str());
    return nullptr;
  }
  if (!TokenizerBrisk::AddUserParams(*first,
                                     &output->utterance->features())) {
    LYRRA_LOG_ERROR("Error in adding user defined params entries");
    return nullptr;
  }
  // The index is made after the entries are added, so lookups by spelling see them.
  tokenizer.AddUserLexiconEntries(first, &output->user_lexicon);
  output->user_lexicon.MakeSpellingIndex();
  // The transform is copied into the output, which then does not point into the request.
  if (first->has_transform()) {
    output->transform.reset(new markup::Transform(first->transform()));
  }
  return output;
}

std::unique_ptr<SynthesisOutput> TextNormalizer::RunChain(
    std::unique_ptr<SynthesisOutput> output) {
  // A null from Normalize passes through; a failing chain discards the whole output.
  if (output == nullptr || !controller_->Process(output.get())) return nullptr;
  return output;
}

std::unique_ptr<SynthesisOutput> TextNormalizer::NormalizeText(
    const markup::Sentence* sentence) {
  return RunChain(Normalize(sentence, nullptr));
}

std::unique_ptr<SynthesisOutput> TextNormalizer::NormalizeMarkup(
    const speech::lyrra::Sentence* sentence) {
  return RunChain(Normalize(nullptr, sentence));
}

}  // namespace lyrra
}  // namespace speech
