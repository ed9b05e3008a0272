/*
 * Builds the toy transducer from one rule per letter and serializes it as a const transducer. Also
 * builds the toy parameters by appending onset and coda classes, then `extra`, to the toy
 * language.
 */
#include "engine/text_normalizer/g2p/testing/toy_g2p.h"

#include <vector>

#include <fst/arcsort.h>
#include <fst/closure.h>
#include <fst/const-fst.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/phonology/phonotactics/testing/toy_language_params.h"

namespace speech {
namespace lyrra {

std::string ToyG2pFstBytes() {
  fst::SymbolTable graphemes("graphemes");
  fst::SymbolTable phonemes("phonemes");
  graphemes.AddSymbol("<eps>");
  phonemes.AddSymbol("<eps>");
  // "c" is the only letter read as another phone; the loop maps each other letter to itself.
  std::vector<compat::testing::Rule> rules = {{"c", "k"}};
  for (const char* letter : {"a", "b", "d", "e", "i", "k", "n", "o", "r", "s",
                             "t"}) {
    rules.push_back({letter, letter});
  }
  fst::StdVectorFst fst =
      compat::testing::SymbolRuleFst(rules, &graphemes, &phonemes);
  // "z" is added after the rules, so it is an input symbol that labels no arc.
  graphemes.AddSymbol("z");
  // The star closure accepts any sequence of the per-letter rules, including the empty one.
  fst::Closure(&fst, fst::CLOSURE_STAR);
  // Arcs are sorted by input label, as matching on input labels expects.
  fst::ArcSort(&fst, fst::ILabelCompare<fst::StdArc>());
  fst.SetInputSymbols(&graphemes);
  fst.SetOutputSymbols(&phonemes);
  return compat::testing::FstBytes(fst::StdConstFst(fst));
}

std::unique_ptr<TreeMap> ToyG2pParams(const std::string& language,
                                      const std::string& extra) {
  // One-consonant onsets and codas of stops, nasals, s and r, plus stop+r onsets and nasal+stop
  // and s+stop codas; `extra` comes last.
  return ToyLanguageParams(
      "language \"" + language + "\" ;\n"
      "phonotactics.onset.1.stop { \"c_stop\" } ;\n"
      "phonotactics.onset.1.nasal { \"c_nasal\" } ;\n"
      "phonotactics.onset.1.s { \"c_s\" } ;\n"
      "phonotactics.onset.1.r { \"c_r\" } ;\n"
      "phonotactics.onset.2.stop_r { \"c_stop\" \"c_r\" } ;\n"
      "phonotactics.coda.1.stop { \"c_stop\" } ;\n"
      "phonotactics.coda.1.nasal { \"c_nasal\" } ;\n"
      "phonotactics.coda.1.s { \"c_s\" } ;\n"
      "phonotactics.coda.2.nasal_stop { \"c_nasal\" \"c_stop\" } ;\n"
      "phonotactics.coda.2.s_stop { \"c_s\" \"c_stop\" } ;\n" +
      extra);
}

}  // namespace lyrra
}  // namespace speech
