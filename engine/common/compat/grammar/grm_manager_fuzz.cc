// Loads a grammar archive through GrmManager::LoadArchive, from a memory or
// a stdio resource, and rewrites a few strings through its rules, also as
// pushdown and multi-pushdown rules with the archive's other entries as
// parentheses and stack assignments.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fst/const-fst.h>
#include <fst/vector-fst.h>

#include "engine/common/compat/grammar/grm_manager.h"
#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/testing/fuzz_target.h"

namespace speech {
namespace lyrra {
namespace {

using compat::testing::ByteRuleFst;
using compat::testing::Entry;
using compat::testing::WriteArchive;
using fst::StdArc;

// Two states and one arc from the start to the final state. In the seed archive this serves as
// PARENS (1000 opens, 1001 closes) and as STACKS (1000 goes on stack 1).
fst::StdVectorFst Pairs(int input, int output) {
  fst::StdVectorFst fst;
  fst.SetStart(fst.AddState());
  fst.AddState();
  fst.SetFinal(1, 0);
  fst.AddArc(0, StdArc(input, output, 0, 1));
  return fst;
}

// Three seed archives: an empty one; one with a weighted vector rule and a const rule whose only
// pair has empty input; and one built for pushdown rewrites.
std::vector<std::string> MakeSeeds() {
  fst::StdVectorFst balanced = ByteRuleFst({{"a", "x"}});
  // Label 1000 is PARENS's opening parenthesis and is assigned stack 1 by STACKS, so RULE can
  // exercise both pushdown and multi-pushdown composition.
  balanced.AddArc(1, StdArc(1000, 1000, 0, 0));
  const std::vector<std::string> archives = {
      WriteArchive({}),
      WriteArchive({Entry("A", ByteRuleFst({{"12", "twelve", 0.5},
                                           {"1", "one"}})),
                    Entry("B", fst::StdConstFst(ByteRuleFst({{"", "e"}})))}),
      WriteArchive({Entry("PARENS", Pairs(1000, 1001)),
                    Entry("STACKS", Pairs(1000, 1)),
                    Entry("RULE", balanced)}),
  };
  // Each archive is offered as both a memory resource and a stdio resource.
  return ForBothResourceKinds(archives);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// Each fuzz input is one archive, and inputs that fail to load end early. Every listed name is
// tried plainly, as a pushdown rule and as a multi-pushdown rule. Results are not checked, so only
// crashes count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> resource = ResourceForFuzzInput(data, size);
  if (resource == nullptr) return 0;
  compat::GrmManager manager;
  if (!manager.LoadArchive(resource.get())) return 0;
  std::string output;
  // Names the archive lacks exercise the not-found paths as well.
  for (const char* name : {"A", "B", "PARENS", "STACKS", "RULE"}) {
    for (const char* input : {"", "1", "12", "aa"}) {
      manager.RewriteBytes(name, input, &output, "", "");
      manager.RewriteBytes(name, input, &output, "PARENS", "");
      manager.RewriteBytes(name, input, &output, "PARENS", "STACKS");
    }
  }
  return 0;
}
