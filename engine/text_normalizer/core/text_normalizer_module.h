// TextNormalizerModule: one step of the text normaliser's chain.
//
// Each module class registers a factory under its class name at static
// initialisation, and TextNormalizerController creates the modules that
// "text_norm.modules" lists, in that order:
//
//   class ClassifyTokensBasic : public TextNormalizerModule {
//    public:
//     using TextNormalizerModule::TextNormalizerModule;
//     bool Setup() override;                     // read params here
//     bool Process(SynthesisOutput* output) override;
//   };
//   LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ClassifyTokensBasic);
//
// A module's life: made by its factory, Setup, then Init once (after every
// module of the chain was set up), then Process once per request, deleted
// with its controller. Modules meet only through the items and features of
// the request's utterance (normalizer_items.h).
//
// Every module gets the whole merged params tree and reads its own keys;
// the tree and the lexicon belong to SynthesizerResources and are only
// borrowed.

#ifndef ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_H_
#define ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_H_

#include <string>

#include "engine/common/core/project_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/lexicon.h"
#include "engine/synthesizer/file_resource_factory.h"
#include "engine/synthesizer/synthesis_output.h"

namespace speech {
namespace lyrra {

class TextNormalizerModule {
 public:
  TextNormalizerModule(TreeMap* params, Lexicon* lexicon)
      : lexicon_(lexicon), params_(params) {}
  TextNormalizerModule(const TextNormalizerModule&) = delete;
  TextNormalizerModule& operator=(const TextNormalizerModule&) = delete;
  // Frees nothing: the lexicon and the params are borrowed.
  virtual ~TextNormalizerModule() = default;

  // Opens the module's own data files (through `project` with resources of
  // `data_factory`). False fails the normaliser's loading. Default: true.
  virtual bool Init(ProjectFile* project, FileResourceFactoryBase* data_factory,
                    FileResourceFactoryBase* lexicon_factory);
  // Prepares what the module needs from params, right after creation.
  // False drops the module and fails the chain's set-up. Default: true.
  virtual bool Setup();
  // Runs over one request; false stops the chain for it.
  virtual bool Process(SynthesisOutput* output) = 0;

 protected:
  Lexicon* lexicon() const { return lexicon_; }
  TreeMap* params() const { return params_; }
  // The module's own feature set "text_norm.<name>" of params; null, with
  // the error "Error - params does not contain "text_norm"."<name>"\n",
  // when it is missing or not a feature set.
  const TreeMap* OwnConfig(const std::string& name) const;

 private:
  Lexicon* lexicon_;
  TreeMap* params_;
};

// Makes a new module of one class over the params and lexicon.
typedef TextNormalizerModule* (*TextNormalizerModuleFactory)(TreeMap* params,
                                                            Lexicon* lexicon);

// The process-wide map from module name (exact, case-sensitive) to
// factory. Written only during static initialisation; the first
// registration of a name wins.
class TextNormalizerModuleRegistry {
 public:
  // Does nothing; every registration passes through it first.
  static void Touch();
  // Adds the pair unless the name is present.
  static void FindOrInsert(const std::string& name,
                           TextNormalizerModuleFactory factory);
  // The factory of `name`; null when none is registered.
  static TextNormalizerModuleFactory Find(const std::string& name);
  // Frees the map; later calls start a new, empty one.
  static void Destroy();
};

// Registers a factory at construction; the first registerer destroyed at
// exit frees the registry.
class TextNormalizerModuleRegisterer {
 public:
  TextNormalizerModuleRegisterer(const std::string& name,
                                 TextNormalizerModuleFactory factory) {
    TextNormalizerModuleRegistry::Touch();
    TextNormalizerModuleRegistry::FindOrInsert(name, factory);
  }
  ~TextNormalizerModuleRegisterer() { TextNormalizerModuleRegistry::Destroy(); }
  TextNormalizerModuleRegisterer(const TextNormalizerModuleRegisterer&) =
      delete;
  TextNormalizerModuleRegisterer& operator=(
      const TextNormalizerModuleRegisterer&) = delete;
};

// Registers module class `Class` under its own name.
#define LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(Class)                       \
  static ::speech::lyrra::TextNormalizerModule* New##Class(                \
      ::speech::lyrra::TreeMap* params, ::speech::lyrra::Lexicon* lexicon) { \
    return new Class(params, lexicon);                                     \
  }                                                                        \
  static ::speech::lyrra::TextNormalizerModuleRegisterer Class##Registerer( \
      #Class, New##Class)

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_H_
