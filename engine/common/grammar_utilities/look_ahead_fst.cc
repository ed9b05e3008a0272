/*
 * Holds the two non-template checks that LookAheadGrammarFst::Read runs on a look-ahead file: one
 * checks a header's type name, arc type and version, the other reads a one-byte presence flag.
 */
#include "engine/common/grammar_utilities/look_ahead_fst.h"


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

bool ReadPresenceByte(std::istream& strm, bool* present) {
  uint8_t byte = 0;
  strm.read(reinterpret_cast<char*>(&byte), sizeof(byte));
  *present = byte != 0;
  // When the read fails the byte stays 0, so *present is false and false is returned.
  return !strm.fail();
}

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst
