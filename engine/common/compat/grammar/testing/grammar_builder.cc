/*
 * Builds test transducers by giving each rule its own chain of states from a shared start state.
 * AddPath does the chaining for every builder; the byte and symbol builders differ only in how a
 * rule's text becomes labels. WriteArchive appends the header and entries to a string, recording
 * each entry's offset as it goes. It then lets the layout replace offsets and the count before
 * writing the table.
 */
#include "engine/common/compat/grammar/testing/grammar_builder.h"

#include <algorithm>
#include <sstream>

#include <fst/arcsort.h>

namespace speech {
namespace lyrra {
namespace compat {
namespace testing {
namespace {

using fst::StdArc;
using fst::StdVectorFst;

// Adds the path of one label pair sequence from the start state of *fst.
void AddPath(const std::vector<int>& input, const std::vector<int>& output,
             float cost, StdVectorFst* fst) {
  if (fst->Start() == fst::kNoStateId) fst->SetStart(fst->AddState());
  // Input and output share one chain: "21" -> "twenty one" gives 10 arcs, the last 8 with an
  // epsilon input.
  const size_t length = std::max(input.size(), output.size());
  int state = fst->Start();
  for (size_t i = 0; i < length; ++i) {
    const int next = fst->AddState();
    // The cost goes on the first arc only, so each path's total is the rule's cost.
    fst->AddArc(state, StdArc(i < input.size() ? input[i] : 0,
                              i < output.size() ? output[i] : 0,
                              i == 0 ? cost : 0, next));
    state = next;
  }
  // An empty rule has no arc for its cost, so the cost becomes the start state's final weight.
  const float final_cost = length == 0 ? cost : 0;
  // Plus is the tropical minimum: two empty rules at 1 and 0.5 leave the start state final at 0.5.
  fst->SetFinal(state, fst::Plus(fst->Final(state), StdArc::Weight(final_cost)));
}

std::vector<int> ByteLabels(const std::string& text) {
  std::vector<int> labels;
  // unsigned char keeps bytes above 127 at labels 128 to 255 rather than negative ones.
  for (const unsigned char byte : text) labels.push_back(byte);
  return labels;
}

std::vector<int> SymbolLabels(const std::string& text,
                              fst::SymbolTable* symbols) {
  std::vector<int> labels;
  // AddSymbol returns the key of a known symbol and adds unknown ones; any run of whitespace
  // separates symbols.
  std::istringstream tokens(text);
  std::string token;
  while (tokens >> token) labels.push_back(symbols->AddSymbol(token));
  return labels;
}

void WriteInt32(int32_t value, std::string* out) {
  out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void WriteInt64(int64_t value, std::string* out) {
  out->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

}  // namespace

StdVectorFst StringPairFst(const std::vector<int>& input,
                           const std::vector<int>& output, float cost) {
  StdVectorFst fst;
  AddPath(input, output, cost, &fst);
  return fst;
}

StdVectorFst ByteRuleFst(const std::vector<Rule>& rules) {
  StdVectorFst fst;
  // The start state exists even with no rules; since it is not final, the transducer accepts
  // nothing.
  fst.SetStart(fst.AddState());
  for (const Rule& rule : rules) {
    AddPath(ByteLabels(rule.input), ByteLabels(rule.output), rule.cost, &fst);
  }
  fst::ArcSort(&fst, fst::ILabelCompare<StdArc>());
  return fst;
}

StdVectorFst SymbolRuleFst(const std::vector<Rule>& rules,
                           fst::SymbolTable* input_symbols,
                           fst::SymbolTable* output_symbols) {
  StdVectorFst fst;
  fst.SetStart(fst.AddState());
  for (const Rule& rule : rules) {
    AddPath(SymbolLabels(rule.input, input_symbols),
            SymbolLabels(rule.output, output_symbols), rule.cost, &fst);
  }
  fst::ArcSort(&fst, fst::ILabelCompare<StdArc>());
  fst.SetInputSymbols(input_symbols);
  fst.SetOutputSymbols(output_symbols);
  return fst;
}

std::string FstBytes(const fst::StdFst& fst) {
  std::ostringstream strm;
  fst.Write(strm, fst::FstWriteOptions("<unspecified>"));
  return strm.str();
}

ArchiveEntry Entry(const std::string& key, const fst::StdFst& fst) {
  return {key, FstBytes(fst), std::nullopt};
}

std::string WriteArchive(const std::vector<ArchiveEntry>& entries,
                         const ArchiveLayout& layout) {
  std::string out;
  WriteInt32(layout.magic, &out);
  WriteInt32(layout.version, &out);
  std::vector<int64_t> positions;
  for (const ArchiveEntry& entry : entries) {
    // Offsets are absolute; the first entry sits at 8, right after the header.
    positions.push_back(out.size());
    WriteInt32(entry.key_length.value_or(entry.key.size()), &out);
    out += entry.key;
    out += entry.fst_bytes;
  }
  for (const auto& offset : layout.offsets) {
    // at throws std::out_of_range for an index past the entries.
    positions.at(offset.first) = offset.second;
  }
  // An overridden count goes into both copies while the table keeps every real offset: three
  // entries with count -1 write -1, three offsets, then -1.
  const int64_t count = layout.count.value_or(positions.size());
  // The library writes the offsets as a counted vector.
  WriteInt64(count, &out);
  for (const int64_t position : positions) WriteInt64(position, &out);
  WriteInt64(count, &out);
  return out;
}

}  // namespace testing
}  // namespace compat
}  // namespace lyrra
}  // namespace speech
