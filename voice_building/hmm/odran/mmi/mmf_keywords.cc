/*
 * Builds the keyword table of the model-set text format. A fixed list of keyword and kind pairs is
 * entered into two maps, one from keyword to kind and one from kind back to keyword. Keywords()
 * creates one process-wide instance on its first call and never frees it. Lookups that miss return
 * kNullKind or "INVALID!".
 */
#include "voice_building/hmm/odran/mmi/mmf_keywords.h"

#include <cstdint>

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

// The kinds jump from 32 to 90 and from 113 to 119. The empty keyword carries the null kind 123,
// so NameOf(123) is the empty string and KindOf("") finds 123 in the map.
const struct {
  const char* keyword;
  int kind;
} kPairs[] = {
    {"BEGINHMM", 0},     {"USE", 1},          {"ENDHMM", 2},
    {"NUMMIXES", 3},     {"NUMSTATES", 4},    {"STREAMINFO", 5},
    {"VECSIZE", 6},      {"MSDINFO", 7},      {"NULLD", 8},
    {"POISSOND", 9},     {"GAMMAD", 10},      {"RELD", 11},
    {"GEND", 12},        {"DIAGC", 13},       {"FULLC", 14},
    {"XFORMC", 15},      {"STATE", 16},       {"TMIX", 17},
    {"MIXTURE", 18},     {"STREAM", 19},      {"SWEIGHTS", 20},
    {"MEAN", 21},        {"VARIANCE", 22},    {"INVCOVAR", 23},
    {"XFORM", 24},       {"GCONST", 25},      {"DURATION", 26},
    {"INVDIAGC", 27},    {"TRANSP", 28},      {"DPROB", 29},
    {"LLTC", 30},        {"LLTCOVAR", 31},    {"PROJSIZE", 32},
    {"RCLASS", 110},     {"REGTREE", 111},    {"NODE", 112},
    {"TNODE", 113},      {"HMMSETID", 119},   {"PARMKIND", 120},
    {"MACRO", 121},      {"EOF", 122},        {"XFORMKIND", 90},
    {"PARENTXFORM", 91}, {"NUMXFORMS", 92},   {"XFORMSET", 93},
    {"LINXFORM", 94},    {"OFFSET", 95},      {"BIAS", 96},
    {"LOGDET", 97},      {"BLOCKINFO", 98},   {"BLOCK", 99},
    {"BASECLASS", 100},  {"CLASS", 101},      {"XFORMWGTSET", 102},
    {"CLASSXFORM", 103}, {"MMFIDMASK", 104},  {"PARAMETERS", 105},
    {"NUMCLASSES", 106}, {"ADAPTKIND", 107},  {"PREQUAL", 108},
    {"INPUTXFORM", 109}, {"", 123},
};

}  // namespace

MmfKeywords::MmfKeywords() {
  // Pairs are entered in list order, so a repeated keyword or kind would replace the earlier one
  // in its map.
  for (const auto& pair : kPairs) Add(pair.keyword, pair.kind);
}

void MmfKeywords::Add(const std::string& keyword, int kind) {
  // The maps stay inverse only while keywords and kinds are unique: re-adding a keyword under a
  // new kind leaves the old kind still naming it.
  kinds_[keyword] = kind;
  names_[kind] = keyword;
}

int MmfKeywords::KindOf(const std::string& keyword) const {
  const auto found = kinds_.find(keyword);
  return found == kinds_.end() ? kNullKind : found->second;
}

std::string MmfKeywords::NameOf(int kind) const {
  const auto found = names_.find(kind);
  return found == names_.end() ? "INVALID!" : found->second;
}

bool MmfKeywords::IsKeyword(int kind) {
  // The cast wraps negative kinds to large values, such as -5 to 4294967291, so one comparison
  // rejects them along with 120 and above.
  return static_cast<uint32_t>(kind) <= 119;
}

const MmfKeywords& Keywords() {
  // The table is never deleted, so it stays usable during static destruction; C++ runs this
  // initialisation once even when first calls are concurrent.
  static const MmfKeywords* const keywords = new MmfKeywords();
  return *keywords;
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
