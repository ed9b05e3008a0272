/*
 * Builds a synthesizer from a project file. Create checks the required keys and reads the engine
 * parameters once, just to find synthesis_method, then asks the registry for a synthesizer of that
 * name. It then loads the full parameter set, compiles the linguistic attributes, loads or reuses
 * the lexicon, runs LoadSpecializedData and finally loads the voice. The parameter map, lexicon
 * and voice file are kept in the SynthesizerResources passed in, and the synthesizer holds raw
 * pointers into them, so the resources must outlive it.
 */
#include "engine/synthesizer/synthesizer.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/lexicon_loader.h"
#include "engine/synthesizer/synthesizer_registry.h"

namespace speech {
namespace lyrra {
namespace {

// The project's text of `key`, for messages; "" when it has none.
const char* KeyText(const ProjectFile& project, const char* key) {
  // HasKey is checked first, and a null text also gives "", so messages can always print the
  // result.
  if (!project.HasKey(key)) return "";
  const char* text = project.GetCString(key);
  return text == nullptr ? "" : text;
}

// Opens a new resource of `factory` on the project's `key` and reads it
// into `params`; `kind` names the file in the reading error. The resource
// is left in *file.
bool LoadParamsFile(ProjectFile* project, FileResourceFactoryBase* factory,
                    const char* key, const char* kind, TreeMap* params,
                    std::unique_ptr<FileResource>* file) {
  *file = factory->NewResource();
  // A null resource from the factory and a failed project lookup get the same message.
  if (*file == nullptr || !project->GetResource(file->get(), key, nullptr)) {
    LYRRA_LOG_ERROR("Failed to load \"%s\" \"%s\" from project file", key,
                    KeyText(*project, key));
    return false;
  }
  if (!params->Load(file->get())) {
    // The compile file's message carries no file name.
    if (std::string(kind) == "compile") {
      LYRRA_LOG_ERROR("Failed to load compile params file");
    } else {
      LYRRA_LOG_ERROR("Failed to load %s params file: %s", kind,
                      (*file)->GetName().c_str());
    }
    return false;
  }
  return true;
}

}  // namespace

Synthesizer::~Synthesizer() = default;

std::unique_ptr<Synthesizer> Synthesizer::Create(
    ProjectFile* project, bool use_data_factory,
    SynthesizerResources* resources, FileResourceFactoryBase* param_factory,
    FileResourceFactoryBase* data_factory) {
  // All five keys are required; a missing one returns null without logging.
  for (const char* key : {"ActiveLexicon", "CompileParamsFile",
                          "DataParamsFile", "EngineParamsFile",
                          "RunVoiceFile"}) {
    if (!project->Contains(key)) return nullptr;
  }

  // This first read only finds the method. The same file is rewound and read again below into the
  // shared params.
  std::unique_ptr<FileResource> file = param_factory->NewResource();
  if (file == nullptr ||
      !project->GetResource(file.get(), "EngineParamsFile", nullptr)) {
    LYRRA_LOG_ERROR("Failed to load EngineParamsFile: %s",
                    file == nullptr ? "" : file->GetName().c_str());
    return nullptr;
  }
  std::string method;
  {
    // A scratch map in its own scope, freed once the method name is copied out.
    TreeMap engine_params;
    if (!engine_params.Load(file.get())) {
      LYRRA_LOG_ERROR("Failed to load engine params file: %s",
                      file->GetName().c_str());
      return nullptr;
    }
    // A voice without a method fails to load rather than ending the process.
    if (!engine_params.Contains("synthesis_method")) {
      LYRRA_LOG_ERROR("Feature '%s' not defined!", "synthesis_method");
      return nullptr;
    }
    method = TextOf(*engine_params.Get("synthesis_method"));
  }
  const SynthesizerRegistry::Creator creator =
      SynthesizerRegistry::Lookup(method);
  // An unknown method gives a null creator; that case and a creator returning null both end here.
  std::unique_ptr<Synthesizer> synthesizer(creator ? creator() : nullptr);
  if (synthesizer == nullptr) {
    LYRRA_LOG_ERROR("Failed to manufature a synthesizer called \"%s\"!",
                    method.c_str());
    return nullptr;
  }

  file->Rewind();
  // A map left in the resources by an earlier creation is reused rather than replaced.
  if (resources->params == nullptr) resources->params.reset(new TreeMap);
  TreeMap* params = resources->params.get();
  if (!params->Load(file.get())) {
    LYRRA_LOG_ERROR("Failed to load engine params file: %s",
                    file->GetName().c_str());
    return nullptr;
  }
  // Files load in the order data, compile, engine, then the optional speaker file. Each call
  // replaces `file`, which frees the previous resource.
  if (!LoadParamsFile(project, param_factory, "DataParamsFile", "language",
                      params, &file) ||
      !LoadParamsFile(project, param_factory, "CompileParamsFile", "compile",
                      params, &file) ||
      !LoadParamsFile(project, param_factory, "EngineParamsFile", "engine",
                      params, &file)) {
    return nullptr;
  }
  if (project->HasKey("SpeakerParamsFile") &&
      !LoadParamsFile(project, param_factory, "SpeakerParamsFile", "speaker",
                      params, &file)) {
    return nullptr;
  }
  // The last parameter resource is freed before the data files are opened.
  file.reset();
  // Only the exact subset text "tiny" sets the flag.
  if (project->HasKey("subset") &&
      std::string(KeyText(*project, "subset")) == "tiny") {
    params->Set("suppress_missing_basetype_warning", Val::NewBool(true));
  }

  // Params must be set before CompileLinguisticAttributes, which fails without them.
  synthesizer->set_params(params);
  if (!synthesizer->CompileLinguisticAttributes()) {
    LYRRA_LOG_ERROR("Failed to compile linguistic attributes");
    return nullptr;
  }

  // A lexicon already in the resources is shared, and the lexicon file is not opened again.
  if (resources->lexicon != nullptr) {
    synthesizer->set_lexicon(resources->lexicon.get());
  } else {
    // A file left by an earlier failed creation is loaded again.
    if (resources->lexicon_file == nullptr) {
      resources->lexicon_file = data_factory->NewResource();
      if (resources->lexicon_file == nullptr ||
          !project->GetResource(resources->lexicon_file.get(), "ActiveLexicon",
                                nullptr)) {
        LYRRA_LOG_ERROR("Failed to load \"ActiveLexicon\" \"%s\" from project "
                        "file",
                        KeyText(*project, "ActiveLexicon"));
        return nullptr;
      }
    }
    // On success the lexicon moves into resources->lexicon; LoadLexicon also points the
    // synthesizer at it.
    if (!synthesizer->LoadLexicon(resources->lexicon_file.get(),
                                  &resources->lexicon)) {
      LYRRA_LOG_ERROR("Failed to load lexicon: %s",
                      resources->lexicon_file->GetName().c_str());
      return nullptr;
    }
  }

  // The base LoadSpecializedData below succeeds without loading anything.
  if (!synthesizer->LoadSpecializedData(project, param_factory, data_factory,
                                        use_data_factory, resources)) {
    LYRRA_LOG_ERROR("Failed to load specialized data");
    return nullptr;
  }

  // Each creation opens a new voice resource, which replaces any earlier one in the resources.
  resources->voice_file = data_factory->NewResource();
  if (resources->voice_file == nullptr ||
      !project->GetResource(resources->voice_file.get(), "RunVoiceFile",
                            nullptr)) {
    LYRRA_LOG_ERROR("Failed to load \"RunVoiceFile\" \"%s\" from project file",
                    KeyText(*project, "RunVoiceFile"));
    return nullptr;
  }
  if (!synthesizer->LoadVoice(resources->voice_file.get())) {
    LYRRA_LOG_ERROR("Failed to load voice: %s",
                    resources->voice_file->GetName().c_str());
    return nullptr;
  }
  return synthesizer;
}

// Returns true at the first named word whose name is not sil, and skips words without a name. For
// example, the names sil, (none), hello give true at hello, while all-sil input gives false.
bool Synthesizer::HasSpeech(const SynthesisOutput& output) const {
  if (output.utterance == nullptr) return false;
  for (const LinguisticItem* word = output.utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    if (!word->features().Contains("name")) continue;
    if (TextOf(*word->features().Get("name")) != "sil") return true;
  }
  return false;
}

bool Synthesizer::LoadSpecializedData(ProjectFile*, FileResourceFactoryBase*,
                                      FileResourceFactoryBase*, bool,
                                      SynthesizerResources*) {
  return true;
}

bool Synthesizer::CompileLinguisticAttributes() {
  if (params_ == nullptr) {
    LYRRA_LOG_ERROR("Failed to compile linguistic attributes. Params not set.");
    return false;
  }
  // Attributes are compiled once; later calls keep them even when the params have changed since.
  if (attributes_ != nullptr) return true;
  attributes_.reset(new LinguisticAttributes);
  if (!attributes_->CompileFeatures(*params_)) {
    LYRRA_LOG_ERROR("Failed to load linguistic attributes");
    return false;
  }
  return true;
}

bool Synthesizer::LoadLexicon(FileResource* file,
                              std::unique_ptr<Lexicon>* owner) {
  std::unique_ptr<Lexicon> lexicon = LexiconLoader::Load(file);
  if (lexicon == nullptr) return false;
  // Only a combined lexicon is filtered, and only when the params define a language.
  if (lexicon->type() == kLexiconTypeCombined && params_ != nullptr &&
      params_->Contains("language")) {
    static_cast<CombinedLexicon*>(lexicon.get())
        ->FilterVariants(TextOf(*params_->Get("language")), nullptr);
  }
  // The pointer stays valid after the move because the object itself is handed to *owner.
  lexicon_ = lexicon.get();
  *owner = std::move(lexicon);
  return true;
}

}  // namespace lyrra
}  // namespace speech
