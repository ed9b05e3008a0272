// Loads configuration text into a TreeMap and walks what it read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {
namespace {

// Seeds come from a tree holding an int, a float, a string with ';' and '"' inside, three list
// texts, a bool and a four-level path, so the saved text holds each value form.
std::vector<std::string> MakeSeeds() {
  TreeMap tree;
  tree.SetInt("voice.rate", 16000);
  tree.SetFloat("voice.gain", -1.5f);
  tree.SetString("voice.name", "anna ; \"x\"");
  tree.SetPath("lists.ints", Val::Parse("{ 1 -2 3 }"));
  tree.SetPath("lists.floats", Val::Parse("{ 1.5 .5 1e3 }"));
  tree.SetPath("lists.mixed", Val::Parse("{ 1.5 \"a\" }"));
  tree.SetPath("flags.on", Val::NewBool(true));
  tree.SetPath("a.b.c.d", Val::NewInt(-7));
  // ToString gives loadable text with sorted names; the second seed wraps it in header lines and
  // comments, the third adds references, a quoted ';' and a CRLF ending.
  const std::string saved = tree.ToString();
  return ForBothResourceKinds({
      saved,
      "GlosswayFile\nVersion 01\n# comment\n" + saved + "  # trailing\n",
      "a.b 1 ;\nc $a ;\nd.e $a.b ; f \"q;\" ;\r\n",
  });
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// A failed Load is an ordinary input and returns quietly; only a deep copy that compares unequal
// to the loaded tree aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  TreeMap tree;
  if (!tree.Load(file.get())) return 0;
  TreeMap copy;
  // CopyFrom refuses a tree with entries, so the target must be freshly made.
  copy.CopyFrom(tree);
  if (!copy.Equals(tree)) abort();
  tree.ToString();
  return 0;
}
