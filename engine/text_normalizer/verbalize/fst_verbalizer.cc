/*
 * Loads the number grammar for a verbaliser. Init checks the project definition, opens it through
 * a data resource, loads it in byte mode and then lets the language check its rules. Each failure
 * logs one line and stops the call.
 */
#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

namespace {
const char kGrammarKey[] = "TextNormNumberGrammar";
}  // namespace

FstVerbalizer::FstVerbalizer(TreeMap* params, Lexicon* lexicon)
    : VerbalizeController(params, lexicon), grammar_(new FstGrammar()) {}

FstVerbalizer::~FstVerbalizer() = default;

bool FstVerbalizer::Init(ProjectFile* project,
                         FileResourceFactoryBase* data_factory,
                         FileResourceFactoryBase* /*lexicon_factory*/) {
  // Checked first, so a missing definition gets its own message and is not reported as an open
  // failure.
  if (!project->HasKey(kGrammarKey)) {
    LYRRA_LOG_ERROR("Gwp must contain a definition for TextNormNumberGrammar");
    return false;
  }
  std::unique_ptr<FileResource> resource = data_factory->NewResource();
  if (!project->GetResource(resource.get(), kGrammarKey, nullptr)) {
    LYRRA_LOG_ERROR("Couldn't open \"TextNormNumberGrammar\" from \"%s\"",
                    resource->GetName().c_str());
    return false;
  }
  if (!grammar_->Load(resource.get(), "byte", "byte")) {
    LYRRA_LOG_ERROR("Error loading \"TextNormNumberGrammar\" from \"%s\"",
                    resource->GetName().c_str());
    return false;
  }
  // The resource is released before the language checks its rules, and nothing here reads it
  // again.
  resource.reset();
  return LoadGrammarRules();
}

}  // namespace lyrra
}  // namespace speech
