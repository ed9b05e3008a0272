#include "engine/common/compat/fst_header_check.h"

#include <cstdint>

#include "base/logging.h"
#include "base/read_stream_value.h"
#include "base/bytes_left_in_stream.h"

namespace fst {
namespace {

// The walk over a header stops at the first string length or count that
// the bytes left cannot hold (kOversize), or where the stream ends
// (kShort: the library's reader then fails on its own, with its message).
enum class Walk { kFits, kShort, kOversize };

// A string: int32 length, then the bytes.
Walk SkipString(std::istream& strm) {
  int32_t size = 0;
  if (!ReadStreamValue(strm, &size)) return Walk::kShort;
  if (size < 0 || size > BytesLeftInStream(strm)) return Walk::kOversize;
  strm.seekg(size, std::ios::cur);
  return strm.fail() ? Walk::kShort : Walk::kFits;
}

// A symbol table: magic number, name, available key, entry count, then the
// entries, each a symbol and an int64 key.
Walk SkipSymbolTable(std::istream& strm) {
  int32_t magic = 0;
  if (!ReadStreamValue(strm, &magic)) return Walk::kShort;
  Walk walk = SkipString(strm);
  if (walk != Walk::kFits) return walk;
  int64_t available_key = 0;
  int64_t size = 0;
  if (!ReadStreamValue(strm, &available_key) || !ReadStreamValue(strm, &size)) {
    return Walk::kShort;
  }
  // An entry takes at least 12 bytes.
  if (size < 0 || size > BytesLeftInStream(strm) / 12) return Walk::kOversize;
  for (int64_t i = 0; i < size; ++i) {
    walk = SkipString(strm);
    if (walk != Walk::kFits) return walk;
    int64_t key = 0;
    if (!ReadStreamValue(strm, &key)) return Walk::kShort;
  }
  return Walk::kFits;
}

// The first field of a transducer header; the library keeps it private.
constexpr int32_t kFstMagicNumber = 2125659606;

// Magic number, type name, arc type, version, flags, properties, start,
// state and arc counts, then the symbol tables the flags announce.
Walk SkipHeader(std::istream& strm) {
  int32_t magic = 0;
  if (!ReadStreamValue(strm, &magic) || magic != kFstMagicNumber) {
    return Walk::kShort;
  }
  for (int i = 0; i < 2; ++i) {
    const Walk walk = SkipString(strm);
    if (walk != Walk::kFits) return walk;
  }
  int32_t version = 0;
  int32_t flags = 0;
  if (!ReadStreamValue(strm, &version) || !ReadStreamValue(strm, &flags)) {
    return Walk::kShort;
  }
  strm.seekg(8 + 3 * 8, std::ios::cur);
  if (strm.fail()) return Walk::kShort;
  Walk walk = Walk::kFits;
  if ((flags & FstHeader::HAS_ISYMBOLS) != 0) walk = SkipSymbolTable(strm);
  if (walk == Walk::kFits && (flags & FstHeader::HAS_OSYMBOLS) != 0) {
    walk = SkipSymbolTable(strm);
  }
  return walk;
}

// SkipHeader at the stream's position, which is kept.
Walk WalkHeader(std::istream& strm) {
  const std::istream::pos_type start = strm.tellg();
  const Walk walk = start < 0 ? Walk::kShort : SkipHeader(strm);
  strm.clear();
  strm.seekg(start);
  return walk;
}

}  // namespace

bool HeaderTextsFit(std::istream& strm) {
  return WalkHeader(strm) != Walk::kOversize;
}

bool ReadHeaderChecked(std::istream& strm, const std::string& source,
                       FstHeader* hdr) {
  if (!HeaderTextsFit(strm)) {
    LOG(ERROR) << "FstHeader::Read: read failed: " << source;
    return false;
  }
  if (!hdr->Read(strm, source)) return false;
  // Whether a transducer is mutable or in error is a fact of the object,
  // not of the file: the library casts transducers that claim to be
  // mutable, and treats one in error as having no start state.
  hdr->SetProperties(hdr->Properties() & ~(kMutable | kError));
  return true;
}

}  // namespace fst
