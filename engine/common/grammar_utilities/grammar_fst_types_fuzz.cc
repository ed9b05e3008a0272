// Reads a transducer of every type the engine registers (the two low-order
// compact types and the twenty grammar types) through ReadFstFromResource
// from a memory resource, walks every state and arc, and asks its matchers
// (the look-ahead types' reachability data included) about every label it
// has; a look-ahead grammar is also expanded, relabels a string and is
// composed with it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fst/compose.h>
#include <fst/fst.h>
#include <fst/lookahead-matcher.h>
#include <fst/matcher.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "engine/common/compat/compact_fst.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/grammar_utilities/grammar_fst_types.h"
#include "engine/common/grammar_utilities/look_ahead_dispatch.h"
#include "engine/common/grammar_utilities/testing/random_grammar.h"

namespace speech {
namespace lyrra {
namespace {

using ::fst::StdArc;
using ::fst::StdFst;

std::vector<std::string> GrammarTypes() {
  std::vector<std::string> types;
  for (const std::string widths : {"1124", "1224", "2124", "2224", "4424"}) {
    const std::string base = "compact_low_order_label_densifying_" + widths;
    types.push_back(base);
    types.push_back(base + "_shrunk_array");
    types.push_back(base + "_shrunk_array_ilabel_lookahead");
    types.push_back(base + "_shrunk_array_olabel_lookahead");
  }
  return types;
}

// Final states with and without arcs, epsilons, the largest byte label and
// symbol tables: all that the byte-label types hold.
fst::StdVectorFst ByteLabelFst(const fst::SymbolTable* symbols) {
  fst::StdVectorFst fst;
  for (int i = 0; i < 5; ++i) fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, StdArc(1, 2, 0.5, 1));
  fst.AddArc(0, StdArc(3, 0, 1.3, 2));
  fst.AddArc(0, StdArc(0, 0, 0.1, 3));
  fst.SetFinal(1, 1.25);
  fst.AddArc(1, StdArc(254, 254, 2.2, 3));
  fst.AddArc(1, StdArc(5, 6, 0.7, 1));
  fst.SetFinal(3, 0);
  fst.AddArc(4, StdArc(7, 8, 3, 0));
  fst.SetInputSymbols(symbols);
  fst.SetOutputSymbols(symbols);
  return fst;
}

void AddSeeds(const StdFst& source, const std::string& type,
              std::vector<std::string>* seeds) {
  std::unique_ptr<StdFst> converted(fst::Convert(source, type));
  if (converted == nullptr) abort();
  for (const bool align : {false, true}) {
    std::ostringstream strm;
    if (!converted->Write(
            strm, fst::FstWriteOptions("seed", true, true, true, align))) {
      abort();
    }
    seeds->push_back(strm.str());
  }
}

std::vector<std::string> MakeSeeds() {
  fst::SymbolTable symbols("letters");
  symbols.AddSymbol("<eps>");
  symbols.AddSymbol("alpha");
  std::vector<std::string> seeds;
  for (const char* type : {"compact_low_order_1124",
                           "compact_low_order_1124_shrunk_array"}) {
    AddSeeds(fst::StdVectorFst(), type, &seeds);
    AddSeeds(ByteLabelFst(nullptr), type, &seeds);
    AddSeeds(ByteLabelFst(&symbols), type, &seeds);
  }
  fst::grm_utils::testing::RandomGrammarOptions options;
  options.num_states = 12;
  options.arcs_per_state = 2;
  options.num_labels = 6;
  const fst::StdVectorFst grammar =
      fst::grm_utils::testing::RandomGrammar(options);
  for (const std::string& type : GrammarTypes()) {
    AddSeeds(grammar, type, &seeds);
  }
  return seeds;
}

// Every state's matcher on one side, asked for each label of that side and
// for one past the largest, and, where it looks ahead, about each label.
void AskMatchers(const StdFst& fst, fst::MatchType side,
                 const std::set<int>& labels) {
  fst::LookAheadMatcher<StdFst> matcher(fst, side);
  for (fst::StateIterator<StdFst> siter(fst); !siter.Done(); siter.Next()) {
    matcher.SetState(siter.Value());
    for (const int label : labels) {
      if (matcher.Find(label)) {
        for (; !matcher.Done(); matcher.Next()) matcher.Value();
      }
      matcher.LookAheadLabel(label);  // false unless it looks ahead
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
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryFileResource resource(std::move(bytes), "fuzz.fst");
  const std::unique_ptr<fst::StdFst> fst = ReadFstFromResource(&resource);
  if (fst == nullptr) return 0;
  std::set<int> ilabels = {0}, olabels = {0};
  for (fst::StateIterator<fst::StdFst> siter(*fst); !siter.Done();
       siter.Next()) {
    const int s = siter.Value();
    fst->Final(s);
    for (fst::ArcIterator<fst::StdFst> aiter(*fst, s); !aiter.Done();
         aiter.Next()) {
      ilabels.insert(aiter.Value().ilabel);
      olabels.insert(aiter.Value().olabel);
    }
  }
  for (std::set<int>* labels : {&ilabels, &olabels}) {
    const int largest = *labels->rbegin();
    if (largest < std::numeric_limits<int>::max()) labels->insert(largest + 1);
  }
  AskMatchers(*fst, fst::MATCH_INPUT, ilabels);
  AskMatchers(*fst, fst::MATCH_OUTPUT, olabels);
  // A look-ahead grammar, compact and expanded, relabels a string of its
  // labels and composes with it, as the tokenizer uses it.
  const std::unique_ptr<StdFst> expanded(
      fst::grm_utils::MakeLookAheadMatcherFst(*fst));
  if (expanded == nullptr) return 0;
  const bool input_side = fst->Type().find("_ilabel_") != std::string::npos;
  const std::set<int>& side_labels = input_side ? ilabels : olabels;
  const std::vector<int> labels(side_labels.begin(), side_labels.end());
  for (const StdFst* grammar : {fst.get(), expanded.get()}) {
    fst::StdVectorFst string = fst::grm_utils::testing::StringFst(labels);
    fst::grm_utils::RelabelForLookAhead(*grammar, &string);
    fst::StdVectorFst composed;
    if (input_side) {
      fst::Compose(string, *grammar, &composed);
    } else {
      fst::Compose(*grammar, string, &composed);
    }
  }
  return 0;
}
