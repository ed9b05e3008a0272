/*
 * Sets up a whole TextNormalizer over one module. Load parses the params with the encoding and
 * module list appended, builds the word-list lexicon, sets up the controller and initialises from
 * the archive bytes. Words and SpokenWords then parse a markup Sentence, normalise it and join the
 * names of the output words. Load must succeed first, since the other methods use normalizer_.
 */
#include "engine/text_normalizer/verbalize/testing/markup_normalizer.h"

#include "engine/common/core/project_file.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"
#include "google/protobuf/text_format.h"

namespace speech {
namespace lyrra {

MarkupNormalizer::MarkupNormalizer() = default;
MarkupNormalizer::~MarkupNormalizer() = default;

bool MarkupNormalizer::Load(const std::string& module,
                            const std::string& params,
                            const std::vector<std::string>& words,
                            const std::string& archive) {
  // The appended definitions follow the caller's params text, so the encoding and the one-module
  // chain are added to it.
  if (!TreeMap::ParseDefinition(params +
                                    "text_norm.encoding \"C.UTF-8\" ;"
                                    "text_norm.modules { \"" +
                                    module + "\" } ;",
                                &params_, nullptr)) {
    return false;
  }
  lexicon_ = MakeWordListLexicon(words);
  normalizer_.reset(new TextNormalizer());
  normalizer_->set_params(&params_);
  normalizer_->set_lexicon(lexicon_.get());
  // The controller is set up with the same params and lexicon before Init runs.
  if (!normalizer_->controller()->Setup(&params_, lexicon_.get())) return false;
  ArchiveFactory factory(archive);
  ProjectFile project;
  // The grammar name only has to be set. The factory's resources hold the archive bytes whatever
  // name is asked for.
  project.SetString("TextNormNumberGrammar", "grammar.far");
  return normalizer_->Init(&project, &factory, nullptr);
}

std::string MarkupNormalizer::Words(const std::string& text) {
  return Names(text, true);
}

std::string MarkupNormalizer::SpokenWords(const std::string& text) {
  return Names(text, false);
}

std::string MarkupNormalizer::Names(const std::string& text, bool silences) {
  markup::Sentence sentence;
  // Text that is not a valid protobuf Sentence gives "<unparsed>", which is distinct from a
  // normalising failure.
  if (!google::protobuf::TextFormat::ParseFromString(text, &sentence)) {
    return "<unparsed>";
  }
  std::unique_ptr<SynthesisOutput> output =
      normalizer_->NormalizeText(&sentence);
  if (output == nullptr) return "<failed>";
  std::string names;
  for (const LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    const std::string name = word->features().Get("name")->GetString();
    // With silences off, the "sil" words are skipped, so "sil einund zwanzig sil" becomes "einund
    // zwanzig".
    if (!silences && name == "sil") continue;
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names;
}

}  // namespace lyrra
}  // namespace speech
