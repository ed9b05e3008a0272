// Reading a transducer header from a file that comes from outside. The
// library's header reader allocates whatever the header's string lengths
// ask, and so do the symbol-table readers behind it; this reads a header
// only after checking that every string and every symbol table it announces
// fits the bytes left in the stream.

#ifndef ENGINE_COMMON_COMPAT_FST_HEADER_CHECK_H_
#define ENGINE_COMMON_COMPAT_FST_HEADER_CHECK_H_

#include <istream>
#include <string>

#include <fst/fst.h>

namespace fst {

// False when a string or symbol table of the header at the stream's
// position is longer than the bytes left; the position is kept. Data that
// ends early or is no transducer header passes: the library's reader
// reports that itself.
bool HeaderTextsFit(std::istream& strm);

// FstHeader::Read at the stream's position, after the check; false after
// "FstHeader::Read: read failed: <source>" when the check fails (the
// stream's position is then unchanged) or after the library's own line.
// The symbol tables stay in the stream for the transducer's reader. The
// header's properties never claim a mutable transducer or an error.
bool ReadHeaderChecked(std::istream& strm, const std::string& source,
                       FstHeader* hdr);

}  // namespace fst

#endif  // ENGINE_COMMON_COMPAT_FST_HEADER_CHECK_H_
