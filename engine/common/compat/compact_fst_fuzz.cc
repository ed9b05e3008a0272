// Reads a transducer of any registered type through ReadFstFromResource
// from a memory resource, and walks every state and arc of what it read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fst/fst.h>
#include <fst/register.h>
#include <fst/vector-fst.h>

#include "engine/common/compat/compact_fst.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace speech {
namespace lyrra {
namespace {

using ::fst::StdArc;
using ::fst::StdFst;
using ::fst::StdVectorFst;

// The engine's registered types.
const char* const kTypes[] = {"compact_low_order_1124",
                              "compact_low_order_1124_shrunk_array"};

// Final states with and without arcs, epsilons and the largest byte label.
StdVectorFst SampleFst() {
  StdVectorFst fst;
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
  return fst;
}

std::vector<std::string> MakeSeeds() {
  StdVectorFst with_symbols = SampleFst();
  fst::SymbolTable symbols("letters");
  symbols.AddSymbol("<eps>");
  symbols.AddSymbol("alpha");
  with_symbols.SetInputSymbols(&symbols);
  with_symbols.SetOutputSymbols(&symbols);
  std::vector<std::string> seeds;
  for (const StdVectorFst& source :
       {StdVectorFst(), SampleFst(), with_symbols}) {
    for (const char* type : kTypes) {
      std::unique_ptr<StdFst> converted(fst::Convert(source, type));
      if (converted == nullptr) abort();
      for (const bool align : {false, true}) {
        std::ostringstream strm;
        if (!converted->Write(
                strm, fst::FstWriteOptions("seed", true, true, true, align))) {
          abort();
        }
        seeds.push_back(strm.str());
      }
    }
  }
  return seeds;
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
  MemoryFileResource resource(
      std::string(reinterpret_cast<const char*>(data), size), "fuzz.fst");
  const std::unique_ptr<fst::StdFst> fst = ReadFstFromResource(&resource);
  if (fst == nullptr) return 0;
  fst->Start();
  for (fst::StateIterator<fst::StdFst> siter(*fst); !siter.Done();
       siter.Next()) {
    const int s = siter.Value();
    fst->Final(s);
    for (fst::ArcIterator<fst::StdFst> aiter(*fst, s); !aiter.Done();
         aiter.Next()) {
      aiter.Value();
    }
  }
  return 0;
}
