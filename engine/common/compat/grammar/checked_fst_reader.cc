#include "engine/common/compat/grammar/checked_fst_reader.h"

#include <cstdint>

#include <fst/properties.h>
#include <fst/test-properties.h>
#include <fst/util.h>

#include "base/bytes_left_in_stream.h"
#include "engine/common/compat/fst_header_check.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace compat {
namespace {

using fst::FstHeader;
using fst::StdArc;

// Reads values off a stream while counting the bytes left, so that every
// count is bounded without asking the stream for its size again.
class BodyWalk {
 public:
  explicit BodyWalk(std::istream& strm)
      : strm_(strm), left_(BytesLeftInStream(strm)) {}

  int64_t left() const { return left_; }

  template <class T>
  bool Read(T* value) {
    if (left_ < static_cast<int64_t>(sizeof(T))) return false;
    strm_.read(reinterpret_cast<char*>(value), sizeof(T));
    left_ -= sizeof(T);
    return !strm_.fail();
  }

  // The library's alignment of the arrays of aligned files.
  bool Align() {
    const int64_t before = strm_.tellg();
    if (!fst::AlignInput(strm_)) return false;
    left_ -= static_cast<int64_t>(strm_.tellg()) - before;
    return left_ >= 0;
  }

 private:
  std::istream& strm_;
  int64_t left_;
};

bool StartFits(const FstHeader& hdr) {
  if (hdr.NumStates() == 0) return hdr.Start() == fst::kNoStateId;
  return hdr.Start() >= 0 && hdr.Start() < hdr.NumStates();
}

// Reads one stored arc: input and output label, weight, next state, which
// must be a state of the transducer.
bool ReadArc(BodyWalk* walk, int64_t num_states) {
  StdArc arc;
  return walk->Read(&arc.ilabel) && walk->Read(&arc.olabel) &&
         walk->Read(&arc.weight) && walk->Read(&arc.nextstate) &&
         arc.nextstate >= 0 && arc.nextstate < num_states;
}

// Per state: the final weight, an int64 arc count, then the arcs.
bool VectorBodyFits(std::istream& strm, const FstHeader& hdr) {
  BodyWalk walk(strm);
  const int64_t num_states = hdr.NumStates();
  if (num_states < 0 || num_states > walk.left() / 12) return false;
  for (int64_t s = 0; s < num_states; ++s) {
    float final_weight;
    int64_t num_arcs;
    if (!walk.Read(&final_weight) || !walk.Read(&num_arcs)) return false;
    if (num_arcs < 0 || num_arcs > walk.left() / 16) return false;
    for (int64_t i = 0; i < num_arcs; ++i) {
      if (!ReadArc(&walk, num_states)) return false;
    }
  }
  return true;
}

// The state array (final weight, first arc, arc count, input and output
// epsilon counts, 32-bit each), then the arc array, each aligned in
// aligned files.
bool ConstBodyFits(std::istream& strm, const FstHeader& hdr) {
  constexpr int kAlignedVersion = 1;
  const bool aligned = (hdr.GetFlags() & FstHeader::IS_ALIGNED) != 0 ||
                       hdr.Version() == kAlignedVersion;
  BodyWalk walk(strm);
  const int64_t num_states = hdr.NumStates();
  const int64_t num_arcs = hdr.NumArcs();
  if (aligned && !walk.Align()) return false;
  if (num_states < 0 || num_arcs < 0 || num_states > walk.left() / 20 ||
      num_arcs > (walk.left() - 20 * num_states) / 16) {
    return false;
  }
  for (int64_t s = 0; s < num_states; ++s) {
    float final_weight;
    uint32_t first, count, input_epsilons, output_epsilons;
    if (!walk.Read(&final_weight) || !walk.Read(&first) ||
        !walk.Read(&count) || !walk.Read(&input_epsilons) ||
        !walk.Read(&output_epsilons)) {
      return false;
    }
    if (static_cast<int64_t>(first) + count > num_arcs ||
        input_epsilons > count || output_epsilons > count) {
      return false;
    }
  }
  if (aligned && !walk.Align()) return false;
  for (int64_t i = 0; i < num_arcs; ++i) {
    if (!ReadArc(&walk, num_states)) return false;
  }
  return true;
}

bool IsEngineCompactType(const std::string& type) {
  return type.rfind("compact_low_order_", 0) == 0;
}

// Whether the body of the transducer whose header was just read fits; the
// stream's position is kept.
bool BodyFits(std::istream& strm, const FstHeader& hdr) {
  const std::istream::pos_type body = strm.tellg();
  bool fits = StartFits(hdr);
  if (fits && hdr.FstType() == "vector") fits = VectorBodyFits(strm, hdr);
  if (fits && hdr.FstType() == "const") fits = ConstBodyFits(strm, hdr);
  strm.clear();
  strm.seekg(body);
  return fits;
}

}  // namespace

bool FstDataFits(std::istream& strm, const std::string& source) {
  const std::istream::pos_type start = strm.tellg();
  FstHeader hdr;
  if (start < 0 || !fst::ReadHeaderChecked(strm, source, &hdr)) {
    strm.clear();
    strm.seekg(start);
    return false;
  }
  const std::string& type = hdr.FstType();
  bool fits = type == "vector" || type == "const" || IsEngineCompactType(type);
  if (!fits) {
    LYRRA_LOG_ERROR("FST type \"%s\" of \"%s\" is not accepted", type.c_str(),
                    source.c_str());
  } else {
    // The symbol tables follow the header; the body check starts after them.
    if (hdr.GetFlags() & FstHeader::HAS_ISYMBOLS) {
      delete fst::SymbolTable::Read(strm, fst::SymbolTableReadOptions());
    }
    if (hdr.GetFlags() & FstHeader::HAS_OSYMBOLS) {
      delete fst::SymbolTable::Read(strm, fst::SymbolTableReadOptions());
    }
    fits = !strm.fail() && BodyFits(strm, hdr);
    if (!fits) {
      LYRRA_LOG_ERROR("FST \"%s\" of type \"%s\" does not fit its data",
                      source.c_str(), type.c_str());
    }
  }
  strm.clear();
  strm.seekg(start);
  return fits;
}

std::unique_ptr<fst::Fst<StdArc>> ReadFstChecked(std::istream& strm,
                                                 const std::string& source) {
  if (!FstDataFits(strm, source)) return nullptr;
  std::unique_ptr<fst::Fst<StdArc>> result(
      fst::Fst<StdArc>::Read(strm, fst::FstReadOptions(source)));
  if (result == nullptr || !StoredPropertiesHold(*result, source)) {
    return nullptr;
  }
  return result;
}

bool StoredPropertiesHold(const fst::Fst<StdArc>& fst,
                          const std::string& source) {
  const uint64_t stored = fst.Properties(fst::kFstProperties, false);
  // A compact transducer marked broken reports no states while its iterators
  // still walk its store, so it is refused before anything walks it.
  bool hold = (stored & fst::kError) == 0;
  if (hold) {
    uint64_t known = 0;
    const uint64_t computed =
        fst::internal::ComputeProperties(fst, fst::kFstProperties, &known) &
        known;
    hold = fst::internal::CompatProperties(stored & fst::kTrinaryProperties,
                                           computed & fst::kTrinaryProperties);
  }
  if (!hold) {
    LYRRA_LOG_ERROR("FST \"%s\" claims properties its data does not have",
                    source.c_str());
    return false;
  }
  return true;
}

}  // namespace compat
}  // namespace lyrra
}  // namespace speech
