/*
 * Builds a registered verbaliser module for tests. Make parses the params, builds the lexicon and
 * looks up the module factory. It keeps the module only if it is an FstVerbalizer, then runs Setup
 * and Init. Words then runs one hand-built token through Process and joins the resulting word
 * names, so Make must succeed first.
 */
#include "engine/text_normalizer/verbalize/testing/verbalizer_fixture.h"

#include "engine/common/core/project_file.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/core/text_normalizer_module.h"
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"

namespace speech {
namespace lyrra {

VerbalizerFixture::VerbalizerFixture() = default;
VerbalizerFixture::~VerbalizerFixture() = default;

bool VerbalizerFixture::Make(const std::string& name, const std::string& params,
                             const std::vector<std::string>& words,
                             const std::string& archive) {
  // A new map on each call, so a second Make starts from fresh params.
  params_.reset(new TreeMap());
  if (!TreeMap::ParseDefinition(params, params_.get(), nullptr)) return false;
  lexicon_ = MakeWordListLexicon(words);
  TextNormalizerModuleFactory factory =
      TextNormalizerModuleRegistry::Find(name);
  if (factory == nullptr) return false;
  std::unique_ptr<TextNormalizerModule> module(
      factory(params_.get(), lexicon_.get()));
  // verbalizer_ takes ownership only when the cast succeeds. Otherwise it holds null and module
  // still owns and deletes the object.
  verbalizer_.reset(dynamic_cast<FstVerbalizer*>(module.get()));
  if (verbalizer_ == nullptr) return false;
  // Released after the reset so that only verbalizer_ owns the object and it is not deleted twice.
  module.release();
  if (!verbalizer_->Setup()) return false;
  ArchiveFactory data(archive);
  ProjectFile project;
  project.SetString("TextNormNumberGrammar", "grammar.far");
  return verbalizer_->Init(&project, &data, nullptr);
}

std::string VerbalizerFixture::Words(const std::string& semiotic_class,
                                     const std::string& parse) {
  return Words([&](LinguisticItem* token) {
    token->features().SetString("semiotic_class", semiotic_class);
    TreeMap::ParseDefinition(parse, token->features().AddFeats("parse"),
                             nullptr);
  });
}

std::string VerbalizerFixture::Words(
    const std::function<void(LinguisticItem*)>& fill) {
  SynthesisOutput output;
  output.utterance.reset(new LinguisticUtterance());
  LinguisticItem* token = output.utterance->token_stream()->AppendNew();
  // Process dispatches only tokens with a text name, type "NAW" and a status other than "skip".
  // fill then adds the class and the parse map.
  token->features().SetString("name", "token");
  token->features().SetString("type", "NAW");
  token->features().SetString("status", "ok");
  fill(token);
  // Runs the whole pass, including the lexicon check. Word IDs that no lexicon holds are therefore
  // removed before the names are read.
  verbalizer_->Process(&output);
  std::string names;
  for (const LinguisticItem* word = output.utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    if (!names.empty()) names += ' ';
    names += word->features().Get("name")->GetString();
  }
  return names;
}

}  // namespace lyrra
}  // namespace speech
