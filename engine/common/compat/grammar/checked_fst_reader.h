// Reading one standard-arc transducer from a stream that comes from outside,
// such as an entry of a grammar archive.
//
// The library's readers of its own "vector" and "const" types allocate what
// the file's counts ask and index with the file's state numbers unchecked,
// and every reader keeps the properties the header claims, which the
// algorithms then trust (a claimed acyclic transducer is searched as one).
// ReadFstChecked walks the body of those two types against the bytes left
// before the library reads it, and checks every result's stored properties
// against the data. The engine's compact types check their own data; any
// other type is refused.

#ifndef ENGINE_COMMON_COMPAT_GRAMMAR_CHECKED_FST_READER_H_
#define ENGINE_COMMON_COMPAT_GRAMMAR_CHECKED_FST_READER_H_

#include <istream>
#include <memory>
#include <string>

#include <fst/fst.h>

namespace speech {
namespace lyrra {
namespace compat {

// Whether the transducer at the stream's position is of an accepted type
// whose header and body fit the bytes; false after an error line. The
// position is kept. For readers that must go through another function
// (ReadFstFromResource) after the check.
bool FstDataFits(std::istream& strm, const std::string& source);

// The transducer at the stream's position, read with `source` as the name
// in the library's messages; null after an error line when the data is no
// sound transducer. On success the stream stands after the transducer.
std::unique_ptr<fst::Fst<fst::StdArc>> ReadFstChecked(
    std::istream& strm, const std::string& source);

// Whether the properties stored with a transducer read from outside claim
// no error and agree with its data; false after an error line naming
// `source`. The library asserts this agreement when it next computes
// properties, so a read transducer is checked before any other use.
bool StoredPropertiesHold(const fst::Fst<fst::StdArc>& fst,
                          const std::string& source);

}  // namespace compat
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_COMPAT_GRAMMAR_CHECKED_FST_READER_H_
