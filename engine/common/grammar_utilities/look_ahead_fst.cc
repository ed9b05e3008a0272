#include "engine/common/grammar_utilities/look_ahead_fst.h"

#include <fst/symbol-table.h>

#include "base/shrunk_array_region.h"

namespace fst {
namespace grm_utils {
namespace internal {

bool CheckLookAheadHeader(const FstHeader& hdr, const std::string& type,
                          const std::string& source) {
  if (hdr.FstType() != type) {
    LOG(ERROR) << "FstImpl::ReadHeader: Fst not of type \"" << type
               << "\": " << source;
    return false;
  }
  if (hdr.ArcType() != StdArc::Type()) {
    LOG(ERROR) << "FstImpl::ReadHeader: Arc not of type \"" << StdArc::Type()
               << "\": " << source;
    return false;
  }
  if (hdr.Version() < 1) {
    LOG(ERROR) << "FstImpl::ReadHeader: Obsolete " << type
               << " Fst version: " << source;
    return false;
  }
  return true;
}

namespace {

// Reads a value of `T` and checks that the stream holds it.
template <class T>
bool Skip(std::istream& strm, T* value) {
  strm.read(reinterpret_cast<char*>(value), sizeof(*value));
  return !strm.fail();
}

// Skips a string (int32 length, bytes) whose length the stream can hold.
bool SkipString(std::istream& strm) {
  int32_t size = 0;
  if (!Skip(strm, &size) || size < 0 || size > BytesLeftInStream(strm)) {
    return false;
  }
  strm.seekg(size, std::ios::cur);
  return !strm.fail();
}

// Walks a symbol table: magic number, name, available key, entry count,
// then entries of a symbol and an int64 key.
bool SkipSymbolTable(std::istream& strm) {
  int32_t magic = 0;
  int64_t available_key = 0;
  int64_t size = 0;
  if (!Skip(strm, &magic) || !SkipString(strm) ||
      !Skip(strm, &available_key) || !Skip(strm, &size) || size < 0 ||
      size > BytesLeftInStream(strm) / 12) {
    return false;
  }
  for (int64_t i = 0; i < size; ++i) {
    int64_t key = 0;
    if (!SkipString(strm) || !Skip(strm, &key)) return false;
  }
  return true;
}

}  // namespace

bool ReadHeaderChecked(std::istream& strm, const std::string& source,
                       FstHeader* hdr) {
  const std::istream::pos_type start = strm.tellg();
  int32_t magic = 0;
  int32_t version = 0;
  int32_t flags = 0;
  bool ok = start >= 0 && Skip(strm, &magic) && SkipString(strm) &&
            SkipString(strm) && Skip(strm, &version) && Skip(strm, &flags);
  if (ok) {
    strm.seekg(8 + 3 * 8, std::ios::cur);  // properties, start, counts
    if ((flags & FstHeader::HAS_ISYMBOLS) != 0) ok = SkipSymbolTable(strm);
    if (ok && (flags & FstHeader::HAS_OSYMBOLS) != 0) {
      ok = SkipSymbolTable(strm);
    }
  }
  strm.clear();
  strm.seekg(start);
  if (!ok) {
    LOG(ERROR) << "FstHeader::Read: read failed: " << source;
    return false;
  }
  return hdr->Read(strm, source);
}

bool ReadPresenceByte(std::istream& strm, bool* present) {
  uint8_t byte = 0;
  strm.read(reinterpret_cast<char*>(&byte), sizeof(byte));
  *present = byte != 0;
  return !strm.fail();
}

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst
