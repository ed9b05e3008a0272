// Runs the verbalisation pass over semiotic tokens whose class and parse
// fields come from the input: the pass must log and go on, never crash or
// end the process.
//
// Input: lines. The first is the token's class; each later line is one
// parse field, a kind byte ('s' text, 'i' integer, 'b' bool, 'l' text list,
// anything else a nested map) then "name=value". A line "--" starts the
// next token.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/project_file.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"

namespace speech {
namespace lyrra {
namespace {

const char kParams[] =
    "language \"de\" ; language_code \"de\" ;"
    "text_norm.verbalize.de.measure.kg { \"kilo\" } ;"
    "text_norm.verbalize.de.currency.eur { \"euro\" \"cent\" } ;"
    "text_norm.verbalize.de.phrase_punct { \".\" } ;"
    "text_norm.verbalize.de.verbatim_spellings { \"a\" } ;"
    "text_norm.verbalize.de.verbatim_wordids { \"a_letter\" } ;";

std::vector<std::string> MakeSeeds() {
  return {"cardinal\nsinteger=21\n",
          "cardinal\niinteger=21\n--\nverbatim\nsverbatim=ab\n",
          "spoken_punct\nspunct_name=punkt\n--\ncity_state\nbstate=1\n",
          "range\n--\nmoney\nscurrency=EUR\nmsub=x\n"};
}

struct Fixture {
  Fixture()
      : lexicon(MakeWordListLexicon({"sil", "einund", "zwanzig", "a_letter"})),
        factory(TestCardinalArchive()) {
    TreeMap::ParseDefinition(kParams, &params, nullptr);
    verbalizer.reset(new TestVerbalizer(&params, lexicon.get()));
    ProjectFile project;
    project.SetString("TextNormNumberGrammar", "grammar.far");
    if (!verbalizer->Setup() ||
        !verbalizer->Init(&project, &factory, nullptr)) {
      abort();
    }
  }
  TreeMap params;
  std::unique_ptr<CombinedLexicon> lexicon;
  ArchiveFactory factory;
  std::unique_ptr<TestVerbalizer> verbalizer;
};

void AddField(TreeMap* parse, const std::string& line) {
  if (line.empty()) return;
  const size_t equals = line.find('=');
  const std::string name = line.substr(1, equals == std::string::npos
                                              ? std::string::npos
                                              : equals - 1);
  const std::string value =
      equals == std::string::npos ? "" : line.substr(equals + 1);
  switch (line[0]) {
    case 's':
      parse->SetString(name, value);
      break;
    case 'i':
      parse->Set(name, Val::NewInt(static_cast<int64_t>(value.size()) - 2));
      break;
    case 'b':
      parse->Set(name, Val::NewBool(!value.empty()));
      break;
    case 'l':
      parse->Set(name, new Val(std::vector<std::string>{value, value}));
      break;
    default:
      if (TreeMap* nested = parse->AddFeats(name)) {
        nested->SetString(value, value);
      }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  static Fixture* fixture = new Fixture();
  SynthesisOutput output;
  output.utterance.reset(new LinguisticUtterance());
  std::istringstream input(
      std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  LinguisticItem* token = nullptr;
  while (std::getline(input, line)) {
    if (token == nullptr) {
      token = output.utterance->token_stream()->AppendNew();
      token->features().SetString("name", line);
      token->features().SetString("type", "NAW");
      token->features().SetString("status", "ok");
      token->features().SetString("semiotic_class", line);
      token->features().AddFeats("parse");
    } else if (line == "--") {
      token = nullptr;
    } else {
      AddField(token->features().Get("parse")->GetFeats(), line);
    }
  }
  fixture->verbalizer->Process(&output);
  return 0;
}
