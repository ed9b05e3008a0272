// Test grammars: rule tables turned into transducers, and grammar archives
// written byte by byte, so that tests never need a grammar compiler or
// grammar data. For the tests of the grammar manager, the FST grammar and
// the verbalisers.
//
// Rule tables. A rule maps one input string to one output string at a cost;
// a table is the union of its rules, so it rejects every input no rule
// names, and the cheapest output wins where several rules share an input.
//
//   fst::StdVectorFst digits = ByteRuleFst({{"21", "twenty one"},
//                                           {"21", "twenty-one", 0.5}});
//
// ByteRuleFst works on bytes (label = byte value, as the manager's byte
// rewrites use them); SymbolRuleFst on blank-separated symbols of two
// symbol tables (the letter-to-sound transducer's graphemes and phonemes),
// adding the symbols the tables lack and attaching the tables. Labels go
// through StringPairFst: input and output aligned label by label, the
// shorter side padded with epsilons.
//
// Archives. WriteArchive lays out entries as the library's string-table
// writer does, header, entries, a copy of the entry count, the offsets and
// the count, and produces the same bytes for the same entries. Unlike the
// library's writer it keeps entries in the order given (unsorted, repeated
// or empty keys), and ArchiveLayout and ArchiveEntry::key_length write the
// malformed archives a reader must refuse:
//
//   std::vector<ArchiveEntry> entries = {Entry("CARDINAL", digits)};
//   entries.push_back({"BROKEN", "not a transducer"});
//   ArchiveLayout layout;
//   layout.version = 2;
//   MemoryFileResource resource(WriteArchive(entries, layout));

#ifndef ENGINE_COMMON_COMPAT_GRAMMAR_TESTING_GRAMMAR_BUILDER_H_
#define ENGINE_COMMON_COMPAT_GRAMMAR_TESTING_GRAMMAR_BUILDER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fst/fst.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

namespace speech {
namespace lyrra {
namespace compat {
namespace testing {

struct Rule {
  std::string input;
  std::string output;
  float cost = 0;
};

// The linear transducer of one label pair sequence at `cost`.
fst::StdVectorFst StringPairFst(const std::vector<int>& input,
                                const std::vector<int>& output, float cost);

// The union of the rules over bytes, arcs input-label sorted.
fst::StdVectorFst ByteRuleFst(const std::vector<Rule>& rules);

// The union of the rules over blank-separated symbols; each side's symbols
// get keys in `input_symbols` and `output_symbols` (added when missing),
// which are attached to the result.
fst::StdVectorFst SymbolRuleFst(const std::vector<Rule>& rules,
                                fst::SymbolTable* input_symbols,
                                fst::SymbolTable* output_symbols);

// The transducer as the library writes it to a stream.
std::string FstBytes(const fst::StdFst& fst);

struct ArchiveEntry {
  std::string key;
  // Written as the entry's transducer, whatever they hold.
  std::string fst_bytes;
  // Written instead of the key's length when set.
  std::optional<int32_t> key_length;
};

// An entry holding `fst`.
ArchiveEntry Entry(const std::string& key, const fst::StdFst& fst);

struct ArchiveLayout {
  int32_t magic = 2125656924;
  int32_t version = 1;
  // Written as the entry count (both copies) instead of the real one.
  std::optional<int64_t> count;
  // Offsets written instead of the real ones, by entry index.
  std::map<int, int64_t> offsets;
};

std::string WriteArchive(const std::vector<ArchiveEntry>& entries,
                         const ArchiveLayout& layout = ArchiveLayout());

}  // namespace testing
}  // namespace compat
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_GRAMMAR_TESTING_GRAMMAR_BUILDER_H_
