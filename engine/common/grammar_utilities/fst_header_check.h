// Reading a transducer header from a file that comes from outside. The
// library's header reader allocates whatever the header's string lengths
// ask, and so do the symbol-table readers behind it; this reads a header
// only after checking that every string and every symbol table it announces
// fits the bytes left in the stream.

#ifndef ENGINE_COMMON_GRAMMAR_UTILITIES_FST_HEADER_CHECK_H_
#define ENGINE_COMMON_GRAMMAR_UTILITIES_FST_HEADER_CHECK_H_

#include <istream>
#include <string>

#include <fst/fst.h>

namespace fst {

// FstHeader::Read at the stream's position, after the check; false after
// "FstHeader::Read: read failed: <source>" when the check fails (the
// stream's position is then unchanged) or after the library's own line.
// The symbol tables stay in the stream for the transducer's reader. The
// header's properties never claim a mutable transducer or an error.
bool ReadHeaderChecked(std::istream& strm, const std::string& source,
                       FstHeader* hdr);

}  // namespace fst

#endif  // ENGINE_COMMON_GRAMMAR_UTILITIES_FST_HEADER_CHECK_H_
