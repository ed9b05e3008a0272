// Reads a transducer of any registered type through ReadFstFromResource
// from a memory resource, and walks every state and arc of what it read.
//
// Inputs whose header declares more than kMaxCount states or arcs are left
// out: compressed columns of one repeated value hold any number of them in
// a few bytes, and reading checks every one, which takes minutes for the
// 2^32 that fit, without being wrong.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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

constexpr int64_t kMaxCount = 1 << 16;

// Whether the header at the start of `bytes` declares at most kMaxCount
// states and arcs; true for what is no header (the reader refuses it).
bool DeclaresFewStatesAndArcs(const std::string& bytes) {
  size_t at = 4;  // past the magic number
  for (int name = 0; name < 2; ++name) {
    int32_t length = 0;
    if (at + 4 > bytes.size()) return true;
    memcpy(&length, &bytes[at], 4);
    at += 4 + static_cast<size_t>(length > 0 ? length : 0);
  }
  at += 4 + 4 + 8 + 8;  // version, flags, properties, start
  int64_t counts[2];
  if (at + sizeof(counts) > bytes.size()) return true;
  memcpy(counts, &bytes[at], sizeof(counts));
  return counts[0] <= kMaxCount && counts[1] <= kMaxCount;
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
  if (!DeclaresFewStatesAndArcs(bytes)) return 0;
  MemoryFileResource resource(std::move(bytes), "fuzz.fst");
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
